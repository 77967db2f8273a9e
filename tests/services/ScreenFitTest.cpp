/*
 * Sets a screen size, adds a component that adapts to it and compares the result with worked
 * numbers, for a canvas scale and a camera view. The remaining tests cover the tall-screen check,
 * the frame-time label and the bobbing animation. Each test builds its own runtime, so sizes and
 * clocks do not carry over from one case to the next.
 */
#include <gtest/gtest.h>

#include "engine/scene/Runtime.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EngineComponents.h"
#include "game/services/CanvasScreenAutoFix.h"
#include "game/services/FPSDesp.h"
#include "game/services/MovingUpAndDownAni.h"
#include "game/services/NotchScreen.h"
#include "game/services/ZooCameraAutoFix.h"

using namespace engine;
using namespace game;

TEST(CanvasScreenAutoFix, FitsTheDesignToTheScreen) {
  // The ratio is the smaller of w / 1080 and h / 1920, so the whole design fits. For 1440x3200
  // that is min(1.333, 1.667) = 1.333, which leaves 3200 / 1.333 = 2400 units of height; the side
  // that does not decide gets the extra units.
  struct Case {
    int w, h;
    float ratio;
    float unitsW, unitsH;
  } cases[] = {
      {1080, 1920, 1, 1080, 1920},          {2160, 3840, 2, 1080, 1920},  {1440, 3200, 4 / 3.f, 1080, 2400},
      {1536, 2048, 1.0666667f, 1440, 1920}, {540, 960, 0.5f, 1080, 1920},
  };
  for (auto& c : cases) {
    Runtime rt;
    rt.SetScreen({c.w, c.h});
    Node* root = rt.CreateRoot("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    auto* fix = root->AddComponent<CanvasScreenAutoFix>();
    rt.Frame();
    EXPECT_NEAR(fix->scaleRatio, c.ratio, 1e-4) << c.w << "x" << c.h;
    EXPECT_NEAR(canvas->ScaleFactor(), c.ratio, 1e-4);
    EXPECT_NEAR(c.w / fix->scaleRatio, c.unitsW, 0.5);
    EXPECT_NEAR(root->RectSize().y, c.unitsH, 0.5);
    EXPECT_EQ(CanvasScreenAutoFix::instance(), fix);
  }
}

TEST(CanvasScreenAutoFix, LeavesTheCanvasAloneOnTheReferenceScreen) {
  Runtime rt;
  rt.SetScreen({1080, 1920});
  Node* root = rt.CreateRoot("Canvas");
  auto* canvas = root->AddComponent<Canvas>();
  // A fit would give 1 here, so a factor of 0.75 reveals any write to the canvas.
  canvas->ScaleFactor(0.75f);
  root->AddComponent<CanvasScreenAutoFix>();
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.75f);
}

TEST(CanvasScreenAutoFix, RefitsAfterAResize) {
  Runtime rt;
  rt.SetScreen({1080, 1920});
  auto* fix = rt.CreateRoot("Canvas")->AddComponent<CanvasScreenAutoFix>();
  rt.Frame();
  rt.SetScreen({540, 960});
  rt.Frame();
  EXPECT_FLOAT_EQ(fix->scaleRatio, 0.5f);
}

TEST(ZooCameraAutoFix, WidensTheViewOnlyOnTallScreens) {
  // The expected size is 5.4 * h / w, but not below the designed one: 5.4 * 2340 / 1080 = 11.7,
  // and 5.4 * 1944 / 1080 = 9.72.
  struct Case {
    int w, h;
    float designed, expected;
  } cases[] = {{1080, 2340, 9.6f, 11.7f}, {1080, 1920, 9.6f, 9.6f}, {1080, 1944, 9.6f, 9.72f}};
  for (auto& c : cases) {
    Runtime rt;
    rt.SetScreen({c.w, c.h});
    Node* node = rt.CreateRoot("Main Camera");
    auto* camera = node->AddComponent<Camera>();
    camera->OrthographicSize(c.designed);
    auto* fix = node->AddComponent<ZooCameraAutoFix>();
    EXPECT_NEAR(camera->OrthographicSize(), c.expected, 1e-3) << c.w << "x" << c.h;
    EXPECT_NEAR(fix->AutoOrthographicSize, c.expected, 1e-3);
  }
}

TEST(NotchScreen, HeightAtLeastTwiceTheWidth) {
  EXPECT_TRUE(checkIfIosNotchScreen(1080, 2160));
  EXPECT_FALSE(checkIfIosNotchScreen(1080, 2159));
  // A zero width is refused although 2160 is at least twice 0.
  EXPECT_FALSE(checkIfIosNotchScreen(0, 2160));
}

TEST(FPSDesp, ConvergesToTheSteadyFrameTime) {
  Runtime rt;
  auto* fps = rt.CreateRoot("fps")->AddComponent<FPSDesp>();
  EXPECT_EQ(fps->Label(), "0.0 ms (0 fps)");
  // The reading starts at zero and approaches 1/60 s gradually, hence the many frames.
  for (int i = 0; i < 300; ++i) rt.Frame();
  EXPECT_EQ(fps->Label(), "16.7 ms (60 fps)");
  EXPECT_TRUE(rt.Find("fps")->SurvivesSceneChange());
  EXPECT_EQ(FPSDesp::LabelHeight(960), 19);
}

TEST(MovingUpAndDownAni, BobsAroundWhereverTheNodeIsMoved) {
  Runtime rt;
  Node* node = rt.CreateRoot("arrow");
  node->AddComponent<MovingUpAndDownAni>();
  rt.Frame();
  rt.AdvanceSeconds(1);
  EXPECT_NEAR(node->LocalPosition().y - (rt.Screen().height / 2.f), 20, 0.5);
  node->LocalPosition(node->LocalPosition() + Vec3{0, 100, 0});
  rt.AdvanceSeconds(1);
  // The first second rises 20 and the next one falls 20, so the 100 added in between is all that
  // remains. An animation that wrote back its starting height would give 0.
  EXPECT_NEAR(node->LocalPosition().y - (rt.Screen().height / 2.f), 100, 0.5) << "down again, 100 units higher";
}
