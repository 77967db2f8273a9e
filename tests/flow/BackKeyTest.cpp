// The back key (Escape) in the real scene: the topmost pop-up goes first, over home and over
// the board, whatever order the screens beneath came up in.
#include <functional>

#include "FlowFixture.h"
#include "engine/platform/Alert.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "game/core/ApplicationModel.h"
#include "game/home/HomePageManager.h"

namespace {

class BackKeyTest : public FlowTest {
 protected:
  BackKeyTest() { rt.AdvanceSeconds(3); }  // past the loading bar
  // A player past the tutorials enters the level, and it has opened.
  void Enter(const std::string& id) {
    Open(id);
    rt.AdvanceSeconds(1.5);
  }
  // Up to the moment the board shows, before the level's own pop-ups.
  void Open(const std::string& id) {
    game::ApplicationModel::CurrMainLevelId(std::stoi(id));
    PutLocal(id, Zip(GoodEntries()));
    manager->GotoLevel(game::GameType::Main, id, [] {
      if (auto* home = game::HomePageManager::Instance()) home->Hide();
    });
    ASSERT_TRUE(RunUntil([&] { return BoardShows("GATO"); }));
  }
  void Tap(const std::string& path) {
    engine::Node* node = Find(path);
    ASSERT_TRUE(node) << path;
    auto tapped = rt.GetInput().TapNode(node);
    ASSERT_TRUE(tapped) << path << ": " << int(tapped.status) << " " << (tapped.onTop ? tapped.onTop->Path() : "");
    rt.AdvanceSeconds(1);
  }
  bool Shown(const std::string& path) {
    engine::Node* node = Find(path);
    return node && node->ActiveInHierarchy();
  }
  bool OnBoard() { return manager->lvController->GetNode()->ActiveSelf() && !Shown("Canvas/home"); }
  bool AtHome() { return Shown("Canvas/home") && !manager->lvController->GetNode()->ActiveSelf(); }
};

}  // namespace

TEST_F(BackKeyTest, ClosesTheTopmostPopUpOverHomeAndOverTheBoard) {
  const std::string main = "Canvas/home/pages/scroll/content/main/";
  struct Case {
    const char* name;
    bool board;                  // opened over a level, else over home
    std::function<void()> open;  // after the screen is up
    std::string popUp;           // what the key closes
    std::string then;            // a pop-up beneath that stays, or one that leaving opens
  };
  auto tap = [this](std::string path) { return [this, path] { Tap(path); }; };
  auto alert = [this] {
    engine::Services::Alert().Show("Aviso", "Algo que decir");
    rt.AdvanceSeconds(1);
  };
  const Case cases[] = {
      {"settings", false, tap("Canvas/home/header/setting btn"), "Canvas/home/settings pop", ""},
      {"credits over settings", false,
       [&] {
         Tap("Canvas/home/header/setting btn");
         Tap("Canvas/home/settings pop/content/credits");
       },
       "Canvas/home/credits pop", "Canvas/home/settings pop"},
      {"achievements", false, tap(main + "achievement btn"), "Canvas/home/achievements pop", ""},
      {"great deal", false, tap(main + "gift btn"), "Canvas/home/great deal pop", ""},
      {"alert over home", false, alert, "alert/window", ""},
      {"shop over the board", true, tap("Canvas/play header/coins/plus btn"), "Canvas/shop pop",
       "Canvas/shop offer pop"},
      {"alert over the shop over the board", true,
       [&] {
         Tap("Canvas/play header/coins/plus btn");
         alert();
       },
       "alert/window", "Canvas/shop pop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.board) Enter("42");
    ASSERT_TRUE(c.board ? OnBoard() : AtHome());
    c.open();
    ASSERT_TRUE(Shown(c.popUp));
    ASSERT_TRUE(engine::BackHandler::GoBack());
    rt.AdvanceSeconds(1);
    EXPECT_FALSE(Shown(c.popUp));
    if (!c.then.empty()) {
      EXPECT_TRUE(Shown(c.then));
      ASSERT_TRUE(engine::BackHandler::GoBack());
      rt.AdvanceSeconds(1);
      EXPECT_FALSE(Shown(c.then));
    }
    EXPECT_TRUE(c.board ? OnBoard() : AtHome()) << "the screen beneath stays";
    if (c.board) {
      // With nothing open over it, the key leaves the level.
      ASSERT_TRUE(engine::BackHandler::GoBack());
      rt.AdvanceSeconds(1);
      EXPECT_TRUE(AtHome());
    }
  }
}

// The offer pops up while the level opens, before its header: it is still the one on top.
TEST_F(BackKeyTest, TheRemoveAdsOfferOfLevelThirteenGoesBeforeTheLevel) {
  Enter("13");
  ASSERT_TRUE(Shown("Canvas/remove ads pop"));
  ASSERT_TRUE(engine::BackHandler::GoBack());
  rt.AdvanceSeconds(1);
  EXPECT_FALSE(Shown("Canvas/remove ads pop"));
  EXPECT_TRUE(OnBoard());
  ASSERT_TRUE(engine::BackHandler::GoBack());
  rt.AdvanceSeconds(1);
  EXPECT_TRUE(AtHome());
}

TEST_F(BackKeyTest, ALevelLeftAsItOpensPopsNothingOverHome) {
  Open("13");
  ASSERT_TRUE(engine::BackHandler::GoBack());
  rt.AdvanceSeconds(3);
  EXPECT_TRUE(AtHome());
  EXPECT_FALSE(Shown("Canvas/remove ads pop")) << "the offer belongs to the level";
}
