/* Preloaded into a measured program: counts glXSwapBuffers calls and writes
 * the count to $SWAP_COUNT_FILE on SIGUSR1 and, ending the program, on SIGTERM.
 * (Under AddressSanitizer, preload it with ASAN_OPTIONS=verify_asan_link_order=0.) */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static volatile unsigned long swaps;

static void report(int sig) {
  const char* path = getenv("SWAP_COUNT_FILE");
  if (path) {
    char text[32];
    int n = snprintf(text, sizeof text, "%lu\n", swaps);
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      if (write(fd, text, (size_t)n) < 0) n = 0;
      close(fd);
    }
  }
  if (sig == SIGTERM) _exit(0);
}

__attribute__((constructor)) static void install(void) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = report;
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, NULL);
  sigaction(SIGUSR1, &action, NULL);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  static void (*real)(Display*, GLXDrawable);
  if (!real) real = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
  ++swaps;
  real(display, drawable);
}
