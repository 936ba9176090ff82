/* Preloaded into a measured program: counts glXSwapBuffers calls and writes
 * the count to $SWAP_COUNT_FILE on SIGUSR1 and, ending the program, on SIGTERM.
 * With $SWAP_PIXEL_FILE set, each swap also appends the red, green and blue of
 * the drawn picture's top-left pixel to that file, one line per swap, so a
 * test can tell which picture every drawn frame showed.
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

/* The top-left pixel of the back buffer, about to be shown; the read state
 * the program had is put back. */
static void logTopLeftPixel(void) {
  static FILE* log;
  static int opened;
  if (!opened) {
    const char* path = getenv("SWAP_PIXEL_FILE");
    log = path ? fopen(path, "w") : NULL;
    opened = 1;
  }
  if (!log) return;
  GLint viewport[4], alignment, readBuffer;
  unsigned char rgb[3] = {0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(viewport[0], viewport[1] + viewport[3] - 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  glReadBuffer((GLenum)readBuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  fprintf(log, "%u %u %u\n", rgb[0], rgb[1], rgb[2]);
  fflush(log);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  static void (*real)(Display*, GLXDrawable);
  if (!real) real = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
  logTopLeftPixel();
  ++swaps;
  real(display, drawable);
}
