#pragma once

// JACK helpers of the benchmarks that listen to the program's output.

#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

// Connects the two inputs to the first two output ports, in name order,
// that are neither the server's ("system:") nor the listener's own
// (ownPrefix, "name:"); waits up to 10 s for the program to make them.
// The names connected go to connected when given.
inline bool connectToProgramOutputs(jack_client_t *client, jack_port_t *const in[2], const char *ownPrefix,
                                    std::vector<std::string> *connected = nullptr)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const char **ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        std::vector<std::string> found;
        for (int i = 0; ports && ports[i]; ++i) {
            const std::string name = ports[i];
            if (name.rfind("system:", 0) != 0 && name.rfind(ownPrefix, 0) != 0)
                found.push_back(name);
        }
        jack_free(ports);
        if (found.size() >= 2) {
            std::sort(found.begin(), found.end());
            for (int c = 0; c < 2; ++c)
                jack_connect(client, found[size_t(c)].c_str(), jack_port_name(in[c]));
            if (connected)
                *connected = {found[0], found[1]};
            return true;
        }
        usleep(100000);
    }
    return false;
}
