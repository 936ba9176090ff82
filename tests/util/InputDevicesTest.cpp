/*
 * Tests the input layer. The pure functions covered are axis normalisation, the Linux key code to
 * key number map, hat angles and joystick axis scaling. vemout_InputDevices is driven through
 * ScriptedInput, whose next reads the test sets directly. The fixture points devices.backend at
 * the scripted input and releases the devices in TearDown. Each test calls startInput, then
 * pollInput after changing the script, then makePadState to read the combined pad.
 */
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <cstring>
#include <vector>

#include "util/InputDevices.h"

namespace {

// A scripted input source: the test sets what the next reads return.
class ScriptedInput final : public platform::InputBackend {
public:
  bool opens = true;
  bool focused = true;
  uint8_t keys[256] = {};
  // One flag per controller slot; controllerLimit reports how many slots there are.
  std::vector<bool> present;  // one per controller slot
  std::vector<platform::ControllerReading> pending;

  bool open(unsigned long) override { return opens; }
  void close() override {}
  bool readKeyboard(uint8_t out[256]) override {
    if (!focused) return false;
    std::memcpy(out, keys, 256);
    return true;
  }
  bool readMouse(platform::MouseReading& reading) override {
    reading = platform::MouseReading();
    return focused;
  }
  int controllerLimit() override { return static_cast<int>(present.size()); }
  bool openController(int index) override {
    if (static_cast<size_t>(index) >= present.size() || !present[index]) return false;
    // Grows the pending readings so readController and axis() can index this slot.
    if (pending.size() <= static_cast<size_t>(index)) pending.resize(index + 1);
    return true;
  }
  bool readController(int index, platform::ControllerReading& reading) override {
    // A slot marked absent reports a failed read. Records are cleared after each read so every
    // axis record is delivered once, while buttons and pov persist.
    if (!present[index]) return false;
    reading = pending[index];
    pending[index].recordCount = 0;
    return true;
  }
  void closeController(int) override {}

  void axis(int controller, int axis, int value) {
    platform::ControllerReading& r = pending[controller];
    r.records[r.recordCount++] = platform::AxisRecord{axis, value};
  }
};

class InputDevicesTest : public ::testing::Test {
protected:
  void SetUp() override { devices.backend = &input; }
  void TearDown() override { releaseInput(devices); }
  // Clears every key, sets the given key numbers and polls once so the devices take in the new
  // state.
  void press(std::initializer_list<int> numbers) {
    std::memset(input.keys, 0, sizeof input.keys);
    for (int n : numbers) input.keys[n] = 1;
    ASSERT_EQ(pollInput(devices), INPUT_OK);
  }

  ScriptedInput input;
  vemout_InputDevices devices;
};

}  // namespace

TEST(InputAxis, NormalisationAppliesDeadZoneAndSaturation) {
  struct Case {
    int32_t in;
    int16_t out;
  } cases[] = {{0, 0},       {200, 0},     {-200, 0},     {100, 0},      {-100, 0},       {199, 0},
               {-199, 0},    {201, 1},     {-201, -1},    {550, 500},    {-550, -500},    {899, 998},
               {900, 1000},  {-900, -1000}, {1000, 1000}, {-1000, -1000}};
  // A magnitude up to 200 reads 0, and from 900 up it reads ±1000. Between those the value is
  // scaled and truncated: 550 gives (550 − 200) × 1000 / 700 = 500, 201 gives 1.43 → 1, and 899
  // gives 998.57 → 998.
  for (const Case& c : cases) EXPECT_EQ(normalizeAxis(c.in, 200, 900), c.out) << c.in;
}

TEST(InputKeys, KeyNumbersOfEveryMappedKey) {
  struct Case {
    int linuxCode;
    int number;
  } cases[] = {{KEY_UP, 200},  {KEY_DOWN, 208}, {KEY_LEFT, 203}, {KEY_RIGHT, 205}, {KEY_KP7, 71},
               {KEY_KP8, 72},  {KEY_KP9, 73},   {KEY_KP4, 75},   {KEY_KP6, 77},    {KEY_KP1, 79},
               {KEY_KP2, 80},  {KEY_KP3, 81},   {KEY_ESC, 1},    {KEY_A, 30},      {KEY_F12, 88},
               {KEY_HOME, 199}, {KEY_DELETE, 211}, {KEY_RIGHTCTRL, 157}, {KEY_KPENTER, 156},
               {KEY_MUTE, 0}};
  // KEY_MUTE has no key number, so it maps to 0.
  for (const Case& c : cases) EXPECT_EQ(platform::keyNumberForKeyCode(c.linuxCode), c.number) << c.linuxCode;
}

TEST(InputHat, AnglesClockwiseFromUp) {
  // Angles are in hundredths of a degree, with negative y meaning up, so (1, −1) is 4500. A
  // centred or out-of-range direction gives −1.
  EXPECT_EQ(platform::hatAngle(0, 0), -1);
  EXPECT_EQ(platform::hatAngle(0, -1), 0);
  EXPECT_EQ(platform::hatAngle(1, -1), 4500);
  EXPECT_EQ(platform::hatAngle(1, 0), 9000);
  EXPECT_EQ(platform::hatAngle(0, 1), 18000);
  EXPECT_EQ(platform::hatAngle(-1, 0), 27000);
  EXPECT_EQ(platform::hatAngle(2, 0), -1);
  // The signed 16-bit range scales to ±1000.
  EXPECT_EQ(platform::scaleJoystickAxis(32767), 1000);
  EXPECT_EQ(platform::scaleJoystickAxis(-32768), -1000);
  EXPECT_EQ(platform::scaleJoystickAxis(0), 0);
}

TEST_F(InputDevicesTest, KeyboardPadFromArrowsAndNumericPad) {
  // No controller slots are scripted, so only the keyboard is in use.
  ASSERT_EQ(startInput(devices, 1), INPUT_OK);
  EXPECT_EQ(devices.controllersFound, 0u);

  press({200});  // up
  vemout_PadState pad = makePadState(devices);
  EXPECT_TRUE(pad.up);
  // Up drives the first stick to −1000 in y but sets no hat.
  EXPECT_EQ(pad.y1, -1000);
  EXPECT_EQ(pad.x1, 0);
  EXPECT_EQ(pad.hat, -1);

  press({205, 203});  // right and left cancel out
  pad = makePadState(devices);
  EXPECT_TRUE(pad.left && pad.right);
  EXPECT_EQ(pad.x1, 0);

  press({208});
  EXPECT_EQ(makePadState(devices).y1, 1000);
  // Key 73 is numeric pad 9, up and right, which gives the hat 4500.
  press({73});  // numeric pad 9
  EXPECT_EQ(makePadState(devices).hat, 4500);
  press({72, 80});  // 8 and 2: the later key in the hat order wins
  EXPECT_EQ(makePadState(devices).hat, 18000);
  press({});
  pad = makePadState(devices);
  EXPECT_EQ(pad.hat, -1);
  EXPECT_EQ(pad.x2, 0);
  for (uint8_t b : pad.buttons) EXPECT_EQ(b, 0);
}

TEST_F(InputDevicesTest, KeysAreReleasedWhenTheFocusGoes) {
  ASSERT_EQ(startInput(devices, 1), INPUT_OK);
  press({200});
  input.focused = false;
  // With the focus gone the keyboard read fails, the poll reports it, and the held key no longer
  // counts.
  EXPECT_NE(pollInput(devices), INPUT_OK);
  EXPECT_FALSE(makePadState(devices).up);
}

TEST_F(InputDevicesTest, ControllerAxesAndButtonsReachThePad) {
  // Slot 0 is empty, so two of the three slots are found.
  input.present = {false, true, true};
  ASSERT_EQ(startInput(devices, 1), INPUT_OK);
  ASSERT_EQ(devices.controllersFound, 2u);
  EXPECT_EQ(devices.controllerLimit, 3u);
  EXPECT_EQ(makePadState(devices).hat, -1);

  input.axis(1, 0, 550);    // X: pair 1 x
  input.axis(1, 1, -950);   // Y: pair 1 y
  input.axis(1, 2, 100);    // Z inside the dead zone: pair 2 x
  input.axis(1, 5, 900);    // Rz: pair 2 y
  input.axis(1, 3, -550);   // Rx: pair 3 x
  input.pending[1].buttons[3] = 1;
  input.pending[1].pov = 9000;
  ASSERT_EQ(pollInput(devices), INPUT_OK);
  vemout_PadState pad = makePadState(devices);
  // The values match a dead zone of 200 and saturation at 900: 550 gives 500, −950 gives −1000,
  // 100 gives 0, 900 gives 1000 and −550 gives −500.
  EXPECT_EQ(pad.x1, 500);
  EXPECT_EQ(pad.y1, -1000);
  EXPECT_EQ(pad.x2, 0);
  EXPECT_EQ(pad.y2, 1000);
  EXPECT_EQ(pad.x3, -500);
  EXPECT_TRUE(pad.up);
  EXPECT_TRUE(pad.right);
  EXPECT_FALSE(pad.left || pad.down);
  EXPECT_EQ(pad.buttons[3], 1);
  EXPECT_EQ(pad.hat, 9000);

  // Axes without new records keep their values.
  ASSERT_EQ(pollInput(devices), INPUT_OK);
  EXPECT_EQ(makePadState(devices).x1, 500);
}

TEST_F(InputDevicesTest, ALostControllerIsClearedAndThePollFails) {
  input.present = {true};
  ASSERT_EQ(startInput(devices, 1), INPUT_OK);
  input.axis(0, 0, 1000);
  input.pending[0].buttons[0] = 1;
  ASSERT_EQ(pollInput(devices), INPUT_OK);
  EXPECT_EQ(makePadState(devices).x1, 1000);

  input.present[0] = false;
  // The slot now reads as absent, so the poll fails with the controller error and the controller's
  // axes, buttons and hat are cleared.
  EXPECT_EQ(pollInput(devices), INPUT_ERR_CONTROLLER);
  vemout_PadState pad = makePadState(devices);
  EXPECT_EQ(pad.x1, 0);
  EXPECT_EQ(pad.buttons[0], 0);
  EXPECT_EQ(pad.hat, -1);
}

TEST_F(InputDevicesTest, StartFailsWhenTheKeyboardCannotOpen) {
  // When the keyboard cannot be opened, start fails and later polls fail too.
  input.opens = false;
  EXPECT_NE(startInput(devices, 1), INPUT_OK);
  EXPECT_NE(pollInput(devices), INPUT_OK);
}
