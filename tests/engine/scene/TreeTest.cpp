/*
 * Tests for vemo_Tree, which keeps its nodes both as parent and child links and as a flat list in
 * creation order. Each node also records its depth and the deepest depth below it. Most tests
 * build the Chain fixture, change it, then call consistent to confirm that links, depths and the
 * flat list still agree. Payload counts its own destruction to show which nodes own and delete
 * their objects, and NamedTree checks that node creation goes through the overridable createNode.
 */
#include "engine/scene/Tree.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ErrorCapture.h"
#include "TreeCheck.h"

namespace {
// Raises the shared counter when destroyed, so tests can count how many payloads were deleted.
class Payload : public vemo_TreeBaseObject {
public:
  explicit Payload(int* deaths) : deaths_(deaths) {}
  ~Payload() override { ++*deaths_; }

private:
  int* deaths_;
};

std::vector<std::string> names(const std::vector<vemo_TreeData*>& nodes) {
  std::vector<std::string> out;
  for (const vemo_TreeData* n : nodes) out.push_back(n->getName());
  return out;
}

// root - a - b - c ; root - d
struct Chain : ::testing::Test {
  // Members are initialized in declaration order, so the nodes are created in the order root, a,
  // b, c, d.
  vemo_Tree tree{"root"};
  vemo_TreeData* a = tree.addNode(tree.getRoot(), "a");
  vemo_TreeData* b = tree.addNode(a, "b");
  vemo_TreeData* c = tree.addNode(b, "c");
  vemo_TreeData* d = tree.addNode(tree.getRoot(), "d");
};
}  // namespace

TEST(Tree, NewTreeHasOnlyTheRoot) {
  vemo_Tree tree("top");
  ASSERT_EQ(tree.getNodeList().size(), 1u);
  EXPECT_EQ(tree.getRoot()->getName(), "top");
  EXPECT_EQ(tree.getRoot()->getDepth(), 0);
  EXPECT_EQ(tree.getRoot()->getMaxDepth(), 0);
  EXPECT_EQ(tree.getRoot()->getTree(), &tree);
  // nextNode(nullptr) starts the walk at the root and returns nullptr past the last node.
  EXPECT_EQ(tree.nextNode(nullptr), tree.getRoot());
  EXPECT_EQ(tree.nextNode(tree.getRoot()), nullptr);
}

TEST(Tree, AddAndRemoveKeepDepths) {
  vemo_Tree tree("root");
  vemo_TreeData* child = tree.addNode(tree.getRoot(), "child");
  vemo_TreeData* grandchild = tree.addNode(child, "grandchild");
  EXPECT_EQ(grandchild->getDepth(), 2);
  EXPECT_EQ(tree.getRoot()->getMaxDepth(), 2);
  // A null parent is refused and nullptr is returned.
  EXPECT_EQ(tree.addNode(nullptr, "x"), nullptr);
  // Removing the branch lowers the root's maxDepth back to 0.
  EXPECT_TRUE(tree.removeBranch(child));
  EXPECT_EQ(tree.getRoot()->getMaxDepth(), 0);
  EXPECT_EQ(names(tree.getNodeList()), std::vector<std::string>{"root"});
  EXPECT_FALSE(tree.contains(child));
  // A second removal of the same node is refused.
  EXPECT_FALSE(tree.removeBranch(child));
  EXPECT_TRUE(consistent(tree));
}

TEST_F(Chain, FlatListKeepsCreationOrder) {
  EXPECT_EQ(names(tree.getNodeList()), (std::vector<std::string>{"root", "a", "b", "c", "d"}));
  std::vector<std::string> walked;
  // nextNode walks the nodes in the same order getNodeList returns them.
  for (vemo_TreeData* n = tree.nextNode(nullptr); n; n = tree.nextNode(n)) walked.push_back(n->getName());
  EXPECT_EQ(walked, names(tree.getNodeList()));
  EXPECT_TRUE(consistent(tree));
}

TEST_F(Chain, RemovingTheRootIsRefused) {
  // Both the root and null are refused, and nothing is removed.
  EXPECT_FALSE(tree.removeBranch(tree.getRoot()));
  EXPECT_FALSE(tree.removeBranch(nullptr));
  EXPECT_EQ(tree.getNodeList().size(), 5u);
  EXPECT_TRUE(consistent(tree));
}

// Moving c from depth 3 to just under the root drops a's and b's maxDepth to 2 and appends c after
// the root's other children. The flat list keeps its creation order.
TEST_F(Chain, MoveLeafUnderRoot) {
  ErrorCapture capture;
  EXPECT_EQ(c->getDepth(), 3);
  EXPECT_TRUE(tree.moveBranch(tree.getRoot(), c));
  EXPECT_EQ(c->getDepth(), 1);
  EXPECT_EQ(a->getMaxDepth(), 2);
  EXPECT_EQ(b->getMaxDepth(), 2);
  EXPECT_EQ(tree.getRoot()->getMaxDepth(), 2);
  EXPECT_EQ(names(tree.getRoot()->getChildren()), (std::vector<std::string>{"a", "d", "c"}));
  EXPECT_EQ(names(tree.getNodeList()), (std::vector<std::string>{"root", "a", "b", "c", "d"}));
  EXPECT_TRUE(noErrors(capture));
  EXPECT_TRUE(consistent(tree));
}

TEST_F(Chain, MoveSubtreeDeeperRecomputesItsDepths) {
  // The a-b-c branch goes under d, so each of its depths rises by one, c to 4, and the maxDepth of
  // d and of the root rise to 4.
  EXPECT_TRUE(tree.moveBranch(d, a));
  EXPECT_EQ(a->getDepth(), 2);
  EXPECT_EQ(c->getDepth(), 4);
  EXPECT_EQ(d->getMaxDepth(), 4);
  EXPECT_EQ(tree.getRoot()->getMaxDepth(), 4);
  EXPECT_TRUE(consistent(tree));
}

// Code 3 covers any move whose destination lies inside the source branch, including a node onto
// itself and the root as source, since every node lies under it. Codes 1 and 2 mark a null or
// other-tree destination or source. Every refusal leaves the chain as it was.
TEST_F(Chain, CyclesAndDeadNodesAreRefused) {
  vemo_Tree other("other");
  struct Case {
    const char* name;
    vemo_TreeData* dst;
    vemo_TreeData* src;
    int code;
    const char* message;
  } cases[] = {
      {"onto itself", a, a, 3, "dst-node is under the src-node."},
      {"under own grandchild", c, a, 3, "dst-node is under the src-node."},
      {"root anywhere", d, tree.getRoot(), 3, "dst-node is under the src-node."},
      {"root onto root", tree.getRoot(), tree.getRoot(), 3, "dst-node is under the src-node."},
      {"dst none", nullptr, a, 1, "dst-node is dead."},
      {"dst foreign", other.getRoot(), a, 1, "dst-node is dead."},
      {"src none", a, nullptr, 2, "src-node is dead."},
      {"src foreign", a, other.getRoot(), 2, "src-node is dead."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ErrorCapture capture;
    EXPECT_FALSE(tree.moveBranch(k.dst, k.src));
    EXPECT_TRUE(onlyError(capture, "vemo_Tree", "moveBranch", k.code, k.message));
    EXPECT_EQ(a->getParent(), tree.getRoot());
    EXPECT_EQ(c->getDepth(), 3);
    EXPECT_TRUE(consistent(tree));
  }
  EXPECT_TRUE(consistent(other));
}

// copyNode makes a node under d that shares c's payload without owning it, so removing the copy
// deletes nothing. Removing a then deletes the two payloads that b and c own.
TEST_F(Chain, RemoveBranchDestroysSubtreeAndPayloads) {
  int deaths = 0;
  tree.setObject(b, new Payload(&deaths), true);
  tree.setObject(c, new Payload(&deaths), true);
  vemo_TreeData* copy = tree.copyNode(d, c);
  EXPECT_EQ(copy->getObject(), c->getObject());
  EXPECT_FALSE(copy->ownsObject());
  EXPECT_TRUE(tree.removeBranch(copy));
  EXPECT_EQ(deaths, 0);
  EXPECT_TRUE(tree.removeBranch(a));
  EXPECT_EQ(deaths, 2);
  // Once a's branch is gone, only d is left under the root, so the root's maxDepth is 1.
  EXPECT_EQ(names(tree.getNodeList()), (std::vector<std::string>{"root", "d"}));
  EXPECT_EQ(tree.getRoot()->getMaxDepth(), 1);
  EXPECT_TRUE(consistent(tree));
}

// clearTree deletes owned payloads and leaves a single root under the new name, while the borrowed
// payload survives. The tree's destructor then deletes x's payload, making two deaths before kept
// itself is destroyed at the end of the test.
TEST(Tree, DestroyingTheTreeDeletesOwnedPayloadsOnly) {
  int deaths = 0;
  Payload kept(&deaths);
  {
    vemo_Tree tree("root");
    vemo_TreeData* owner = tree.addNode(tree.getRoot(), "owner");
    vemo_TreeData* borrower = tree.addNode(tree.getRoot(), "borrower");
    tree.setObject(owner, new Payload(&deaths), true);
    tree.setObject(borrower, &kept, false);
    tree.clearTree("fresh");
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(names(tree.getNodeList()), std::vector<std::string>{"fresh"});
    tree.setObject(tree.addNode(tree.getRoot(), "x"), new Payload(&deaths), true);
  }
  EXPECT_EQ(deaths, 2);
}

// cloneBranch appends the copies to the flat list in preorder (a, then b, then c, then e). Cloned
// nodes share payloads without owning them.
TEST_F(Chain, CloneBranchCopiesParentsBeforeChildren) {
  int deaths = 0;
  tree.setObject(b, new Payload(&deaths), true);
  tree.addNode(a, "e");
  ErrorCapture capture;
  vemo_TreeData* copy = tree.cloneBranch(d, a);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getParent(), d);
  EXPECT_EQ(names(tree.getNodeList()),
            (std::vector<std::string>{"root", "a", "b", "c", "d", "e", "a", "b", "c", "e"}));
  EXPECT_EQ(names(copy->getChildren()), (std::vector<std::string>{"b", "e"}));
  EXPECT_EQ(copy->getChildren()[0]->getObject(), b->getObject());
  EXPECT_FALSE(copy->getChildren()[0]->ownsObject());
  // The copy of c sits under d, a and b at depth 4.
  EXPECT_EQ(tree.getRoot()->getMaxDepth(), 4);
  EXPECT_TRUE(noErrors(capture));
  EXPECT_TRUE(consistent(tree));
  EXPECT_TRUE(tree.removeBranch(copy));
  // Removing the clone leaves b's payload alive, because the clone did not own it.
  EXPECT_EQ(deaths, 0);
}

// Cloning a under its own descendant c copies a, b and c once, not the new nodes: 5 + 3 = 8 nodes.
// With c at depth 3, the copies sit at depths 4, 5 and 6.
TEST_F(Chain, CloneBranchIntoItselfCopiesTheBranchOnce) {
  vemo_TreeData* copy = tree.cloneBranch(c, a);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(tree.getNodeList().size(), 8u);
  EXPECT_EQ(tree.getRoot()->getMaxDepth(), 6);
  EXPECT_TRUE(consistent(tree));
}

// A source from another tree may be cloned: the copy belongs to this tree and the other tree stays
// consistent. A destination outside this tree gives nullptr with code 1, and a null source gives
// nullptr with code 2.
TEST_F(Chain, CloneBranchFromAnotherTreeAndErrors) {
  vemo_Tree other("other");
  vemo_TreeData* x = other.addNode(other.getRoot(), "x");
  other.addNode(x, "y");
  ErrorCapture capture;
  vemo_TreeData* copy = tree.cloneBranch(d, x);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getTree(), &tree);
  EXPECT_TRUE(consistent(tree));
  EXPECT_TRUE(consistent(other));
  EXPECT_TRUE(noErrors(capture));
  EXPECT_EQ(tree.cloneBranch(x, a), nullptr);
  EXPECT_TRUE(onlyError(capture, "vemo_Tree", "cloneBranch", 1, "dst-node is dead."));
  EXPECT_EQ(tree.cloneBranch(d, nullptr), nullptr);
  EXPECT_TRUE(onlyError(capture, "vemo_Tree", "cloneBranch", 2, "src-node is dead."));
}

// After first is moved under holder, a depth-first walk would meet holder's own twin before it.
// Getting first back shows the search follows the flat list's creation order.
TEST(Tree, FindByNameGivesEarliest) {
  vemo_Tree tree("root");
  vemo_TreeData* first = tree.addNode(tree.getRoot(), "twin");
  vemo_TreeData* holder = tree.addNode(tree.getRoot(), "holder");
  tree.addNode(holder, "twin");
  tree.moveBranch(holder, first);
  EXPECT_EQ(tree.findByName("twin"), first);
  EXPECT_EQ(tree.findByName("none"), nullptr);
}

TEST(Tree, SiblingNavigationAndReordering) {
  vemo_Tree tree("root");
  vemo_TreeData* p = tree.getRoot();
  vemo_TreeData* n0 = tree.addNode(p, "0");
  vemo_TreeData* n1 = tree.addNode(p, "1");
  vemo_TreeData* n2 = tree.addNode(p, "2");
  vemo_TreeData* n3 = tree.addNode(p, "3");
  // nextChild with nullptr gives the first child. The root has no siblings and index 0, and a null
  // node gives index -1.
  EXPECT_EQ(tree.nextChild(p, nullptr), n0);
  EXPECT_EQ(tree.nextChild(p, n2), n3);
  EXPECT_EQ(tree.nextChild(p, n3), nullptr);
  EXPECT_EQ(tree.nextSibling(n1), n2);
  EXPECT_EQ(tree.nextSibling(n3), nullptr);
  EXPECT_EQ(tree.previousSibling(n1), n0);
  EXPECT_EQ(tree.previousSibling(n0), nullptr);
  EXPECT_EQ(tree.nextSibling(p), nullptr);
  EXPECT_EQ(tree.previousSibling(p), nullptr);
  EXPECT_EQ(tree.siblingIndex(p), 0);
  EXPECT_EQ(tree.siblingIndex(n2), 2);
  EXPECT_EQ(tree.siblingIndex(nullptr), -1);

  struct Case {
    bool forward;
    int k;
    std::vector<std::string> order;
  } cases[] = {
      {true, 0, {"0", "1", "2", "3"}},  {true, 1, {"0", "2", "1", "3"}},
      {true, 5, {"2", "0", "1", "3"}},  {true, -1, {"2", "0", "1", "3"}},
      {false, 1, {"0", "1", "3", "2"}}, {false, -1, {"0", "1", "3", "2"}},
      {false, 9, {"0", "1", "3", "2"}}, {false, 0, {"0", "1", "2", "3"}},
  };
  // moveChildForward moves a child k places toward the front and moveChildBackward moves it toward
  // the end. A k of 0 changes nothing, and a k past the end or a negative k moves the child all
  // the way.
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.forward) + " " + std::to_string(k.k));
    // Reset to 0 1 2 3 by moving every child to the end in order.
    for (vemo_TreeData* n : {n0, n1, n2, n3}) tree.moveChildBackward(n, -1);
    if (k.forward)
      tree.moveChildForward(n2, k.k);
    else
      tree.moveChildBackward(n2, k.k);
    EXPECT_EQ(names(p->getChildren()), k.order);
  }
  // Reordering the root, which has no parent, must leave the tree intact.
  tree.moveChildForward(p, 1);
  EXPECT_TRUE(consistent(tree));
}

// printBranch sends one record per node through the error channel, in preorder, as (name,
// maxDepth) indented by one tab per depth. With b at depth 2, root and a read 2, and c reads 1.
TEST(Tree, PrintBranch) {
  vemo_Tree tree("root");
  vemo_TreeData* a = tree.addNode(tree.getRoot(), "a");
  tree.addNode(a, "b");
  tree.addNode(tree.getRoot(), "c");
  ErrorCapture capture;
  tree.printBranch(tree.getRoot());
  std::vector<std::string> lines;
  for (const vemo_ErrorRecord& r : capture.take()) lines.push_back(r.message);
  EXPECT_EQ(lines, (std::vector<std::string>{"(root, 2)", "\t(a, 2)", "\t\t(b, 2)", "\t(c, 1)"}));
}

namespace {
class NamedNode : public vemo_TreeData {
public:
  using vemo_TreeData::vemo_TreeData;
};
class NamedTree : public vemo_Tree {
public:
  NamedTree() : vemo_Tree("root") {}
  // addNode and clearTree call this to make their nodes, so every node they add is a NamedNode.
  vemo_TreeData* createNode(const std::string& name, vemo_TreeData* parent) override {
    ++made;
    return new NamedNode(this, name, parent);
  }
  int made = 0;
};
}  // namespace

TEST(Tree, DerivedFactoryMakesTheNodes) {
  NamedTree tree;
  vemo_TreeData* n = tree.addNode(tree.getRoot(), "x");
  EXPECT_NE(dynamic_cast<NamedNode*>(n), nullptr);
  tree.clearTree("again");
  EXPECT_NE(dynamic_cast<NamedNode*>(tree.getRoot()), nullptr);
  // made is 2, one for x and one for the new root, so the root built while vemo_Tree was being
  // constructed did not go through this override.
  EXPECT_EQ(tree.made, 2);
}
