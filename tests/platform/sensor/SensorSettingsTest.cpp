/*
 * Checks how sensorSettingsFromEnvironment reads VEMO_SENSOR, VEMO_SENSOR_STOP_AFTER,
 * VEMO_SENSOR_FAIL_AFTER and VEMO_REPLAY_DIR. Each case sets the variables through Environment and
 * captures standard error around one call. It then compares the chosen sensor, both frame counts,
 * the replay folder and the exact text written.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/sensor/SensorSettings.h"

using namespace platform;

namespace {

// Sets the four settings for one test and clears them afterwards.
class Environment {
public:
  Environment(const char* sensor, const char* stopAfter, const char* failAfter, const char* replayDir) {
    set("VEMO_SENSOR", sensor);
    set("VEMO_SENSOR_STOP_AFTER", stopAfter);
    set("VEMO_SENSOR_FAIL_AFTER", failAfter);
    set("VEMO_REPLAY_DIR", replayDir);
  }
  // All four are unset afterwards, so no case leaves a value behind for the next.
  ~Environment() {
    for (const char* name : {"VEMO_SENSOR", "VEMO_SENSOR_STOP_AFTER", "VEMO_SENSOR_FAIL_AFTER", "VEMO_REPLAY_DIR"})
      unsetenv(name);
  }

private:
  // A null value unsets the variable, which is how a case says it is not set.
  static void set(const char* name, const char* value) {
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
};

struct SettingCase {
  const char* sensor;
  const char* stopAfter;
  const char* failAfter;
  const char* replayDir;
  // choice, stop and fail are the values expected back from the call.
  SensorChoice choice;
  uint32_t stop, fail;
  std::string message;  // what goes to standard error
};

const std::string SENSOR_LINE = "; accepted: sim, freenect, replay or none\n";
const std::string COUNT_LINE = "; accepted: a whole number of frames from 0 (never) to 4294967295\n";

}  // namespace

class SettingsFromEnvironment : public ::testing::TestWithParam<SettingCase> {};

TEST_P(SettingsFromEnvironment, ReadsValuesAndNamesEachBadOne) {
  const SettingCase& c = GetParam();
  Environment environment(c.sensor, c.stopAfter, c.failAfter, c.replayDir);
  ::testing::internal::CaptureStderr();
  const SensorSettings settings = sensorSettingsFromEnvironment();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
  EXPECT_EQ(settings.sensor, c.choice);
  EXPECT_EQ(settings.simulation.stopAfterFrames, c.stop);
  EXPECT_EQ(settings.simulation.failAfterFrames, c.fail);
  // An unset VEMO_REPLAY_DIR must give an empty folder.
  EXPECT_EQ(settings.replay.folder, c.replayDir ? c.replayDir : "");
}

// With nothing set, the choice is FREENECT and both counts are 0, while an unknown, wrongly cased
// or empty VEMO_SENSOR gives NONE. A bad count falls back to 0 and is reported on its own line,
// stop before fail. 4294967295 is the largest count taken, and 4294967296, twenty nines, a sign, a
// leading space or trailing letters are all refused. replay without a folder still picks REPLAY
// but says that the folder is needed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFromEnvironment,
    ::testing::Values(
        SettingCase{nullptr, nullptr, nullptr, nullptr, SensorChoice::FREENECT, 0, 0, ""},
        SettingCase{"sim", "12", "4294967295", nullptr, SensorChoice::SIMULATED, 12, 4294967295u, ""},
        SettingCase{"none", "0", nullptr, nullptr, SensorChoice::NONE, 0, 0, ""},
        SettingCase{"freenect", nullptr, nullptr, nullptr, SensorChoice::FREENECT, 0, 0, ""},
        SettingCase{"replay", nullptr, nullptr, "/tmp/take1", SensorChoice::REPLAY, 0, 0, ""},
        SettingCase{"bogus", nullptr, nullptr, nullptr, SensorChoice::NONE, 0, 0,
                    "VEMO_SENSOR=\"bogus\" is not understood" + SENSOR_LINE},
        SettingCase{"SIM", nullptr, nullptr, nullptr, SensorChoice::NONE, 0, 0,
                    "VEMO_SENSOR=\"SIM\" is not understood" + SENSOR_LINE},
        SettingCase{"", nullptr, nullptr, nullptr, SensorChoice::NONE, 0, 0,
                    "VEMO_SENSOR=\"\" is not understood" + SENSOR_LINE},
        SettingCase{"sim", "abc", "-5", nullptr, SensorChoice::SIMULATED, 0, 0,
                    "VEMO_SENSOR_STOP_AFTER=\"abc\" is not understood" + COUNT_LINE +
                        "VEMO_SENSOR_FAIL_AFTER=\"-5\" is not understood" + COUNT_LINE},
        SettingCase{"sim", "4294967296", "12x", nullptr, SensorChoice::SIMULATED, 0, 0,
                    "VEMO_SENSOR_STOP_AFTER=\"4294967296\" is not understood" + COUNT_LINE +
                        "VEMO_SENSOR_FAIL_AFTER=\"12x\" is not understood" + COUNT_LINE},
        SettingCase{"sim", "99999999999999999999", " 7", nullptr, SensorChoice::SIMULATED, 0, 0,
                    "VEMO_SENSOR_STOP_AFTER=\"99999999999999999999\" is not understood" + COUNT_LINE +
                        "VEMO_SENSOR_FAIL_AFTER=\" 7\" is not understood" + COUNT_LINE},
        SettingCase{"replay", nullptr, nullptr, nullptr, SensorChoice::REPLAY, 0, 0,
                    "VEMO_REPLAY_DIR=\"\" is not understood; accepted: a recording folder, which VEMO_SENSOR=replay "
                    "needs\n"}));
