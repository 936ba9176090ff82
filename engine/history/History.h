#pragma once
// Undo/redo log of typed commands: a client opens a command with its code,
// pushes its arguments into five typed pools and closes it; later it steps the
// log back and forth and reads commands and arguments back by index. Opening
// after undos drops the commands that could have been redone; the new command
// starts without a mark even where it takes an undone command's place. Misuse
// (pushing with no command open, reading while one is open, indices beyond a
// pool) is reported as "Command Open Error." / "Stack Empty Error." / "Stack OverFlow Error.".
#include <cstdint>
#include <string>
#include <vector>

#include "engine/history/Command.h"
#include "engine/math/Vector.h"

class vemo_History {
public:
  vemo_History();
  virtual ~vemo_History();

  void Clear();
  bool Open(int32_t commandID);
  bool Close();
  bool isOpen() const { return open_; }

  void PushBool(bool b);
  void PushInt(int32_t i);
  void PushDouble(double d);
  void PushVec(const vemo_Vector& v);
  void PushStr(const std::string& s);

  int32_t GetComIndex() const;
  vemo_Command GetCom() const;
  vemo_Command GetCom(int32_t index) const;
  bool GetBool(uint32_t index) const;
  int32_t GetInt(uint32_t index) const;
  vemo_Vector GetVec(uint32_t index) const;
  double GetDouble(uint32_t index) const;
  std::string GetStr(uint32_t index) const;

  void SetMark(bool mark);
  bool GetMarkStatus() const;

  bool Undo();
  // Moves by n (clamped to -1 ... the last command); a negative n moves the other way.
  bool Undo(int32_t n);
  bool Redo();
  bool Redo(int32_t n);

  void Print() const;
  void PrintSize() const;

  int32_t countCommands() const { return static_cast<int32_t>(commands_.size()); }

private:
  bool refuseOpen(const char* method, int32_t code) const;
  void moveTo(int64_t index);

  std::vector<vemo_Command> commands_;
  std::vector<uint8_t> bools_;
  std::vector<int32_t> ints_;
  std::vector<vemo_Vector> vecs_;
  std::vector<double> doubles_;
  std::vector<std::string> strings_;
  int32_t current_ = -1;
  bool open_ = false;
};
