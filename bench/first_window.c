/* When a program's window appears: starts PROGRAM and watches the X display for its first top-level
 * window, then prints the milliseconds from the start to the window being mapped and to the first
 * drawing in it that shows more than one colour (a blank or cleared window does not count; a
 * window that is unmapped again, as SDL does to change a window's visual, is followed to the next
 * one). The
 * program (its input and output on /dev/null) is then ended with SIGTERM. The same measure serves any X program, so two
 * programs can be compared side by side.
 *
 *   first_window [-t TIMEOUT_SECONDS] PROGRAM [ARGS...]
 *   prints: map_ms=12.3 paint_ms=45.6 size=450x800
 *
 * Build: cc -O2 -o first_window bench/first_window.c -lX11 -lXdamage */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* Whether the window shows more than one colour. */
static int has_content(Display* d, Window w, int width, int height) {
  XImage* im = XGetImage(d, w, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
  if (!im) return 0;
  unsigned long first = XGetPixel(im, 0, 0);
  int mixed = 0;
  for (int y = 0; y < height && !mixed; y += 3)
    for (int x = 0; x < width && !mixed; x += 3) mixed = XGetPixel(im, x, y) != first;
  XDestroyImage(im);
  return mixed;
}

static int ignore_errors(Display* d, XErrorEvent* e) {
  (void)d, (void)e;
  return 0;
}

int main(int argc, char** argv) {
  double timeout = 10;
  int arg = 1;
  if (arg + 1 < argc && strcmp(argv[arg], "-t") == 0) timeout = atof(argv[arg + 1]), arg += 2;
  if (arg >= argc) {
    fprintf(stderr, "usage: first_window [-t TIMEOUT_SECONDS] PROGRAM [ARGS...]\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "first_window: no X display\n");
    return 2;
  }
  int damage_event, damage_error;
  if (!XDamageQueryExtension(d, &damage_event, &damage_error)) {
    fprintf(stderr, "first_window: the X server has no DAMAGE extension\n");
    return 2;
  }
  XSetErrorHandler(ignore_errors);
  Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);

  double t0 = now_ms();
  pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(d));
    int null = open("/dev/null", O_RDWR); /* the program's output is not this tool's */
    if (null >= 0) dup2(null, 0), dup2(null, 1), dup2(null, 2);
    execvp(argv[arg], argv + arg);
    _exit(127);
  }
  Window win = 0;
  int width = 0, height = 0;
  double map_ms = -1, paint_ms = -1;
  Damage damage = 0;
  while (paint_ms < 0 && now_ms() - t0 < timeout * 1000) {
    if (!XPending(d)) {
      struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, 20);
      if (waitpid(pid, NULL, WNOHANG) == pid) {
        pid = 0;
        break;
      }
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapNotify && !win && !e.xmap.override_redirect) {
      win = e.xmap.window;
      if (map_ms < 0) map_ms = now_ms() - t0;
      XWindowAttributes a;
      XGetWindowAttributes(d, win, &a);
      width = a.width, height = a.height;
      damage = XDamageCreate(d, win, XDamageReportNonEmpty);
      XSelectInput(d, win, StructureNotifyMask);
      if (has_content(d, win, width, height)) paint_ms = now_ms() - t0;
    } else if ((e.type == UnmapNotify && e.xunmap.window == win) ||
               (e.type == DestroyNotify && e.xdestroywindow.window == win)) {
      /* A window made again (SDL does so to change its visual): the next one is watched. */
      if (damage) XDamageDestroy(d, damage);
      damage = 0, win = 0;
    } else if (e.type == ConfigureNotify && win && e.xconfigure.window == win) {
      width = e.xconfigure.width, height = e.xconfigure.height;
    } else if (e.type == damage_event + XDamageNotify && win) {
      XDamageSubtract(d, damage, None, None);
      if (has_content(d, win, width, height)) paint_ms = now_ms() - t0;
    }
  }
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
  }
  if (map_ms < 0) {
    fprintf(stderr, "first_window: no window appeared\n");
    return 1;
  }
  printf("map_ms=%.1f paint_ms=%.1f size=%dx%d\n", map_ms, paint_ms, width, height);
  XCloseDisplay(d);
  return paint_ms < 0;
}
