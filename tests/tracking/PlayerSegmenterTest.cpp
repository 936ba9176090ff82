/*
 * Checks PlayerSegmenter, which writes a player index into the low three bits of each 16-bit value
 * and leaves the depth in millimetres in the bits above. sceneFrame builds a synthetic room.
 * learnEmptyRoom first feeds LEARNING_FRAMES empty frames, during which no pixel gets a player.
 * After that, boxes standing in front of the learned background become players. The tests cover
 * the minimum region size, indices that stay with their box, rows that must not join at the
 * picture's edges, the limit of six players, zero readings, a person standing still from the
 * start, slow drift, and reset.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tracking/PlayerSegmenter.h"

using vemotrack::PlayerSegmenter;

namespace {

// Frames handed to segment must hold exactly W*H values, in row-major order.
constexpr int W = PlayerSegmenter::WIDTH, H = PlayerSegmenter::HEIGHT;
constexpr int HORIZON = 120;
constexpr int WALL_MM = 3500;

struct Box {
  int x, y, w, h, mm;
};

// A wall above the horizon, a floor coming nearer row by row below it, a
// little reading noise, and boxes standing in front.
std::vector<uint16_t> sceneFrame(uint32_t n, const std::vector<Box>& boxes) {
  std::vector<uint16_t> frame(static_cast<size_t>(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // The noise ranges from -5 to +5 and changes with the frame number n; for example, x=0, y=0,
      // n=1 gives 5 % 11 - 5 = 0.
      const int noise = static_cast<int>((x * 7 + y * 13 + n * 5) % 11) - 5;
      // Below the horizon the floor comes 14 nearer per row; the last row, 239, gives 3500 -
      // 119*14 = 1834.
      const int mm = (y < HORIZON ? WALL_MM : WALL_MM - (y - HORIZON) * 14) + noise;
      // Shifting left by three leaves the player bits 0, so every pixel starts as no player; the
      // largest value, 3505 << 3 = 28040, fits in 16 bits.
      frame[static_cast<size_t>(y) * W + x] = static_cast<uint16_t>(mm << 3);
    }
  for (const Box& box : boxes)
    for (int y = box.y; y < box.y + box.h; ++y)
      for (int x = box.x; x < box.x + box.w; ++x) frame[static_cast<size_t>(y) * W + x] = static_cast<uint16_t>(box.mm << 3);
  return frame;
}

// Reads the low three bits, so the result ranges from 0 to 7.
int playerAt(const std::vector<uint16_t>& frame, int x, int y) { return frame[static_cast<size_t>(y) * W + x] & 7; }

// Counts of each player index over a rectangle.
std::vector<int> playersIn(const std::vector<uint16_t>& frame, const Box& box) {
  std::vector<int> count(8, 0);
  for (int y = box.y; y < box.y + box.h; ++y)
    for (int x = box.x; x < box.x + box.w; ++x) ++count[playerAt(frame, x, y)];
  return count;
}

void learnEmptyRoom(PlayerSegmenter& segmenter) {
  for (uint32_t n = 0; n < PlayerSegmenter::LEARNING_FRAMES; ++n) {
    std::vector<uint16_t> frame = sceneFrame(n, {});
    segmenter.segment(frame.data());
    // ASSERT inside a void helper ends only this helper; the calling test goes on.
    for (uint16_t value : frame) ASSERT_EQ(value & 7, 0) << "no players while learning";
  }
  EXPECT_FALSE(segmenter.isLearning());
}

}  // namespace

TEST(PlayerSegmenter, ABoxWalkingInIsOnePlayerAndTheRoomNone) {
  PlayerSegmenter segmenter;
  learnEmptyRoom(segmenter);
  uint32_t n = PlayerSegmenter::LEARNING_FRAMES;
  // x runs from -40 to 130, which is 18 frames. The box is clipped at the left edge: x=-40 gives
  // width 0, x=-30 gives width 10, and from x=0 on it is 40 wide. n continues after the learning
  // frames, so the noise pattern is new.
  for (int x = -40; x < 140; x += 10, ++n) {
    const int left = std::max(x, 0);
    const Box box{left, 60, x + 40 - left, 150, 2000};
    std::vector<uint16_t> frame = sceneFrame(n, {box});
    const uint16_t before = frame[0];
    segmenter.segment(frame.data());
    // segment may change only the three player bits, never the depth above them.
    EXPECT_EQ(frame[0] >> 3, before >> 3) << "the depth stays";
    size_t boxPixels = 0;
    std::vector<int> inBox = box.w > 0 ? playersIn(frame, box) : std::vector<int>(8, 0);
    for (int c : inBox) boxPixels += static_cast<size_t>(c);
    std::vector<int> all = playersIn(frame, {0, 0, W, H, 0});
    // Whether a clipped box counts depends on its area; for example, width 10 gives 10*150 = 1500
    // pixels, which is compared with MIN_REGION_PIXELS.
    if (boxPixels >= static_cast<size_t>(PlayerSegmenter::MIN_REGION_PIXELS)) {
      EXPECT_EQ(static_cast<size_t>(inBox[1]), boxPixels) << "frame " << n << ": the box is player 1";
      EXPECT_EQ(static_cast<size_t>(all[1]), boxPixels) << "frame " << n << ": the wall and floor are no player";
    } else {
      EXPECT_EQ(all[0], W * H) << "frame " << n << ": a region under the minimum size is no player";
    }
  }
}

TEST(PlayerSegmenter, TwoBoxesKeepTheirIndicesWhileTheyMoveAndTheSmallerOneComesFirst) {
  PlayerSegmenter segmenter;
  learnEmptyRoom(segmenter);
  uint32_t n = PlayerSegmenter::LEARNING_FRAMES;
  // The right box arrives first, so it is player 1 though it is the smaller.
  std::vector<uint16_t> frame = sceneFrame(n++, {{220, 80, 30, 100, 2200}});
  segmenter.segment(frame.data());
  EXPECT_EQ(playerAt(frame, 230, 100), 1);
  int leftPlayer = 0;
  for (int step = 0; step < 12; ++step, ++n) {
    // The left box moves 6 to the right and the right box 5 to the left each step; at step 11 they
    // span 86–135 and 165–194, so they never touch.
    const Box left{20 + 6 * step, 50, 50, 150, 1800};
    const Box right{220 - 5 * step, 80, 30, 100, 2200};
    frame = sceneFrame(n, {left, right});
    segmenter.segment(frame.data());
    std::vector<int> inLeft = playersIn(frame, left), inRight = playersIn(frame, right);
    EXPECT_EQ(inRight[1], right.w * right.h) << "step " << step;
    // The left box's index is read once, at its first appearance, and must stay 2 through all
    // later steps.
    if (step == 0) leftPlayer = playerAt(frame, left.x, left.y);
    EXPECT_EQ(leftPlayer, 2);
    EXPECT_EQ(inLeft[leftPlayer], left.w * left.h) << "step " << step;
  }
}

// A row's last pixel and the next row's first are neighbours in memory only:
// people at the two edges of the picture stay two players.
TEST(PlayerSegmenter, PeopleAtOppositeEdgesAreTwoPlayers) {
  PlayerSegmenter segmenter;
  learnEmptyRoom(segmenter);
  // The right box ends on row 59 at the last column, and the left box begins on row 60 at column
  // 0, so the two are adjacent in memory.
  const Box right{W - 30, 20, 30, 40, 2000}, left{0, 60, 30, 40, 2000};
  std::vector<uint16_t> frame = sceneFrame(PlayerSegmenter::LEARNING_FRAMES, {right, left});
  segmenter.segment(frame.data());
  const int r = playerAt(frame, right.x, right.y), l = playerAt(frame, left.x, left.y);
  EXPECT_NE(r, 0);
  EXPECT_NE(l, 0);
  EXPECT_NE(r, l);
  EXPECT_EQ(playersIn(frame, right)[r], right.w * right.h);
  EXPECT_EQ(playersIn(frame, left)[l], left.w * left.h);
}

TEST(PlayerSegmenter, AtMostSixPlayersAndNoReadingIsNoPlayer) {
  PlayerSegmenter segmenter;
  learnEmptyRoom(segmenter);
  std::vector<Box> boxes;
  // Eight 30-by-30 boxes, 39 apart, leave gaps of 9 columns, so each box is its own region.
  for (int i = 0; i < 8; ++i) boxes.push_back({5 + 39 * i, 40, 30, 30, 1500});
  std::vector<uint16_t> frame = sceneFrame(PlayerSegmenter::LEARNING_FRAMES, boxes);
  // Row 200 is zeroed across its whole width, so it has no reading and must stay exactly 0 after
  // segment.
  for (int x = 0; x < W; ++x) frame[static_cast<size_t>(200) * W + x] = 0;
  segmenter.segment(frame.data());
  std::vector<bool> seen(8, false);
  int unnumbered = 0;
  for (const Box& box : boxes) {
    const int p = playerAt(frame, box.x, box.y);
    EXPECT_EQ(playersIn(frame, box)[p], box.w * box.h);
    if (p == 0) ++unnumbered;
    // seen[0] is set too, but index 0 may repeat, since the check covers only numbered players.
    EXPECT_FALSE(p != 0 && seen[p]) << "player " << p << " twice";
    seen[p] = true;
  }
  // Six of the eight boxes get players and exactly two get none.
  EXPECT_EQ(unnumbered, 2);
  for (int x = 0; x < W; ++x) EXPECT_EQ(frame[static_cast<size_t>(200) * W + x], 0);
}

TEST(PlayerSegmenter, WhoStandsStillFromTheFirstFrameIsBackground) {
  PlayerSegmenter segmenter;
  const Box still{100, 60, 40, 150, 2000};
  // The still box is present from frame 0 through frame LEARNING_FRAMES; only that last frame, the
  // first one after learning, is checked.
  for (uint32_t n = 0; n <= PlayerSegmenter::LEARNING_FRAMES; ++n) {
    std::vector<uint16_t> frame = sceneFrame(n, {still});
    segmenter.segment(frame.data());
    if (n == PlayerSegmenter::LEARNING_FRAMES) {
      EXPECT_EQ(playersIn(frame, {0, 0, W, H, 0})[0], W * H);
    }
  }
}

TEST(PlayerSegmenter, TheBackgroundFollowsASlowChangeAndResetLearnsAgain) {
  PlayerSegmenter segmenter;
  learnEmptyRoom(segmenter);
  // The whole room comes 3 mm nearer a frame (a slow drift of the sensor):
  // after 90 frames it is 270 mm nearer, yet no pixel is a player.
  for (uint32_t n = 0; n < 90; ++n) {
    std::vector<uint16_t> frame = sceneFrame(n, {});
    // Pulls every depth 3*(n+1) nearer, so frame 89 is 270 nearer. n restarts at 0, so the noise
    // repeats the pattern of the learning frames.
    for (uint16_t& value : frame) value = static_cast<uint16_t>(((value >> 3) - 3 * static_cast<int>(n + 1)) << 3);
    segmenter.segment(frame.data());
    EXPECT_EQ(playersIn(frame, {0, 0, W, H, 0})[0], W * H) << "frame " << n;
  }
  segmenter.reset();
  // After reset the segmenter is learning again, as it was when it was new.
  EXPECT_TRUE(segmenter.isLearning());
}
