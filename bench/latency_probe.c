/* How soon a window shows each motion of the pointer: moves the X pointer
 * through XTEST at exact times and watches the window's damage (XDamage,
 * every drawing operation reported with its rectangle).
 *
 * The pointer moves straight down, one step a motion, so the lower edge of
 * the rows a present sends tells which motion it shows (the rows of the
 * pointer's old and new place; a window that sends more, such as a status
 * line, makes the present unattributed and is reported). Each sweep starts
 * with a lead motion whose settled picture gives the offset between the
 * pointer's place and that edge. A motion counts as presented at the first
 * present that shows it or a later motion of its sweep.
 *
 *   latency_probe WINDOW-NAME PATTERN [PERIOD-MS]
 * PATTERN: "pauses" (40 times two motions 150 ms apart, then 300 ms still)
 * or "stream:RATE:COUNT" (COUNT motions at RATE a second, in sweeps of
 * 300). PERIOD-MS (default 16.667): the frame period the report counts
 * against. Prints one line: motions, the share presented within one
 * period, the share with a present of their own, median, 95th percentile
 * and worst latency in ms, and presents not attributed.
 *
 * Build: cc -O2 latency_probe.c -o latency_probe -lXtst -lXdamage -lXfixes -lX11
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kMaxMotions = 20000, kSweep = 300, kStep = 2 };

static Display* dpy;
static Window target;
static int damage_event_base;

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

static Window FindWindow(Window w, const char* name) {
    char* title = NULL;
    if (XFetchName(dpy, w, &title) && title) {
        const int match = strcmp(title, name) == 0;
        XFree(title);
        if (match) return w;
    }
    Window root, parent, *children = NULL;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = FindWindow(children[i], name);
        if (children) XFree(children);
    }
    return found;
}

/* One damage report: when it arrived and the lower edge of its rows. */
typedef struct {
    double t;
    int bottom;
} Report;
static Report reports[kMaxMotions * 4];
static int report_count;

/* Reads damage reports until time `until` (Now() clock). */
static void Collect(double until) {
    const int fd = ConnectionNumber(dpy);
    for (;;) {
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type != damage_event_base + XDamageNotify) continue;
            const XDamageNotifyEvent* d = (const XDamageNotifyEvent*)&event;
            if (report_count < (int)(sizeof reports / sizeof reports[0])) {
                reports[report_count].t = Now();
                reports[report_count].bottom = d->area.y + d->area.height;
                ++report_count;
            }
        }
        const double left = until - Now();
        if (left <= 0) return;
        struct pollfd p = {fd, POLLIN, 0};
        struct timespec ts = {(time_t)left, (long)((left - (time_t)left) * 1e9)};
        ppoll(&p, 1, &ts, NULL);
    }
}

static int origin_x, origin_y;

static void MoveTo(int x, int y) {
    XTestFakeMotionEvent(dpy, -1, origin_x + x, origin_y + y, CurrentTime);
    XFlush(dpy);
}

static double sent[kMaxMotions];
static int motion_y[kMaxMotions], sweep_of[kMaxMotions];
static double shown[kMaxMotions]; /* first present showing exactly this motion */
static int offset_of_sweep[kMaxMotions / kSweep + 2];
static int motions, sweeps, unattributed;

static const int kX = 960, kTop = 200;

/* The lead motion of a sweep and the offset its settled picture gives. */
static int StartSweep(void) {
    MoveTo(kX, kTop - 40);
    Collect(Now() + 0.2);
    report_count = 0;
    MoveTo(kX, kTop - kStep);
    Collect(Now() + 0.3);
    if (report_count == 0) {
        fprintf(stderr, "latency_probe: the window showed no motion\n");
        exit(1);
    }
    const int offset = reports[report_count - 1].bottom - (kTop - kStep);
    report_count = 0;
    return offset;
}

/* Matches the reports collected during a sweep to its motions. */
static void Attribute(int sweep, int first, int last) {
    const int offset = offset_of_sweep[sweep];
    for (int r = 0; r < report_count; ++r) {
        const int y = reports[r].bottom - offset;
        const int index = first + (y - kTop) / kStep;
        if ((y - kTop) % kStep != 0 || index < first || index > last) {
            /* The lead motion's own late presents are not counted. */
            if (y != kTop - kStep) ++unattributed;
            continue;
        }
        if (shown[index] == 0 || reports[r].t < shown[index]) shown[index] = reports[r].t;
    }
    report_count = 0;
}

static void Motion(double at) {
    Collect(at);
    const int i = motions++;
    const int within = i % kSweep;
    motion_y[i] = kTop + within * kStep;
    sweep_of[i] = sweeps - 1;
    sent[i] = Now();
    MoveTo(kX + (within % 2) * 4, motion_y[i]);
}

static int Compare(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: latency_probe WINDOW-NAME pauses|stream:RATE:COUNT [PERIOD-MS]\n");
        return 2;
    }
    const double period = argc > 3 ? atof(argv[3]) / 1000 : 1.0 / 60;
    dpy = XOpenDisplay(NULL);
    if (!dpy) return 1;
    int error_base, major, minor, event_base;
    if (!XDamageQueryExtension(dpy, &damage_event_base, &error_base) ||
        !XTestQueryExtension(dpy, &event_base, &error_base, &major, &minor)) {
        fprintf(stderr, "latency_probe: the X server lacks XDamage or XTEST\n");
        return 1;
    }
    for (int tries = 0; tries < 100 && !target; ++tries) {
        target = FindWindow(DefaultRootWindow(dpy), argv[1]);
        if (!target) Collect(Now() + 0.05);
    }
    if (!target) {
        fprintf(stderr, "latency_probe: no window named %s\n", argv[1]);
        return 1;
    }
    Window child;
    XTranslateCoordinates(dpy, target, DefaultRootWindow(dpy), 0, 0, &origin_x, &origin_y, &child);
    XDamageCreate(dpy, target, XDamageReportRawRectangles);
    XSync(dpy, False);

    int rate = 0, count = 0;
    const int pauses = strcmp(argv[2], "pauses") == 0;
    if (!pauses && sscanf(argv[2], "stream:%d:%d", &rate, &count) != 2) return 2;
    if (pauses) count = 80;
    if (count > kMaxMotions) count = kMaxMotions;
    int first = 0;
    double next = 0;
    while (motions < count) {
        if (motions % kSweep == 0) {
            if (motions > 0) {
                Collect(Now() + 0.1);
                Attribute(sweeps - 1, first, motions - 1);
            }
            first = motions;
            offset_of_sweep[sweeps++] = StartSweep();
            next = Now() + 0.05;
        }
        Motion(next);
        if (pauses) {
            next += (motions % 2) ? 0.150 : 0.300;
        } else {
            next += 1.0 / rate;
        }
    }
    Collect(Now() + 0.3);
    Attribute(sweeps - 1, first, motions - 1);

    /* A motion is presented by the first present of its sweep that shows
     * it or a later motion. */
    static double latency[kMaxMotions];
    int presented = 0, in_time = 0, own = 0;
    for (int i = 0; i < motions; ++i) {
        double at = 0;
        for (int j = i; j < motions && sweep_of[j] == sweep_of[i]; ++j) {
            if (shown[j] != 0 && shown[j] >= sent[i] && (at == 0 || shown[j] < at)) at = shown[j];
        }
        if (shown[i] != 0) ++own;
        if (at == 0) continue;
        latency[presented++] = (at - sent[i]) * 1000;
        if (at - sent[i] <= period) {
            ++in_time;
        } else if (getenv("LATENCY_PROBE_LATE")) {
            fprintf(stderr, "late: motion %d of sweep %d, %.2f ms\n", i % kSweep, sweep_of[i],
                    (at - sent[i]) * 1000);
        }
    }
    qsort(latency, (size_t)presented, sizeof latency[0], Compare);
    const double median = presented ? latency[presented / 2] : 0;
    const int p95_at = (presented * 95) / 100 < presented ? (presented * 95) / 100 : presented - 1;
    const double p95 = presented ? latency[p95_at] : 0;
    const double worst = presented ? latency[presented - 1] : 0;
    printf(
        "motions %d  in one period %.1f %%  own frame %.1f %%  median %.2f ms  p95 %.2f ms  "
        "worst %.2f ms  unattributed %d\n",
        motions, 100.0 * in_time / motions, 100.0 * own / motions, median, p95, worst,
        unattributed);
    XCloseDisplay(dpy);
    return 0;
}
