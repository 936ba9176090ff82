#include "tracking/PlayerSegmenter.h"

#include <algorithm>

namespace vemotrack {

namespace {

constexpr int MAX_BIG_REGIONS = PlayerSegmenter::PIXELS / PlayerSegmenter::MIN_REGION_PIXELS;
constexpr int PLAYER_SLOTS = PlayerSegmenter::MAX_PLAYERS + 1;  // 0 is no player
constexpr uint16_t PLAYER_BITS = 7;
static_assert(MAX_BIG_REGIONS < 255, "a big region's rank fits the player byte");

}  // namespace

PlayerSegmenter::PlayerSegmenter()
    : background_(PIXELS),
      foreground_(PIXELS),
      label_(PIXELS),
      stack_(PIXELS),
      regionSize_(PIXELS),
      bigRegions_(MAX_BIG_REGIONS),
      overlap_(static_cast<size_t>(MAX_BIG_REGIONS) * PLAYER_SLOTS),
      regionPlayer_(PIXELS),
      player_(PIXELS) {}

void PlayerSegmenter::reset() {
  frames_ = 0;
  std::fill(background_.begin(), background_.end(), 0);
  std::fill(player_.begin(), player_.end(), 0);
}

void PlayerSegmenter::segment(uint16_t* frame) {
  if (isLearning()) {
    learn(frame);
    ++frames_;
    for (int i = 0; i < PIXELS; ++i) frame[i] = static_cast<uint16_t>(frame[i] & ~PLAYER_BITS);
    return;
  }
  markForeground(frame);
  labelRegions();
  numberPlayers();
  for (int i = 0; i < PIXELS; ++i) {
    const int32_t region = label_[i];
    player_[i] = region < 0 ? 0 : regionPlayer_[region];
    frame[i] = static_cast<uint16_t>((frame[i] & ~PLAYER_BITS) | player_[i]);
  }
}

// The farthest reading: a passer-by during learning only ever comes nearer.
void PlayerSegmenter::learn(const uint16_t* frame) {
  for (int i = 0; i < PIXELS; ++i) background_[i] = std::max(background_[i], static_cast<uint16_t>(frame[i] >> 3));
}

void PlayerSegmenter::markForeground(const uint16_t* frame) {
  for (int i = 0; i < PIXELS; ++i) {
    const int depth = frame[i] >> 3;
    const int background = background_[i];
    const bool near = depth > 0 && background > 0 && depth + MARGIN_MM < background;
    foreground_[i] = near;
    if (near || depth == 0) continue;
    // A pixel first read now takes its reading; the others drift towards theirs.
    background_[i] = background == 0 ? static_cast<uint16_t>(depth)
                                     : static_cast<uint16_t>(background + (depth - background) / (1 << BACKGROUND_RATE_SHIFT));
  }
}

void PlayerSegmenter::labelRegions() {
  std::fill(label_.begin(), label_.end(), -1);
  regionCount_ = 0;
  for (int i = 0; i < PIXELS; ++i) {
    if (!foreground_[i] || label_[i] >= 0) continue;
    regionSize_[regionCount_] = fillRegion(i, regionCount_);
    ++regionCount_;
  }
}

// 4-connected flood fill from one foreground pixel; the pixel count.
int PlayerSegmenter::fillRegion(int seed, int label) {
  int top = 0, size = 0;
  stack_[top++] = seed;
  label_[seed] = label;
  while (top > 0) {
    const int i = stack_[--top];
    ++size;
    const int x = i % WIDTH;
    const int neighbours[4] = {x > 0 ? i - 1 : -1, x < WIDTH - 1 ? i + 1 : -1, i - WIDTH, i + WIDTH};
    for (int n : neighbours) {
      if (n < 0 || n >= PIXELS || !foreground_[n] || label_[n] >= 0) continue;
      label_[n] = label;
      stack_[top++] = n;
    }
  }
  return size;
}

// Largest region first, each takes the free previous player it overlaps most,
// else the lowest number left; regions beyond six stay unnumbered.
void PlayerSegmenter::numberPlayers() {
  int bigCount = 0;
  for (int r = 0; r < regionCount_; ++r) {
    regionPlayer_[r] = 0;
    if (regionSize_[r] >= MIN_REGION_PIXELS) bigRegions_[bigCount++] = r;
  }
  std::sort(bigRegions_.begin(), bigRegions_.begin() + bigCount,
            [this](int32_t a, int32_t b) { return regionSize_[a] > regionSize_[b] || (regionSize_[a] == regionSize_[b] && a < b); });
  // regionPlayer_ briefly holds each big region's rank + 1 to count overlaps.
  for (int b = 0; b < bigCount; ++b) regionPlayer_[bigRegions_[b]] = static_cast<uint8_t>(b + 1);
  std::fill(overlap_.begin(), overlap_.begin() + static_cast<size_t>(bigCount) * PLAYER_SLOTS, 0);
  for (int i = 0; i < PIXELS; ++i) {
    if (label_[i] < 0) continue;
    const int rank = regionPlayer_[label_[i]];
    if (rank > 0) ++overlap_[static_cast<size_t>(rank - 1) * PLAYER_SLOTS + player_[i]];
  }
  // First the regions that continue a player, then the new ones, so a new
  // region never takes the number of one that is still there.
  bool taken[PLAYER_SLOTS] = {};
  for (int b = 0; b < bigCount; ++b) {
    const int32_t* counts = &overlap_[static_cast<size_t>(b) * PLAYER_SLOTS];
    int chosen = 0;
    for (int p = 1; p < PLAYER_SLOTS; ++p)
      if (!taken[p] && counts[p] > 0 && (chosen == 0 || counts[p] > counts[chosen])) chosen = p;
    taken[chosen] = true;
    regionPlayer_[bigRegions_[b]] = static_cast<uint8_t>(chosen);
  }
  for (int b = 0; b < bigCount; ++b) {
    uint8_t& player = regionPlayer_[bigRegions_[b]];
    for (int p = 1; p < PLAYER_SLOTS && player == 0; ++p)
      if (!taken[p]) {
        player = static_cast<uint8_t>(p);
        taken[p] = true;
      }
  }
}

}  // namespace vemotrack
