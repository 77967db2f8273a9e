/*
 * Exercises the scene layer frame by frame: the node tree and component lifecycle, rect placement,
 * layouts built from JSON, and scene changes. Probe appends its callbacks to one shared trace, so
 * a test can compare their exact order. Awake and OnEnable run as soon as a component joins an
 * active node, while Start, Update and deferred destruction wait for rt.Frame(). A test therefore
 * has to run a frame before it expects any of those.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

// Outlives the single test, so SetUp has to empty it or entries would run on from one test into
// the next.
std::vector<std::string> trace;

// Records its lifecycle; the layout gives it a label and a node reference.
struct Probe : Component {
  std::string label = "probe";
  Node* partner = nullptr;
  std::string_view TypeName() const override { return "Probe"; }
  // Runs before Awake when a layout builds the node: the trace of the panel layout already shows
  // the loaded label in its Awake entries. Without a label property the current one stays.
  void Load(const nlohmann::json& props, const LayoutContext& ctx) override {
    label = layout::Get<std::string>(props, "label", label);
    if (props.contains("partner")) partner = ctx.Resolve(GetNode(), props["partner"]);
  }
  void Awake() override { trace.push_back(label + ".Awake"); }
  void OnEnable() override { trace.push_back(label + ".OnEnable"); }
  void Start() override { trace.push_back(label + ".Start"); }
  void Update() override { trace.push_back(label + ".Update"); }
  void OnDisable() override { trace.push_back(label + ".OnDisable"); }
  void OnDestroy() override { trace.push_back(label + ".OnDestroy"); }
};

// The first instance to wake takes the slot. A later one loses its component at the end of the
// frame, and the slot is empty again once the holder is destroyed.
struct Manager : Component, SingleInstance<Manager> {
  void Awake() override { ClaimInstance(); }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.clear();
    // Layouts create components by this type name, so it must be registered before a layout that
    // uses Probe is built.
    ComponentRegistry::Register<Probe>("Probe");
    rt.SetResourceRoot(LUMO_TEST_FIXTURES);
  }
  Runtime rt;
};

}  // namespace

TEST_F(SceneTest, LifecycleRunsInOrderAndDestroyIsDeferred) {
  Node* node = rt.CreateRoot("n");
  node->AddComponent<Probe>();
  EXPECT_EQ(trace, (std::vector<std::string>{"probe.Awake", "probe.OnEnable"}));
  rt.Frame();
  rt.Frame();
  node->SetActive(false);
  Node::Destroy(node);
  EXPECT_EQ(rt.Find("n"), node) << "destruction waits for the end of the frame";
  rt.Frame();
  EXPECT_EQ(rt.Find("n"), nullptr);
  // Start shares the first frame with the first Update and does not come again. The third frame
  // adds no Update because the node is inactive, and OnDisable appears once because destroying a
  // node already disabled adds just OnDestroy.
  EXPECT_EQ(trace, (std::vector<std::string>{"probe.Awake", "probe.OnEnable", "probe.Start", "probe.Update",
                                             "probe.Update", "probe.OnDisable", "probe.OnDestroy"}));
}

TEST_F(SceneTest, ActiveInHierarchyFollowsAncestors) {
  Node* root = rt.CreateRoot("root");
  Node* child = root->AddChild("child");
  // Awake and OnEnable have already run inside AddComponent, so their entries carry the default
  // label and the later ones carry c.
  child->AddComponent<Probe>()->label = "c";
  root->SetActive(false);
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_FALSE(child->ActiveInHierarchy());
  child->SetActive(false);
  root->SetActive(true);
  EXPECT_FALSE(child->ActiveInHierarchy());
  child->SetActive(true);
  EXPECT_TRUE(child->ActiveInHierarchy());
  // Only a change of the combined state is reported. Turning the child off under an inactive root,
  // and the root on above an inactive child, adds nothing.
  EXPECT_EQ(trace, (std::vector<std::string>{"probe.Awake", "probe.OnEnable", "c.OnDisable", "c.OnEnable"}));
}

TEST_F(SceneTest, FindsByNameAndSlashPath) {
  Node* root = rt.CreateRoot("Canvas");
  Node* rewards = root->AddChild("rewards");
  Node* video = rewards->AddChild("vedio btn");
  EXPECT_EQ(root->Find("rewards/vedio btn"), video);
  EXPECT_EQ(root->Find("rewards"), rewards);
  EXPECT_EQ(root->Find("vedio btn"), nullptr) << "only direct children by name";
  EXPECT_EQ(root->Find("rewards/missing"), nullptr);
  EXPECT_EQ(rt.Find("Canvas/rewards/vedio btn"), video);
  // Path() includes the root's name, which is the form rt.Find accepts.
  EXPECT_EQ(video->Path(), "Canvas/rewards/vedio btn");
}

TEST_F(SceneTest, RectTransformPlacesPivotFromAnchors) {
  rt.SetScreen({1080, 1920});
  Node* canvas = rt.CreateRoot("Canvas");
  canvas->AnchorMin({0, 0});
  canvas->AnchorMax({0, 0});
  canvas->SizeDelta({1080, 1920});
  canvas->AnchoredPosition({540, 960});
  Node* corner = canvas->AddChild("corner");
  corner->AnchorMin({1, 1});
  corner->AnchorMax({1, 1});
  corner->Pivot({1, 1});
  corner->SizeDelta({100, 50});
  corner->AnchoredPosition({-10, -20});
  // The parent's top right corner lies (540, 960) from its centre pivot, and the offset (-10, -20)
  // makes (530, 940). The canvas position (540, 960) is added for the world position (1070, 1900).
  // The node's own size plays no part, because the point being placed is its pivot.
  EXPECT_EQ(corner->LocalPosition(), (Vec3{530, 940, 0}));
  EXPECT_EQ(corner->Position(), (Vec3{1070, 1900, 0}));
  Node* stretched = canvas->AddChild("stretched");
  stretched->AnchorMin({0, 0});
  stretched->AnchorMax({1, 1});
  stretched->SizeDelta({-96, 0});
  // With anchors at opposite corners SizeDelta is added to the parent's size: 1080 - 96 = 984, and
  // 1920 + 0.
  EXPECT_EQ(stretched->RectSize(), (Vec2{984, 1920}));

  canvas->LocalScale({0.5f, 0.5f, 1});
  // Half of the local (530, 940) is (265, 470), added to the canvas position (540, 960).
  EXPECT_EQ(corner->Position(), (Vec3{805, 1430, 0}));
  // Setting the world position works backwards: this is the canvas pivot, so the local position is
  // zero, and measured from the top right anchor that is (-540, -960).
  corner->Position({540, 960, 0});
  EXPECT_EQ(corner->LocalPosition(), (Vec3{0, 0, 0}));
  EXPECT_EQ(corner->AnchoredPosition(), (Vec2{-540, -960}));
}

TEST_F(SceneTest, ReparentingCanKeepWorldPosition) {
  Node* a = rt.CreateRoot("a");
  a->AnchoredPosition({300, 300});
  a->LocalScale({2, 2, 1});
  Node* b = rt.CreateRoot("b");
  b->AnchoredPosition({100, 100});
  Vec3 before = b->Position();
  // b lies 200 short of a on both axes, so under a's scale of 2 it needs a local offset of -100
  // and a local scale of 0.5 to look unchanged.
  b->SetParent(a, true);
  EXPECT_EQ(b->Position(), before);
  EXPECT_EQ(b->LossyScale(), (Vec3{1, 1, 1}));
  b->SetParent(nullptr, false);
  EXPECT_EQ(b->Parent(), nullptr);
}

TEST_F(SceneTest, SiblingOrder) {
  Node* root = rt.CreateRoot("root");
  Node* first = root->AddChild("1");
  root->AddChild("2");
  Node* third = root->AddChild("3");
  // The order goes from 1, 2, 3 to 3, 1, 2 here, and to 3, 2, 1 after the next move.
  third->SetAsFirstSibling();
  EXPECT_EQ(root->Child(0), third);
  first->SetAsLastSibling();
  EXPECT_EQ(root->Child(2), first);
  EXPECT_EQ(first->SiblingIndex(), 2);
}

TEST_F(SceneTest, FirstInstanceKeepsTheSlot) {
  Node* a = rt.CreateRoot("a");
  auto* first = a->AddComponent<Manager>();
  auto* second = rt.CreateRoot("b")->AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), first);
  rt.Frame();
  // Just the duplicate component goes: its node b is still found. The pointer second is no longer
  // valid from here on.
  EXPECT_EQ(rt.Find("b")->GetComponent<Manager>(), nullptr) << "the duplicate destroyed itself";
  (void)second;
  Node::Destroy(a);
  rt.Frame();
  EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST_F(SceneTest, DestroyingANodeFromItsOwnRoutineIsSafe) {
  struct SelfDestruct : Component {
    Routine Run() {
      co_await NextFrame{};
      Node::Destroy(GetNode());
      // The routine is suspended here when the frame ends and takes the node with it. It must be
      // dropped along with the node, which the count of zero below confirms.
      co_await NextFrame{};
      ADD_FAILURE() << "resumed after its node was destroyed";
    }
    void Start() override { StartRoutine(Run()); }
  };
  rt.CreateRoot("n")->AddComponent<SelfDestruct>();
  for (int i = 0; i < 5; ++i) rt.Frame();
  EXPECT_EQ(rt.Find("n"), nullptr);
  EXPECT_EQ(rt.routines.Count(), 0u);
}

TEST_F(SceneTest, ANodeDestroyedDuringAFrameGoesOnceAtItsEnd) {
  struct Counted : Component {
    // Points to a counter outside the component, which no longer exists when the count is read.
    int* destroys = nullptr;
    void OnDestroy() override { ++*destroys; }
  };
  int destroys = 0;
  Node* node = rt.CreateRoot("n");
  node->AddComponent<Counted>()->destroys = &destroys;
  Node::Destroy(node);
  // A second request in the same frame must not run OnDestroy twice.
  Node::Destroy(node);
  EXPECT_EQ(destroys, 0) << "still there until the frame ends";
  rt.Frame();
  EXPECT_EQ(destroys, 1);
  EXPECT_EQ(rt.Find("n"), nullptr);

  // A layout whose root destroys itself while waking is not handed out.
  struct Duplicate : Component {
    void Awake() override { Node::Destroy(GetNode()); }
    std::string_view TypeName() const override { return "Duplicate"; }
  };
  ComponentRegistry::Register<Duplicate>("Duplicate");
  // Build returns null because the root is already marked for destruction, yet the node itself can
  // be found until the frame ends.
  EXPECT_EQ(Layouts::Build(nlohmann::json{{"name", "dup"}, {"components", {{{"type", "Duplicate"}}}}}, nullptr),
            nullptr);
  EXPECT_NE(rt.Find("dup"), nullptr);
  rt.Frame();
  EXPECT_EQ(rt.Find("dup"), nullptr);
}

TEST_F(SceneTest, LayoutBuildsTreeResolvesReferencesAndDefersAwake) {
  Node* parent = rt.CreateRoot("parent");
  Node* panel = Layouts::Instantiate("panel", parent);
  ASSERT_NE(panel, nullptr);
  auto* probe = panel->GetComponent<Probe>();
  // The panel refers to a node below it and that node refers back up, so the panel's children must
  // exist before its reference is resolved.
  EXPECT_EQ(probe->partner, panel->Find("content/close"));
  EXPECT_EQ(panel->Find("content/close")->GetComponent<Probe>()->partner, panel);
  EXPECT_FALSE(panel->Find("content/close")->ActiveInHierarchy());
  EXPECT_EQ(trace, (std::vector<std::string>{"panel.Awake", "close.Awake", "panel.OnEnable"}))
      << "every component is awake before any is enabled; an inactive one only wakes";
  EXPECT_EQ(panel->Parent(), parent);
  EXPECT_EQ(parent->ChildCount(), 1u);
}

TEST_F(SceneTest, PrefabsNestWithOverrides) {
  Node* row = Layouts::Instantiate("row");
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->Find("left/content/close"), nullptr);
  EXPECT_EQ(row->Find("left")->AnchoredPosition(), (Vec2{-150, 0}));
  EXPECT_EQ(row->Find("right")->AnchoredPosition(), (Vec2{100, 50}));
}

TEST_F(SceneTest, InstantiateInWorldSpaceKeepsPrefabPositionAsWorld) {
  // This copy is a root, so its position is the one the prefab has without a parent.
  Vec3 asRoot = Layouts::Instantiate("panel")->Position();
  Node* parent = rt.CreateRoot("parent");
  parent->AnchoredPosition({500, 500});
  parent->LocalScale({2, 2, 1});
  // With true the parent's offset of 500 and scale of 2 are compensated, so the panel stays where
  // the root copy is.
  Node* panel = Layouts::Instantiate("panel", parent, true);
  EXPECT_EQ(panel->Position(), asRoot);
  EXPECT_EQ(panel->Parent(), parent);
}

TEST_F(SceneTest, BrokenOrMissingLayoutsFailWithALogLine) {
  std::vector<std::string> errors;
  int sink = Log::AddSink([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) errors.emplace_back(text);
  });
  EXPECT_EQ(Layouts::Instantiate("broken"), nullptr);
  EXPECT_EQ(Layouts::Instantiate("absent"), nullptr);
  // An unknown component type costs a log line and that component, not the node, which is built
  // under the default name.
  EXPECT_EQ(Layouts::Build(nlohmann::json{{"components", {{{"type", "NoSuchThing"}}}}}, nullptr)->Name(), "Node");
  // The sink writes into the local errors, so it has to be removed before that vector goes away.
  Log::RemoveSink(sink);
  // One line for each of the three failures in call order, so errors[2] belongs to the unknown
  // type.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("not valid JSON"), std::string::npos);
  EXPECT_NE(errors[2].find("NoSuchThing"), std::string::npos);
}

TEST_F(SceneTest, SceneChangeKeepsOnlySurvivors) {
  rt.CreateRoot("keep")->SurviveSceneChange();
  rt.CreateRoot("drop");
  ASSERT_TRUE(rt.Scenes().LoadScene("first"));
  rt.Frame();
  EXPECT_NE(rt.Find("keep"), nullptr);
  EXPECT_EQ(rt.Find("drop"), nullptr);
  EXPECT_NE(rt.Find("Stage"), nullptr);
  EXPECT_EQ(rt.Scenes().ActiveScene(), "first");
  // The scene clock restarts with the new scene and still reads zero after the frame that ran
  // since loading.
  EXPECT_DOUBLE_EQ(rt.clock.SceneTime(), 0.0);
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
  ASSERT_TRUE(rt.Scenes().LoadScene("first"));
  rt.Frame();
  auto load = rt.Scenes().LoadSceneAsync("main");
  load->AllowSceneActivation(false);
  // The limit of 1000 frames turns a load that never gets there into a failed check instead of an
  // endless loop.
  for (int i = 0; i < 1000 && load->Progress() < 0.9f; ++i) rt.Frame();
  EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
  // Extra frames must not finish the load: the old scene stays in place until activation is
  // allowed, and then a single frame swaps it.
  for (int i = 0; i < 10; ++i) rt.Frame();
  EXPECT_FALSE(load->IsDone());
  EXPECT_NE(rt.Find("Stage"), nullptr);
  load->AllowSceneActivation(true);
  rt.Frame();
  EXPECT_TRUE(load->IsDone());
  EXPECT_FLOAT_EQ(load->Progress(), 1.f);
  EXPECT_EQ(rt.Find("Stage"), nullptr);
  EXPECT_NE(rt.Find("Home"), nullptr);
}

TEST_F(SceneTest, OptionalReferencesGiveTheNodeTheComponentOrNull) {
  Node* root = rt.CreateRoot("root");
  Node* close = root->AddChild("content")->AddChild("close");
  close->AddComponent<Probe>();
  LayoutContext ctx(root);
  // Covers references that lead nowhere: gone names a missing node, wrong is a number, and the key
  // absent is left out. Optional answers each with null.
  nlohmann::json props = {{"node", "content/close"}, {"gone", "content/missing"}, {"wrong", 7}};
  EXPECT_EQ(ctx.Optional(root, props, "node"), close);
  EXPECT_EQ(ctx.Optional<Probe>(root, props, "node"), close->GetComponent<Probe>());
  EXPECT_EQ(ctx.Optional<Manager>(root, props, "node"), nullptr) << "a node without that component";
  EXPECT_EQ(ctx.Optional(root, props, "absent"), nullptr);
  EXPECT_EQ(ctx.Optional(root, props, "gone"), nullptr);
  EXPECT_EQ(ctx.Optional<Probe>(root, props, "wrong"), nullptr) << "a reference that is no path";
}

TEST_F(SceneTest, DestroyingANodeAtOnceDropsTheDeferredDestroysInside) {
  Node* root = rt.CreateRoot("root");
  Node* child = root->AddChild("child");
  // Queues a component and then a node for the end of the frame, both inside the tree that is
  // destroyed at once below. If their entries stayed queued, the next frame would reach freed
  // objects.
  Component::Destroy(child->AddComponent<Probe>());
  Node::Destroy(child->AddChild("grandchild"));
  rt.DestroyImmediate(root);
  rt.Frame();  // the end of the frame finds nothing freed in its queues
  EXPECT_EQ(rt.World().Find("root"), nullptr);
}
