/*
 * Builds small node trees from JSON and plays their animators and particle effects in simulated
 * time. The animator tests share a fixture with one looping and one single-run clip, and follow
 * state changes through Play, disabling and reactivation. The particle tests build an effect for
 * each case and check emission, lifetime and what happens to the node when the run is over. Both
 * kinds advance through the runtime inherited from UiTest, and assertions read the nodes and
 * components directly.
 */
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEffect.h"
#include "tests/engine/UiTestSupport.h"

using namespace engine;
using namespace ui_test;

namespace {

// "idle" spins the node once a second, looping; "pop" grows the icon, fades the node's image
// and hides the icon half-way.
json AnimatedNode() {
  // Keys are pairs of time in seconds and value.
  json idle = {{"loop", true}, {"duration", 1}, {"tracks", {{{"property", "rotation"}, {"keys", {{0, 0}, {1, 360}}}}}}};
  // The three tracks each show a different behaviour: plain interpolation on a child, an eased
  // fade on the node itself, and a boolean that can only switch.
  json pop = {{"duration", 0.5},
              {"tracks",
               {{{"path", "icon"}, {"property", "localScale"}, {"keys", {{0, 0}, {0.5, 2}}}},
                {{"property", "alpha"}, {"ease", "InQuad"}, {"keys", {{0, 1}, {0.5, 0}}}},
                {{"path", "icon"}, {"property", "active"}, {"keys", {{0, true}, {0.25, false}}}}}}};
  return {{"name", "anim"},
          {"components",
           {{{"type", "Image"}},
            {{"type", "Animator"}, {"defaultState", "idle"}, {"states", {{"idle", idle}, {"pop", pop}}}}}},
          {"children", {{{"name", "icon"}}}}};
}

// Relies on Build returning the finished tree, with the default state already playing before the
// test body begins.
class UiAnimator : public UiTest {
 protected:
  void SetUp() override {
    node = Build(AnimatedNode());
    animator = node->GetComponent<Animator>();
    icon = node->Find("icon");
  }
  float IconScale() const { return icon->LocalScale().x; }
  Node* node = nullptr;
  Node* icon = nullptr;
  Animator* animator = nullptr;
};

TEST_F(UiAnimator, DefaultStateLoops) {
  EXPECT_EQ(animator->CurrentState(), "idle");
  rt.AdvanceSeconds(0.25);
  EXPECT_NEAR(node->LocalRotation(), 90, 0.1);
  // 1.25 s in total is 0.25 s into the second turn, so the angle reads 90 again rather than 450.
  rt.AdvanceSeconds(1);
  EXPECT_NEAR(node->LocalRotation(), 90, 0.1) << "wrapped around";
  EXPECT_TRUE(animator->IsPlaying());
}

TEST_F(UiAnimator, PlayRunsAClipAndHoldsItsLastKey) {
  animator->Play("pop");
  EXPECT_FLOAT_EQ(IconScale(), 0) << "the first key applies at once";
  rt.AdvanceSeconds(0.125);
  // Progress is taken from the animator's own clock, so the checks do not depend on how frames
  // divide 0.125 s. With t near 0.25 the scale is about 0.5 and alpha about 1 - 0.0625.
  float t = animator->StateTime() / 0.5f;
  EXPECT_GT(t, 0.2f);
  EXPECT_NEAR(IconScale(), 2 * t, 1e-4);
  EXPECT_NEAR(node->GetComponent<Image>()->Alpha(), 1 - t * t, 1e-4) << "InQuad";
  EXPECT_TRUE(icon->ActiveSelf());
  // This brings the clip to about 0.275 s, just past the key at 0.25 that hides the icon.
  rt.AdvanceSeconds(0.15);
  EXPECT_FALSE(icon->ActiveSelf()) << "the active track steps";

  rt.AdvanceSeconds(1);
  EXPECT_FLOAT_EQ(IconScale(), 2);
  EXPECT_FLOAT_EQ(node->GetComponent<Image>()->Alpha(), 0);
  // A finished clip stops playing but stays the current state, which is what lets its last values
  // hold.
  EXPECT_FALSE(animator->IsPlaying());
  EXPECT_EQ(animator->CurrentState(), "pop");
}

TEST_F(UiAnimator, PlayingTheSameStateGoesOnAndTheEmptyNameRestarts) {
  animator->Play("pop");
  rt.AdvanceSeconds(0.25);
  float scale = IconScale();
  // Asking for the state that is already running changes nothing, so game code can call Play
  // repeatedly without restarting the clip.
  animator->Play("pop");
  EXPECT_FLOAT_EQ(IconScale(), scale);
  // The empty name means the current state from its beginning. First keys apply immediately,
  // before any frame runs.
  animator->Play("");
  EXPECT_FLOAT_EQ(IconScale(), 0);
  EXPECT_TRUE(icon->ActiveSelf());
  EXPECT_EQ(animator->CurrentState(), "pop");

  rt.AdvanceSeconds(1);
  animator->Play("pop");  // finished: plays again
  EXPECT_TRUE(animator->IsPlaying());
  // An unknown state name leaves the current one in place.
  animator->Play("nope");
  EXPECT_EQ(animator->CurrentState(), "pop");
}

TEST_F(UiAnimator, DisablingStopsWhereItStandsAndEnablingResumes) {
  animator->Play("pop");
  rt.AdvanceSeconds(0.1);
  animator->SetEnabled(false);
  float scale = IconScale();
  rt.AdvanceSeconds(1);
  EXPECT_FLOAT_EQ(IconScale(), scale);
  animator->SetEnabled(true);
  EXPECT_EQ(animator->CurrentState(), "pop");
  rt.AdvanceSeconds(0.1);
  // The scale grows by 2 over 0.5 s, so another 0.1 s adds 0.4. The second spent disabled must not
  // count.
  EXPECT_NEAR(IconScale(), scale + 0.4f, 0.01);
}

TEST_F(UiAnimator, ReactivatedNodeStartsOverFromTheDefaultState) {
  animator->Play("pop");
  rt.AdvanceSeconds(0.2);
  // Unlike disabling the component, switching the node off and on drops the current clip and goes
  // back to the default state at time 0.
  node->SetActive(false);
  node->SetActive(true);
  EXPECT_EQ(animator->CurrentState(), "idle");
  EXPECT_FLOAT_EQ(animator->StateTime(), 0);
}

TEST_F(UiAnimator, BadTracksAreSkippedAndMissingNodesIgnored) {
  // In order: an unknown property, an unknown ease, a value of the wrong type and a path with no
  // node. One bad track must not stop the valid last one, which ends at 20 and holds it although
  // no duration is given.
  json states = {{"s",
                  {{"tracks",
                    {{{"property", "wobble"}, {"keys", {{0, 1}}}},
                     {{"property", "rotation"}, {"ease", "Sideways"}, {"keys", {{0, 1}}}},
                     {{"property", "sizeDelta"}, {"keys", {{0, "wide"}}}},
                     {{"path", "ghost"}, {"property", "rotation"}, {"keys", {{0, 1}, {1, 2}}}},
                     {{"property", "rotation"}, {"keys", {{0, 10}, {1, 20}}}}}}}}};
  Node* n = Build({{"name", "n"}, {"components", {{{"type", "Animator"}, {"defaultState", "s"}, {"states", states}}}}});
  rt.AdvanceSeconds(2);
  EXPECT_FLOAT_EQ(n->LocalRotation(), 20);
}

// The settings are taken by value so that the type can be added without touching the caller's
// object.
json Effect(json settings) {
  settings["type"] = "ParticleEffect";
  return {{"name", "fx"}, {"components", {settings}}};
}

class UiParticles : public UiTest {
 protected:
  // A fixed seed makes the random parts of emission repeat from run to run.
  void SetUp() override { rt.random.Seed(7); }
};

TEST_F(UiParticles, NonLoopingRunDeactivatesItsNodeWhenAllParticlesAreGone) {
  Node* n = Build(Effect({{"rate", 0},
                          {"bursts", {{0, 5}}},
                          {"duration", 0.5},
                          {"loop", false},
                          {"lifetime", 0.3},
                          {"stopAction", "Disable"}}));
  auto* fx = n->GetComponent<ParticleEffect>();
  rt.Frame();
  EXPECT_EQ(fx->Particles().size(), 5u);
  // The particles live 0.3 s but the run lasts 0.5 s. The stop action waits for both, so the node
  // is still active here and goes off only after the next advance.
  rt.AdvanceSeconds(0.4);
  EXPECT_TRUE(fx->Particles().empty());
  EXPECT_TRUE(n->ActiveSelf()) << "the run lasts 0.5 s";
  rt.AdvanceSeconds(0.2);
  EXPECT_FALSE(n->ActiveSelf());
  EXPECT_FALSE(fx->IsAlive());

  n->SetActive(true);  // plays on awake again, as a pooled burst would
  rt.Frame();
  EXPECT_EQ(fx->Particles().size(), 5u);
}

TEST_F(UiParticles, StopLetsLiveParticlesFinish) {
  for (const char* action : {"Disable", "None"}) {
    SCOPED_TRACE(action);
    Node* n = Build(Effect({{"rate", 60}, {"lifetime", 0.5}, {"stopAction", action}}));
    auto* fx = n->GetComponent<ParticleEffect>();
    rt.AdvanceSeconds(2);
    EXPECT_TRUE(n->ActiveSelf()) << "a looping effect runs on";
    // Stop ends emission only. Particles already out keep their 0.5 s, and the stop action follows
    // once the last one is gone.
    fx->Stop();
    rt.Frame();
    EXPECT_FALSE(fx->Particles().empty());
    EXPECT_TRUE(fx->IsAlive());
    rt.AdvanceSeconds(0.6);
    EXPECT_FALSE(fx->IsAlive());
    EXPECT_EQ(n->ActiveSelf(), std::string(action) == "None");
    // Both passes build a node with the same name, so the first is removed before the second is
    // made.
    rt.DestroyImmediate(n);
  }
}

TEST_F(UiParticles, ParticlesFlyFadeAndKeepToTheCap) {
  Node* n = Build(Effect({{"rate", 0},
                          {"bursts", {{0, 50}}},
                          {"maxParticles", 10},
                          {"startSpeed", {100, 100}},
                          {"lifetime", 1},
                          {"startColor", "#FF000080"},
                          {"colorOverLife", {"#FFFFFFFF", "#FFFFFF00"}},
                          {"playOnAwake", false}}));
  auto* fx = n->GetComponent<ParticleEffect>();
  rt.Frame();
  EXPECT_TRUE(fx->Particles().empty()) << "waits for Play";
  fx->Play();
  rt.AdvanceSeconds(0.5);
  ASSERT_EQ(fx->Particles().size(), 10u);
  for (const auto& p : fx->Particles()) {
    // Equal speed bounds leave only the direction random, so after 0.5 s each particle is about 50
    // units out; the tolerance allows for frame steps.
    EXPECT_NEAR(std::hypot(p.position.x, p.position.y), 50, 2);
    // The start colour is multiplied by the colour over life: 128/255 from the hex alpha times 0.5
    // at half its lifetime, about 0.25.
    EXPECT_NEAR(p.color.a, 0.5f * 128 / 255, 0.02);
    EXPECT_FLOAT_EQ(p.color.r, 1);
    EXPECT_FLOAT_EQ(p.color.g, 0);
  }
}

}  // namespace
