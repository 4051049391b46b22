#pragma once

// The OSC server's settings, stored in the settings group "oscApi".
struct OscApiSettings
{
    bool enabled = false;
    int port = 9000;
};
