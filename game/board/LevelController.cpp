/*
 * Runs the board of a picture-word level: a pool of letter tiles, a row of answer slots, and the
 * moves between them. InitGame() releases the former board, takes the pool from a saved game or
 * shuffles a new one, fills the slots and plays the opening. A tap moves a letter to the first
 * empty slot, and the slot remembers the tile's index so that the letter can go back. When the
 * move's animation ends, checkSuccess() wins the level, shows the error or takes it down.
 * AjustLevel() sets columnX_ and columnScale_, which the opening, the shake and the answer row
 * build on. Delayed callbacks hold an engine::Ref, since they can outlive the board.
 */
#include "game/board/LevelController.h"

#include <algorithm>
#include <span>

#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Node.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Button.h"
#include "game/board/BoardNodes.h"
#include "game/board/PlayPage.h"
#include "game/board/Utf8Letters.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/core/GameManager.h"
#include "game/core/MessageCenter.h"
#include "game/services/CanvasScreenAutoFix.h"
#include "game/services/MusicController.h"

namespace game {
namespace {

using namespace board_nodes;

constexpr float kColorFade = 0.1f;
constexpr float kShakeStep = 0.1f;
// Offsets from the resting place, scaled with the column. Ten steps of 0.1 s make a shake of one
// second, and the closing 0 brings the row home.
constexpr float kShake[] = {-10, 15, -15, 15, -15, 15, -15, 15, -15, 0};
constexpr float kVictoryDelay = 0.2f;
// Each scale target starts 0.05 s after the one before and takes 0.17 s. The twelfth ends at 11 *
// 0.05 + 0.17 = 0.72 s, inside kOpening; with more targets kOpening has to grow.
constexpr float kPopStagger = 0.05f;
constexpr float kOpening = 0.75f;
// The board's blocks in layout units: the picture card (the pictures 24 below its top), and the
// column of the answer row over the tiles, their props and "Preguntar a un amigo".
constexpr float kCardTop = 146, kCardSize = 968, kCardToPictures = 24;
constexpr float kColumnHeight = 600, kColumnWidth = 1160, kRowToTiles = 185;
constexpr float kHeaderHeight = 140, kLandscapeMargin = 40, kLargestColumnScale = 1.6f;
// Tries at a pool that does not spell the answer; a short answer with common letters may need a few.
constexpr int kShuffleAttempts = 32;

// True when the tiles, read in order, spell the whole answer somewhere. A one-letter answer is
// in any pool that holds its letter, so it never counts.
template <typename Pool>
bool SpellsTheAnswer(const Pool& pool, const std::vector<std::string>& solution) {
  // Only neighbouring tiles in pool order count: with the answer SOL, a pool holding X S O L is a
  // hit, S X O L is not.
  return solution.size() > 1 && std::search(pool.begin(), pool.end(), solution.begin(), solution.end()) != pool.end();
}
// The plate grows with the answer: five letters make it 5 * 120 + 210 = 810 wide before scaling.
constexpr float kSlotPitch = 120, kPlateMargin = 210, kPlateHeight = 280, kPlateBelowRow = 50;

}  // namespace

// Strings rather than chars, because "Ñ" takes two bytes in UTF-8. These fill the pool places the
// answer leaves free.
const std::array<std::string_view, 27> LevelController::letters = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                                   "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                                   "S", "T", "U", "V", "W", "X", "Y", "Z", "Ñ"};

void LevelController::Awake() {
  // The address makes the id this board's own, so killing the group leaves another board's tweens
  // alone.
  errorGroup_ = engine::Log::Cat("board.error.", this);
  // The board on screen is the only listener of the prop counts; a newer board takes over.
  engine::Ref<LevelController> self(this);
  // The handler stays in MessageCenter after this board is gone, so it holds a Ref and does
  // nothing once that is empty.
  MessageCenter::OnHintCntChanged.Assign([self](int32_t to) {
    if (auto* board = self.Get()) board->OnHintChanged(to);
  });
  MessageCenter::OnDeleteCntChanged.Assign([self](int32_t to) {
    if (auto* board = self.Get()) board->OnDeleteChanged(to);
  });
  ApplicationModel::HintCnt(ApplicationModel::HintCnt());
  ApplicationModel::DeleteCnt(ApplicationModel::DeleteCnt());
}

void LevelController::Start() {
  OnHintPropChanged(ApplicationModel::HintCnt());
  OnDeletePropChanged(ApplicationModel::DeleteCnt());
}

// Lays the board out for the current screen, in layout units (pixels divided by ratio). It sets
// the column's x and scale before anything that reads them, and fits the answer row last because
// the plate copies the row's final position.
void LevelController::AjustLevel() {
  fittedTo_ = engine::Runtime::Get().Screen();
  float ratio = CanvasScreenAutoFix::RatioFor(fittedTo_);
  float w = fittedTo_.width / ratio, h = fittedTo_.height / ratio;
  engine::Node* card = GetNode()->Find("picture card");
  if (!fittedTo_.Wide()) {
    // The free height is split into two gaps of at most 150. With h = 2000 the gap is 110, which
    // puts the row at -1200 and the tiles at -1425; from h = 2080 on the gap stays at 150. Below
    // 1780 it turns negative and pulls the blocks up.
    float gap = std::min((h - 1090 - 100 - 440 - 150) * 0.5f, 150.f);
    columnX_ = 0;
    columnScale_ = 1;
    placePictures(card, 0, -kCardTop, 1);
    if (SolutionParent) SolutionParent->AnchoredPosition({0, -(gap + 1090)});
    if (LettersParent) LettersParent->AnchoredPosition({LettersParent->AnchoredPosition().x, -(2 * gap + 1205)});
  } else {
    // Side by side, each half grown until its block meets the half's width or the height under
    // the header.
    float height = h - kHeaderHeight - 2 * kLandscapeMargin, half = w * 0.5f - 2 * kLandscapeMargin;
    // The smaller side decides. With w = 2400 and h = 1200, height is 980 and half is 1120, so the
    // card is scaled by 980 / 968, about 1.01.
    float pictures = std::min(height, half) / kCardSize;
    placePictures(card, -w * 0.25f, -(kHeaderHeight + kLandscapeMargin + (height - kCardSize * pictures) * 0.5f),
                  pictures);
    // For the same 2400 by 1200 the candidates are 1.63, 0.97 and 1.6, so the width decides and
    // the column is scaled by 0.97.
    columnScale_ = std::min({height / kColumnHeight, half / kColumnWidth, kLargestColumnScale});
    columnX_ = w * 0.25f;
    float top = -(kHeaderHeight + kLandscapeMargin + (height - kColumnHeight * columnScale_) * 0.5f);
    if (SolutionParent) SolutionParent->AnchoredPosition({columnX_, top});
    // The 0 is provisional: showButtons() sets the tiles' x, either further down or in the next
    // InitGame().
    if (LettersParent) LettersParent->AnchoredPosition({0, top - kRowToTiles * columnScale_});
  }
  if (LettersParent) {
    // An opening under way ends at once: it would grow the tiles to the former scale.
    Tweens().Complete(LettersParent);
    LettersParent->LocalScale({columnScale_, columnScale_, 1});
  }
  // Before the first level, or while the board is hidden, InitGame() will do this.
  if (GetNode()->ActiveSelf() && !solutions.empty()) showButtons();
  // With no level loaded the row is fitted as for one letter, which keeps the divisor in
  // fitAnswerRow() above zero.
  fitAnswerRow(std::max<size_t>(solutions.size(), 1));
}

// The card and the pictures are separate nodes, so both get the same x and scale, and the distance
// between their tops is scaled too; otherwise the pictures would slide off the card as it grows.
void LevelController::placePictures(engine::Node* card, float x, float cardTop, float scale) {
  if (card) {
    card->AnchoredPosition({x, cardTop});
    card->LocalScale({scale, scale, 1});
  }
  if (_4Pics) {
    _4Pics->AnchoredPosition({x, cardTop - kCardToPictures * scale});
    _4Pics->LocalScale({scale, scale, 1});
  }
}

void LevelController::LateUpdate() {
  auto screen = engine::Runtime::Get().Screen();
  // AjustLevel() records the size it fitted, so this runs once per change of size and not on each
  // frame.
  if (screen.width != fittedTo_.width || screen.height != fittedTo_.height) AjustLevel();
}

// Builds the board for a level; false means it was refused. The former board is released before
// the checks, so a refusal leaves the board hidden and without slots.
bool LevelController::InitGame(GameType type, const Level& lv, const std::vector<engine::PicturePtr>& images) {
  hintTimes = 0;
  deleteTimes = 0;
  success = false;
  deleted = false;
  errorShown_ = false;
  errorUp_ = false;
  release();
  auto solution = Utf8Letters::Split(lv.solution);
  // The pool has to hold the whole answer, so kPoolSize is the limit. Letters are counted, not
  // bytes.
  if (solution.empty() || solution.size() > kPoolSize) {
    engine::Log::Error(engine::Log::Cat("level ", lv.id, " refused: its solution \"", lv.solution, "\" has ",
                                        solution.size(), " letters, a board holds 1 to ", kPoolSize));
    return false;
  }
  // The loops below and restoreSaved() index the tiles up to kPoolSize without further checks.
  if (letterDesps.size() != kPoolSize) {
    engine::Log::Error(engine::Log::Cat("the board layout has ", letterDesps.size(), " tiles, not ", kPoolSize));
    return false;
  }
  gameType = type;
  GetNode()->SetActive(true);
  // Both gameType and currLevel must be set before generateLetters(), which reads the level's id
  // for the saved game and the type for the tutorial case.
  currLevel = lv;

  generateLetters(solution);
  for (size_t i = 0; i < kPoolSize; ++i) {
    LetterDesp* tile = letterDesps[i];
    tile->SetData(allLetters[i], static_cast<int32_t>(i));
    tile->GetNode()->SetActive(true);
    Wire(tile->GetNode(), [this, tile] { OnLetterClick(tile, false); });
  }
  // One slot per letter, in answer order; a repeated letter gets a slot of its own each time.
  for (auto& c : solution) {
    SolutionController* slot = GetSolution();
    slot->GetNode()->SetActive(true);
    slot->SetData(c);
    solutions.push_back(slot);
    Wire(slot->GetNode(), [this, slot] { OnSolutionClick(slot); });
  }
  // Has to come after the tiles and slots have their data, since it only changes which of them are
  // filled.
  if (currSavedData) restoreSaved();

  // A wrong answer of the last level may still be shaking.
  Tweens().Kill(errorGroup_);
  // A shake killed midway leaves the row off its place. This puts it back before fitAnswerRow()
  // copies its x to the plate.
  SetLocalX(SolutionParent, columnX_);
  if (solutionsBg) {
    SetLocalX(solutionsBg->GetNode(), columnX_);
    solutionsBg->SetColor(normalColor);
    solutionsBg->GetNode()->SizeDelta({kSlotPitch * solution.size() + kPlateMargin, kPlateHeight});
  }
  fitAnswerRow(solution.size());

  if (_4Pics) {
    // Hidden first, so a level with fewer images than picture nodes does not leave one of the last
    // level on view.
    for (size_t i = 0; i < _4Pics->ChildCount(); ++i) _4Pics->Child(i)->SetActive(false);
    for (size_t i = 0; i < images.size() && i < _4Pics->ChildCount(); ++i)
      if (auto* picture = _4Pics->Child(i)->GetComponent<PictureController>()) picture->SetImage(images[i], type);
  }
  showButtons();
  if (type == GameType::Daily) SetActive(tutor, false);
  // After showButtons(), which may have just switched the button on: a saved board that already
  // used the prop does not offer it again.
  if (currSavedData && currSavedData->deleted) SetActive(deleteBtn, false);

  engine::Ref<LevelController> self(this);
  // release() raises the number too, so either a new build or a release makes this opening out of
  // date. The Ref covers a destroyed board, the number one that lives on with another level.
  int32_t build = ++builds_;
  // A board released before it has opened skips the rest of its opening.
  auto current = [self, build]() -> LevelController* {
    auto* board = self.Get();
    return board && board->builds_ == build ? board : nullptr;
  };
  // The header comes with the board; the difficulty banner waits until the board has opened.
  if (auto* header = PlayPage::Instance()) header->Show(type, currLevel.difficulty, currLevel.id);
  doStartAnimation()
      .AppendCallback([current] {
        if (auto* board = current()) board->checkTutor();
      })
      .AppendCallback([current] {
        auto* board = current();
        if (!board) return;
        PlayPage::AnnounceDifficulty(board->gameType, board->currLevel.difficulty);
        // A saved board may come back with its answer complete; no move would then start the check
        // that wins it.
        board->checkSuccess(true);
      });
  return true;
}

void LevelController::fitAnswerRow(size_t letterCount) {
  // A long answer shrinks to fit and a short one is not enlarged beyond the column's scale. If
  // answerRowMaxWidth were 720, eight letters (960) would be scaled by 0.75.
  float scale = std::min(1.f, answerRowMaxWidth / (kSlotPitch * letterCount)) * columnScale_;
  if (SolutionParent) SolutionParent->LocalScale({scale, scale, 1});
  if (solutionsBg && SolutionParent) {
    engine::Node* plate = solutionsBg->GetNode();
    plate->LocalScale({scale, scale, 1});
    // The plate follows the row, so the row must have its final position before this is called.
    auto row = SolutionParent->LocalPosition();
    plate->LocalPosition({row.x, row.y - kPlateBelowRow * scale, row.z});
  }
}

void LevelController::showButtons() {
  // The main level decides in daily games too. Levels 1 and 2 show no props, level 3 adds the
  // hint, level 4 the other two.
  int counter = ApplicationModel::CurrMainLevelId();
  SetActive(deleteBtn, counter >= 4);
  SetActive(askFriendBtn, counter >= 4);
  SetActive(hintBtn, counter >= 3);
  // Without props the tiles move to the middle of the column.
  float shift = counter <= 2 ? 65.f : 0.f;
  // Changes only x; y stays as AjustLevel() placed it.
  if (LettersParent)
    LettersParent->AnchoredPosition({columnX_ + shift * columnScale_, LettersParent->AnchoredPosition().y});
}

void LevelController::generateLetters(const std::vector<std::string>& solution) {
  engine::Log::Info("solution: " + currLevel.solution);
  auto& store = engine::Prefs::Store();
  // The same key as in SaveProgress(), one saved board per level id.
  std::string key = GameConstant::SavedData + currLevel.id;
  if (store.HasKey(key)) {
    auto saved = SaveData::Parse(store.GetString(key));
    // A saved board that does not fit the level's present answer or the pool size is discarded.
    // restoreSaved() indexes the saved lists unchecked and relies on this.
    auto why = saved ? saved->Mismatch(solution, kPoolSize) : std::optional<std::string>("unreadable");
    if (!why) {
      // Holding a value here is what later tells InitGame() to restore the board.
      currSavedData = std::move(saved);
      for (size_t i = 0; i < kPoolSize; ++i) allLetters[i] = currSavedData->letters[i].letter;
      return;
    }
    engine::Log::Warning(engine::Log::Cat("saved board of level ", currLevel.id, " discarded (", *why, ")"));
  }
  allLetters.fill(" ");
  // The whole answer goes in before the fillers, and shuffling only reorders, so the level can be
  // solved with any pool.
  std::copy(solution.begin(), solution.end(), allLetters.begin());
  auto& random = engine::Runtime::Get().random;
  for (size_t i = solution.size(); i < kPoolSize; ++i)
    allLetters[i] = letters[random.Range(0, static_cast<int>(letters.size()))];
  // No pool shows the answer in order. On the first main level the tutorial points at tile 0,
  // which keeps the answer's first letter.
  bool firstLevel = gameType == GameType::Main && ApplicationModel::CurrMainLevelId() == 1;
  // On the first main level the span starts at tile 1, so tile 0 keeps its letter through each
  // shuffle.
  std::span<std::string> shuffled(allLetters.begin() + (firstLevel ? 1 : 0), allLetters.end());
  for (int attempt = 0; attempt < kShuffleAttempts; ++attempt) {
    Shuffle(shuffled);
    if (!SpellsTheAnswer(allLetters, solution)) return;
  }
  // The last shuffle stays in use; the level is still playable, with its answer readable in the
  // pool.
  engine::Log::Warning("level " + currLevel.id + ": no shuffle hides the answer's order in its pool");
}

SolutionController* LevelController::GetSolution() {
  // Taking the first free slot keeps the answer's letters in the order in which the slots were
  // created, on reuse as well.
  for (auto* slot : solutionsPool) {
    if (!slot->isUsing) {
      slot->isUsing = true;
      return slot;
    }
  }
  engine::Node* node = engine::Layouts::Instantiate(SolutionPrefab, SolutionParent);
  auto* slot = node ? node->GetComponent<SolutionController>() : nullptr;
  if (!slot) {
    // A broken prefab still gives a working, if plain, slot.
    engine::Log::Error("slot prefab \"" + SolutionPrefab + "\" has no SolutionController");
    if (!node) node = SolutionParent ? SolutionParent->AddChild("slot") : GetNode()->AddChild("slot");
    slot = node->AddComponent<SolutionController>();
  }
  slot->isUsing = true;
  solutionsPool.push_back(slot);
  // Numbered in creation order, so that each slot has its own path.
  slot->GetNode()->Name("slot" + std::to_string(solutionsPool.size()));
  return slot;
}

// Replays the saved state onto tiles and slots that already have their letters.
void LevelController::restoreSaved() {
  const SaveData& saved = *currSavedData;
  for (size_t i = 0; i < kPoolSize; ++i) {
    // 1 is a tile still in the pool; the others, placed or removed, are hidden.
    if (saved.letters[i].state == 1)
      letterDesps[i]->Fille();
    else
      letterDesps[i]->ClearLetter();
  }
  for (size_t i = 0; i < solutions.size(); ++i) {
    const auto& entry = saved.solutionLetters[i];
    // A fixed letter gets no index back: OnSolutionClick() refuses it, so it does not return to a
    // tile.
    if (entry.isFixed) {
      solutions[i]->fillLetter(entry.letter, true);
    } else if (entry.state == 1) {
      solutions[i]->fillLetter(entry.letter, false);
      // Without the index a tap on this slot could not tell which tile to show again.
      solutions[i]->index = entry.index;
    } else {
      solutions[i]->ClearLetter();
    }
  }
  deleted = saved.deleted;
}

void LevelController::release() {
  ++builds_;
  // A tutorial step left unfinished keeps nothing above the overlay.
  if (!letterDesps.empty()) unlift(letterDesps[0]->GetNode());
  for (auto* slot : solutions) unlift(slot->GetNode());
  unlift(hintBtn);
  unlift(deleteBtn);
  for (auto* slot : solutions) slot->Destroy();
  // The empty list is also what makes a late checkSuccess() return at once.
  solutions.clear();
  if (_4Pics)
    for (size_t i = 0; i < _4Pics->ChildCount(); ++i)
      if (auto* picture = _4Pics->Child(i)->GetComponent<PictureController>()) picture->ReleaseImage();
  GetNode()->SetActive(false);
  // Dropped so that the next level is not restored from this one's saved state.
  currSavedData.reset();
}

engine::Sequence LevelController::doStartAnimation() {
  for (size_t c = 0; c < scaleTargets.size(); ++c) {
    engine::Node* target = scaleTargets[c];
    // A pop still running from the last opening would go on setting the scale against the new one.
    Tweens().Kill(target);
    target->LocalScale({0, 0, 0});
    // The tiles rest at the column's scale, the other targets at 1; the pop overshoots that by 7
    // percent.
    float rest = target == LettersParent ? columnScale_ : 1;
    engine::NewSequence()
        .Append(engine::DOScale(target, 1.07f * rest, 0.1f).SetEase(engine::Ease::OutSine))
        .Append(engine::DOScale(target, rest, 0.07f).SetEase(engine::Ease::Linear))
        .SetDelay(c * kPopStagger)
        .SetTarget(target);
  }
  // Just a timer for the caller to append to; it does not wait for the pops themselves.
  return engine::NewSequence().AppendInterval(kOpening);
}

bool LevelController::checkWaitZone() const {
  return std::any_of(solutions.begin(), solutions.end(), [](auto* s) { return !s->filled; });
}

void LevelController::OnLetterClick(LetterDesp* clickedLetter, bool isFixed) {
  // A tile whose letter is already on its way is not filled, so a second quick tap on it does
  // nothing. With no empty slot the tap is ignored without a sound.
  if (!clickedLetter->filled || !checkWaitZone()) return;
  MusicController::PlayMusicByName("insert_letter", 1, 1);
  MoveLetterToWaitZone(clickedLetter, isFixed);
  afterLetterMoved();
}

void LevelController::MoveLetterToWaitZone(LetterDesp* letter, bool isFixed) {
  // The leftmost gap is filled first: with slots 2 and 4 empty, the letter goes to slot 2.
  auto it = std::find_if(solutions.begin(), solutions.end(), [](auto* s) { return !s->filled; });
  if (it == solutions.end()) return;
  SolutionController* slot = *it;
  // The link back to the tile, read by MoveLetterToMainZone() and kept in the saved game.
  slot->index = letter->index;
  engine::Ref<LevelController> self(this);
  slot->fillLetter(letter->letter, isFixed).AppendCallback([self] {
    if (auto* board = self.Get()) board->checkSuccess(true);
  });
  letter->ClearLetter();
}

void LevelController::OnSolutionClick(SolutionController* clickedSolution) {
  if (clickedSolution->isFixed || !clickedSolution->filled) return;
  MusicController::PlayMusicByName("remove_letter", 1, 1);
  MoveLetterToMainZone(clickedSolution);
  afterSolutionMoved();
}

void LevelController::MoveLetterToMainZone(SolutionController* solution) {
  // With no valid tile to return to, the letter stays in its slot instead of being lost.
  if (solution->index < 0 || static_cast<size_t>(solution->index) >= letterDesps.size()) {
    engine::Log::Error(
        engine::Log::Cat("the solution letter's index is out the range of the letters ", solution->index));
    return;
  }
  // The answer is about to change, so the next complete wrong one may show its error again.
  errorShown_ = false;
  engine::Ref<LevelController> self(this);
  letterDesps[solution->index]->Fille().AppendCallback([self] {
    if (auto* board = self.Get()) board->checkSuccess(true);
  });
  solution->ClearLetter();
}

// Runs after each move's animation and compares the whole row afresh. There are three outcomes:
// complete and right wins, complete and wrong shows the error, incomplete takes a shown error
// down.
void LevelController::checkSuccess(bool needShake) {
  // Checks still on their way when the board was released find nothing to check.
  if (solutions.empty()) return;
  // Quick taps schedule several checks that all find the answer complete: win once.
  bool solvedBefore = success;
  // Worked out anew each time, so taking a letter back from a solved row clears it.
  success = true;
  bool allFilled = true;
  for (auto* slot : solutions) {
    if (!slot->filled) success = allFilled = false;
    if (!slot->isFilledRight()) success = false;
  }
  if (allFilled && success) {
    if (solvedBefore) return;
    engine::Ref<LevelController> self(this);
    // The win waits 0.2 s after the last letter has landed.
    engine::NewSequence().AppendInterval(kVictoryDelay).AppendCallback([self] {
      if (auto* board = self.Get()) board->win();
    });
  } else if (allFilled) {
    // Several checks from quick taps find the same wrong answer; only the first one shakes. Taking
    // a letter back or starting a level clears the flag.
    if (errorShown_) return;
    errorShown_ = true;
    onErrorEff(needShake);
  } else if (errorUp_ || std::count_if(solutions.begin(), solutions.end(), [](auto* s) { return !s->filled; }) == 1) {
    // errorShown_ falls as soon as a letter is taken back, but errorUp_ stands until the error's
    // look is removed here. Two letters taken quickly can leave two gaps by the time of the check,
    // and errorUp_ still leads into this branch.
    errorUp_ = false;
    // Stops the fade to the error colour before the fade back starts, or the two would compete for
    // the plate.
    Tweens().Kill(errorGroup_);
    if (solutionsBg) engine::DOColor(solutionsBg, normalColor, kColorFade).SetEase(engine::Ease::Linear);
    SetLocalX(SolutionParent, columnX_);
    for (auto* slot : solutions) slot->FadeToOriginState();
  }
}

void LevelController::win() {
  if (auto* manager = GameManager::Instance())
    manager->VictoryGame(gameType, hintTimes, deleteTimes);
  else
    engine::Log::Warning("level " + currLevel.id + " solved with no game manager to record it");
}

void LevelController::onErrorEff(bool needShake) {
  errorUp_ = true;
  MusicController::PlayMusicByName("wrong_word", 1, 1);
  // Ends an earlier error's shake and fade; the colour and positions are then reset so that this
  // one starts from rest.
  Tweens().Kill(errorGroup_);
  ApplicationModel::MakeVibrate(engine::HapticImpact::Medium);
  for (auto* slot : solutions) slot->OnError();
  engine::Node* plate = solutionsBg ? solutionsBg->GetNode() : nullptr;
  if (solutionsBg) solutionsBg->SetColor(normalColor);
  SetLocalX(plate, columnX_);
  SetLocalX(SolutionParent, columnX_);
  if (needShake) {
    // Plate and row get the same steps at the same time, so they move as one.
    if (plate) DoShake(plate);
    if (SolutionParent) DoShake(SolutionParent);
  }
  // In the group with the shake, so one Kill() stops both.
  if (solutionsBg)
    engine::DOColor(solutionsBg, errorColor, kColorFade).SetEase(engine::Ease::Linear).SetId(errorGroup_);
}

// The steps are absolute positions around columnX_, so errors do not add up. With columnX_ at 600
// and a scale of 0.5 the target goes to 595, 607.5, 592.5 and so on, and ends at 600.
engine::Sequence LevelController::DoShake(engine::Node* target) {
  auto shake = engine::NewSequence();
  for (float x : kShake)
    shake.Append(engine::DOLocalMoveX(target, columnX_ + x * columnScale_, kShakeStep).SetEase(engine::Ease::Linear));
  shake.SetId(errorGroup_);
  return shake;
}

void LevelController::SaveProgress() {
  SaveData data;
  // A tile's place in the list is its index, so the entry's own index and fixed flag are left at
  // zero and false.
  for (auto* tile : letterDesps) data.letters.push_back({tile->letter, tile->filled ? 1 : 0, false, 0});
  for (auto* slot : solutions)
    data.solutionLetters.push_back({slot->letter, slot->isFixed || slot->filled ? 1 : 0, slot->isFixed, slot->index});
  data.deleted = deleted;
  engine::Prefs::Store().SetString(GameConstant::SavedData + currLevel.id, data.ToJson());
}

void LevelController::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  using engine::layout::ToColor;
  // A node missing from the layout leaves a null pointer, which is why uses of these members test
  // for null.
  LettersParent = ctx.Optional(GetNode(), props, "LettersParent");
  SolutionParent = ctx.Optional(GetNode(), props, "SolutionParent");
  _4Pics = ctx.Optional(GetNode(), props, "_4Pics");
  hintBtn = ctx.Optional(GetNode(), props, "hintBtn");
  if (hintBtn) Wire(hintBtn, [this] { OnHintClick(); });
  deleteBtn = ctx.Optional(GetNode(), props, "deleteBtn");
  if (deleteBtn) Wire(deleteBtn, [this] { OnDeleteClick(); });
  askFriendBtn = ctx.Optional(GetNode(), props, "askFriendBtn");
  if (askFriendBtn) Wire(askFriendBtn, [this] { OnShareClick(); });
  tutor = ctx.Optional(GetNode(), props, "tutor");
  SolutionPrefab = engine::layout::Get<std::string>(props, "SolutionPrefab", SolutionPrefab);
  answerRowMaxWidth = engine::layout::Get<float>(props, "answerRowMaxWidth", answerRowMaxWidth);
  solutionsBg = ctx.Optional<engine::Image>(GetNode(), props, "solutionsBg");
  if (props.contains("normalColor")) normalColor = ToColor(props["normalColor"], normalColor);
  if (props.contains("errorColor")) errorColor = ToColor(props["errorColor"], errorColor);
  // The list order gives the tiles their indices. A reference that does not resolve is skipped,
  // and InitGame() then refuses levels because the count falls short.
  if (auto it = props.find("letterDesps"); it != props.end() && it->is_array())
    for (auto& ref : *it)
      if (auto* tile = ctx.ResolveComponent<LetterDesp>(GetNode(), ref)) letterDesps.push_back(tile);
  // The order here is the order in which the targets pop up in the opening.
  if (auto it = props.find("scaleTargets"); it != props.end() && it->is_array())
    for (auto& ref : *it)
      if (auto* target = ctx.Resolve(GetNode(), ref)) scaleTargets.push_back(target);
}

void LevelController::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  // True from the check that finds the answer right, so it can be set 0.2 s before win() runs.
  out["success"] = success;
  out["deleted"] = deleted;
  out["level"] = currLevel.id;
}

}  // namespace game
