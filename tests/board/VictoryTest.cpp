/*
 * Plays levels to their end in the home scene and checks the victory screen: the reward shown and
 * paid, the word in its slots, the video offer, the rating request and where the next button
 * leads. Complete puts a level package in memory, enters the level through GameManager and ends
 * it, which opens the screen; tests then tap its buttons and let scene time pass. Coins are
 * followed in two places, the stored balance in ApplicationModel and the amount on display in
 * HeldCoins, which catches up after the coins have flown.
 */
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/ZipWriter.h"
#include "engine/content/AssetPackage.h"
#include "engine/core/Settings.h"
#include "engine/platform/ReviewPrompt.h"
#include "engine/platform/Services.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdl/SpriteManifest.h"
#include "engine/store/Prefs.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "game/ads/HouseAds.h"
#include "game/ads/VESKADManager.h"
#include "game/board/LevelController.h"
#include "game/board/Victory.h"
#include "game/content/ResourcesManager.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameManager.h"
#include "game/economy/HeldCoins.h"
#include "game/home/HomePageManager.h"
#include "support/HeadlessGame.h"

using game::ApplicationModel;
using game::GameManager;
using game::GameType;
using game::Victory;

namespace {

const std::string kPop = "Canvas/victory/";
// Node names must match the scene letter for letter, "vedio" included. The screen has two next
// buttons: one inside the rewards block beside the video button, and one that stands alone when no
// video is offered.
const std::string kVideoBtn = kPop + "content/rewards/vedio btn";
const std::string kRewardsNext = kPop + "content/rewards/next btn";
const std::string kNext = kPop + "content/next btn";

}  // namespace

// The home scene with the real victory screen, house ads that are ready on demand, a review
// prompt that counts its requests, and no content server: levels the screen moves on to are
// opened from packages put in memory.
class VictoryTest : public ::testing::Test {
 protected:
  VictoryTest() {
    StartHeadlessGame();
    sounds = RecordSounds();
    RecordHaptics();
    analytics = RecordAnalytics();
    auto prompt = std::make_unique<engine::ScriptedReviewPrompt>();
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards and the
    // service owns the prompt.
    review = prompt.get();
    engine::Services::SetReview(std::move(prompt));
    auto& settings = engine::Settings::Current();
    // Settings::Current() is shared by the whole process, so a copy is kept for the destructor to
    // put back.
    saved = settings;
    settings.Override("content.server", "http://127.0.0.1:9/");
    settings.Override("content.salt", "t3stSalt");
    std::filesystem::path sprites = std::filesystem::path(LUMO_RESOURCE_DIR) / "assets" / "sprites";
    engine::SpriteManifest::Load(sprites / "sprites.json", sprites).Register();
    // A fixed seed makes random choices repeat from run to run. It is set before the scene loads,
    // so choices made while loading are covered too.
    rt.random.Seed(5);
    // EXPECT is used because gtest's ASSERT macros contain a return statement that does not
    // compile in a constructor.
    EXPECT_TRUE(rt.Scenes().LoadScene("main"));
    rt.Frame();
    rt.Frame();
    manager = GameManager::Instance();
    victory = Victory::Instance();
    // The tests decide when a video is ready and how it ends, so the active ad broker has to be a
    // HouseAds.
    broker = dynamic_cast<game::HouseAds*>(game::VESKADManager::Instance()->instance.get());
    broker->SetScriptedReady(true);
  }
  ~VictoryTest() override {
    // Both lists are static and outlive the fixture. A package left here would make PutInMemory
    // return early in a later test and serve that test an old level.
    game::ResourcesManager::loaded().clear();
    game::ResourcesManager::preloadQ().clear();
    engine::Settings::Current() = saved;
  }

  // Enters a level as the game does, from a package put in memory, and plays it to its end: the
  // right answer is recorded and the screen opens.
  void Complete(GameType type, const std::string& id, const std::string& difficulty = "") {
    PutInMemory(type, id, difficulty);
    // The package has to be in memory before this call, as there is no server to fetch it from.
    // The 2 s that follow give the level time to open; the id is then checked so that the victory
    // is not reported for another level.
    manager->GotoLevel(type, id, nullptr, nullptr, manager->date);
    rt.AdvanceSeconds(2);
    ASSERT_EQ(manager->currLevel.id, id);
    manager->VictoryGame(type, 0, 0);
    rt.AdvanceSeconds(0.3);  // the pop-up's entrance
  }
  // A level the game can open, as if its package had been downloaded before: GATO with the
  // test package's pictures.
  void PutInMemory(GameType type, const std::string& id, const std::string& difficulty = "") {
    // Packages are found by a hash of the id. A daily id is first passed through
    // generateCirleDailyId, while a main id is hashed as given, so a test must pass the main id
    // that the game will really ask for.
    std::string mapId = GameManager::CreateMD5(type == GameType::Daily ? GameManager::generateCirleDailyId(id) : id);
    auto& loaded = game::ResourcesManager::loaded();
    // A level already in memory is kept as it is: asking for the same id again with another
    // difficulty does not replace the first package.
    if (std::any_of(loaded.begin(), loaded.end(), [&](auto& record) { return record->mapId == mapId; })) return;
    auto pictures = engine::AssetPackage::Open(std::filesystem::path(LUMO_TEST_FIXTURES) / "packages" / "gato.zip");
    ASSERT_TRUE(pictures.package);
    // Each package carries the same inner id "x". The level is known by the id in the record
    // below, which is why Complete can compare currLevel.id with the id it asked for.
    ZipEntries entries{{"Data", R"({"id":"x","solution":"GATO","difficulty":")" + difficulty + R"(","imageid":""})"}};
    for (const char* name : {"1", "2", "3", "4"}) {
      auto bytes = pictures.package->ReadBytes(name).contents;
      entries.push_back({name, std::string(bytes.begin(), bytes.end())});
    }
    auto opened = engine::AssetPackage::Open(WriteZip(entries, ZIP_CM_STORE));
    ASSERT_TRUE(opened.package);
    loaded.push_back(
        std::make_unique<game::LoadedABAssets>(mapId, opened.package, id, type, float(rt.clock.SceneTime())));
  }
  engine::Node* Find(const std::string& path) { return rt.World().Find(path); }
  bool Shown(const std::string& path) {
    // A node that does not exist counts as hidden, so a mistyped path would satisfy an
    // EXPECT_FALSE. A node under a hidden parent counts as hidden too.
    auto* node = Find(path);
    return node && node->ActiveInHierarchy();
  }
  // Taps the node as a finger would; the tap lands in the next frame.
  void Tap(const std::string& path) {
    // The tap goes through the input system, so a covered or blocked button fails here. Tests call
    // OnNextClick directly where a press must get through whatever the state of the button.
    ASSERT_EQ(rt.GetInput().TapNode(Find(path)).status, engine::TapStatus::Ok) << path;
    rt.Frame();
  }
  std::string Coins() const { return victory->coinsText->GetText(); }
  int ObtainCoinEvents() {
    int count = 0;
    // Taking the events also empties the recorder, so each call counts what came since the last
    // one; Played() below works the same way with sounds.
    for (auto& e : analytics->TakeEvents())
      if (e.name == "obtain_coin") ++count;
    return count;
  }
  std::vector<std::string> Played() {
    std::vector<std::string> names;
    for (auto& p : sounds->TakePlayed()) names.push_back(p.group);
    return names;
  }
  static bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  // Presses the video button, lets the 1 s wait pass and ends the video as the player would.
  void WatchVideo(game::HouseAds::CloseResult result) {
    Tap(kVideoBtn);
    // The 1.1 s step over the 1 s wait, so the video must already be running; the frame after
    // closing it lets the screen react to the result.
    rt.AdvanceSeconds(1.1);
    ASSERT_TRUE(broker->Showing()) << "the video starts 1 s after the press";
    ASSERT_TRUE(broker->CloseShown(result));
    rt.Frame();
  }

  engine::Runtime rt;
  engine::Settings saved;
  engine::RecordingAudioMixer* sounds = nullptr;
  engine::RecordingAnalytics* analytics = nullptr;
  engine::ScriptedReviewPrompt* review = nullptr;
  GameManager* manager = nullptr;
  Victory* victory = nullptr;
  game::HouseAds* broker = nullptr;
};

TEST_F(VictoryTest, RewardFollowsModeAndDifficultyAndAnUnknownTextKeepsThePreviousOne) {
  struct Case {
    GameType type;
    std::string difficulty;
    std::string label;
  };
  // The order of the rows matters, because an unknown text keeps the reward before it: "brutal"
  // stays at the 20 of "superhard", and "easy" at the 12 of the daily row. The daily puzzle pays
  // 12 although its text is "superhard".
  const Case cases[] = {
      {GameType::Main, "", "+4"},        {GameType::Main, "hard", "+12"},       {GameType::Main, "superhard", "+20"},
      {GameType::Main, "brutal", "+20"}, {GameType::Daily, "superhard", "+12"}, {GameType::Main, "easy", "+12"}};
  for (const Case& c : cases) {
    victory->Show("SOL", c.difficulty, c.type, {2023, 3, 7});
    EXPECT_EQ(Coins(), c.label) << "difficulty \"" << c.difficulty << "\"";
  }
  // The last argument is the previous reward, which an unknown text gives back unchanged, here 0.
  EXPECT_EQ(Victory::BaseCoins(GameType::Main, "brutal", 0), 0) << "nothing before the first completion";
}

TEST_F(VictoryTest, WordIsSpelledInSlotsThatShrinkFromNineLetters) {
  struct Case {
    std::string word;
    size_t letters;
    float cell, plate;
  };
  // Up to eight letters a cell is 110; from nine on it is 1070 / letters - 20, so ten letters give
  // 87. The plate is letters * (cell + 20) + 200: 4 * 130 + 200 = 720, and 10 * 107 + 200 = 1270.
  // PIÑATERO has eight letters but nine UTF-8 bytes, so counting bytes would wrongly shrink its
  // cells.
  const Case cases[] = {{"GATO", 4, 110, 720},
                        {"PIÑATERO", 8, 110, 1240},
                        {"MARIPOSAS", 9, 1070.f / 9 - 20, 1270},
                        {"ZANAHORIAS", 10, 87, 1270}};
  for (const Case& c : cases) {
    victory->Show(c.word, "", GameType::Main, {});
    rt.AdvanceSeconds(0.3);
    std::string spelled;
    size_t shown = 0;
    for (auto* slot : victory->texts) {
      // The screen has more slots than most words need; the inactive ones take no part in the
      // spelling or the count.
      if (!slot->GetNode()->ActiveSelf()) continue;
      ++shown;
      spelled += slot->letter;
      EXPECT_NEAR(slot->GetNode()->SizeDelta().x, c.cell, 0.01) << c.word;
    }
    EXPECT_EQ(spelled, c.word);
    EXPECT_EQ(shown, c.letters);
    EXPECT_NEAR(victory->grid->CellSize().y, c.cell, 0.01) << c.word;
    EXPECT_NEAR(victory->textBg->SizeDelta().x, c.plate, 0.01) << c.word;
    EXPECT_FLOAT_EQ(victory->textBg->SizeDelta().y, 280);
  }
  EXPECT_NEAR(Victory::CellSize(9), 98.89, 0.01);
}

// Letters are drawn at their size times the canvas scale (pixels per unit: the smaller of
// width / 1080 and height / 1920) and then stretched by the word block's scale with their cells.
TEST_F(VictoryTest, EveryWordFrom3To12LettersFitsItsCells) {
  ASSERT_EQ(TTF_Init(), 0);
  std::string bold = (std::filesystem::path(LUMO_RESOURCE_DIR) / "assets" / "fonts" / "Comfortaa-Bold.ttf").string();
  struct Window {
    int w, h;
  };
  const Window windows[] = {{1080, 1920}, {360, 640}, {1080, 2340}, {1536, 2048}, {2560, 1440}};
  // Strings rather than chars, since Ñ takes two bytes in UTF-8. Words are built by going round
  // this list, so five letters give MWÑOM.
  const std::string widest[] = {"M", "W", "Ñ", "O"};
  for (const Window& window : windows) {
    // For 2560 x 1440 this is min(2.37, 0.75) = 0.75, so the height decides; for 1080 x 2340 the
    // width decides and the scale is 1.
    float pixelsPerUnit = std::min(window.w / 1080.f, window.h / 1920.f);
    for (size_t n = 3; n <= 12; ++n) {
      std::string word;
      for (size_t i = 0; i < n; ++i) word += widest[i % 4];
      victory->Show(word, "", GameType::Main, {});
      rt.AdvanceSeconds(0.3);
      for (size_t i = 0; i < n; ++i) {
        auto* slot = victory->texts[i];
        auto* letter = slot->textLoader;
        float cell = slot->GetNode()->SizeDelta().x;
        EXPECT_GE(letter->GetNode()->RectSize().x, cell - 0.01f) << "the letter's box follows its cell";
        // SDL_ttf opens fonts at whole sizes, so the size is rounded as it would be drawn. The
        // rounding weighs most in the small 360 x 640 window.
        int pixels = int(std::lround(letter->FontSize() * pixelsPerUnit));
        TTF_Font* font = TTF_OpenFont(bold.c_str(), pixels);
        ASSERT_TRUE(font) << TTF_GetError();
        int width = 0, height = 0;
        TTF_SizeUTF8(font, letter->GetText().c_str(), &width, &height);
        TTF_CloseFont(font);
        // A letter may fill 85 % of its cell: with nine letters at scale 0.75 that is 0.85 * 98.89
        // * 0.75, about 63 pixels. The word block's own scale stretches letter and cell alike, so
        // it is left out on both sides.
        EXPECT_LE(width, 0.85f * cell * pixelsPerUnit)
            << letter->GetText() << " of a " << n << "-letter word at " << window.w << " x " << window.h;
      }
    }
  }
  TTF_Quit();
}

TEST_F(VictoryTest, VideoIsOfferedOnEveryFourthCompletionByTheMainCounter) {
  struct Case {
    GameType type;
    int32_t counterBefore;  // a main level advances it before the screen opens
    bool video;
  };
  // The video shows when the counter, after any advance, leaves 1 on division by 4. Main 4 and 8
  // become 5 and 9 and show it, while main 5 becomes 6 and does not. A daily puzzle leaves the
  // counter alone, so 1 and 5 show it and 6 does not.
  const Case cases[] = {{GameType::Main, 4, true},  {GameType::Main, 5, false}, {GameType::Main, 8, true},
                        {GameType::Daily, 1, true}, {GameType::Daily, 5, true}, {GameType::Daily, 6, false}};
  for (const Case& c : cases) {
    ApplicationModel::CurrMainLevelId(c.counterBefore);
    Complete(c.type, c.type == GameType::Main ? std::to_string(c.counterBefore) : "20230307-1");
    auto sounds = Played();
    SCOPED_TRACE(testing::Message() << "counter " << c.counterBefore
                                    << (c.type == GameType::Main ? " main" : " daily"));
    EXPECT_EQ(Shown(kVideoBtn), c.video);
    EXPECT_EQ(Shown(kNext), !c.video);
    EXPECT_FALSE(Shown(kRewardsNext));
    EXPECT_TRUE(Has(sounds, c.video ? "success_challenge" : "success_level"));
    EXPECT_TRUE(Shown(kPop + "content/eff"));
    // Just after opening, the video button stands alone; the plain next joins it only once this
    // wait is over.
    rt.AdvanceSeconds(3);
    EXPECT_EQ(Shown(kRewardsNext), c.video) << "the plain next comes 3 s later beside the video";
  }
}

TEST_F(VictoryTest, RatingIsAskedOnlyAfterTheBeginnerProtection) {
  for (int completion = 1; completion <= 6; ++completion) {
    Complete(GameType::Main, std::to_string(completion));
    // The prompt's count adds up over the loop: nothing through the fourth completion, then one
    // more request each time, so 1 after the fifth and 2 after the sixth.
    EXPECT_EQ(review->requests, completion <= 4 ? 0 : completion - 4) << "completion " << completion;
  }
}

TEST_F(VictoryTest, NextPaysTheBaseRewardOnceWhateverIsPressed) {
  ApplicationModel::CurrMainLevelId(2);
  Complete(GameType::Main, "2", "hard");
  // The balance starts at 200 and a hard level pays 12. It is stored at once, so leaving during
  // the animation loses nothing, while the display waits for the coins.
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 212) << "stored with the completion";
  EXPECT_EQ(game::HeldCoins::Shown(), 200) << "shown once it has flown";
  analytics->TakeEvents();
  sounds->TakePlayed();
  // Two presses without a frame between them and a third during the animation: all three sound,
  // but they must lead to one payment and one obtain_coin event.
  victory->OnNextClick();
  victory->OnNextClick();
  rt.AdvanceSeconds(0.1);
  victory->OnNextClick();
  EXPECT_EQ(game::HeldCoins::Shown(), 200) << "the counter counts up as the coins land";
  rt.AdvanceSeconds(4);
  EXPECT_EQ(game::HeldCoins::Shown(), 212);
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 212);
  EXPECT_EQ(ObtainCoinEvents(), 1);
  auto sounds = Played();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "button"), 3) << "every press sounds";
  EXPECT_FALSE(Shown(kNext)) << "the button shrinks away";
}

TEST_F(VictoryTest, WatchedVideoCountsUpAndPaysBasePlusSixtyInsteadOfTheBase) {
  ApplicationModel::CurrMainLevelId(4);
  Complete(GameType::Main, "4");
  EXPECT_EQ(Coins(), "+4");
  rt.AdvanceSeconds(3);
  Tap(kVideoBtn);
  // Called directly while the video is awaited. If this press paid, the base would be added to the
  // bonus and the balance would end at 268 instead of 264.
  victory->OnNextClick();  // next while the video is pending pays nothing
  rt.AdvanceSeconds(1.1);
  ASSERT_TRUE(broker->Showing());
  analytics->TakeEvents();
  ASSERT_TRUE(broker->CloseShown(game::HouseAds::CloseResult::Complete));
  rt.Frame();
  EXPECT_TRUE(victory->victoryManyCoins->Enabled());
  std::vector<int> counted;
  for (int frame = 0; frame < 70; ++frame) {
    rt.Frame();
    // The resting label has no space, as in "+4", while the running count writes "+ " before the
    // value; substr(2) skips those two characters.
    ASSERT_EQ(Coins().rfind("+ ", 0), 0u) << "the count-up writes \"+ \" and the value: " << Coins();
    int value = std::stoi(Coins().substr(2));
    // Frames that show the same value are merged, so the list holds the steps of the count. At
    // least ten of them, in rising order, prove that the label climbs and does not jump to 64.
    if (counted.empty() || counted.back() != value) counted.push_back(value);
  }
  ASSERT_GE(counted.size(), 10u);
  EXPECT_LT(counted.front(), 10);
  EXPECT_TRUE(std::is_sorted(counted.begin(), counted.end()));
  EXPECT_EQ(counted.back(), 64);
  // 200 plus the base of 4 and the bonus of 60. The store has the full sum now, the display only
  // after the flight.
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 264) << "the bonus is stored when the video is watched";
  EXPECT_EQ(game::HeldCoins::Shown(), 200);
  rt.AdvanceSeconds(4);
  EXPECT_EQ(game::HeldCoins::Shown(), 264);
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 264);
  EXPECT_EQ(ObtainCoinEvents(), 1);
}

TEST_F(VictoryTest, VideoClosedEarlyCanBeTriedAgainAndTheBaseStaysAvailable) {
  ApplicationModel::CurrMainLevelId(8);
  Complete(GameType::Main, "8", "superhard");
  WatchVideo(game::HouseAds::CloseResult::Skip);
  // A skipped video gives the claim back; without that the second video press and the plain next
  // would both be refused.
  EXPECT_FALSE(victory->coinClaimed);
  EXPECT_EQ(Coins(), "+20");
  WatchVideo(game::HouseAds::CloseResult::Skip);
  EXPECT_FALSE(victory->coinClaimed);
  rt.AdvanceSeconds(3);
  Tap(kRewardsNext);
  rt.AdvanceSeconds(4);
  // The base of 20 is paid once on top of 200, and the two skipped videos add nothing.
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 220);
}

TEST_F(VictoryTest, VideoNotReadyShowsTheLoadingOverlayAndThePlainNext) {
  // Readiness is taken away before the button is pressed, so the press itself is turned down: the
  // claim is not made and the plain next appears at once, without the 3 s wait.
  broker->SetScriptedReady(false);
  ApplicationModel::CurrMainLevelId(4);
  Complete(GameType::Main, "4");
  analytics->TakeEvents();
  Tap(kVideoBtn);
  EXPECT_TRUE(Shown(kVideoBtn + "/loading ads"));
  EXPECT_TRUE(Shown(kRewardsNext));
  EXPECT_FALSE(victory->coinClaimed);
  rt.AdvanceSeconds(1.1);
  EXPECT_FALSE(broker->Showing());
  auto events = analytics->TakeEvents();
  // The click is reported even though no video follows, and it is the sole event.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "game_video_button_click");
  EXPECT_EQ(events[0].params, (engine::AnalyticsParams{{"position", engine::AnalyticsValue{std::string("victory")}}}));
}

TEST_F(VictoryTest, MainNextOpensTheLevelOfTheCounterAfterTheCycle) {
  ApplicationModel::CurrMainLevelId(1473);
  // Completing 1473 moves the counter to 1474, and the level served for that is id 674. Its
  // package must be in memory beforehand under that id, because main ids are hashed as given.
  PutInMemory(GameType::Main, "674");
  Complete(GameType::Main, "1473");
  ASSERT_EQ(ApplicationModel::CurrMainLevelId(), 1474);
  Tap(kNext);
  // The 5 s leave room for the coin flight, the curtain and the opening of the next level.
  rt.AdvanceSeconds(5);
  EXPECT_EQ(manager->currLevel.id, "674");
  EXPECT_TRUE(manager->lvController->GetNode()->ActiveSelf());
  EXPECT_FALSE(Shown(kPop)) << "hidden under the curtain";
}

TEST_F(VictoryTest, DailyNextOpensTheSecondPuzzleOfTheDateThenReturnsToTheDailyTab) {
  ApplicationModel::CurrMainLevelId(2);  // no video on this completion
  const engine::LocalDate date{2023, 3, 7};
  // Complete passes manager->date on to GotoLevel, so the date is set first to match the ids used
  // below; the second puzzle must keep it.
  manager->date = date;
  PutInMemory(GameType::Daily, "20230307-2");
  Complete(GameType::Daily, "20230307-1");
  Tap(kNext);
  rt.AdvanceSeconds(5);
  EXPECT_EQ(manager->currLevel.id, "20230307-2");
  EXPECT_EQ(manager->gameType, GameType::Daily);
  EXPECT_EQ(manager->date, date);
  EXPECT_FALSE(Shown(kPop));

  // The next button has already entered the second puzzle, so it is ended directly; Complete would
  // enter it once more.
  manager->VictoryGame(GameType::Daily, 0, 0);
  rt.AdvanceSeconds(0.3);
  ASSERT_TRUE(Shown(kPop));
  Tap(kNext);
  rt.AdvanceSeconds(5);
  EXPECT_FALSE(Shown(kPop));
  EXPECT_FALSE(manager->lvController->GetNode()->ActiveSelf()) << "the board is released";
  auto* home = game::HomePageManager::Instance();
  EXPECT_TRUE(home->GetNode()->ActiveInHierarchy());
  EXPECT_EQ(home->scroll->CurrentPage(), 2);
}

TEST_F(VictoryTest, VideoGoneBeforeItPlaysLeavesTheBaseRewardAvailable) {
  ApplicationModel::CurrMainLevelId(4);
  Complete(GameType::Main, "4");
  Tap(kVideoBtn);
  // The claim is made by the press, before the video starts. When the ad vanishes during the 1 s
  // wait, the claim has to be taken back, or the base reward of 4 could no longer be collected.
  ASSERT_TRUE(victory->coinClaimed);
  broker->SetScriptedReady(false);
  rt.AdvanceSeconds(1.1);
  EXPECT_FALSE(broker->Showing());
  EXPECT_FALSE(victory->coinClaimed);
  EXPECT_TRUE(Shown(kVideoBtn + "/loading ads"));
  Tap(kRewardsNext);
  rt.AdvanceSeconds(4);
  EXPECT_EQ(ApplicationModel::DiamondCnt(), 204);
}

TEST_F(VictoryTest, BackKeyLeavesTheSolvedLevelOnScreen) {
  Complete(GameType::Main, "2");
  // GoBack returns true although nothing closes: the screen takes the key for itself, so it does
  // not reach the play header below.
  EXPECT_TRUE(engine::BackHandler::GoBack());
  rt.AdvanceSeconds(1);
  EXPECT_TRUE(Shown(kPop));
  EXPECT_TRUE(manager->lvController->GetNode()->ActiveSelf()) << "the play header's return is beneath the screen";
  // A saved entry for level 2 would mean that the solved board had been stored as one still in
  // play.
  EXPECT_FALSE(engine::Prefs::Store().HasKey("game_saved_data_2"));
}
