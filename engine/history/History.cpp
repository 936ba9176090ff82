/*
 * Keeps commands as entries holding, for each of five typed pools, the index where their arguments
 * begin; a command's arguments run up to the next entry's start or to the pool's end. current_ is
 * the last applied command (-1 for none), and open_ is set between Open and Close: pushes need it
 * set, while reads, marks and undo/redo refuse to run while it is set. Open after undos truncates
 * the entries and pools at the reused entry, so redoable commands vanish. Misuse is reported
 * through reportError with the method name and a numeric code.
 */
#include "engine/history/History.h"

#include <algorithm>

#include "engine/diag/ErrorQueue.h"

namespace {
const char* const CLASS_NAME = "vemo_History";
const char* const OPEN_ERROR = "Command Open Error.";
const char* const EMPTY_ERROR = "Stack Empty Error.";
const char* const OVERFLOW_ERROR = "Stack OverFlow Error.";

// Joins the formatted items of one pool range with ", ".
template <typename T, typename Fn>
std::string joinRange(const std::vector<T>& pool, uint32_t begin, uint32_t end, Fn format) {
  std::string text;
  // i < pool.size() also stops a range whose end lies beyond the pool.
  for (uint32_t i = begin; i < end && i < pool.size(); ++i) {
    if (i > begin) text += ", ";
    text += format(pool[i]);
  }
  return text;
}

template <typename T>
bool inPool(const std::vector<T>& pool, uint32_t index, const char* method) {
  if (index < pool.size()) return true;
  // Out-of-range reads are reported with code 2, and the caller then returns its fallback.
  reportError(CLASS_NAME, method, 2, OVERFLOW_ERROR);
  return false;
}
}  // namespace

vemo_History::vemo_History() { Clear(); }

vemo_History::~vemo_History() = default;

void vemo_History::Clear() {
  commands_.clear();
  bools_.clear();
  ints_.clear();
  vecs_.clear();
  doubles_.clear();
  strings_.clear();
  current_ = -1;
  open_ = false;
}

bool vemo_History::Open(int32_t commandID) {
  // A second Open before Close is refused without a report.
  if (open_) return false;
  ++current_;
  open_ = true;
  // With 5 entries after two undos current_ is 2, so Open makes it 3 and reuses entry 3, dropping
  // entry 4.
  const size_t index = static_cast<size_t>(current_);
  if (index < commands_.size()) {
    // Reusing an entry: its old arguments and those of every dropped command go.
    commands_.resize(index + 1);
    vemo_Command& c = commands_[index];
    // Pools shrink to where this entry's arguments began, which is also where the kept entries'
    // arguments end, so every remaining start field stays valid.
    bools_.resize(c.boolStart);
    ints_.resize(c.intStart);
    vecs_.resize(c.vecStart);
    doubles_.resize(c.doubleStart);
    strings_.resize(c.strStart);
    c.commandID = commandID;
    c.mark = false;  // a new command starts unmarked, also in an entry undone before
  } else {
    // A new entry's arguments start at the current pool ends.
    commands_.emplace_back(commandID, static_cast<uint32_t>(bools_.size()),
                           static_cast<uint32_t>(ints_.size()), static_cast<uint32_t>(vecs_.size()),
                           static_cast<uint32_t>(doubles_.size()),
                           static_cast<uint32_t>(strings_.size()));
  }
  return true;
}

bool vemo_History::Close() {
  // Close only ends the push phase; the entry has existed since Open.
  if (!open_) return false;
  open_ = false;
  return true;
}

void vemo_History::PushBool(bool b) {
  if (!open_) return (void)reportError(CLASS_NAME, "PushBool", 1, OPEN_ERROR);
  // Bools are stored as bytes 1 or 0, and GetBool compares with 1.
  bools_.push_back(b ? 1 : 0);
}

void vemo_History::PushInt(int32_t i) {
  if (!open_) return (void)reportError(CLASS_NAME, "PushBool", 1, OPEN_ERROR);
  ints_.push_back(i);
}

void vemo_History::PushDouble(double d) {
  if (!open_) return (void)reportError(CLASS_NAME, "PushDouble", 1, OPEN_ERROR);
  doubles_.push_back(d);
}

void vemo_History::PushVec(const vemo_Vector& v) {
  if (!open_) return (void)reportError(CLASS_NAME, "PushVec", 1, OPEN_ERROR);
  vecs_.push_back(v);
}

void vemo_History::PushStr(const std::string& s) {
  if (!open_) return (void)reportError(CLASS_NAME, "PushStr", 1, OPEN_ERROR);
  strings_.push_back(s);
}

bool vemo_History::refuseOpen(const char* method, int32_t code) const {
  // Reports and returns true when a command is open; callers then return their fallback.
  if (!open_) return false;
  reportError(CLASS_NAME, method, code, OPEN_ERROR);
  return true;
}

int32_t vemo_History::GetComIndex() const {
  if (refuseOpen("GetComIndex", 1)) return -1;
  return current_;
}

vemo_Command vemo_History::GetCom() const {
  if (refuseOpen("GetCom", 1)) return vemo_Command();
  if (current_ < 0) {
    reportError(CLASS_NAME, "GetCom", 2, EMPTY_ERROR);
    return vemo_Command();
  }
  return commands_[current_];
}

vemo_Command vemo_History::GetCom(int32_t index) const {
  if (refuseOpen("GetCom", 3)) return vemo_Command();
  // Only applied commands are readable: an entry above current_ that could still be redone is
  // refused.
  if (index < 0 || index > current_) {
    reportError(CLASS_NAME, "GetCom", 4, OVERFLOW_ERROR);
    return vemo_Command();
  }
  return commands_[index];
}

bool vemo_History::GetBool(uint32_t index) const {
  // On a refusal the result is true here, -1 from GetInt, and default or zero values from the
  // other getters.
  if (refuseOpen("GetBool", 1) || !inPool(bools_, index, "GetBool")) return true;
  return bools_[index] == 1;
}

int32_t vemo_History::GetInt(uint32_t index) const {
  if (refuseOpen("GetInt", 1) || !inPool(ints_, index, "GetInt")) return -1;
  return ints_[index];
}

vemo_Vector vemo_History::GetVec(uint32_t index) const {
  if (refuseOpen("GetVec", 1) || !inPool(vecs_, index, "GetVec")) return vemo_Vector();
  return vecs_[index];
}

double vemo_History::GetDouble(uint32_t index) const {
  if (refuseOpen("GetDouble", 1) || !inPool(doubles_, index, "GetDouble")) return 0.0;
  return doubles_[index];
}

std::string vemo_History::GetStr(uint32_t index) const {
  if (refuseOpen("GetStr", 1) || !inPool(strings_, index, "GetStr")) return std::string();
  return strings_[index];
}

void vemo_History::SetMark(bool mark) {
  if (refuseOpen("SetMark", 1)) return;
  // With no applied command the mark is not stored.
  if (current_ >= 0) commands_[current_].mark = mark;
}

bool vemo_History::GetMarkStatus() const {
  if (refuseOpen("GetMarkStatus", 1)) return false;
  return current_ >= 0 && commands_[current_].mark;
}

void vemo_History::moveTo(int64_t index) {
  const int64_t last = static_cast<int64_t>(commands_.size()) - 1;
  // Clamped to -1 ... last: with 5 entries and current_ 3, moving to 3 - 10 gives -1 and to 3 + 10
  // gives 4.
  current_ = static_cast<int32_t>(std::max<int64_t>(-1, std::min(index, last)));
}

bool vemo_History::Undo() {
  // Refused at -1; a step back keeps the entry, so Redo can reapply it.
  if (refuseOpen("Undo", 1) || current_ < 0) return false;
  --current_;
  return true;
}

bool vemo_History::Undo(int32_t n) {
  if (refuseOpen("Undo", 2)) return false;
  // The sum is taken in int64_t so it cannot overflow before clamping; the result is true even
  // when clamping leaves current_ unchanged.
  moveTo(static_cast<int64_t>(current_) - n);
  return true;
}

bool vemo_History::Redo() {
  // Refused when current_ is already the last entry.
  if (refuseOpen("Redo", 1) || static_cast<size_t>(current_ + 1) == commands_.size()) return false;
  ++current_;
  return true;
}

bool vemo_History::Redo(int32_t n) {
  if (refuseOpen("Redo", 2)) return false;
  moveTo(static_cast<int64_t>(current_) + n);
  return true;
}

void vemo_History::Print() const {
  if (commands_.empty()) return;
  // Entries 0 to current_ are printed; with current_ at -1, entry 0 is still printed when it
  // exists.
  const int32_t last = std::max(current_, 0);
  for (int32_t i = 0; i <= last; ++i) {
    const vemo_Command& c = commands_[i];
    // The next entry bounds this one's arguments even when it has been undone; the last entry runs
    // to the pool ends.
    const bool final = static_cast<size_t>(i) + 1 == commands_.size();
    const vemo_Command* next = final ? nullptr : &commands_[i + 1];
    const uint32_t boolEnd = next ? next->boolStart : static_cast<uint32_t>(bools_.size());
    const uint32_t intEnd = next ? next->intStart : static_cast<uint32_t>(ints_.size());
    const uint32_t vecEnd = next ? next->vecStart : static_cast<uint32_t>(vecs_.size());
    const uint32_t doubleEnd = next ? next->doubleStart : static_cast<uint32_t>(doubles_.size());
    const uint32_t strEnd = next ? next->strStart : static_cast<uint32_t>(strings_.size());
    reportMessageF("Com[%d] (%d) = ", i, c.commandID);
    reportMessage("\tBool = (" + joinRange(bools_, c.boolStart, boolEnd, [](uint8_t b) {
                    return std::string(b == 1 ? "t" : "f");
                  }) + ")");
    reportMessage("\tInt = (" + joinRange(ints_, c.intStart, intEnd, [](int32_t v) {
                    return formatString("%d", v);
                  }) + ")");
    reportMessage("\tVec = (" + joinRange(vecs_, c.vecStart, vecEnd, [](const vemo_Vector& v) {
                    return formatString("(%g, %g, %g)", v.x, v.y, v.z);
                  }) + ");");
    reportMessage("\tdouble = (" + joinRange(doubles_, c.doubleStart, doubleEnd, [](double v) {
                    return formatString("%f", v);
                  }) + ");");
    reportMessage("\tString = (" + joinRange(strings_, c.strStart, strEnd, [](const std::string& s) {
                    return s;
                  }) + ");");
  }
}

void vemo_History::PrintSize() const {
  reportMessageF("ComSize = %d", static_cast<int>(commands_.size()));
  reportMessageF("boolSize = %d", static_cast<int>(bools_.size()));
  reportMessageF("intSize = %d", static_cast<int>(ints_.size()));
  reportMessageF("vecSize = %d", static_cast<int>(vecs_.size()));
}
