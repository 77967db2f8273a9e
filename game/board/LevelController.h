#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Picture.h"
#include "engine/core/Event.h"
#include "engine/core/Random.h"
#include "engine/scene/Component.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "game/board/LetterDesp.h"
#include "game/board/PictureController.h"
#include "game/board/SaveData.h"
#include "game/board/SolutionController.h"
#include "game/core/GameType.h"
#include "game/core/Level.h"

namespace game {

// The board of one level: four clue pictures, the answer slots and a pool of twelve tiles.
// It builds the pool, moves letters between pool and answer, checks the answer, and saves and
// restores an unfinished board.
class LevelController : public engine::Component {
 public:
  static constexpr size_t kPoolSize = 12;
  // The filler alphabet: A to Z, then Ñ.
  static const std::array<std::string_view, 27> letters;

  engine::Node* LettersParent = nullptr;
  std::string SolutionPrefab = "slot";
  engine::Node* SolutionParent = nullptr;
  engine::Image* solutionsBg = nullptr;
  engine::Node* _4Pics = nullptr;
  std::vector<LetterDesp*> letterDesps;
  std::vector<SolutionController*> solutions;
  engine::Node* hintBtn = nullptr;
  engine::Node* deleteBtn = nullptr;
  Level currLevel;
  engine::Color normalColor = engine::Color::FromHex(0x2B1F5C99);
  engine::Color errorColor = engine::Color::FromHex(0x8E1B2AFF);
  GameType gameType = GameType::Main;
  engine::Node* askFriendBtn = nullptr;
  engine::Node* tutor = nullptr;
  std::vector<engine::Node*> scaleTargets;
  std::array<std::string, kPoolSize> allLetters;
  std::optional<SaveData> currSavedData;
  engine::Random rng;
  bool success = false;
  bool deleted = false;
  int32_t hintTimes = 0;
  int32_t deleteTimes = 0;
  std::vector<SolutionController*> solutionsPool;

  // A right answer, 0.2 s after the check that found it: the game manager's victory call
  // (it reads gameType, hintTimes and deleteTimes).
  engine::Event<> OnSolved;
  // Tutorial steps: after the opening animation, after a tile move and after a slot move.
  engine::Event<> OnCheckTutor;
  engine::Event<> OnLetterTutor;
  engine::Event<> OnSolutionTutor;
  // The play header, shown once the board has opened: (mode, difficulty, level id).
  engine::Event<GameType, const std::string&, const std::string&> OnShowPlayPage;

  // Builds the board. A solution of no letters or more than kPoolSize is refused (false, an
  // error line, the board stays hidden).
  bool InitGame(GameType gameType, const Level& lv, const std::vector<engine::PicturePtr>& images);
  void release();
  // Fits the vertical layout to the screen height.
  void AjustLevel();

  void OnLetterClick(LetterDesp* clickedLetter, bool isFixed);
  void OnSolutionClick(SolutionController* clickedSolution);
  bool checkWaitZone() const;
  void MoveLetterToWaitZone(LetterDesp* letter, bool isFixed);
  void MoveLetterToMainZone(SolutionController* solution);
  void checkSuccess(bool needShake);
  void onErrorEff(bool needShake);
  engine::Sequence DoShake(engine::Node* target);
  void SaveProgress();

  std::string_view TypeName() const override { return "LevelController"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

  // Fisher-Yates with rng: each element is swapped with one drawn from those not yet placed.
  template <typename List>
  void Shuffle(List& list) {
    for (int k = static_cast<int>(list.size()); k > 0;) {
      int j = rng.Range(0, k);
      auto picked = list[j];
      --k;
      list[j] = list[k];
      list[k] = picked;
    }
  }

 protected:
  void Awake() override;

 private:
  void generateLetters(const std::vector<std::string>& solution);
  SolutionController* GetSolution();
  void restoreSaved();
  engine::Sequence doStartAnimation();
  void showButtons();
  std::string errorGroup_;
};

}  // namespace game
