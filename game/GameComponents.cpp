/*
 * Ties the name of each game component to its C++ class, so that a layout can be built from text
 * that knows only names. RegisterComponents runs straight through one list and keeps no state of
 * its own; what it records lives in the engine's ComponentRegistry. It has to run before a layout
 * that uses these components is built, as the layout fuzz target does: engine components first,
 * then these, then parsing and building.
 */
#include "game/GameComponents.h"

#include "engine/scene/Layout.h"
#include "game/ads/StatisticsController.h"
#include "game/ads/VESKADManager.h"
#include "game/board/BoardKeyboard.h"
#include "game/board/LetterDesp.h"
#include "game/board/LevelController.h"
#include "game/board/PictureController.h"
#include "game/board/PlayPage.h"
#include "game/board/SolutionController.h"
#include "game/board/Victory.h"
#include "game/content/LoadingManager.h"
#include "game/content/LoadingScene.h"
#include "game/content/ResourcesManager.h"
#include "game/core/GameManager.h"
#include "game/daily/DailyPage.h"
#include "game/economy/CoinsController.h"
#include "game/economy/FlyCoinEffectManager.h"
#include "game/economy/ShopPage.h"
#include "game/economy/ShopPop.h"
#include "game/economy/StoreConfirmDialog.h"
#include "game/economy/VESKIAPManager.h"
#include "game/home/HomePageManager.h"
#include "game/home/MainPage.h"
#include "game/home/PageBase.h"
#include "game/home/PopWindow.h"
#include "game/home/TodayIcon.h"
#include "game/services/ABTestUtils.h"
#include "game/services/CanvasScreenAutoFix.h"
#include "game/services/FPSDesp.h"
#include "game/services/MovingUpAndDownAni.h"
#include "game/services/WideLayout.h"
#include "game/services/ZooCameraAutoFix.h"
#include "game/settings/AlertDialog.h"
#include "game/settings/CreditsPopController.h"
#include "game/settings/NetWorkErrorManager.h"
#include "game/settings/ProgressTransferPopController.h"
#include "game/settings/PromotionDialog.h"
#include "game/settings/ReviewPromptDialog.h"
#include "game/settings/SettingPageController.h"
#include "game/settings/UICountDown.h"
#include "game/tasks/Achievements.h"
#include "game/tasks/TaskController.h"
#include "game/tasks/TipsManager.h"

namespace game {

// The template argument picks the class and the string is the key, and nothing ties the two
// together at compile time. A class renamed in C++ keeps compiling with its old key, while a
// changed key no longer matches layouts that spell the old one. A new component needs its header
// included above and a line here. The function has no guard against a second call; the fuzz target
// wraps it in a static initializer so that it runs once per process.
void RegisterComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<Achievements>("Achievements");
  ComponentRegistry::Register<ABTestUtils>("ABTestUtils");
  ComponentRegistry::Register<AlertDialog>("AlertDialog");
  ComponentRegistry::Register<BoardKeyboard>("BoardKeyboard");
  ComponentRegistry::Register<CanvasScreenAutoFix>("CanvasScreenAutoFix");
  ComponentRegistry::Register<CoinsController>("CoinsController");
  ComponentRegistry::Register<DailyPage>("DailyPage");
  ComponentRegistry::Register<FlyCoinEffectManager>("FlyCoinEffectManager");
  ComponentRegistry::Register<FPSDesp>("FPSDesp");
  ComponentRegistry::Register<GameManager>("GameManager");
  ComponentRegistry::Register<HomePageManager>("HomePageManager");
  ComponentRegistry::Register<MainPage>("MainPage");
  // PageBase has an entry of its own beside the pages, so a layout can name it directly; the same
  // goes for PopWindow below.
  ComponentRegistry::Register<PageBase>("PageBase");
  ComponentRegistry::Register<LetterDesp>("LetterDesp");
  ComponentRegistry::Register<LevelController>("LevelController");
  ComponentRegistry::Register<LoadingManager>("LoadingManager");
  ComponentRegistry::Register<LoadingScene>("LoadingScene");
  ComponentRegistry::Register<MovingUpAndDownAni>("MovingUpAndDownAni");
  // The key repeats the class's spelling, capital W included, so a layout has to write
  // "NetWorkErrorManager" exactly so.
  ComponentRegistry::Register<NetWorkErrorManager>("NetWorkErrorManager");
  ComponentRegistry::Register<PlayPage>("PlayPage");
  ComponentRegistry::Register<PictureController>("PictureController");
  ComponentRegistry::Register<ResourcesManager>("ResourcesManager");
  ComponentRegistry::Register<ReviewPromptDialog>("ReviewPromptDialog");
  ComponentRegistry::Register<PopWindow>("PopWindow");
  ComponentRegistry::Register<PromotionDialog>("PromotionDialog");
  ComponentRegistry::Register<SettingPageController>("SettingPageController");
  ComponentRegistry::Register<CreditsPopController>("CreditsPopController");
  ComponentRegistry::Register<ProgressTransferPopController>("ProgressTransferPopController");
  ComponentRegistry::Register<ShopPage>("ShopPage");
  ComponentRegistry::Register<ShopPop>("ShopPop");
  ComponentRegistry::Register<SolutionController>("SolutionController");
  ComponentRegistry::Register<StatisticsController>("StatisticsController");
  ComponentRegistry::Register<StoreConfirmDialog>("StoreConfirmDialog");
  ComponentRegistry::Register<TaskController>("TaskController");
  ComponentRegistry::Register<TodayIcon>("TodayIcon");
  ComponentRegistry::Register<WideLayout>("WideLayout");
  ComponentRegistry::Register<TipsManager>("TipsManager");
  ComponentRegistry::Register<UICountDown>("UICountDown");
  ComponentRegistry::Register<VESKADManager>("VESKADManager");
  ComponentRegistry::Register<Victory>("Victory");
  ComponentRegistry::Register<VESKIAPManager>("VESKIAPManager");
  // The list isn't sorted, so search it for a name before adding one; so far each key appears
  // once.
  ComponentRegistry::Register<ZooCameraAutoFix>("ZooCameraAutoFix");
}

}  // namespace game
