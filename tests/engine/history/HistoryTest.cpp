/*
 * Checks vemo_History, an undo stack of commands, each opened with an id, given typed arguments
 * and closed. Arguments go onto one shared stack per type, and each command records where its part
 * of each stack starts, so reads take absolute indices. Undo and Redo move a current index that is
 * clamped to the stored commands. Opening after an undo drops the commands above the current one
 * along with their arguments, and each misuse is reported as an error record that leaves the
 * history unchanged.
 */
#include <gtest/gtest.h>

#include "engine/history/History.h"
#include "support/ErrorCapture.h"

namespace {

TEST(HistoryTest, OpenAfterUndoDropsTheRedoTailButKeepsEarlierArguments) {
  vemo_History h;
  ASSERT_TRUE(h.Open(5));
  h.PushInt(7);
  EXPECT_FALSE(h.Open(9));  // already open
  ASSERT_TRUE(h.Close());
  EXPECT_FALSE(h.Close());
  ASSERT_TRUE(h.Open(6));
  h.PushInt(70);
  h.PushBool(true);
  h.Close();
  ASSERT_TRUE(h.Undo());
  // The undo leaves command 6 above the current index; opening 8 replaces it at index 1 and drops
  // its int 70 and its bool, so 8's int start is 1 and its bool start is 0.
  ASSERT_TRUE(h.Open(8));
  h.Close();
  EXPECT_EQ(h.countCommands(), 2);
  EXPECT_EQ(h.GetComIndex(), 1);
  vemo_Command second = h.GetCom();
  EXPECT_EQ(second.commandID, 8);
  EXPECT_EQ(second.intStart, 1u);
  EXPECT_EQ(second.boolStart, 0u);
  EXPECT_EQ(h.GetInt(0), 7);
  ErrorCapture capture;
  EXPECT_EQ(h.GetInt(1), -1);  // the dropped command's integer is gone
  EXPECT_TRUE(onlyError(capture, "vemo_History", "GetInt", 2, "Stack OverFlow Error."));
  // A bool read out of range returns true as its error value, and -1 is the error value for an
  // int.
  EXPECT_TRUE(h.GetBool(0));
  EXPECT_TRUE(onlyError(capture, "vemo_History", "GetBool", 2, "Stack OverFlow Error."));
}

TEST(HistoryTest, UndoAndRedoCountsStayInRange) {
  vemo_History h;
  EXPECT_FALSE(h.Undo());
  EXPECT_FALSE(h.Redo());
  for (int code = 1; code <= 3; ++code) {
    h.Open(code);
    h.Close();
  }
  EXPECT_FALSE(h.Redo());
  // With three commands the index is 2; Undo(1) moves to 1, and Undo(3) stops at -1, meaning no
  // current command, rather than going below it.
  EXPECT_TRUE(h.Undo(1));
  EXPECT_EQ(h.GetComIndex(), 1);
  EXPECT_TRUE(h.Undo(3));
  EXPECT_EQ(h.GetComIndex(), -1);
  EXPECT_FALSE(h.Undo());
  EXPECT_TRUE(h.Redo());
  EXPECT_EQ(h.GetComIndex(), 0);
  EXPECT_TRUE(h.Redo(10));
  EXPECT_EQ(h.GetComIndex(), 2);
  // A negative count moves the other way: undoing -5 redoes 5, clamped at 2, and still returns
  // true.
  EXPECT_TRUE(h.Undo(-5));  // a negative count moves the other way, still clamped
  EXPECT_EQ(h.GetComIndex(), 2);
  // The most negative int is written as -2147483647 - 1 because 2147483648 does not fit in an int;
  // as a redo count it undoes everything, down to -1.
  EXPECT_TRUE(h.Redo(-2147483647 - 1));
  EXPECT_EQ(h.GetComIndex(), -1);
}

TEST(HistoryTest, MarksBelongToTheCurrentCommand) {
  vemo_History h;
  h.SetMark(true);  // no command: nothing to mark
  EXPECT_FALSE(h.GetMarkStatus());
  h.Open(1);
  h.Close();
  // Marks command 1, the current one at index 0.
  h.SetMark(true);
  h.Open(2);
  h.Close();
  EXPECT_FALSE(h.GetMarkStatus());
  h.Undo();
  EXPECT_TRUE(h.GetMarkStatus());
  EXPECT_TRUE(h.GetCom(0).mark);
}

// Make 1, mark; make 2, mark; undo; make 3 and 4, mark: 3 reuses the undone
// entry of 2 but not its mark, so stepping back to the last mark takes back
// both 4 and 3 and stops at 1.
TEST(HistoryTest, ACommandInAnUndoneEntryStartsWithoutAMark) {
  vemo_History h;
  for (int id : {1, 2}) {
    h.Open(id);
    h.Close();
    h.SetMark(true);
  }
  h.Undo();
  for (int id : {3, 4}) {
    h.Open(id);
    h.Close();
  }
  h.SetMark(true);
  EXPECT_FALSE(h.GetCom(1).mark);
  int undone = 0;
  // The first undo always runs, leaving marked command 4 and landing on unmarked 3; the second
  // lands on 1, which is marked, so the loop stops after 2.
  do {
    h.Undo();
    ++undone;
  } while (h.GetComIndex() >= 0 && !h.GetMarkStatus());
  EXPECT_EQ(undone, 2);
  EXPECT_EQ(h.GetComIndex(), 0);
  EXPECT_EQ(h.GetCom().commandID, 1);
}

TEST(HistoryTest, TypedArgumentsReadBackByAbsoluteIndex) {
  vemo_History h;
  h.Open(3);
  h.PushVec(vemo_Vector(1, 2, 3));
  h.PushDouble(0.5);
  h.PushStr("abc");
  h.PushBool(false);
  h.Close();
  h.Open(4);
  h.PushVec(vemo_Vector(4, 5, 6));
  h.Close();
  const vemo_Command c = h.GetCom(1);
  // Command 3 pushed one vector, so command 4's vectors start at 1, and every getter takes that
  // absolute index, not one counted within the command.
  EXPECT_EQ(c.vecStart, 1u);
  EXPECT_EQ(h.GetVec(c.vecStart), vemo_Vector(4, 5, 6));
  EXPECT_EQ(h.GetVec(0), vemo_Vector(1, 2, 3));
  EXPECT_EQ(h.GetDouble(0), 0.5);
  EXPECT_EQ(h.GetStr(0), "abc");
  EXPECT_FALSE(h.GetBool(0));
  h.Clear();
  EXPECT_EQ(h.countCommands(), 0);
  EXPECT_EQ(h.GetComIndex(), -1);
}

struct MisuseCase {
  const char* name;
  // Misuse calls run either with command 2 open or with only command 1 stored and closed.
  bool open;  // with a command open
  void (*call)(vemo_History&);
  const char* method;
  int32_t code;
  const char* message;
};

const MisuseCase MISUSE_CASES[] = {
    {"PushBool", false, [](vemo_History& h) { h.PushBool(true); }, "PushBool", 1, "Command Open Error."},
    {"PushInt", false, [](vemo_History& h) { h.PushInt(1); }, "PushBool", 1, "Command Open Error."},
    {"PushDouble", false, [](vemo_History& h) { h.PushDouble(1); }, "PushDouble", 1, "Command Open Error."},
    {"PushVec", false, [](vemo_History& h) { h.PushVec(vemo_Vector()); }, "PushVec", 1, "Command Open Error."},
    {"PushStr", false, [](vemo_History& h) { h.PushStr("x"); }, "PushStr", 1, "Command Open Error."},
    {"GetComIndex", true, [](vemo_History& h) { EXPECT_EQ(h.GetComIndex(), -1); }, "GetComIndex", 1, "Command Open Error."},
    {"GetCom", true, [](vemo_History& h) { EXPECT_EQ(h.GetCom().commandID, -1); }, "GetCom", 1, "Command Open Error."},
    {"GetCom empty", false, [](vemo_History& h) { h.Undo(5); EXPECT_EQ(h.GetCom().commandID, -1); }, "GetCom", 2, "Stack Empty Error."},
    {"GetCom(i) open", true, [](vemo_History& h) { EXPECT_EQ(h.GetCom(0).commandID, -1); }, "GetCom", 3, "Command Open Error."},
    {"GetCom(i) range", false, [](vemo_History& h) { EXPECT_EQ(h.GetCom(1).commandID, -1); }, "GetCom", 4, "Stack OverFlow Error."},
    {"GetCom(-1)", false, [](vemo_History& h) { EXPECT_EQ(h.GetCom(-1).commandID, -1); }, "GetCom", 4, "Stack OverFlow Error."},
    {"GetBool", true, [](vemo_History& h) { EXPECT_TRUE(h.GetBool(0)); }, "GetBool", 1, "Command Open Error."},
    {"GetInt", true, [](vemo_History& h) { EXPECT_EQ(h.GetInt(0), -1); }, "GetInt", 1, "Command Open Error."},
    {"GetVec", true, [](vemo_History& h) { EXPECT_EQ(h.GetVec(0), vemo_Vector()); }, "GetVec", 1, "Command Open Error."},
    {"GetVec range", false, [](vemo_History& h) { EXPECT_EQ(h.GetVec(9), vemo_Vector()); }, "GetVec", 2, "Stack OverFlow Error."},
    {"GetDouble", true, [](vemo_History& h) { EXPECT_EQ(h.GetDouble(0), 0.0); }, "GetDouble", 1, "Command Open Error."},
    {"GetDouble range", false, [](vemo_History& h) { EXPECT_EQ(h.GetDouble(9), 0.0); }, "GetDouble", 2, "Stack OverFlow Error."},
    {"GetStr", true, [](vemo_History& h) { EXPECT_EQ(h.GetStr(0), ""); }, "GetStr", 1, "Command Open Error."},
    {"GetStr range", false, [](vemo_History& h) { EXPECT_EQ(h.GetStr(9), ""); }, "GetStr", 2, "Stack OverFlow Error."},
    {"SetMark", true, [](vemo_History& h) { h.SetMark(true); }, "SetMark", 1, "Command Open Error."},
    {"GetMarkStatus", true, [](vemo_History& h) { EXPECT_FALSE(h.GetMarkStatus()); }, "GetMarkStatus", 1, "Command Open Error."},
    {"Undo", true, [](vemo_History& h) { EXPECT_FALSE(h.Undo()); }, "Undo", 1, "Command Open Error."},
    {"Redo", true, [](vemo_History& h) { EXPECT_FALSE(h.Redo()); }, "Redo", 1, "Command Open Error."},
    {"Undo(n)", true, [](vemo_History& h) { EXPECT_FALSE(h.Undo(1)); }, "Undo", 2, "Command Open Error."},
    {"Redo(n)", true, [](vemo_History& h) { EXPECT_FALSE(h.Redo(1)); }, "Redo", 2, "Command Open Error."},
};

TEST(HistoryTest, MisuseIsReportedAndChangesNothing) {
  for (const MisuseCase& c : MISUSE_CASES) {
    SCOPED_TRACE(c.name);
    vemo_History h;
    // Every case starts from one closed command holding the int 3.
    h.Open(1);
    h.PushInt(3);
    h.Close();
    if (c.open) h.Open(2);
    ErrorCapture capture;
    c.call(h);
    EXPECT_TRUE(onlyError(capture, "vemo_History", c.method, c.code, c.message));
    if (c.open) h.Close();
    // Closing and redoing to the top must reach index 1 if command 2 was opened, else 0, with
    // command 1, its int and its unset mark all intact; this also undoes the Undo(5) of the
    // empty-stack case.
    h.Redo(5);
    EXPECT_EQ(h.GetComIndex(), c.open ? 1 : 0);
    EXPECT_EQ(h.GetCom(0).commandID, 1);
    EXPECT_EQ(h.GetInt(0), 3);
    EXPECT_FALSE(h.GetCom(0).mark);
  }
}

TEST(HistoryTest, PrintListsEachCommandsArguments) {
  vemo_History h;
  ErrorCapture capture;
  h.Print();
  // An empty history prints no lines.
  EXPECT_TRUE(noErrors(capture));
  h.Open(4);
  h.PushBool(true);
  h.PushBool(false);
  h.PushInt(2);
  h.PushInt(-3);
  h.PushVec(vemo_Vector(1, 0.5, 0));
  h.PushDouble(0.25);
  h.PushStr("a");
  h.PushStr("b");
  h.Close();
  h.Open(7);
  h.Close();
  h.Undo();
  // Print and PrintSize send each line as its own error record, which is how the lines are
  // collected. After the undo, command 7 sits above the current index: Print lists only command 0,
  // while ComSize still counts both, and no size lines are printed for doubles or strings.
  h.Print();
  h.PrintSize();
  std::vector<std::string> lines;
  for (const vemo_ErrorRecord& r : capture.take()) lines.push_back(r.message);
  const std::vector<std::string> expected = {
      "Com[0] (4) = ", "\tBool = (t, f)", "\tInt = (2, -3)", "\tVec = ((1, 0.5, 0));",
      "\tdouble = (0.250000);", "\tString = (a, b);",
      "ComSize = 2", "boolSize = 2", "intSize = 2", "vecSize = 1"};
  EXPECT_EQ(lines, expected);
  h.Undo();
  h.Print();  // current -1: command 0 alone
  // Six lines: command 0's header and its five argument lines, with no size lines.
  EXPECT_EQ(capture.take().size(), 6u);
}

}  // namespace
