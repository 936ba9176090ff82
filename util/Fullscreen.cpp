#include "util/Fullscreen.h"

// No display-mode layer is available yet: fullscreen is refused and the
// window stays as it is.
bool enterFullscreen(vemout_FullscreenState& state) { return state.fullscreen; }

void leaveFullscreen(vemout_FullscreenState& state) { state.fullscreen = false; }
