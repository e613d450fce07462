/* first_map [-t SECONDS] -- PROGRAM [ARG ...]: starts PROGRAM on a display with no
 * other client and no window manager and prints, once its first top-level window
 * is mapped,
 *   map_ms=M cpu_ms=C children=K
 * M: milliseconds from the exec to the MapNotify; C: the program's own CPU time
 * (user + system) by then; K: its child processes by then. Then it sends the
 * program SIGTERM (SIGKILL after 20 s) and reaps it. Exit status 1 when no window
 * came within SECONDS (default 120). */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long now_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

/* utime + stime of a process, in milliseconds; -1 when unknown. */
static double cpu_ms(pid_t pid) {
    char path[64], buf[4096];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    char *p = strrchr(buf, ')');
    if (!p) return -1;
    unsigned long ut = 0, st = 0;
    /* after ") ": state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime */
    if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &ut, &st) != 2) return -1;
    return (double)(ut + st) * 1000.0 / (double)sysconf(_SC_CLK_TCK);
}

static int children(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR *tasks = opendir(path);
    if (!tasks) return -1;
    int count = 0;
    struct dirent *t;
    while ((t = readdir(tasks))) {
        if (t->d_name[0] == '.') continue;
        char cpath[320], buf[1 << 16];
        snprintf(cpath, sizeof cpath, "/proc/%d/task/%s/children", (int)pid, t->d_name);
        FILE *f = fopen(cpath, "r");
        if (!f) continue;
        size_t n = fread(buf, 1, sizeof buf - 1, f);
        fclose(f);
        buf[n] = 0;
        for (char *s = strtok(buf, " \n"); s; s = strtok(NULL, " \n")) ++count;
    }
    closedir(tasks);
    return count;
}

int main(int argc, char **argv) {
    double limit = 120;
    int i = 1;
    for (; i < argc; i++) {
        if (strcmp(argv[i], "-t") == 0 && i + 1 < argc)
            limit = atof(argv[++i]);
        else if (strcmp(argv[i], "--") == 0) {
            i++;
            break;
        } else
            break;
    }
    if (i >= argc) {
        fprintf(stderr, "usage: first_map [-t SECONDS] -- PROGRAM [ARG ...]\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "first_map: cannot open the display\n");
        return 2;
    }
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, True);

    const long long t0 = now_ns();
    pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(dpy));
        execvp(argv[i], argv + i);
        _exit(127);
    }
    const long long deadline = t0 + (long long)(limit * 1e9);
    long long t_map = -1;
    double cpu = -1;
    int kids = -1;
    const int fd = ConnectionNumber(dpy);
    while (t_map < 0 && now_ns() < deadline) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify && !ev.xmap.override_redirect && t_map < 0) {
                t_map = now_ns();
                cpu = cpu_ms(pid);
                kids = children(pid);
            }
        }
        if (t_map >= 0 || waitpid(pid, NULL, WNOHANG) == pid) break;
        fd_set rf;
        FD_ZERO(&rf);
        FD_SET(fd, &rf);
        struct timeval tv = {0, 20000};
        select(fd + 1, &rf, NULL, NULL, &tv);
    }
    kill(pid, SIGTERM);
    int reaped = 0;
    for (int k = 0; k < 2000 && !reaped; k++) {
        if (waitpid(pid, NULL, WNOHANG) == pid) reaped = 1;
        else usleep(10000);
    }
    if (!reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, NULL, 0);
    }
    printf("map_ms=%.1f cpu_ms=%.0f children=%d\n", t_map < 0 ? -1.0 : (t_map - t0) / 1e6, cpu, kids);
    XCloseDisplay(dpy);
    return t_map < 0 ? 1 : 0;
}
