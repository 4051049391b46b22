// Times a program's start-up as the X server sees it: starts the program,
// waits for its top-level window to be mapped and for the first drawing into
// it (DAMAGE), optionally measures its CPU time and memory while it idles,
// then ends it.
//
// Usage: startup_watch [--timeout S] [--idle S] [--settle S] [--class NAME]
//                      [--verbose 1] -- COMMAND [ARG...]
//
// Prints one line: "map_ms=M paint_ms=P fill_at_map=F pid=N" and, with
// --idle, "cpu_pct=C idle_paints=D rss_mb=R": the CPU time (utime + stime)
// over S seconds that start --settle seconds after the paint, in percent of
// a core, the paints into the window meanwhile (damage reports of distinct
// server milliseconds) and VmRSS at the end. Times are from just before the
// exec (CLOCK_MONOTONIC). The window is the first top-level window mapped,
// neither override-redirect nor a dialog (WM_TRANSIENT_FOR), whose
// _NET_WM_PID is the program or one of its descendants (and whose WM_CLASS
// holds NAME, when given).
//
// A window with a background is filled by the server itself while its map
// is processed, before the program has seen its Expose; a window without
// one (Qt's xcb windows have none) is not. On the map the watcher sends a
// request at once: damage generated before the server processed it (an
// older sequence number) is counted as that fill (fill_at_map), and the
// first damage after it is the first paint. Its time is the server's
// timestamp when the server's clock is this one (Xvfb's is CLOCK_MONOTONIC
// in ms), else the time the event was read.
//
// Exit status: 0 measured, 1 the program failed (no window before the
// timeout, or it ended), 2 usage, display or exec error, 3 the watcher came
// too late to see the window's first drawing (a busy machine: run again).

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The fields of /proc/PID/stat after the name (which may hold spaces and
// parentheses), empty when the process is gone.
bool statFields(pid_t pid, char *text, size_t size, const char **fields)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE *file = std::fopen(path, "r");
    if (!file)
        return false;
    const size_t n = std::fread(text, 1, size - 1, file);
    std::fclose(file);
    text[n] = '\0';
    *fields = std::strrchr(text, ')');
    return *fields != nullptr;
}

pid_t parentOf(pid_t pid)
{
    char text[1024];
    const char *fields = nullptr;
    int ppid = 0;
    if (!statFields(pid, text, sizeof text, &fields) || std::sscanf(fields + 1, " %*c %d", &ppid) != 1)
        return 0;
    return pid_t(ppid);
}

bool descendsFrom(pid_t pid, pid_t ancestor)
{
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        if (pid == ancestor)
            return true;
        pid = parentOf(pid);
    }
    return false;
}

// utime + stime in clock ticks, -1 when the process is gone.
long long cpuTicks(pid_t pid)
{
    char text[1024];
    const char *fields = nullptr;
    char state = 0;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    if (!statFields(pid, text, sizeof text, &fields)
        || std::sscanf(fields + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &state, &utime, &stime)
               != 3
        || state == 'Z')
        return -1;
    return static_cast<long long>(utime + stime);
}

double rssMb(pid_t pid)
{
    char path[64];
    char line[256];
    std::snprintf(path, sizeof path, "/proc/%d/status", int(pid));
    FILE *file = std::fopen(path, "r");
    if (!file)
        return -1;
    double kb = -1;
    while (std::fgets(line, sizeof line, file))
        if (std::sscanf(line, "VmRSS: %lf", &kb) == 1)
            break;
    std::fclose(file);
    return kb < 0 ? -1 : kb / 1024.0;
}

// The first 32-bit item of a property, when it has one.
bool propertyWord(xcb_connection_t *c, xcb_window_t window, xcb_atom_t atom, xcb_atom_t type, uint32_t *value)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, type, 0, 1), nullptr);
    const bool found = reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4;
    if (found)
        *value = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return found;
}

// WM_CLASS is "instance\0class\0": true when either part is NAME.
bool hasClass(xcb_connection_t *c, xcb_window_t window, const char *name)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
    bool found = false;
    if (reply && reply->format == 8) {
        const char *value = static_cast<const char *>(xcb_get_property_value(reply));
        const int length = xcb_get_property_value_length(reply);
        for (int at = 0; at < length && !found;) {
            const size_t part = strnlen(value + at, size_t(length - at));
            found = part == std::strlen(name) && std::memcmp(value + at, name, part) == 0;
            at += int(part) + 1;
        }
    }
    std::free(reply);
    return found;
}

xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Sequence numbers in events carry the low 16 bits of the requests'.
int16_t sequenceAfter(uint16_t event, unsigned request)
{
    return int16_t(uint16_t(event - uint16_t(request)));
}

pid_t child = -1;
int childFd = -1;
pid_t windowPid = -1;

// Ends a process started here: TERM, then KILL after five seconds.
void endProcess(pid_t pid, int fd)
{
    if (pid <= 0 || kill(pid, SIGTERM) != 0)
        return;
    if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) == 1)
            return;
    } else {
        for (int i = 0; i < 50 && kill(pid, 0) == 0; ++i)
            usleep(100000);
    }
    kill(pid, SIGKILL);
}

void endProgram()
{
    if (windowPid > 0 && windowPid != child && descendsFrom(windowPid, getpid()))
        endProcess(windowPid, -1);
    endProcess(child, childFd);
    if (child > 0)
        waitpid(child, nullptr, 0);
    child = -1;
}

int fail(int status, const char *message)
{
    std::fprintf(stderr, "startup_watch: %s\n", message);
    endProgram();
    return status;
}

int usage()
{
    std::fprintf(stderr, "usage: startup_watch [--timeout S] [--idle S] [--settle S] [--class NAME] [--verbose 1]"
                         " -- COMMAND [ARG...]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    double timeoutS = 60;
    double idleS = 0;
    double settleS = 2;
    bool verbose = false;
    const char *className = nullptr;
    int first = 1;
    for (; first < argc; ++first) {
        const char *arg = argv[first];
        if (std::strcmp(arg, "--") == 0) {
            ++first;
            break;
        }
        if (first + 1 >= argc)
            return usage();
        const char *value = argv[++first];
        if (std::strcmp(arg, "--timeout") == 0)
            timeoutS = std::atof(value);
        else if (std::strcmp(arg, "--idle") == 0)
            idleS = std::atof(value);
        else if (std::strcmp(arg, "--settle") == 0)
            settleS = std::atof(value);
        else if (std::strcmp(arg, "--verbose") == 0)
            verbose = std::strcmp(value, "0") != 0;
        else if (std::strcmp(arg, "--class") == 0)
            className = value;
        else
            return usage();
    }
    if (first >= argc || timeoutS <= 0 || idleS < 0 || settleS < 0)
        return usage();

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        const char *display = std::getenv("DISPLAY");
        std::fprintf(stderr, "startup_watch: cannot open the display \"%s\"\n", display ? display : "");
        return 2;
    }
    const xcb_query_extension_reply_t *damageExtension = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damageExtension || !damageExtension->present) {
        std::fprintf(stderr, "startup_watch: the X server has no DAMAGE extension\n");
        return 2;
    }
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const uint8_t damageNotify = damageExtension->first_event + XCB_DAMAGE_NOTIFY;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netWmPid = intern(c, "_NET_WM_PID");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    const int xFd = xcb_get_file_descriptor(c);
    fcntl(xFd, F_SETFD, FD_CLOEXEC);

    // t0 comes from the child, just before its exec; the pipe closes on the
    // exec, or carries the exec's error.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        std::perror("startup_watch: pipe");
        return 2;
    }
    child = fork();
    if (child < 0) {
        std::perror("startup_watch: fork");
        return 2;
    }
    if (child == 0) {
        close(report[0]);
        const double start = nowMs();
        if (write(report[1], &start, sizeof start) != ssize_t(sizeof start))
            _exit(127);
        execvp(argv[first], argv + first);
        const int error = errno;
        if (write(report[1], &error, sizeof error) < 0)
            _exit(127);
        _exit(127);
    }
    close(report[1]);
    double t0 = 0;
    int execError = 0;
    if (read(report[0], &t0, sizeof t0) != ssize_t(sizeof t0))
        return fail(2, "the program could not be started");
    if (read(report[0], &execError, sizeof execError) == ssize_t(sizeof execError)) {
        std::fprintf(stderr, "startup_watch: cannot run %s: %s\n", argv[first], std::strerror(execError));
        waitpid(child, nullptr, 0);
        return 2;
    }
    close(report[0]);
    childFd = int(syscall(SYS_pidfd_open, child, 0));

    // Every top-level window gets its damage object when it is created, so
    // that no drawing after its map is missed.
    constexpr int kMaxWindows = 256;
    xcb_window_t created[kMaxWindows];
    unsigned watchedFrom[kMaxWindows]; // the request that made its damage object
    int createdCount = 0;
    xcb_window_t window = XCB_WINDOW_NONE;
    unsigned splitRequest = 0; // sent on the window's map
    int fillAtMap = 0;
    double mapMs = -1;
    double paintMs = -1;
    const double deadline = t0 + timeoutS * 1e3;

    while (paintMs < 0) {
        xcb_generic_event_t *event = nullptr;
        while (paintMs < 0 && (event = xcb_poll_for_event(c))) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *create = reinterpret_cast<const xcb_create_notify_event_t *>(event);
                if (create->parent == root && !create->override_redirect && createdCount < kMaxWindows) {
                    created[createdCount] = create->window;
                    watchedFrom[createdCount++] =
                        xcb_damage_create(c, xcb_generate_id(c), create->window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES)
                            .sequence;
                    xcb_flush(c);
                }
            } else if (type == XCB_MAP_NOTIFY && window == XCB_WINDOW_NONE) {
                const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
                const double seen = nowMs();
                bool known = false;
                bool late = false;
                for (int i = 0; i < createdCount && !known; ++i) {
                    known = created[i] == map->window;
                    // Mapped before the server had its damage object.
                    late = known && sequenceAfter(map->sequence, watchedFrom[i]) < 0;
                }
                if (known && !map->override_redirect) {
                    // First the request that splits the server's fill from the
                    // program's drawing, then the window's owner.
                    const unsigned split = xcb_get_input_focus(c).sequence;
                    xcb_flush(c);
                    uint32_t pid = 0;
                    uint32_t owner = 0;
                    if (propertyWord(c, map->window, netWmPid, XCB_ATOM_CARDINAL, &pid) && descendsFrom(pid_t(pid), child)
                        && !(propertyWord(c, map->window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, &owner) && owner)
                        && (!className || hasClass(c, map->window, className))) {
                        if (late)
                            return fail(3, "the window was mapped before the watcher saw it created: run again");
                        mapMs = seen - t0;
                        window = map->window;
                        windowPid = pid_t(pid);
                        splitRequest = split;
                        if (verbose)
                            std::fprintf(stderr, "startup_watch: map of %#x read at %.0f\n", window, seen);
                    }
                }
            } else if (type == damageNotify && window != XCB_WINDOW_NONE) {
                const auto *notify = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
                const int after = sequenceAfter(notify->sequence, splitRequest);
                if (verbose)
                    std::fprintf(stderr, "startup_watch: damage of %#x, %dx%d+%d+%d at %u, sequence %+d\n",
                                 notify->drawable, notify->area.width, notify->area.height, notify->area.x,
                                 notify->area.y, notify->timestamp, after);
                if (notify->drawable != window) {
                } else if (after < 0) {
                    ++fillAtMap;
                } else {
                    const double seen = nowMs();
                    // The server's time of the drawing, when its clock is ours.
                    const int32_t behind = int32_t(uint32_t(uint64_t(seen)) - notify->timestamp);
                    paintMs = (behind >= 0 && behind < 1000 ? seen - behind : seen) - t0;
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            return fail(2, "the connection to the X server broke");
        if (paintMs >= 0)
            break;
        const double left = deadline - nowMs();
        if (left <= 0) {
            char message[160];
            std::snprintf(message, sizeof message, "%s within %.0f s",
                          mapMs < 0 ? "no window of the program was mapped" : "the program's window was not drawn",
                          timeoutS);
            return fail(1, message);
        }
        pollfd fds[2] = {{xFd, POLLIN, 0}, {childFd, POLLIN, 0}};
        const nfds_t count = childFd >= 0 ? 2 : 1;
        if (poll(fds, count, int(left < 100 ? left + 1 : 100)) < 0 && errno != EINTR)
            return fail(2, "poll failed");
        int status = 0;
        if (count == 2 ? (fds[1].revents & POLLIN) && waitpid(child, &status, 0) == child
                       : waitpid(child, &status, WNOHANG) == child) {
            child = -1;
            char message[160];
            std::snprintf(message, sizeof message, "the program ended (status %d) before its window was %s",
                          WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                          mapMs < 0 ? "mapped" : "drawn");
            return fail(1, message);
        }
    }
    std::printf("map_ms=%.1f paint_ms=%.1f fill_at_map=%d pid=%d", mapMs, paintMs, fillAtMap, int(windowPid));

    if (idleS > 0) {
        int idlePaints = 0;
        uint32_t lastPaint = 0;
        long long startTicks = -1;
        const double settleEnd = nowMs() + settleS * 1e3;
        const double idleEnd = settleEnd + idleS * 1e3;
        for (;;) {
            const double at = nowMs();
            if (startTicks < 0 && at >= settleEnd) {
                startTicks = cpuTicks(windowPid);
                if (startTicks < 0)
                    return fail(1, "the program ended while it idled");
            }
            if (at >= idleEnd)
                break;
            pollfd p{xFd, POLLIN, 0};
            poll(&p, 1, int((startTicks < 0 ? settleEnd : idleEnd) - at) + 1);
            xcb_generic_event_t *event = nullptr;
            while ((event = xcb_poll_for_event(c))) {
                const auto *notify = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
                if ((event->response_type & 0x7f) == damageNotify && startTicks >= 0 && notify->drawable == window
                    && (idlePaints == 0 || notify->timestamp != lastPaint)) {
                    ++idlePaints;
                    lastPaint = notify->timestamp;
                }
                std::free(event);
            }
        }
        const long long endTicks = cpuTicks(windowPid);
        const double rss = rssMb(windowPid);
        if (endTicks < 0)
            return fail(1, "the program ended while it idled");
        const double cpu = double(endTicks - startTicks) / double(sysconf(_SC_CLK_TCK)) / idleS * 100.0;
        std::printf(" cpu_pct=%.2f idle_paints=%d rss_mb=%.1f", cpu, idlePaints, rss);
    }
    std::printf("\n");
    std::fflush(stdout);
    xcb_disconnect(c);
    endProgram();
    return 0;
}
