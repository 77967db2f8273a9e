/*
 * Runs one task row: it keeps the task's count, claimed marks and banner marks in the preference
 * store, draws the row and pays the reward. SetData must come first, because the store keys are
 * built from the task's type and id. A report enters at OnTaskChanged, which stores the count,
 * announces a task that has become claimable and redraws. A claim checks the store again, writes
 * the mark, pays, and has the page refresh its list after a wait. A daily task has one target per
 * date; a main task climbs through stages that share one count.
 */
#include "game/tasks/TaskController.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/core/GameManager.h"
#include "game/core/MessageCenter.h"
#include "game/daily/DailyPage.h"
#include "game/home/HomePageManager.h"
#include "game/home/MainPage.h"
#include "game/services/MusicController.h"
#include "game/tasks/Achievements.h"
#include "game/tasks/TipsManager.h"

namespace game {
namespace {

// Handed to AddCoins along with the reward, one for each family.
constexpr const char* kDailyOrigin = "task_reward_daily";
constexpr const char* kMainOrigin = "task_ reward_main";  // with the space: analytics keep it so

engine::PreferenceStore& Store() { return engine::Prefs::Store(); }

// A counter stays at the largest (or smallest) int instead of wrapping round.
int32_t Saturated(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Every capital X in the text is replaced, in a single pass, so an X inside the replacement would
// stay as it is.
std::string ReplaceX(const std::string& text, const std::string& with) {
  std::string out;
  for (char c : text) {
    if (c == 'X')
      out += with;
    else
      out += c;
  }
  return out;
}

// A row's parts are all optional in the layout, and one class serves daily and main rows, so a
// missing part is skipped silently.
void Show(engine::Node* node, bool on) {
  if (node) node->SetActive(on);
}
void Show(engine::Component* component, bool on) {
  if (component) component->GetNode()->SetActive(on);
}

void SetText(engine::Text* label, std::string text) {
  if (label) label->SetText(std::move(text));
}

float Fill(int32_t count, int32_t target) {
  // Avoids a division by zero; such a target counts as reached. Otherwise 3 of 4 gives 0.75, and 6
  // of 4 is held at 1.
  if (target <= 0) return 1;
  return std::clamp(static_cast<float>(count) / static_cast<float>(target), 0.f, 1.f);
}

}  // namespace

std::string TaskController::datePart() {
  engine::LocalDate d = engine::Runtime::Get().clock.LocalToday();
  // Months and days are not padded: month 3 gives "3", not "03". The text is part of stored keys,
  // so another form would lose sight of today's progress.
  return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day) + "-";
}

void TaskController::Awake() {
  if (daily_Claim) {
    // Both claim buttons share one handler, which goes by taskType.
    daily_Claim->SetListener([this] { OnClaimClick(); });
  }
  if (main_claim) {
    main_claim->SetListener([this] { OnClaimClick(); });
  }
  if (daily_Go) {
    daily_Go->SetListener([this] { OnDailyGoClick(); });
  }
}

void TaskController::SetData(TaskType type, const Task& task) {
  currTask = task;
  taskType = type;
  taskId = task.id;
  // Comes last because it picks the stage from the stored count, whose key needs taskType and
  // taskId.
  parseConditions();
}

void TaskController::parseConditions() {
  mainConditions.clear();
  if (taskType != TaskType::Main) return;
  for (const auto& piece : TaskList::Pieces(currTask.conditions)) {
    int32_t target = 0;
    // The list was checked when it was read; a piece that is no number cannot be reached.
    mainConditions.push_back(TaskList::ToInt(piece, target) ? target : std::numeric_limits<int32_t>::max());
  }
  // The stage can be chosen only now, as getCurrState looks through the targets just filled in.
  currState = getCurrState();
}

std::string TaskController::countKey() const {
  // With the date in its key a daily count starts from 0 each day without a reset. A main count
  // has no date and keeps growing across all stages.
  return std::string(GameConstant::TaskCount) + (taskType == TaskType::Daily ? datePart() : "") +
         std::to_string(taskId);
}

std::string TaskController::claimedKey(int32_t state) const {
  // A daily task has one mark per date and ignores state; a main task has one per stage, so stage
  // 1 of task 12 ends in "12_1".
  if (taskType == TaskType::Daily) return std::string(GameConstant::TaskClaimed) + datePart() + std::to_string(taskId);
  return std::string(GameConstant::TaskClaimed) + std::to_string(taskId) + "_" + std::to_string(state);
}

std::string TaskController::showdKey() const {
  if (taskType == TaskType::Daily) return std::string(GameConstant::TaskTipShowd) + datePart() + std::to_string(taskId);
  // Uses the currState field, so that must be up to date before the key is built. Each stage gets
  // a banner of its own.
  return std::string(GameConstant::TaskTipShowd) + std::to_string(taskId) + "_" + std::to_string(currState);
}

int32_t TaskController::dailyTarget() const {
  int32_t target = 0;
  // A target that is unreadable or not positive becomes the largest int. Taken as 0, it would make
  // the task claimable at once.
  return TaskList::ToInt(currTask.conditions, target) && target > 0 ? target : std::numeric_limits<int32_t>::max();
}

void TaskController::OnTaskChanged(int32_t change) {
  engine::Log::Info(engine::Log::Cat("OnTaskChanged ", taskType == TaskType::Daily ? "Daily" : "Main", taskId));
  if (taskType == TaskType::Daily) {
    // The sum is made in 64 bits, because a 32-bit one could overflow before Saturated sees it:
    // 2147483640 + 10 is stored as 2147483647.
    changeTaskCount_daily(Saturated(int64_t{getDailyTaskCount()} + change));
  } else {
    changeTaskCount_main(Saturated(int64_t{getCurrMainTaskCount()} + change));
    // The stage is chosen from the new count, so that the banner names the stage now offered.
    currState = getCurrState();
  }
  if (canClaim() && !thisTaskTipsHaveShowd()) {
    if (auto* tips = TipsManager::Instance())
      tips->Show(TipType::Task, getTaskDesp());
    else
      engine::Log::Warning("task " + std::to_string(taskId) + " can be claimed, but the scene has no banner");
    // The mark is set with or without a banner, so further reports stay quiet for this day's task
    // or this stage.
    thisTaskTipShowd();
  }
  // Redraws this row only; its place in the list changes at the page's next refresh.
  RefreshView();
}

bool TaskController::canClaim() const {
  if (taskType == TaskType::Daily) return getDailyTaskCount() >= dailyTarget() && !isDailyStateClaimed();
  int32_t state = getCurrState();
  // With no stages getCurrState returns 0, and this test keeps that 0 from being used as an index.
  if (state >= stageCount()) return false;
  return getCurrMainTaskCount() >= mainConditions[size_t(state)] && !isMainStateClaimed(state);
}

bool TaskController::isTaskCompleted() const {
  if (taskType == TaskType::Daily) return isDailyStateClaimed();
  // The mark of the last stage alone decides; a task without stages is never completed.
  return stageCount() > 0 && isMainStateClaimed(stageCount() - 1);
}

int32_t TaskController::getCurrState() const {
  int32_t count = getCurrMainTaskCount();
  // Searches from the top for the highest stage the count has reached. With targets 10, 50 and 100
  // and a count of 60 that is stage 1: it is returned while unclaimed, and stage 2 once it is
  // claimed.
  for (int32_t stage = stageCount() - 1; stage >= 0; --stage) {
    if (mainConditions[size_t(stage)] > count) continue;
    if (!isMainStateClaimed(stage)) return stage;
    // After the last stage has been claimed the result stays on it, so it remains a valid index.
    return std::min(stage + 1, stageCount() - 1);
  }
  // No target has been reached yet, so the first stage is the one to work on.
  return 0;
}

int32_t TaskController::getDailyTaskCount() const { return Store().GetInt(countKey(), 0); }
int32_t TaskController::getCurrMainTaskCount() const { return Store().GetInt(countKey(), 0); }
void TaskController::changeTaskCount_daily(int32_t to) { Store().SetInt(countKey(), to); }
void TaskController::changeTaskCount_main(int32_t to) { Store().SetInt(countKey(), to); }
bool TaskController::isDailyStateClaimed() const { return Store().GetInt(claimedKey(0), 0) == 1; }
bool TaskController::isMainStateClaimed(int32_t state) const { return Store().GetInt(claimedKey(state), 0) == 1; }
void TaskController::stateClaimed_daily() { Store().SetInt(claimedKey(0), 1); }
void TaskController::stateClaimed_main(int32_t state) { Store().SetInt(claimedKey(state), 1); }

int32_t TaskController::getClaimedStateCnt() const {
  int32_t claimed = 0;
  for (int32_t stage = 0; stage < stageCount(); ++stage) claimed += isMainStateClaimed(stage) ? 1 : 0;
  return claimed;
}

int32_t TaskController::getRewardCoin_daily() const {
  int32_t coins = 0;
  // A reward that cannot be read pays 0 coins.
  return TaskList::ToInt(currTask.coins, coins) ? coins : 0;
}

int32_t TaskController::getRewardCoin_main(int32_t state) const {
  auto pieces = TaskList::Pieces(currTask.coins);
  int32_t coins = 0;
  // The negative test must come before the cast to size_t, which would turn -1 into a huge index.
  // A stage without a readable reward pays 0.
  if (state < 0 || size_t(state) >= pieces.size() || !TaskList::ToInt(pieces[size_t(state)], coins)) return 0;
  return coins;
}

bool TaskController::thisTaskTipsHaveShowd() const { return Store().HasKey(showdKey()); }
void TaskController::thisTaskTipShowd() { Store().SetInt(showdKey(), 1); }

void TaskController::OnClaimClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  // The list is refreshed only after a wait, so the button can be clicked again meanwhile; the
  // mark written by the first click makes this test fail.
  if (!canClaim()) return;
  int32_t reward = 0;
  const char* origin = kDailyOrigin;
  // The coins are stored with the mark that they are paid, in one change.
  auto paid = Store().Together();
  if (taskType == TaskType::Main) {
    // The stage is fixed before it is marked, because the mark moves getCurrState on to the next
    // one. Claiming stage 1 of the rewards 20_40_80 pays 40.
    currState = getCurrState();
    stateClaimed_main(currState);
    reward = getRewardCoin_main(currState);
    origin = kMainOrigin;
  } else {
    stateClaimed_daily();
    reward = getRewardCoin_daily();
  }
  // This runs while paid is still in scope, so the coins and the mark above fall into the same
  // change.
  if (auto* manager = GameManager::Instance())
    manager->AddCoins(reward, origin, nullptr, "head");
  else
    engine::Log::Error("task " + std::to_string(taskId) + " was claimed, but the scene has no game manager to pay it");
  // The callback gets copies and not this, so it does not depend on the row still existing when
  // the wait ends.
  TaskType type = taskType;
  // Claiming a daily task is itself progress for the task kClaimsTaskId. That task's own claim is
  // left out, so it does not count itself.
  bool countsAsClaim = type == TaskType::Daily && taskId != kClaimsTaskId;
  engine::Wait(kAfterClaimSeconds).OnComplete([type, countsAsClaim] {
    // Sent before the refresh, so that the list is sorted and drawn with the new count.
    if (countsAsClaim) MessageCenter::sendMsgTaskChange(TaskType::Daily, kClaimsTaskId, 1);
    if (auto* page = Achievements::Instance()) page->refreshTasks(type);
  });
}

void TaskController::OnDailyGoClick() {
  if (taskType != TaskType::Daily) return;
  auto* page = Achievements::Instance();
  // These two tasks lead to today's daily puzzles while they are not finished; after that, and for
  // the other tasks, the button starts a main level.
  if (taskId == 4 || taskId == kClaimsTaskId) {
    bool bothSolved = DailyPage::todayImgIsFinished();
    if (page) page->Hide();
    if (!bothSolved) {
      // The date is read once and used for the level ids and for GotoLevel, so a midnight in
      // between cannot mix two days.
      engine::LocalDate today = engine::Runtime::Get().clock.LocalToday();
      if (ApplicationModel::isLevelUnlocked(DailyPage::LevelId(today, 2))) return;
      // Puzzle 1 is entered until isLevelUnlocked holds for it, then puzzle 2.
      int puzzle = ApplicationModel::isLevelUnlocked(DailyPage::LevelId(today, 1)) ? 2 : 1;
      auto* manager = GameManager::Instance();
      if (!manager) {
        engine::Log::Error("the go button has no game manager to enter today's daily puzzle");
        return;
      }
      manager->GotoLevel(
          GameType::Daily, DailyPage::LevelId(today, puzzle),
          [] {
            if (auto* home = HomePageManager::Instance()) home->Hide();
          },
          nullptr, today);
      return;
    }
  } else if (page) {
    page->Hide();
  }
  if (auto* main = MainPage::Instance())
    main->OnPlayClick();
  else
    engine::Log::Error("the go button has no main page to start the next level");
}

void TaskController::RefreshView() {
  if (taskType == TaskType::Main)
    refresh_Main();
  else
    refresh_Daily();
}

void TaskController::refresh_Daily() {
  // All three are switched off first, so that exactly one of the branches below decides what is
  // visible.
  Show(daily_Go, false);
  Show(daily_Claim, false);
  Show(daily_Claimed, false);
  int32_t target = dailyTarget();
  SetText(coinNum, "+" + std::to_string(getRewardCoin_daily()));
  SetText(taskDesp, getTaskDesp());
  int32_t count = getDailyTaskCount();
  // A count of 7 for a target of 5 reads "5/5". dailyTarget is always positive, which keeps the
  // clamp's bounds in order.
  SetText(proDesp, std::to_string(std::clamp(count, 0, target)) + "/" + std::to_string(target));
  float fill = Fill(count, target);
  if (pro) pro->FillAmount(fill);
  TotalCompletion = fill;
  if (isTaskCompleted()) {
    Show(daily_Claimed, true);
    // The bar stays full, but the value used for sorting drops to 0.
    TotalCompletion = 0;
  } else if (canClaim()) {
    Show(daily_Claim, true);
  } else {
    Show(daily_Go, true);
  }
}

void TaskController::refresh_Main() {
  Show(main_claim, false);
  Show(main_claimed, false);
  Show(main_noClaim, false);
  // Run on each redraw because a claim or a new count may have moved currState, which the texts
  // below depend on.
  parseConditions();
  SetText(taskDesp, getTaskDesp());
  int32_t count = getCurrMainTaskCount();
  auto pieces = TaskList::Pieces(currTask.conditions);
  int32_t target = currState < stageCount() ? mainConditions[size_t(currState)] : 0;
  std::string targetText = size_t(currState) < pieces.size() ? pieces[size_t(currState)] : "0";
  // std::clamp needs an upper bound that is not below the lower one, hence the max.
  SetText(proDesp, std::to_string(std::clamp(count, 0, std::max(target, 0))) + "/" + targetText);
  // With 1 of 3 stages claimed this reads "Etapa 2 de 3"; with all 3 claimed the min holds it at
  // 3.
  SetText(mainState, "Etapa " + std::to_string(std::min(getClaimedStateCnt() + 1, stageCount())) + " de " +
                         std::to_string(stageCount()));
  SetText(coinNum, "+" + std::to_string(getRewardCoin_main(currState)));
  float fill = Fill(count, target);
  if (pro) pro->FillAmount(fill);
  TotalCompletion = fill;
  engine::Node* rewardCoin = GetNode()->Find("reward/coin");
  engine::Node* rewarded = GetNode()->Find("reward/rewarded");
  if (isTaskCompleted()) {
    Show(main_claimed, true);
    TotalCompletion = 0;
    Show(rewardCoin, false);
    Show(rewarded, true);
  } else {
    Show(rewardCoin, true);
    Show(rewarded, false);
    if (canClaim())
      Show(main_claim, true);
    else
      Show(main_noClaim, true);
  }
}

std::string TaskController::getTaskDesp() const {
  if (taskType == TaskType::Main) {
    if (isTaskCompleted()) return kCompletedText;
    // The X stands for the target of the current stage, so the text changes from stage to stage.
    int32_t target = currState < stageCount() ? mainConditions[size_t(currState)] : 0;
    return ReplaceX(currTask.desp, std::to_string(target));
  }
  if (currTask.desp.find('X') == std::string::npos) return currTask.desp;
  // A daily task has a single target, so its conditions text goes in as it is.
  return ReplaceX(currTask.desp, currTask.conditions);
}

void TaskController::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  pro = ctx.Optional<engine::Image>(GetNode(), props, "pro");
  coinNum = ctx.Optional<engine::Text>(GetNode(), props, "coinNum");
  taskDesp = ctx.Optional<engine::Text>(GetNode(), props, "taskDesp");
  proDesp = ctx.Optional<engine::Text>(GetNode(), props, "proDesp");
  mainState = ctx.Optional<engine::Text>(GetNode(), props, "mainState");
  daily_Go = ctx.Optional<engine::Button>(GetNode(), props, "daily_Go");
  daily_Claim = ctx.Optional<engine::Button>(GetNode(), props, "daily_Claim");
  daily_Claimed = ctx.Optional(GetNode(), props, "daily_Claimed");
  main_noClaim = ctx.Optional(GetNode(), props, "main_noClaim");
  main_claim = ctx.Optional<engine::Button>(GetNode(), props, "main_claim");
  main_claimed = ctx.Optional(GetNode(), props, "main_claimed");
}

void TaskController::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  out["taskType"] = taskType == TaskType::Daily ? "daily" : "main";
  out["taskId"] = taskId;
  // This and the completed flag are read from the store at the time of the dump, while currState
  // below is the stage last stored in the field.
  out["canClaim"] = canClaim();
  out["completed"] = isTaskCompleted();
  if (taskType == TaskType::Main) out["currState"] = currState;
}

}  // namespace game
