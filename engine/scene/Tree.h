#pragma once
// A named, ordered tree of nodes with optional payloads. Every node is also
// kept in one flat list in creation order, with its depth and the greatest
// depth in its subtree. moveBranch and cloneBranch report structural errors.
#include <string>
#include <unordered_set>
#include <vector>

class vemo_Tree;

// Base of node payloads.
class vemo_TreeBaseObject {
public:
  virtual ~vemo_TreeBaseObject();
};

class vemo_TreeData {
public:
  vemo_TreeData(vemo_Tree* tree, const std::string& name, vemo_TreeData* parent);
  virtual ~vemo_TreeData();
  vemo_TreeData(const vemo_TreeData&) = delete;
  vemo_TreeData& operator=(const vemo_TreeData&) = delete;

  vemo_TreeBaseObject* getObject() const { return object_; }
  bool ownsObject() const { return ownsObject_; }
  vemo_Tree* getTree() const { return tree_; }
  const std::string& getName() const { return name_; }
  vemo_TreeData* getParent() const { return parent_; }
  const std::vector<vemo_TreeData*>& getChildren() const { return children_; }
  int getDepth() const { return depth_; }
  int getMaxDepth() const { return maxDepth_; }

private:
  friend class vemo_Tree;

  vemo_TreeBaseObject* object_;
  bool ownsObject_;
  vemo_Tree* tree_;
  std::string name_;
  vemo_TreeData* parent_;
  std::vector<vemo_TreeData*> children_;
  int depth_;
  int maxDepth_;
};

class vemo_Tree {
public:
  explicit vemo_Tree(const std::string& rootName);
  virtual ~vemo_Tree();
  vemo_Tree(const vemo_Tree&) = delete;
  vemo_Tree& operator=(const vemo_Tree&) = delete;

  // The node factory; derived trees may make nodes of their own kind.
  virtual vemo_TreeData* createNode(const std::string& name, vemo_TreeData* parent);

  void clearTree(const std::string& rootName);
  vemo_TreeData* getRoot() const { return nodes_.front(); }
  // Every node in creation order; the root comes first.
  const std::vector<vemo_TreeData*>& getNodeList() const { return nodes_; }

  vemo_TreeData* addNode(vemo_TreeData* parent, const std::string& name);
  // The copies refer to the source payloads without owning them.
  vemo_TreeData* copyNode(vemo_TreeData* parent, const vemo_TreeData* source);
  vemo_TreeData* cloneBranch(vemo_TreeData* dstParent, const vemo_TreeData* source);
  bool moveBranch(vemo_TreeData* dstParent, vemo_TreeData* source);
  bool removeBranch(vemo_TreeData* node);
  void setObject(vemo_TreeData* node, vemo_TreeBaseObject* object, bool owns);

  bool contains(const vemo_TreeData* node) const;
  vemo_TreeData* findByName(const std::string& name) const;
  vemo_TreeData* nextNode(const vemo_TreeData* previous) const;
  vemo_TreeData* nextChild(const vemo_TreeData* node, const vemo_TreeData* previous) const;
  vemo_TreeData* nextSibling(const vemo_TreeData* node) const;
  vemo_TreeData* previousSibling(const vemo_TreeData* node) const;
  int siblingIndex(const vemo_TreeData* node) const;
  void moveChildForward(vemo_TreeData* node, int k);
  void moveChildBackward(vemo_TreeData* node, int k);

  // One message line per node of the subtree: depth tabs, then "(name, maxDepth)".
  void printBranch(const vemo_TreeData* node) const;

private:
  vemo_TreeData* insert(vemo_TreeData* parent, const std::string& name);
  void adoptRoot(vemo_TreeData* root);
  void destroyAll();
  void unlinkFromParent(vemo_TreeData* node);
  static void updateMaxDepthUpward(vemo_TreeData* node);
  static void recomputeDepths(vemo_TreeData* top);

  std::vector<vemo_TreeData*> nodes_;
  std::unordered_set<const vemo_TreeData*> members_;
};
