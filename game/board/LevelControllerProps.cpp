// The board's props (hint and delete) and the ask-a-friend share.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/platform/Device.h"
#include "engine/platform/Services.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Text.h"
#include "game/ads/StatisticsController.h"
#include "game/board/BoardNodes.h"
#include "game/board/LevelController.h"
#include "game/board/Utf8Letters.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/core/MessageCenter.h"
#include "game/economy/ShopPop.h"
#include "game/services/MusicController.h"
#include "game/services/Toast.h"

namespace game {
namespace {

using namespace board_nodes;

constexpr float kDeleteShrink = 0.35f;
constexpr float kPlateCalmDelay = 0.2f, kPlateCalm = 0.2f;
// Five minutes: 5 * 60 seconds, turned into the microseconds that LocalNowMicros counts in.
constexpr int64_t kShareTaskGapMicros = 5 * 60 * engine::Clock::kMicros;
constexpr const char* kShareMessage = "¿Me ayudas con este acertijo? Toca aquí:\n";
constexpr const char* kShareSaved = "Imagen guardada y mensaje copiado: pégalo para pedir ayuda a un amigo.";
constexpr const char* kShareFailed = "No se pudo guardar la imagen para compartir.";

// Hint and delete report under the same task number, so either prop moves the same main and daily
// task on by one.
void ReportPropUsed() {
  MessageCenter::sendMsgTaskChange(TaskType::Main, 3, 1);
  MessageCenter::sendMsgTaskChange(TaskType::Daily, 3, 1);
}

// Takes the price without looking at the balance, so a caller must first have made sure that the
// coins are enough. The task moves on by the coins spent, not by one.
void PayCoins(int32_t price, const char* product) {
  ApplicationModel::DiamondCnt(ApplicationModel::DiamondCnt() - price);
  MessageCenter::sendMsgTaskChange(TaskType::Main, 8, price);
  StatisticsController::Log("consume_coin", {{"product_type", std::string(product)}, {"coin_num", int64_t{price}}});
}

// Local wall time in microseconds since the epoch, as the share's time stamp counts it.
int64_t LocalNowMicros() {
  const auto& clock = engine::Runtime::Get().clock;
  return clock.UtcNowMicros() + clock.LocalOffsetSeconds() * engine::Clock::kMicros;
}

// "yyyy-MM-dd HH:mm:ss.fff" of a local time.
std::string FormatLocalTime(int64_t localMicros) {
  using namespace std::chrono;
  // The offset is already in the number, so sys_time serves here just for the calendar arithmetic
  // and no time zone is applied again.
  sys_time<microseconds> t{microseconds{localMicros}};
  auto day = floor<days>(t);
  year_month_day date{day};
  // Microseconds below a whole millisecond are dropped, so a stamp read back can be up to 999
  // microseconds earlier than the time it was made from.
  hh_mm_ss time{floor<milliseconds>(t - day)};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02lld.%03lld", int(date.year()), unsigned(date.month()),
                unsigned(date.day()), long(time.hours().count()), long(time.minutes().count()),
                (long long)time.seconds().count(), (long long)time.subseconds().count());
  return text;
}

// Reads back the text FormatLocalTime writes and gives local microseconds, or nullopt when the
// text has too few fields or a value out of range.
std::optional<int64_t> ParseLocalTime(const std::string& text) {
  using namespace std::chrono;
  // Only ms starts with a value, since the fraction may be missing; the other six are all set once
  // sscanf reports six fields.
  int y, mo, d, h, mi, s, ms = 0;
  // Widths as the stored form has them: a longer number would overflow an int inside sscanf.
  int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%3d", &y, &mo, &d, &h, &mi, &s, &ms);
  if (fields < 6) return std::nullopt;
  year_month_day date{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
  // date.ok() turns down days the calendar lacks, such as 30 February. Second 60 passes and the
  // sum below carries it into the next minute.
  if (!date.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60 || ms < 0 || ms > 999) return std::nullopt;
  auto t = sys_days{date} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
  return duration_cast<microseconds>(t.time_since_epoch()).count();
}

}  // namespace

// A positive amount shows the count with its number and hides the price; zero or less does the
// reverse, since the next use then costs coins.
void LevelController::refreshPropButton(engine::Node* button, int32_t to) {
  if (!button) return;
  engine::Node* count = button->Find("count");
  engine::Node* price = button->Find("price");
  if (to > 0) {
    SetActive(count, true);
    engine::Node* num = button->Find("count/num");
    if (auto* text = num ? num->GetComponent<engine::Text>() : nullptr) text->SetText(std::to_string(to));
    SetActive(price, false);
  } else {
    SetActive(count, false);
    SetActive(price, true);
  }
}

void LevelController::OnHintPropChanged(int32_t to) { refreshPropButton(hintBtn, to); }
void LevelController::OnHintChanged(int32_t to) { refreshPropButton(hintBtn, to); }
void LevelController::OnDeletePropChanged(int32_t to) { refreshPropButton(deleteBtn, to); }
void LevelController::OnDeleteChanged(int32_t to) { refreshPropButton(deleteBtn, to); }

void LevelController::openShop(const char* why) {
  // The tap that cannot pay still answers as a button does, and says why the shop opens.
  MusicController::PlayMusicByName("button", 1, 1);
  Toast::Show(why);
  if (auto* shop = ShopPop::Instance())
    shop->Show();
  else
    engine::Log::Warning("the shop cannot open: the play screen has no shop pop-up");
}

std::vector<SolutionController*> LevelController::wrongSlots() const {
  std::vector<SolutionController*> wrong;
  for (auto* slot : solutions)
    if (!slot->isFilledRight()) wrong.push_back(slot);
  return wrong;
}

// Picks a slot at random among those not yet right, frees what it held, takes the needed letter
// from elsewhere on the board and fixes it in place. The check of the answer follows when the fill
// sequence reaches its end.
void LevelController::OnHintClick() {
  if (success) return;
  // Either a free hint or enough coins will do. The test stands before any change, so a refused
  // tap leaves the board as it was.
  if (ApplicationModel::HintCnt() <= 0 && ApplicationModel::DiamondCnt() < HintPrice) {
    openShop("Te faltan monedas para una pista");
    return;
  }
  auto wrong = wrongSlots();
  // Only a right answer whose check is still on its way has no wrong slot.
  if (wrong.empty()) return;
  SolutionController* target = wrong[engine::Runtime::Get().random.Range(0, static_cast<int>(wrong.size()))];
  // A wrong letter in the chosen slot goes back to its tile first, or that tile would stay empty
  // once the slot is overwritten. An index of -1 means that no tile is behind the letter.
  if (target->filled && target->index >= 0 && static_cast<size_t>(target->index) < letterDesps.size())
    letterDesps[target->index]->Fille();

  int32_t source = -1;
  // Wrong slots are searched before the pool, as the player may have put the needed letter in the
  // wrong place. For CASA with S in the first slot, a hint on the third takes that S and leaves
  // the first empty. Slots already right are passed over, so a hint does not break them.
  for (auto* other : solutions) {
    if (other != target && other->filled && !other->isFilledRight() && other->letter == target->solution) {
      source = other->index;
      other->ClearLetter();
      break;
    }
  }
  if (source < 0) {
    for (auto* tile : letterDesps) {
      if (tile->filled && tile->letter == target->solution) {
        source = tile->index;
        tile->ClearLetter();
        break;
      }
    }
  }
  target->index = source;
  // The row has changed, so if it is complete and wrong again the error display may run once more.
  errorShown_ = false;
  // The callback may run after the board is gone; the Ref then gives null and the check is
  // skipped.
  engine::Ref<LevelController> self(this);
  target->fillLetter(target->solution, true).AppendCallback([self] {
    if (auto* board = self.Get()) board->checkSuccess(false);
  });

  {
    // The price and the letter it bought are one change: a closed game shows the letter.
    auto paid = engine::Prefs::Store().Together();
    // Free hints go first: with one left the count drops to 0 and the coins stay; with none left
    // HintPrice is taken.
    if (ApplicationModel::HintCnt() <= 0)
      PayCoins(HintPrice, "hint");
    else
      ApplicationModel::HintCnt(ApplicationModel::HintCnt() - 1);
    SaveProgress();
  }
  afterHint();
  ReportPropUsed();
  MusicController::PlayMusicByName("bought_joker", 1, 1);
  ++hintTimes;
  StatisticsController::Log("game_pop_use", {{"stage", currLevel.id}, {"name", std::string("hint")}});
}

void LevelController::OnDeleteClick() {
  if (success || deleted) return;
  if (ApplicationModel::DeleteCnt() <= 0 && ApplicationModel::DiamondCnt() < DeletePrice) {
    openShop("Te faltan monedas para una bomba");
    return;
  }
  // Set before the button starts to shrink, so a second tap during the animation cannot pay again.
  deleted = true;
  if (deleteBtn) {
    engine::Node* button = deleteBtn;
    // The scale goes back to 1 once the button is hidden; otherwise it would be invisible when
    // next activated.
    engine::DOScale(button, 0, kDeleteShrink).SetEase(engine::Ease::InBack).OnComplete([button] {
      button->SetActive(false);
      button->LocalScale({1, 1, 1});
    });
  }
  // The price and the tiles it removed are one change: stored with the board below.
  auto paid = engine::Prefs::Store().Together();
  // The batch in paid lasts to the end of the method, so the SaveProgress below falls inside it.
  if (ApplicationModel::DeleteCnt() <= 0)
    PayCoins(DeletePrice, "delete");
  else
    ApplicationModel::DeleteCnt(ApplicationModel::DeleteCnt() - 1);

  errorShown_ = false;
  // Letters the player placed return to the pool before it is thinned out; those fixed by a hint
  // stay in the row.
  for (auto* slot : solutions) {
    if (!slot->filled || slot->isFixed) continue;
    slot->ClearLetter();
    if (slot->index >= 0 && static_cast<size_t>(slot->index) < letterDesps.size()) letterDesps[slot->index]->Fille();
  }
  std::vector<LetterDesp*> candidates(letterDesps.begin(), letterDesps.end());
  std::vector<LetterDesp*> keep;
  // Each letter of the solution claims one tile, which then leaves the candidates, so repeated
  // letters keep a tile each. For CASA and tiles C, A, S, A, A, B the first four are kept, and the
  // third A and the B are cleared.
  for (auto& letter : Utf8Letters::Split(currLevel.solution)) {
    auto it = std::find_if(candidates.begin(), candidates.end(), [&](auto* t) { return t->letter == letter; });
    if (it == candidates.end()) continue;
    keep.push_back(*it);
    candidates.erase(it);
  }
  for (auto* tile : letterDesps)
    if (std::find(keep.begin(), keep.end(), tile) == keep.end()) tile->ClearLetter();
  SaveProgress();
  afterDelete();
  if (solutionsBg) {
    engine::Image* plate = solutionsBg;
    engine::Color calm = normalColor;
    // The plate and colour are captured by value, so the callback does not reach into the board.
    engine::NewSequence().AppendInterval(kPlateCalmDelay).AppendCallback([plate, calm] {
      engine::DOColor(plate, calm, kPlateCalm);
    });
  }
  ReportPropUsed();
  ++deleteTimes;
  StatisticsController::Log("game_pop_use", {{"stage", currLevel.id}, {"name", std::string("delete")}});
}

void LevelController::OnShareClick() {
  StartRoutine(captureScreen());
  if (!thisShareCanTask()) return;
  // The stamp moves only when a share counts. After one at 12:00:00, a share at 12:03:00 leaves it
  // alone and one at 12:05:00 counts again.
  engine::Prefs::Store().SetString(GameConstant::LastShareTimeStamp, FormatLocalTime(LocalNowMicros()));
  MessageCenter::sendMsgTaskChange(TaskType::Main, 4, 1);
}

bool LevelController::thisShareCanTask() const {
  // Local time, because the stored text is local and carries no offset; both sides of the
  // subtraction must be of the same kind.
  int64_t now = LocalNowMicros();
  auto& store = engine::Prefs::Store();
  std::optional<int64_t> last;
  if (store.HasKey(GameConstant::LastShareTimeStamp)) {
    std::string text = store.GetString(GameConstant::LastShareTimeStamp);
    last = ParseLocalTime(text);
    if (!last) engine::Log::Warning("the last share time \"" + text + "\" is unreadable; this share counts");
  }
  // With no readable stamp the difference is exactly the gap, which passes the test, so a first
  // share counts.
  return now - last.value_or(now - kShareTaskGapMicros) >= kShareTaskGapMicros;
}

engine::Routine LevelController::captureScreen() {
  // Waits until the frame has been drawn, so that the screenshot shows a finished picture.
  co_await engine::EndOfFrame();
  // A phone's share sheet shows itself; a desktop saves and copies without a word, so say so.
  switch (engine::Services::Share().ShareScreenshot(currLevel.id, kShareMessage + getUrl(), "")) {
    case engine::ShareOutcome::Handed: break;
    case engine::ShareOutcome::Saved: Toast::Show(kShareSaved); break;
    case engine::ShareOutcome::Failed: Toast::Show(kShareFailed); break;
  }
}

std::string LevelController::getUrl() {
  auto& settings = engine::Settings::Current();
  std::string platform = engine::PlatformName();
  if (platform == "iOS")
    return settings.Get<std::string>("store.iosAppLink", "") + settings.Get<std::string>("store.iosAppId", "") +
           "?action=write-review";
  if (platform == "Android")
    return settings.Get<std::string>("store.androidDetailsLink", "") +
           settings.Get<std::string>("store.androidPackage", "");
  // On other platforms the message simply ends after its own text, without a link.
  return "";
}

}  // namespace game
