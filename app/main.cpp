// The depth-camera viewer: one 960 x 544 window showing the sensor's colour
// and depth pictures and the tracked skeleton, until the user closes it.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/CommandLine.h"
#include "app/HeapSetting.h"
#include "app/ViewerContent.h"
#include "engine/window/Window.h"
#include "util/ApplicationWindow.h"

namespace {
constexpr int WINDOW_W = 960;
constexpr int WINDOW_H = 544;

// libfreenect's replay library gives up with exit() on the sensor thread. The
// process's teardown (the GL driver's exit handlers, static objects) must not
// then run while the drawing thread still draws: a handler registered after
// them runs first and ends the process at once with the library's code.
// Registered again once the first frame has made the GL driver's handlers.
void endAtOnceOnExitFromAnotherThread() {
  static const std::thread::id drawingThread = std::this_thread::get_id();
  on_exit(
      [](int status, void*) {
        if (std::this_thread::get_id() == drawingThread) return;
        std::fflush(nullptr);
        _exit(status);
      },
      nullptr);
}
}  // namespace

int main(int argc, char* argv[]) {
  ViewerOptions options;
  std::string message;
  if (!parseCommandLine(argc, argv, options, message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return COMMAND_LINE_ERROR;
  }
  if (options.help) {
    std::fputs(VIEWER_USAGE, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s\n", VIEWER_VERSION);
    return 0;
  }
  // The application window moves to the executable's folder; folders given
  // by the user are taken from where the program was started.
  if (!options.replayFolder.empty()) options.replayFolder = std::filesystem::absolute(options.replayFolder).string();
  platform::setSensorSettings(applyOptions(options, platform::sensorSettingsFromEnvironment()));

  keepFreedHeapForNextFrame();
  endAtOnceOnExitFromAnotherThread();
  ViewerContent content;
  if (!options.recordFolder.empty() && !content.startRecording(options.recordFolder, &message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return COMMAND_LINE_ERROR;
  }
  if (!content.startUp()) return -1;

  {
    vemout_ApplicationWindow app;
    app.setWindowSize(WINDOW_W, WINDOW_H);

    content.setUpBeforeOpen(app);
    app.open();
    content.setUpAfterOpen(app);

    bool running = app.update();
    endAtOnceOnExitFromAnotherThread();
    for (; running; running = app.update()) content.frameStep();

    content.tearDown();
  }
  return 0;
}
