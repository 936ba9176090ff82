/*
 * Keeps a tree of named nodes in three views: each node's parent and ordered children, the
 * creation-order list nodes_ used by findByName and nextNode, and the member set that contains
 * checks before a node is used. Every relinking runs updateMaxDepthUpward so that each node's
 * maxDepth holds the deepest depth in its branch. A node deletes its object only when setObject
 * marked it owned; copied nodes share the source's object pointer without owning it.
 */
#include "engine/scene/Tree.h"

#include <algorithm>

#include "engine/diag/ErrorQueue.h"

namespace {
// The subtree of node, parents before children, children in order.
std::vector<vemo_TreeData*> preorder(const vemo_TreeData* node) {
  std::vector<vemo_TreeData*> order;
  // The explicit stack avoids recursion; children are pushed in reverse so that the first child
  // pops first.
  std::vector<const vemo_TreeData*> stack{node};
  while (!stack.empty()) {
    const vemo_TreeData* n = stack.back();
    stack.pop_back();
    order.push_back(const_cast<vemo_TreeData*>(n));
    const std::vector<vemo_TreeData*>& children = n->getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  return order;
}

int positionOf(const std::vector<vemo_TreeData*>& list, const vemo_TreeData* node) {
  auto it = std::find(list.begin(), list.end(), node);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}
}  // namespace

vemo_TreeBaseObject::~vemo_TreeBaseObject() = default;

// insert and adoptRoot set these link and depth fields again after creation.
vemo_TreeData::vemo_TreeData(vemo_Tree* tree, const std::string& name, vemo_TreeData* parent)
    : object_(nullptr), ownsObject_(false), tree_(tree), name_(name), parent_(parent),
      depth_(parent ? parent->depth_ + 1 : 0), maxDepth_(depth_) {}

vemo_TreeData::~vemo_TreeData() {
  // Objects shared by copyNode or cloneBranch are left alone, because those nodes keep ownsObject_
  // false.
  if (ownsObject_) delete object_;
}

vemo_Tree::vemo_Tree(const std::string& rootName) {
  adoptRoot(vemo_Tree::createNode(rootName, nullptr));
}

vemo_Tree::~vemo_Tree() { destroyAll(); }

vemo_TreeData* vemo_Tree::createNode(const std::string& name, vemo_TreeData* parent) {
  return new vemo_TreeData(this, name, parent);
}

void vemo_Tree::clearTree(const std::string& rootName) {
  // Deletes every node, the root included, before making the new root.
  destroyAll();
  adoptRoot(createNode(rootName, nullptr));
}

vemo_TreeData* vemo_Tree::addNode(vemo_TreeData* parent, const std::string& name) {
  // A null or foreign parent gives null without a report, unlike cloneBranch.
  if (!contains(parent)) return nullptr;
  return insert(parent, name);
}

vemo_TreeData* vemo_Tree::copyNode(vemo_TreeData* parent, const vemo_TreeData* source) {
  if (!contains(parent) || !source) return nullptr;
  vemo_TreeData* node = insert(parent, source->name_);
  node->object_ = source->object_;
  return node;
}

vemo_TreeData* vemo_Tree::cloneBranch(vemo_TreeData* dstParent, const vemo_TreeData* source) {
  if (!contains(dstParent)) {
    reportError("vemo_Tree", "cloneBranch", 1, "dst-node is dead.");
    return nullptr;
  }
  if (!source) {
    reportError("vemo_Tree", "cloneBranch", 2, "src-node is dead.");
    return nullptr;
  }
  // Taken before copying, so a destination inside the source branch does not
  // make the copy grow while it is being walked.
  const std::vector<vemo_TreeData*> originals = preorder(source);
  std::vector<vemo_TreeData*> copies;
  copies.reserve(originals.size());
  for (const vemo_TreeData* original : originals) {
    vemo_TreeData* parent = dstParent;
    // Preorder copies a parent before its children, so a parent's index in originals is its copy's
    // index in copies; for originals [S, A, B] with B under A, B goes under copies[1].
    if (original != source) parent = copies[static_cast<size_t>(positionOf(originals, original->parent_))];
    vemo_TreeData* copy = insert(parent, original->name_);
    copy->object_ = original->object_;
    copies.push_back(copy);
  }
  // The front is the copy of source, since preorder starts there.
  return copies.front();
}

bool vemo_Tree::moveBranch(vemo_TreeData* dstParent, vemo_TreeData* source) {
  if (!contains(dstParent)) {
    reportError("vemo_Tree", "moveBranch", 1, "dst-node is dead.");
    return false;
  }
  if (!contains(source)) {
    reportError("vemo_Tree", "moveBranch", 2, "src-node is dead.");
    return false;
  }
  // If the walk up from dstParent meets source, the destination lies inside the branch and moving
  // it would make a cycle.
  for (const vemo_TreeData* n = dstParent; n; n = n->parent_) {
    if (n == source) {
      reportError("vemo_Tree", "moveBranch", 3, "dst-node is under the src-node.");
      return false;
    }
  }
  // Unlinking first lets the old parent drop the branch from its maxDepth, and depths are fixed
  // before the push so that dstParent's update reads the new ones.
  unlinkFromParent(source);
  source->parent_ = dstParent;
  recomputeDepths(source);
  dstParent->children_.push_back(source);
  updateMaxDepthUpward(dstParent);
  return true;
}

bool vemo_Tree::removeBranch(vemo_TreeData* node) {
  // The root has no parent and is never removed.
  if (!contains(node) || !node->parent_) return false;
  vemo_TreeData* formerParent = node->parent_;
  const std::vector<vemo_TreeData*> doomed = preorder(node);
  unlinkFromParent(node);
  // Members are erased first so the filter drops exactly the doomed nodes in one pass.
  for (const vemo_TreeData* n : doomed) members_.erase(n);
  nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(),
                              [this](const vemo_TreeData* n) { return members_.count(n) == 0; }),
               nodes_.end());
  // Reverse preorder destroys the deepest node of each branch first.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    (*it)->children_.clear();
    delete *it;
  }
  updateMaxDepthUpward(formerParent);
  return true;
}

void vemo_Tree::setObject(vemo_TreeData* node, vemo_TreeBaseObject* object, bool owns) {
  if (!contains(node)) return;
  node->object_ = object;
  node->ownsObject_ = owns;
}

bool vemo_Tree::contains(const vemo_TreeData* node) const {
  return node && members_.count(node) != 0 && node->tree_ == this;
}

vemo_TreeData* vemo_Tree::findByName(const std::string& name) const {
  // nodes_ is in creation order, so among nodes with equal names the earliest created is returned.
  for (vemo_TreeData* node : nodes_)
    if (node->name_ == name) return node;
  return nullptr;
}

vemo_TreeData* vemo_Tree::nextNode(const vemo_TreeData* previous) const {
  // Walks creation order, not tree order: a moved branch keeps its place in nodes_.
  if (!previous) return getRoot();
  if (!contains(previous)) return nullptr;
  const size_t next = static_cast<size_t>(positionOf(nodes_, previous)) + 1;
  return next < nodes_.size() ? nodes_[next] : nullptr;
}

vemo_TreeData* vemo_Tree::nextChild(const vemo_TreeData* node, const vemo_TreeData* previous) const {
  if (!contains(node)) return nullptr;
  const std::vector<vemo_TreeData*>& children = node->children_;
  if (!previous) return children.empty() ? nullptr : children.front();
  const int at = positionOf(children, previous);
  // Null when previous is not a child of node or is its last child.
  if (at < 0 || static_cast<size_t>(at) + 1 >= children.size()) return nullptr;
  return children[static_cast<size_t>(at) + 1];
}

vemo_TreeData* vemo_Tree::nextSibling(const vemo_TreeData* node) const {
  if (!contains(node) || !node->parent_) return nullptr;
  return nextChild(node->parent_, node);
}

vemo_TreeData* vemo_Tree::previousSibling(const vemo_TreeData* node) const {
  const int at = siblingIndex(node);
  // at <= 0 covers non-members, the root and first children.
  if (at <= 0 || !node->parent_) return nullptr;
  return node->parent_->children_[static_cast<size_t>(at) - 1];
}

int vemo_Tree::siblingIndex(const vemo_TreeData* node) const {
  if (!contains(node)) return -1;
  if (!node->parent_) return 0;
  return positionOf(node->parent_->children_, node);
}

void vemo_Tree::moveChildForward(vemo_TreeData* node, int k) {
  const int at = siblingIndex(node);
  if (at < 0 || !node->parent_ || k == 0) return;
  // Out-of-range or negative k moves the node to the front; for [a,b,c,d], moving d with k=2 gives
  // target 1 and [a,d,b,c].
  const int target = (k < 0 || k > at) ? 0 : at - k;
  std::vector<vemo_TreeData*>& children = node->parent_->children_;
  std::rotate(children.begin() + target, children.begin() + at, children.begin() + at + 1);
}

void vemo_Tree::moveChildBackward(vemo_TreeData* node, int k) {
  const int at = siblingIndex(node);
  if (at < 0 || !node->parent_ || k == 0) return;
  std::vector<vemo_TreeData*>& children = node->parent_->children_;
  const int last = static_cast<int>(children.size()) - 1;
  // Out-of-range or negative k moves the node to the end; for [a,b,c,d], moving a with k=2 gives
  // [b,c,a,d].
  const int target = (k < 0 || k > last - at) ? last : at + k;
  std::rotate(children.begin() + at, children.begin() + at + 1, children.begin() + target + 1);
}

void vemo_Tree::printBranch(const vemo_TreeData* node) const {
  if (!contains(node)) return;
  for (const vemo_TreeData* n : preorder(node))
    reportMessageF("%s(%s, %d)", std::string(static_cast<size_t>(n->depth_), '\t').c_str(),
                   n->name_.c_str(), n->maxDepth_);
}

vemo_TreeData* vemo_Tree::insert(vemo_TreeData* parent, const std::string& name) {
  vemo_TreeData* node = createNode(name, parent);
  node->tree_ = this;
  node->parent_ = parent;
  node->depth_ = parent->depth_ + 1;
  node->maxDepth_ = node->depth_;
  nodes_.push_back(node);
  members_.insert(node);
  // The node must be among the children before the update so that its depth raises each ancestor's
  // maxDepth.
  parent->children_.push_back(node);
  updateMaxDepthUpward(parent);
  return node;
}

void vemo_Tree::adoptRoot(vemo_TreeData* root) {
  root->tree_ = this;
  root->parent_ = nullptr;
  root->depth_ = 0;
  root->maxDepth_ = 0;
  nodes_.push_back(root);
  members_.insert(root);
}

void vemo_Tree::destroyAll() {
  // Reverse creation order deletes the root, created first, last.
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) delete *it;
  nodes_.clear();
  members_.clear();
}

void vemo_Tree::unlinkFromParent(vemo_TreeData* node) {
  vemo_TreeData* parent = node->parent_;
  if (!parent) return;
  std::vector<vemo_TreeData*>& siblings = parent->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
  updateMaxDepthUpward(parent);
}

void vemo_Tree::updateMaxDepthUpward(vemo_TreeData* node) {
  // Each step reads only the direct children's maxDepth, so those must already be current; the
  // walk continues to the root.
  for (vemo_TreeData* n = node; n; n = n->parent_) {
    n->maxDepth_ = n->depth_;
    for (const vemo_TreeData* child : n->children_) n->maxDepth_ = std::max(n->maxDepth_, child->maxDepth_);
  }
}

void vemo_Tree::recomputeDepths(vemo_TreeData* top) {
  const std::vector<vemo_TreeData*> order = preorder(top);
  // moveBranch sets top's parent before this call, so the whole branch shifts; a top moved under a
  // depth-3 node gets depth 4.
  for (vemo_TreeData* n : order) n->depth_ = n->parent_ ? n->parent_->depth_ + 1 : 0;
  // Children come after their parents in preorder, so the reverse walk sees
  // every child's maxDepth before its parent needs it.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    vemo_TreeData* n = *it;
    n->maxDepth_ = n->depth_;
    for (const vemo_TreeData* child : n->children_) n->maxDepth_ = std::max(n->maxDepth_, child->maxDepth_);
  }
}
