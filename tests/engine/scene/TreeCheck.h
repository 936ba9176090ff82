/*
 * Lets tests write EXPECT_TRUE(consistent(tree)) and get a message naming the first node that
 * breaks a rule.
 */
#pragma once
// Checks a tree's links, depths, maxDepths and flat list against a fresh walk.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/Tree.h"

inline ::testing::AssertionResult consistent(const vemo_Tree& tree) {
  const std::vector<vemo_TreeData*>& list = tree.getNodeList();
  if (list.empty() || list.front() != tree.getRoot()) return ::testing::AssertionFailure() << "root not first";
  size_t reached = 0;
  std::vector<const vemo_TreeData*> stack{tree.getRoot()};
  while (!stack.empty()) {
    const vemo_TreeData* n = stack.back();
    stack.pop_back();
    ++reached;
    if (!tree.contains(n)) return ::testing::AssertionFailure() << n->getName() << " not contained";
    const int depth = n->getParent() ? n->getParent()->getDepth() + 1 : 0;
    if (n->getDepth() != depth) return ::testing::AssertionFailure() << n->getName() << " depth";
    int maxDepth = n->getDepth();
    for (const vemo_TreeData* c : n->getChildren()) {
      if (c->getParent() != n) return ::testing::AssertionFailure() << c->getName() << " parent link";
      // Comparing against each child's stored maxDepth is enough, because every child is popped
      // and checked against its own children later in the walk.
      maxDepth = std::max(maxDepth, c->getMaxDepth());
      stack.push_back(c);
    }
    if (n->getMaxDepth() != maxDepth)
      return ::testing::AssertionFailure() << n->getName() << " maxDepth " << n->getMaxDepth() << " != " << maxDepth;
  }
  // Flat list entries that the walk never reaches make the two counts differ.
  if (reached != list.size())
    return ::testing::AssertionFailure() << "flat list holds " << list.size() << ", hierarchy " << reached;
  return ::testing::AssertionSuccess();
}
