/* Times a program's start-up as the X server sees it: starts the program,
 * waits for its top-level window to be mapped and for the first drawing into
 * it (DAMAGE), optionally measures its CPU time and memory while it idles,
 * then ends it.
 *
 * Usage: startup_watch [--timeout S] [--idle S] [--settle S] [--class NAME] [--verbose 1] -- COMMAND [ARG...]
 *
 * Prints one line: "map_ms=M paint_ms=P fill_at_map=F pid=N" and, with
 * --idle, "cpu_pct=C idle_paints=D rss_mb=R". Times are from just before the
 * exec (CLOCK_MONOTONIC). The window is the first top-level window mapped,
 * neither override-redirect nor a dialog (WM_TRANSIENT_FOR), whose
 * _NET_WM_PID is the program or one of its descendants (and whose WM_CLASS
 * holds NAME, when given).
 *
 * A window with a background is filled by the server itself while the map
 * is processed, before the program has seen its Expose. On the map the
 * watcher sends a request and waits for its reply: damage generated before
 * the server processed that request (an older sequence number) is counted
 * as that fill (fill_at_map), and the first damage after it is the first
 * paint. Its time is the server's timestamp when the server's clock is this
 * one (Xvfb's is CLOCK_MONOTONIC in ms), else the time the event was read.
 *
 * Exit status: 0 measured, 1 the program failed (no window before the
 * timeout, or it ended), 2 usage, display or exec error, 3 the watcher was
 * too late to see the window's first drawing (a busy machine: run again). */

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

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

static pid_t parent_of(pid_t pid)
{
    char path[64];
    char text[512];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *file = fopen(path, "r");
    if (!file)
        return 0;
    const size_t n = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[n] = '\0';
    /* The name may hold spaces and parentheses: the fields follow the last ')'. */
    const char *end = strrchr(text, ')');
    int ppid = 0;
    if (!end || sscanf(end + 1, " %*c %d", &ppid) != 1)
        return 0;
    return (pid_t)ppid;
}

static int descends_from(pid_t pid, pid_t ancestor)
{
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        if (pid == ancestor)
            return 1;
        pid = parent_of(pid);
    }
    return 0;
}

/* utime + stime in clock ticks, -1 when the process is gone. */
static long long cpu_ticks(pid_t pid)
{
    char path[64];
    char text[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *file = fopen(path, "r");
    if (!file)
        return -1;
    const size_t n = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[n] = '\0';
    const char *end = strrchr(text, ')');
    char state = 0;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    if (!end
        || sscanf(end + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &state, &utime, &stime) != 3
        || state == 'Z')
        return -1;
    return (long long)(utime + stime);
}

static double rss_mb(pid_t pid)
{
    char path[64];
    char line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE *file = fopen(path, "r");
    if (!file)
        return -1;
    double kb = -1;
    while (fgets(line, sizeof line, file))
        if (sscanf(line, "VmRSS: %lf", &kb) == 1)
            break;
    fclose(file);
    return kb < 0 ? -1 : kb / 1024.0;
}

static int property_cardinal(xcb_connection_t *c, xcb_window_t window, xcb_atom_t atom, uint32_t *value)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, XCB_ATOM_CARDINAL, 0, 1), NULL);
    int found = reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4;
    if (found)
        *value = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
    free(reply);
    return found;
}

/* A dialog names the window it belongs to. */
static int is_transient(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), NULL);
    const int transient = reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4
        && *static_cast<const uint32_t *>(xcb_get_property_value(reply)) != XCB_WINDOW_NONE;
    free(reply);
    return transient;
}

/* WM_CLASS is "instance\0class\0": true when either part is NAME. */
static int has_class(xcb_connection_t *c, xcb_window_t window, const char *name)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), NULL);
    int found = 0;
    if (reply && reply->format == 8) {
        const char *value = static_cast<const char *>(xcb_get_property_value(reply));
        const int length = xcb_get_property_value_length(reply);
        for (int at = 0; at < length && !found;) {
            const int part = (int)strnlen(value + at, (size_t)(length - at));
            found = part == (int)strlen(name) && memcmp(value + at, name, (size_t)part) == 0;
            at += part + 1;
        }
    }
    free(reply);
    return found;
}

static xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

static int verbose = 0;
static pid_t child = -1;
static pid_t window_pid = -1;
static int child_fd = -1;

/* Ends a process started here: TERM, then KILL after five seconds. */
static void end_process(pid_t pid, int fd)
{
    if (pid <= 0 || kill(pid, SIGTERM) != 0)
        return;
    if (fd >= 0) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 5000) == 1)
            return;
    } else {
        for (int i = 0; i < 50 && kill(pid, 0) == 0; ++i)
            usleep(100000);
    }
    kill(pid, SIGKILL);
}

static void end_program(void)
{
    if (window_pid > 0 && window_pid != child)
        end_process(window_pid, -1);
    end_process(child, child_fd);
    if (child > 0)
        waitpid(child, NULL, 0);
    child = -1;
}

static int fail(int status, const char *message)
{
    fprintf(stderr, "startup_watch: %s\n", message);
    end_program();
    return status;
}

static void usage(void)
{
    fprintf(stderr, "usage: startup_watch [--timeout S] [--idle S] [--settle S] [--class NAME] [--verbose 1] -- COMMAND [ARG...]\n");
}

int main(int argc, char *argv[])
{
    double timeout_s = 60;
    double idle_s = 0;
    double settle_s = 2;
    const char *class_name = NULL;
    int first = 1;
    for (; first < argc; ++first) {
        const char *arg = argv[first];
        if (strcmp(arg, "--") == 0) {
            ++first;
            break;
        }
        if (first + 1 >= argc) {
            usage();
            return 2;
        }
        if (strcmp(arg, "--timeout") == 0)
            timeout_s = atof(argv[++first]);
        else if (strcmp(arg, "--idle") == 0)
            idle_s = atof(argv[++first]);
        else if (strcmp(arg, "--settle") == 0)
            settle_s = atof(argv[++first]);
        else if (strcmp(arg, "--verbose") == 0 && strcmp(argv[++first], "0") != 0)
            verbose = 1;
        else if (strcmp(arg, "--class") == 0)
            class_name = argv[++first];
        else {
            usage();
            return 2;
        }
    }
    if (first >= argc || timeout_s <= 0 || idle_s < 0 || settle_s < 0) {
        usage();
        return 2;
    }

    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "startup_watch: cannot open the display \"%s\"\n", getenv("DISPLAY") ? getenv("DISPLAY") : "");
        return 2;
    }
    const xcb_query_extension_reply_t *damage_ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage_ext || !damage_ext->present) {
        fprintf(stderr, "startup_watch: the X server has no DAMAGE extension\n");
        return 2;
    }
    free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), NULL));
    const uint8_t damage_notify = damage_ext->first_event + XCB_DAMAGE_NOTIFY;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t net_wm_pid = intern(c, "_NET_WM_PID");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    fcntl(xcb_get_file_descriptor(c), F_SETFD, FD_CLOEXEC);

    /* t0 comes from the child, just before its exec; the pipe closes on the
     * exec, or carries the exec's error. */
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        perror("startup_watch: pipe");
        return 2;
    }
    child = fork();
    if (child < 0) {
        perror("startup_watch: fork");
        return 2;
    }
    if (child == 0) {
        close(report[0]);
        const double t0 = now_ms();
        if (write(report[1], &t0, sizeof t0) != (ssize_t)sizeof t0)
            _exit(127);
        execvp(argv[first], argv + first);
        const int error = errno;
        if (write(report[1], &error, sizeof error) < 0)
            _exit(127);
        _exit(127);
    }
    close(report[1]);
    double t0 = 0;
    int exec_error = 0;
    if (read(report[0], &t0, sizeof t0) != (ssize_t)sizeof t0)
        return fail(2, "the program could not be started");
    if (read(report[0], &exec_error, sizeof exec_error) == (ssize_t)sizeof exec_error) {
        fprintf(stderr, "startup_watch: cannot run %s: %s\n", argv[first], strerror(exec_error));
        waitpid(child, NULL, 0);
        return 2;
    }
    close(report[0]);
    child_fd = (int)syscall(SYS_pidfd_open, child, 0);

    /* Every top-level window gets its damage object when it is created, so
     * that no drawing after its map is missed. */
    enum { kMaxWindows = 256 };
    xcb_window_t created[kMaxWindows];
    unsigned watched_from[kMaxWindows]; /* the sequence of its damage object */
    int created_count = 0;
    xcb_window_t window = XCB_WINDOW_NONE;
    unsigned sync_sequence = 0; /* the request sent on the window's map */
    int fill_at_map = 0;
    double map_ms = -1;
    double paint_ms = -1;
    const double deadline = t0 + timeout_s * 1e3;
    const int xfd = xcb_get_file_descriptor(c);

    while (paint_ms < 0) {
        xcb_generic_event_t *event;
        while (paint_ms < 0 && (event = xcb_poll_for_event(c))) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const xcb_create_notify_event_t *create = (const xcb_create_notify_event_t *)event;
                if (create->parent == root && !create->override_redirect && created_count < kMaxWindows) {
                    created[created_count] = create->window;
                    watched_from[created_count++] =
                        xcb_damage_create(c, xcb_generate_id(c), create->window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES)
                            .sequence;
                    xcb_flush(c);
                }
            } else if (type == XCB_MAP_NOTIFY && window == XCB_WINDOW_NONE) {
                const xcb_map_notify_event_t *map = (const xcb_map_notify_event_t *)event;
                const double seen = now_ms();
                int known = 0;
                int late = 0;
                for (int i = 0; i < created_count && !known; ++i) {
                    known = created[i] == map->window;
                    /* Mapped before the server had our damage object. */
                    late = known && (int16_t)(uint16_t)(map->sequence - (uint16_t)watched_from[i]) < 0;
                }
                /* First the request that splits the server's fill from the
                 * program's drawing, then the window's owner. */
                const unsigned sequence = known ? xcb_get_input_focus(c).sequence : 0;
                uint32_t pid = 0;
                if (known && !map->override_redirect && property_cardinal(c, map->window, net_wm_pid, &pid)
                    && descends_from((pid_t)pid, child) && !is_transient(c, map->window)
                    && (!class_name || has_class(c, map->window, class_name))) {
                    if (late)
                        return fail(3, "the window was mapped before the watcher saw it created: run again");
                    map_ms = seen - t0;
                    if (verbose)
                        fprintf(stderr, "map of %#x read at %.0f\n", map->window, seen);
                    window = map->window;
                    window_pid = (pid_t)pid;
                    sync_sequence = sequence;
                }
            } else if (type == damage_notify && window != XCB_WINDOW_NONE) {
                const xcb_damage_notify_event_t *notify = (const xcb_damage_notify_event_t *)event;
                /* Sequence numbers carry the low 16 bits of the requests'. */
                const int16_t age = (int16_t)(uint16_t)(notify->sequence - (uint16_t)sync_sequence);
                if (verbose)
                    fprintf(stderr, "damage %#x %dx%d+%d+%d at %u, sequence %d after the map's\n", notify->drawable,
                            notify->area.width, notify->area.height, notify->area.x, notify->area.y, notify->timestamp,
                            (int)age);
                if (notify->drawable != window) {
                } else if (age < 0) {
                    ++fill_at_map;
                } else {
                    const double seen = now_ms();
                    /* The server's time of the drawing, when its clock is ours. */
                    const int32_t behind = (int32_t)((uint32_t)(uint64_t)seen - notify->timestamp);
                    paint_ms = (behind >= 0 && behind < 1000 ? seen - behind : seen) - t0;
                }
            }
            free(event);
        }
        if (xcb_connection_has_error(c))
            return fail(2, "the connection to the X server broke");
        if (paint_ms >= 0)
            break;
        const double left = deadline - now_ms();
        if (left <= 0) {
            char message[160];
            snprintf(message, sizeof message, "%s within %.0f s",
                     map_ms < 0 ? "no window of the program was mapped" : "the program's window was not drawn",
                     timeout_s);
            return fail(1, message);
        }
        struct pollfd fds[2] = {{xfd, POLLIN, 0}, {child_fd, POLLIN, 0}};
        const int count = child_fd >= 0 ? 2 : 1;
        if (poll(fds, (nfds_t)count, (int)(left < 100 ? left + 1 : 100)) < 0 && errno != EINTR)
            return fail(2, "poll failed");
        int status = 0;
        if (count == 2 ? (fds[1].revents & POLLIN) && waitpid(child, &status, 0) == child
                       : waitpid(child, &status, WNOHANG) == child) {
            child = -1;
            char message[160];
            snprintf(message, sizeof message, "the program ended (status %d) before its window was %s",
                     WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                     map_ms < 0 ? "mapped" : "drawn");
            return fail(1, message);
        }
    }
    printf("map_ms=%.1f paint_ms=%.1f fill_at_map=%d pid=%d", map_ms, paint_ms, fill_at_map, (int)window_pid);

    if (idle_s > 0) {
        /* Draws into the window while it idles count as paints. */
        int idle_paints = 0;
        long long start_ticks = -1;
        const double settle_end = now_ms() + settle_s * 1e3;
        const double idle_end = settle_end + idle_s * 1e3;
        for (;;) {
            const double at = now_ms();
            if (start_ticks < 0 && at >= settle_end) {
                start_ticks = cpu_ticks(window_pid);
                if (start_ticks < 0)
                    return fail(1, "the program ended while it idled");
            }
            if (at >= idle_end)
                break;
            struct pollfd p = {xfd, POLLIN, 0};
            poll(&p, 1, (int)((start_ticks < 0 ? settle_end : idle_end) - at) + 1);
            xcb_generic_event_t *event;
            while ((event = xcb_poll_for_event(c))) {
                if ((event->response_type & 0x7f) == damage_notify && start_ticks >= 0
                    && ((const xcb_damage_notify_event_t *)event)->drawable == window)
                    ++idle_paints;
                free(event);
            }
        }
        const long long end_ticks = cpu_ticks(window_pid);
        const double rss = rss_mb(window_pid);
        if (end_ticks < 0)
            return fail(1, "the program ended while it idled");
        const double cpu = (double)(end_ticks - start_ticks) / (double)sysconf(_SC_CLK_TCK) / idle_s * 100.0;
        printf(" cpu_pct=%.2f idle_paints=%d rss_mb=%.1f", cpu, idle_paints, rss);
    }
    printf("\n");
    fflush(stdout);
    xcb_disconnect(c);
    end_program();
    return 0;
}
