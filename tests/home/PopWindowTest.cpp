/*
 * Exercises the show and hide animations of PopWindow on a small window built from JSON: the
 * scale, the fades, the moment each callback runs, and what a second hide, a show or a destruction
 * does to a hide in progress. The tests come with and without a background because it changes the
 * behaviour. With one, the shown callback waits for the animation and a show cancels a running
 * hide; without one, the callback runs at once and the hide still completes. Time passes only
 * through the runtime's AdvanceSeconds.
 */
#include <gtest/gtest.h>

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/EngineComponents.h"
#include "engine/ui/Image.h"
#include "game/GameComponents.h"
#include "game/home/PopWindow.h"

using namespace engine;
using game::PopWindow;

namespace {

class PopWindowTest : public ::testing::Test {
 protected:
  // The layout names its components by type, so the engine's and the game's types are registered
  // before a window is built.
  void SetUp() override {
    RegisterEngineComponents();
    game::RegisterComponents();
  }

  // The window starts inactive, so a show has to activate it. The null in popContentsTweenColor
  // leaves an empty slot between two graphics, which each show and hide must step over. The bg
  // node exists either way; only its link through blackBg is optional.
  PopWindow* Build(bool withBackground) {
    nlohmann::json window = {
        {"name", "window"},
        {"active", false},
        {"components",
         {{{"type", "PopWindow"},
           {"contentParent", "content"},
           {"popContentsTweenColor", {"content/panel", nullptr, "content/close"}}}}},
        {"children",
         {{{"name", "bg"}, {"stretch", true}, {"components", {{{"type", "Image"}, {"color", "#000000"}}}}},
          {{"name", "content"},
           {"children",
            {{{"name", "panel"}, {"components", {{{"type", "Image"}, {"color", "#FFF8EC"}}}}},
             {{"name", "close"}, {"components", {{{"type", "Image"}, {"color", "#FF9F1C"}}}}}}}}}}};
    if (withBackground) window["components"][0]["blackBg"] = "bg";
    Node* node = Layouts::Build(window, nullptr);
    return node->GetComponent<PopWindow>();
  }

  Image* Graphic(PopWindow* w, const char* path) { return w->GetNode()->Find(path)->GetComponent<Image>(); }

  Runtime rt;
};

}  // namespace

TEST_F(PopWindowTest, ShowPopsTheContentAndDimsTheBackground) {
  PopWindow* w = Build(true);
  int before = 0, shown = 0;
  w->DoPopShowAnimation([&] { ++before; }, [&] { ++shown; });
  EXPECT_TRUE(w->GetNode()->ActiveSelf());
  // The content starts 5% too large and fully transparent, then settles to scale 1 and full alpha
  // within 0.3 s.
  EXPECT_FLOAT_EQ(w->contentParent->LocalScale().x, 1.05f);
  EXPECT_FLOAT_EQ(Graphic(w, "content/panel")->Alpha(), 0);
  EXPECT_EQ(before, 1);
  rt.AdvanceSeconds(0.1);
  EXPECT_GT(w->contentParent->LocalScale().x, 1.0f);
  EXPECT_EQ(shown, 0);
  rt.AdvanceSeconds(0.2);
  EXPECT_EQ(shown, 1);
  EXPECT_FLOAT_EQ(w->contentParent->LocalScale().x, 1);
  // The background stops at 0.8 while the contents go to 1. Only the alpha may move, so one
  // channel of each colour is compared with the layout's value.
  EXPECT_FLOAT_EQ(Graphic(w, "bg")->Alpha(), 0.8f);
  EXPECT_EQ(Graphic(w, "bg")->GetColor().r, 0);
  EXPECT_FLOAT_EQ(Graphic(w, "content/close")->Alpha(), 1);
  EXPECT_EQ(Graphic(w, "content/close")->GetColor().g, Color::FromHex(0xFF9F1CFF).g) << "colour kept";
}

TEST_F(PopWindowTest, WithoutBackgroundShownAtOnceAndHiddenAfterTheWait) {
  PopWindow* w = Build(false);
  int shown = 0, hidden = 0;
  w->DoPopShowAnimation(nullptr, [&] { ++shown; });
  EXPECT_EQ(shown, 1);
  rt.AdvanceSeconds(0.5);
  w->DoPopHideAnimation([&] {
    ++hidden;
    EXPECT_FALSE(w->GetNode()->ActiveSelf()) << "inactive by the time the callback runs";
  });
  EXPECT_TRUE(w->isHinding);
  // The two steps land at 0.25 s and 0.3 s, and the hide ends between them.
  rt.AdvanceSeconds(0.25);
  EXPECT_TRUE(w->GetNode()->ActiveSelf());
  rt.AdvanceSeconds(0.05);
  EXPECT_FALSE(w->GetNode()->ActiveSelf());
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(w->isHinding);
  EXPECT_FLOAT_EQ(Graphic(w, "content/panel")->Alpha(), 0);
}

TEST_F(PopWindowTest, SecondHideIsIgnored) {
  PopWindow* w = Build(true);
  w->DoPopShowAnimation();
  rt.AdvanceSeconds(0.5);
  int first = 0, second = 0;
  w->DoPopHideAnimation([&] { ++first; });
  // The second callback is dropped, not queued: a whole second later only the first has run.
  w->DoPopHideAnimation([&] { ++second; });
  rt.AdvanceSeconds(1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST_F(PopWindowTest, ShowDuringHideAbandonsTheHide) {
  PopWindow* w = Build(true);
  w->DoPopShowAnimation();
  rt.AdvanceSeconds(0.5);
  int hidden = 0;
  w->DoPopHideAnimation([&] { ++hidden; });
  rt.AdvanceSeconds(0.1);
  w->DoPopShowAnimation();
  // Long enough for the abandoned hide to have ended, so any step left over from it would show as
  // an inactive window or a counted callback.
  rt.AdvanceSeconds(1.5);
  EXPECT_TRUE(w->GetNode()->ActiveSelf());
  EXPECT_EQ(hidden, 0);
  EXPECT_FLOAT_EQ(w->contentParent->LocalScale().x, 1);
  EXPECT_FLOAT_EQ(Graphic(w, "bg")->Alpha(), 0.8f);
}

TEST_F(PopWindowTest, ShowDuringHideWithoutBackgroundStillEndsTheHide) {
  PopWindow* w = Build(false);
  w->DoPopShowAnimation();
  int hidden = 0;
  w->DoPopHideAnimation([&] { ++hidden; });
  rt.AdvanceSeconds(0.1);
  // This show does not stop the hide's wait: 0.4 s after the hide began, the window is inactive
  // and the callback has run. Code that reopens a window without a background should do so from
  // the hide callback or later.
  w->DoPopShowAnimation();
  rt.AdvanceSeconds(0.3);
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(w->GetNode()->ActiveSelf());
}

TEST_F(PopWindowTest, HideCallbackMayShowTheWindowAgain) {
  PopWindow* w = Build(true);
  w->DoPopShowAnimation();
  rt.AdvanceSeconds(0.5);
  // The hide is over when its callback runs, so a show made inside it must not be undone by
  // anything the hide does afterwards.
  w->DoPopHideAnimation([&] { w->DoPopShowAnimation(); });
  rt.AdvanceSeconds(1);
  EXPECT_TRUE(w->GetNode()->ActiveSelf());
  EXPECT_FALSE(w->isHinding);
}

TEST_F(PopWindowTest, FindsOnlyDirectChildrenOfTheContent) {
  PopWindow* w = Build(true);
  EXPECT_EQ(w->FindContentChild("close"), w->contentParent->Find("close"));
  // bg is a sibling of the content, and content/close is a path and not a child's name, so both
  // give null.
  EXPECT_EQ(w->FindContentChild("bg"), nullptr);
  EXPECT_EQ(w->FindContentChild("content/close"), nullptr);
  EXPECT_EQ(w->popContentsTweenColor.size(), 3u);
  EXPECT_EQ(w->popContentsTweenColor[1], nullptr);
}

TEST_F(PopWindowTest, DestroyingAWindowWhileItHidesIsSafe) {
  PopWindow* w = Build(false);
  w->DoPopShowAnimation();
  int hidden = 0;
  w->DoPopHideAnimation([&] { ++hidden; });
  // Destroyed with the hide still pending, the window must take the callback with it.
  Node::Destroy(w->GetNode());
  rt.AdvanceSeconds(1);
  EXPECT_EQ(hidden, 0);
}
