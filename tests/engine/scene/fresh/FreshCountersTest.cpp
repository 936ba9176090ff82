// The engine-wide counters as a program sees them before anything else ran.
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/DisplayLink.h"
#include "engine/scene/Model.h"
#include "engine/shape/PresetMaterials.h"

TEST(FreshCounters, FirstModelAndLinkIdentifiers) {
  {
    vemo_Model first;
    EXPECT_EQ(first.getModelID(), 1u);
    // The tree-node name is read only after attachTo with a null parent, and it shows the model
    // number 1 as m1.
    first.attachTo(nullptr, false);
    EXPECT_EQ(first.getTreeNode()->getName(), "m1");
  }
  auto one = std::make_unique<vemo_DisplayLink>();
  auto two = std::make_unique<vemo_DisplayLink>();
  EXPECT_EQ(one->getLinkID(), 1);
  EXPECT_EQ(two->getLinkID(), 2);
  one.reset();
  // Releasing link 1 frees its number, so this link gets 1 again rather than 3.
  vemo_DisplayLink three;
  EXPECT_EQ(three.getLinkID(), 1);
}
