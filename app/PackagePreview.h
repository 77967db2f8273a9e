#pragma once

#include <filesystem>
#include <memory>

#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "game/board/LevelController.h"
#include "game/content/LevelPackage.h"

namespace app {

// `lumo --preview-package FILE`: a level designer's check of one package. The level opens on the
// play screen as soon as it has loaded; a solved level opens again fresh, a return opens it
// again where it was left.
class PackagePreview : public engine::Component {
 public:
  static constexpr const char* kScene = "play";
  static constexpr float kReplayDelay = 1.5f;

  // Reads the package and sets the preview up to open it once the play screen is there; false
  // with an error line when the file is not a playable level package.
  static bool Prepare(const std::filesystem::path& file);

  std::string_view TypeName() const override { return "PackagePreview"; }

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Routine openAfterStartUp();
  void open();
  game::LevelContent content_;
  engine::Ref<game::LevelController> board_;
  float solvedFor_ = 0;
  bool opened_ = false;
};

}  // namespace app
