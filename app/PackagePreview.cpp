/*
 * Opens one level package on the play screen and keeps it open for repeated play. Prepare reads
 * the file and parks the content on a root node that outlives the scene change; Start then takes
 * the board from the game manager, and a routine opens the level two frames later. From there
 * Update watches the board each frame and calls open again after a return or a solve. Every
 * opening goes through open, which also resets the solve timer.
 */
#include "app/PackagePreview.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "game/core/GameConstant.h"
#include "game/core/GameManager.h"

namespace app {
namespace {

// Main level ids are decimal numbers; daily ids carry their date and puzzle number.
game::GameType ModeOf(const std::string& id) {
  // The unsigned char parameter matters: std::isdigit is undefined for negative values, which
  // bytes above 127 can be as plain char. An empty id counts as daily.
  bool decimal = !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); });
  return decimal ? game::GameType::Main : game::GameType::Daily;
}

}  // namespace

bool PackagePreview::Prepare(const std::filesystem::path& file) {
  auto opened = engine::AssetPackage::Open(file);
  std::string error = opened.error;
  std::optional<game::LevelContent> content;
  if (opened) content = game::LevelContent::Read(*opened.package, "", error);
  if (!content) {
    engine::Log::Error("cannot preview " + file.string() + ": " + error);
    return false;
  }
  // A package without an id is named after its file, so "20.zip" becomes level "20" and runs as a
  // main level.
  if (content->level.id.empty()) content->level.id = file.stem().string();
  engine::Node* node = engine::Runtime::Get().CreateRoot("package preview");
  node->SurviveSceneChange();
  node->AddComponent<PackagePreview>()->content_ = std::move(*content);
  return true;
}

void PackagePreview::Start() {
  auto* manager = game::GameManager::Instance();
  if (!manager || !manager->lvController) {
    engine::Log::Error(engine::Log::Cat("the \"", kScene, "\" scene has no board: nothing to preview on"));
    return;
  }
  board_ = manager->lvController;
  StartRoutine(openAfterStartUp());
}

engine::Routine PackagePreview::openAfterStartUp() {
  // The game manager fits the board to the screen one frame into its start-up.
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  open();
}

void PackagePreview::Update() {
  auto* board = board_.Get();
  // Until the first open an inactive board is no sign of a return, so opened_ holds the checks
  // below back.
  if (!board || !opened_) return;
  if (!board->GetNode()->ActiveSelf()) {
    // The return button released the board: open it again where it was left.
    open();
  } else if (board->success) {
    solvedFor_ += float(engine::Runtime::Get().clock.DeltaTime());
    if (solvedFor_ < kReplayDelay) return;
    // Dropping the saved progress is what makes this opening fresh; the return branch above keeps
    // it.
    engine::Prefs::Store().DeleteKey(game::GameConstant::SavedData + content_.level.id);
    open();
  }
}

void PackagePreview::open() {
  opened_ = true;
  solvedFor_ = 0;
  const auto& level = content_.level;
  engine::Log::Info("previewing level " + level.id + " (\"" + level.solution + "\")");
  if (auto* manager = game::GameManager::Instance()) manager->generateMap(ModeOf(level.id), level, content_.pictures);
}

}  // namespace app
