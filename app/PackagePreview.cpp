#include "app/PackagePreview.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "game/core/GameConstant.h"
#include "game/core/GameManager.h"

namespace app {
namespace {

// Main level ids are decimal numbers; daily ids carry their date and puzzle number.
game::GameType ModeOf(const std::string& id) {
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
  if (content->level.id.empty()) content->level.id = file.stem().string();
  engine::Node* node = engine::Runtime::Get().CreateRoot("package preview");
  node->SurviveSceneChange();
  node->AddComponent<PackagePreview>()->content_ = std::move(*content);
  return true;
}

void PackagePreview::Start() {
  auto* manager = game::GameManager::Instance();
  if (!manager) {
    engine::Log::Error(engine::Log::Cat("the \"", kScene, "\" scene has no game manager: nothing to preview on"));
    return;
  }
  engine::Ref<PackagePreview> self(this);
  manager->OnShowVictory.Add([self](auto&&...) {
    engine::NewSequence().AppendInterval(kReplayDelay).AppendCallback([self] {
      if (auto* preview = self.Get()) {
        engine::Prefs::Store().DeleteKey(game::GameConstant::SavedData + preview->content_.level.id);
        preview->open();
      }
    });
  });
  manager->OnShowHome.Add([self](int) {
    if (auto* preview = self.Get()) preview->open();
  });
  open();
}

void PackagePreview::open() {
  const auto& level = content_.level;
  engine::Log::Info("previewing level " + level.id + " (\"" + level.solution + "\")");
  if (auto* manager = game::GameManager::Instance())
    manager->generateMap(ModeOf(level.id), level, content_.pictures);
}

}  // namespace app
