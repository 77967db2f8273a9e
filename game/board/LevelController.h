#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Picture.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Runtime.h"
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
  bool success = false;
  bool deleted = false;
  int32_t hintTimes = 0;
  int32_t deleteTimes = 0;
  std::vector<SolutionController*> solutionsPool;
  // Longer words shrink the answer row and its plate to this width.
  float answerRowMaxWidth = 960;

  static constexpr int32_t HintPrice = 80;
  static constexpr int32_t DeletePrice = 160;
  // Tutorial widgets are lifted onto a layer of this order, above the overlay.
  static constexpr int kTutorLiftOrder = 121;
  static constexpr int kTutorLowerOrder = 100;

  // Builds the board. A solution of no letters or more than kPoolSize is refused (false, an
  // error line, the board stays hidden).
  bool InitGame(GameType gameType, const Level& lv, const std::vector<engine::PicturePtr>& images);
  void release();
  // Fits the layout to the screen: one column on a screen taller than wide (spread to its
  // height), on a wider one the pictures on the left half and the answer with the tiles on the
  // right, each grown to fill its half. A resized screen fits it again.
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

  // Props: the hint fixes one right letter, the delete empties the pool of letters the answer
  // does not need (once a level). Without a free prop and coins enough, the shop opens.
  void OnHintClick();
  void OnDeleteClick();
  void OnHintPropChanged(int32_t to);
  void OnHintChanged(int32_t to);
  void OnDeletePropChanged(int32_t to);
  void OnDeleteChanged(int32_t to);
  // Ask a friend: shares a screenshot of the board with the store link.
  void OnShareClick();
  bool thisShareCanTask() const;
  engine::Routine captureScreen();
  static std::string getUrl();

  // Tutorials: four one-time steps on main levels 1, 3 and 4.
  void checkTutor();
  void tutor1();
  void tutor2();
  void tutor3();
  void tutor4();

  std::string_view TypeName() const override { return "LevelController"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

  // Fisher-Yates with the game's random numbers (so that a seeded run repeats): each element is swapped with one drawn
  // from those not yet placed.
  template <typename List>
  void Shuffle(List& list) {
    for (int k = static_cast<int>(list.size()); k > 0;) {
      int j = engine::Runtime::Get().random.Range(0, k);
      auto picked = list[j];
      --k;
      list[j] = list[k];
      list[k] = picked;
    }
  }

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  void generateLetters(const std::vector<std::string>& solution);
  SolutionController* GetSolution();
  void restoreSaved();
  engine::Sequence doStartAnimation();
  void showButtons();
  void fitAnswerRow(size_t letterCount);
  void win();
  static void refreshPropButton(engine::Node* button, int32_t to);
  std::vector<SolutionController*> wrongSlots() const;
  // Opens the shop pop-up, telling the player why (a prop they cannot pay for).
  void openShop(const char* why);
  // Tutorial internals.
  void showTutor(int step, engine::Node* widget);
  void afterLetterMoved();
  void afterSolutionMoved();
  void afterHint();
  void afterDelete();
  static void lift(engine::Node* widget);
  static void unlift(engine::Node* widget);
  static void setLayerOrder(engine::Node* widget, int order);
  void placePictures(engine::Node* card, float x, float cardTop, float scale);
  std::string errorGroup_;
  // The wrong-answer display has run for the row as it stands: the checks of several quick
  // moves find the same complete row, and it shows once until a letter leaves or a hint changes it.
  bool errorShown_ = false;
  // The error colours are up; letters taken out quicker than their checks still clear them.
  bool errorUp_ = false;
  int32_t builds_ = 0;  // counts builds and releases, so that a stale opening knows it is stale

  // The answer and tiles' column: its centre's offset from the screen's centre and its scale
  // (1 in portrait).
  float columnX_ = 0, columnScale_ = 1;
  engine::ScreenSize fittedTo_{};
};

}  // namespace game
