#include "app/ViewerContent.h"

#include "util/ApplicationWindow.h"

// The sensor, the sprites and the skeleton spheres join here; until they do,
// the viewer runs its window and frame loop with an empty scene.
bool ViewerContent::startUp() { return true; }

void ViewerContent::setUpBeforeOpen(vemout_ApplicationWindow& app) { app.setCameraControl(true); }

void ViewerContent::setUpAfterOpen(vemout_ApplicationWindow&) {}

void ViewerContent::frameStep() {}

void ViewerContent::tearDown() {}
