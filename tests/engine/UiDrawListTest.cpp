/*
 * Builds canvases from JSON, flattens them into a draw list and checks the order, geometry and
 * clipping of the items. The fixture keeps one list across rebuilds, so a test can change the
 * tree, build again and compare. The last test also sends taps through the input system, to show
 * that a touch respects the same clip as the drawing.
 */
#include <string>
#include <vector>

#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ParticleEffect.h"
#include "tests/engine/UiTestSupport.h"

using namespace engine;
using namespace ui_test;

namespace {

json ImageNode(const std::string& name, json children = json::array()) {
  return {{"name", name}, {"components", {{{"type", "Image"}}}}, {"children", std::move(children)}};
}

class UiDrawList : public UiTest {
 protected:
  // Rebuilds the list as well as reading it, so it has to run before Item, which searches whatever
  // was built last.
  std::vector<std::string> Names() {
    list.Build(rt.World());
    std::vector<std::string> names;
    for (const DrawItem& item : list.Items()) names.push_back(item.node->Name());
    return names;
  }
  const DrawItem& Item(const std::string& name) {
    for (const DrawItem& item : list.Items())
      if (item.node->Name() == name) return item;
    // A missing name throws, because there is no item a reference could point to; the test then
    // fails with that name.
    throw std::runtime_error("not drawn: " + name);
  }
  DrawList list;
};

TEST_F(UiDrawList, LayersBySortingOrderThenHierarchy) {
  // Overriding the sorting order lifts raised and its child out of layer 0 together. An inactive
  // node and a disabled image leave no item, and the canvas at -1 comes first although it is built
  // second.
  json raised = ImageNode("raised", {ImageNode("r1")});
  raised["components"].push_back({{"type", "Canvas"}, {"overrideSorting", true}, {"sortingOrder", 5}});
  json nested = {{"name", "nested"}, {"components", {{{"type", "Canvas"}}}}, {"children", {ImageNode("n1")}}};
  json hidden = ImageNode("hidden");
  hidden["active"] = false;
  json off = ImageNode("off");
  off["components"][0]["enabled"] = false;
  json fx = {{"name", "fx"}, {"components", {{{"type", "ParticleEffect"}}}}};
  Build(
      TapCanvas({ImageNode("a"), raised, ImageNode("b", {ImageNode("b1")}), nested, hidden, off, fx, ImageNode("c")}));
  json low = TapCanvas({ImageNode("l1")}, -1);
  low["name"] = "low";
  Build(low);
  Build(ImageNode("loose"));  // under no canvas: not drawn

  EXPECT_EQ(Names(), (std::vector<std::string>{"l1", "a", "b", "b1", "n1", "fx", "c", "raised", "r1"}));
  EXPECT_EQ(Item("raised").layer, 5);
  EXPECT_EQ(Item("n1").layer, 0) << "a canvas without override stays in its layer";
  EXPECT_NE(Item("fx").particles, nullptr);

  // The address is compared across two builds of nine items each, so a rebuild must refill the
  // existing buffer and not allocate a new one.
  const DrawItem* storage = list.Items().data();
  rt.Find("ui/b")->SetAsLastSibling();
  EXPECT_EQ(Names(), (std::vector<std::string>{"l1", "a", "n1", "fx", "c", "b", "b1", "raised", "r1"}));
  EXPECT_EQ(list.Items().data(), storage) << "storage is reused";
}

TEST_F(UiDrawList, ItemsCarryTransformRectAndColour) {
  json a = ImageNode("a");
  a["pos"] = {100, -50};
  a["size"] = {200, 80};
  a["scale"] = {2, 2};
  a["components"][0]["color"] = "#FF000080";
  Build(TapCanvas({a}));
  Names();
  const DrawItem& item = Item("a");
  EXPECT_EQ(item.rectSize, (Vec2{200, 80}));
  // The centre is (540 + 100, 960 - 50) = (640, 910). The local corner (-100, -40) doubles under
  // the scale to (-200, -80), while rectSize stays unscaled.
  EXPECT_EQ(item.world.Apply(item.rectMin), (Vec2{640 - 200, 910 - 80}));
  EXPECT_EQ(item.color, Color::FromHex(0xFF000080));
  EXPECT_TRUE(item.receivesTaps);
  EXPECT_FALSE(item.clip);
}

// A 400 × 400 scroll view at the screen's centre (340..740 × 760..1160) whose content holds an
// item half outside it, a nested 100 × 100 scroll view and, beside it, an unclipped sibling.
TEST_F(UiDrawList, ScrollViewsClipWhatTheyHold) {
  json inner = ImageNode("inner", {ImageNode("deep")});
  inner["size"] = {100, 100};
  inner["pos"] = {200, 0};  // 690..790 × 910..1010 on screen, across the view's right edge
  inner["components"].push_back({{"type", "ScrollRect"}, {"content", "deep"}});
  json item = ButtonNode("item", {0, 200}, {200, 200});  // 860..1260 vertically
  json view = {{"name", "view"},
               {"size", {400, 400}},
               {"components", {{{"type", "Image"}}, {{"type", "ScrollRect"}, {"content", "content"}}}},
               {"children", {{{"name", "content"}, {"size", {400, 400}}, {"children", {item, inner}}}}}};
  Build(TapCanvas({ButtonNode("beneath", {0, 250}, {400, 100}), view, ImageNode("sibling")}));
  Names();
  Rect viewRect{{340, 760}, {740, 1160}};
  EXPECT_EQ(Item("item").clip, viewRect);
  // Nested clips intersect: 690..790 is cut at the outer view's right edge, 740, and the vertical
  // range already lies inside.
  EXPECT_EQ(Item("deep").clip, (Rect{{690, 910}, {740, 1010}}));
  EXPECT_FALSE(Item("sibling").clip);

  int& itemClicks = Clicks("ui/view/content/item");
  int& beneath = Clicks("ui/beneath");
  // The button beneath spans 1160..1260 vertically, so it receives the tap that the clipped item
  // must let pass.
  TapAt({540, 1200});  // on the item, but outside the view
  EXPECT_EQ(itemClicks, 0);
  EXPECT_EQ(beneath, 1);
  TapAt({540, 1100});
  EXPECT_EQ(itemClicks, 1);
  EXPECT_EQ(input().TapNode(rt.Find("ui/view/content/item")).status, TapStatus::Ok);
  // Moving the content up by 400 puts the item at 1260..1660, wholly above the view's top edge at
  // 1160. Before that a part of it was visible, which was enough for a tap by node.
  rt.Find("ui/view/content")->AnchoredPosition({0, 400});  // scrolled out of view
  EXPECT_EQ(input().TapNode(rt.Find("ui/view/content/item")).status, TapStatus::Hidden);
}

}  // namespace
