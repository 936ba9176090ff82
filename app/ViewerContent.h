#pragma once
// What the viewer shows, run by the entry function at four fixed points:
// start-up before any window exists, set-up in two halves around open(),
// one step per frame, and teardown before the application window goes.
class vemout_ApplicationWindow;

class ViewerContent {
public:
  // False when no sensor could be opened; the alerts have been shown.
  bool startUp();
  void setUpBeforeOpen(vemout_ApplicationWindow& app);
  void setUpAfterOpen(vemout_ApplicationWindow& app);
  void frameStep();
  void tearDown();
};
