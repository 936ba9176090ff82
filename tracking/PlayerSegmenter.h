#pragma once
// Finds players in 320 x 240 depth frames of sensors that give no player
// index: learns the background as the farthest reading of each pixel over the
// first frames, then takes pixels nearer than the background by a margin as
// foreground, numbers the 4-connected foreground regions of at least a minimum
// size as players 1 ... 6 and keeps each region's number while it overlaps
// the region of that number in the previous frame. The background follows
// slow changes where no player is. Limits: whoever stands still from the
// first frame is background; two players who touch are one region; pixels
// without a reading during learning become background from their first
// reading. Reports nothing; allocates only in its constructor.
#include <cstdint>
#include <vector>

namespace vemotrack {

class PlayerSegmenter {
public:
  static constexpr int WIDTH = 320, HEIGHT = 240, PIXELS = WIDTH * HEIGHT;
  static constexpr int MAX_PLAYERS = 6;
  static constexpr uint32_t LEARNING_FRAMES = 30;  // one second of the stream
  static constexpr int MARGIN_MM = 150;
  static constexpr int MIN_REGION_PIXELS = 400;
  // A background pixel moves 1/32 of the way to each new reading.
  static constexpr int BACKGROUND_RATE_SHIFT = 5;

  PlayerSegmenter();

  // Rewrites the player index (the low three bits) of every pixel of a frame
  // of (millimetres << 3 | player) values, rows top first; 0 while learning.
  void segment(uint16_t* frame);
  bool isLearning() const { return frames_ < LEARNING_FRAMES; }
  // Forgets the background and the players.
  void reset();

private:
  void learn(const uint16_t* frame);
  void markForeground(const uint16_t* frame);
  void labelRegions();
  int fillRegion(int seed, int label);
  void numberPlayers();

  uint32_t frames_ = 0;
  std::vector<uint16_t> background_;  // millimetres; 0: no reading yet
  std::vector<uint8_t> foreground_;
  std::vector<int32_t> label_;        // region of each foreground pixel, -1 none
  std::vector<int32_t> stack_;
  std::vector<int32_t> regionSize_;
  std::vector<int32_t> bigRegions_;   // regions of at least the minimum size
  std::vector<int32_t> overlap_;      // per big region, pixels per previous player
  std::vector<uint8_t> regionPlayer_;
  std::vector<uint8_t> player_;       // this frame's, then the previous frame's
  int regionCount_ = 0;
};

}  // namespace vemotrack
