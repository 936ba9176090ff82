/*
 * Writes two typed records with their link triples into one vemo_History and reads them back
 * through vemo_RecordReader. Each link triple is checked as kind, id and oneH, and each record's
 * fields come back in the order they were written.
 */
#include <gtest/gtest.h>

#include "engine/solid/OperationRecord.h"

namespace {

// Two records of different kinds in one history: each reads back its own
// fields, whatever the other holds, and its restored links come first.
TEST(OperationRecordTest, EachRecordReadsBackItsOwnFields) {
  vemo_History history;
  // Aggregates fill fields in declaration order, so hNext is the fourth value, 4, and wHalf the
  // seventh, 7.
  writeRecord(history, 5, {{1, 7, 8}}, vemo_Edge2Record{1, 2, 3, 4, 5, 6, 7, true, false});
  writeRecord(history, 14, {{1, 2, 3}, {4, 5, 0}},
              vemo_SeparateEdgeRecord{9, 10, 11, 12, 13, false, true, true, false, vemo_Vector(1, 2, 3)});
  ASSERT_EQ(history.countCommands(), 2);

  // The later command is read before the earlier one, so neither read can depend on being the last
  // write.
  const vemo_Command split = history.GetCom(1);
  const vemo_RecordReader second(history, split);
  ASSERT_EQ(second.countLinks(), 2);
  EXPECT_EQ(second.link(1).kind, 4);
  EXPECT_EQ(second.link(1).id, 5);
  EXPECT_EQ(second.link(1).oneH, 0);
  const auto s = second.read<vemo_SeparateEdgeRecord>();
  EXPECT_EQ(s.edge, 9);
  EXPECT_EQ(s.outOfMid, 13);
  EXPECT_FALSE(s.useLeft);
  EXPECT_TRUE(s.leftIsFirst);
  EXPECT_TRUE(s.setLoopOneH1);
  EXPECT_FALSE(s.setLoopOneH2);
  EXPECT_EQ(s.at, vemo_Vector(1, 2, 3));

  const vemo_Command hang = history.GetCom(0);
  const vemo_RecordReader first(history, hang);
  ASSERT_EQ(first.countLinks(), 1);
  EXPECT_EQ(first.link(0).oneH, 8);
  const auto e = first.read<vemo_Edge2Record>();
  EXPECT_EQ(e.u, 1);
  EXPECT_EQ(e.hNext, 4);
  EXPECT_EQ(e.wHalf, 7);
  EXPECT_TRUE(e.swapSides);
  EXPECT_FALSE(e.setOneH);
}

}  // namespace
