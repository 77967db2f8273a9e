/*
 * Builds a month grid of daily puzzles from passed-level records and stored unlocks, and turns
 * presses on it into a selected day, an opened puzzle or a rewarded video. Load resolves the
 * layout's nodes and fills buttons_, which Awake then wires, so Load has to come first. gotoDate
 * builds the grid: Refresh, the month arrows and the new-day check in Update end there, and it
 * calls initCell for the days. currDate, set by gotoDate, a cell press or a watched video, is the
 * day that the play and video buttons act on.
 */
#include "game/daily/DailyPage.h"

#include <string_view>

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/ads/StatisticsController.h"
#include "game/ads/VESKADManager.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/core/GameManager.h"
#include "game/daily/DailyDates.h"
#include "game/home/HomePageManager.h"
#include "game/home/PopWindow.h"
#include "game/services/MusicController.h"

namespace game {
namespace {

const engine::Color kOpaqueWhite{1, 1, 1, 1};
const engine::Color kFinishedTint{1, 1, 1, 0.4f};
constexpr int kDayWatchFrames = 30;  // how often an open page looks for a new day
// showPlay compares its label with this text to decide whether the play button is disabled, so the
// wording doubles as the finished state.
constexpr const char* kTerminado = "Terminado";
constexpr const char* kJugar = "Jugar";

// Pairs a key of the layout's "buttons" object with the method its button runs.
struct ButtonRole {
  const char* handler;
  void (DailyPage::*onClick)();
};

// The strings have to match the layout's keys letter for letter, spelling included; a key the
// layout leaves out is skipped in Load.
constexpr ButtonRole kButtonRoles[] = {
    {"OnLastMonthClick", &DailyPage::OnLastMonthClick},
    {"OnNexMonthClick", &DailyPage::OnNexMonthClick},
    {"OnPlayClick", &DailyPage::OnPlayClick},
    {"OnVedioPlayClick", &DailyPage::OnVedioPlayClick},
};

engine::LocalDate Today() { return engine::Runtime::Get().clock.LocalToday(); }

// A null node is ignored here and in the two helpers below, so callers can pass optional layout
// nodes and missing children without checking them.
void SetActive(engine::Node* node, bool active) {
  if (node) node->SetActive(active);
}

void SetActive(const engine::Node* parent, const char* path, bool active) {
  SetActive(parent ? parent->Find(path) : nullptr, active);
}

void SetScale(const engine::Node* parent, const char* path, float scale) {
  if (engine::Node* node = parent ? parent->Find(path) : nullptr) node->LocalScale({scale, scale, 1});
}

// A daily puzzle counts as passed when its own level id is recorded as unlocked; the page keeps no
// separate record of finished days.
bool Passed(const engine::LocalDate& date, int puzzle) {
  return ApplicationModel::isLevelUnlocked(DailyPage::LevelId(date, puzzle));
}

bool VideoReady() {
  auto* ads = VESKADManager::Instance();
  return ads && ads->IsRewardReady("mute", "default");
}

}  // namespace

// The same id is used to look up whether a puzzle is passed and to open it in OnPlayClick, so a
// change of format would cut the page off from progress recorded under the old ids.
std::string DailyPage::LevelId(const engine::LocalDate& date, int puzzle) {
  return DailyDates::DateKey(date) + "-" + std::to_string(puzzle);
}

bool DailyPage::isToday(const engine::LocalDate& date) { return engine::Clock::DaysBetween(date, Today()) == 0; }

// DaysBetween counts from its first date to its second, so a later date gives a negative number:
// with today the 10th, the 12th gives -2.
bool DailyPage::isEarlyToday(const engine::LocalDate& date) { return engine::Clock::DaysBetween(date, Today()) < 0; }

bool DailyPage::isDateFinished(const engine::LocalDate& date) { return Passed(date, 1) && Passed(date, 2); }

bool DailyPage::todayImgIsFinished() { return isDateFinished(Today()); }

// Both halves are exact in binary, so the sum is exactly 0, 0.5 or 1 and initCell can test for a
// half-done day with plain comparisons.
float DailyPage::getProgress(const engine::LocalDate& date) {
  return (Passed(date, 1) ? 0.5f : 0.f) + (Passed(date, 2) ? 0.5f : 0.f);
}

// A date with no stored value reads as 0, which means locked; unlockDateByVedio writes the 1
// tested here under the same key.
bool DailyPage::dateUnlocked(const engine::LocalDate& date) {
  return engine::Prefs::Store().GetInt(GameConstant::DailyDateUnlocked + DailyDates::DateKey(date), 0) == 1;
}

bool DailyPage::isDateCanNext(const engine::LocalDate& date) { return Passed(date, 1) && !Passed(date, 2); }

// Months are compared by their first days, so the day of the month plays no part. The month named
// by DailyStartYear and DailyStartMonth is itself out, because a difference of 0 from start counts
// as out; the month after it is the first one in.
bool DailyPage::dateIsOut(int year, int month) {
  engine::LocalDate first{year, month, 1};
  engine::LocalDate start{GameConstant::DailyStartYear, GameConstant::DailyStartMonth, 1};
  engine::LocalDate today = Today();
  engine::LocalDate current{today.year, today.month, 1};
  // The current month itself is in: a player who steps back a month can always come back.
  return engine::Clock::DaysBetween(start, first) <= 0 || engine::Clock::DaysBetween(first, current) < 0;
}

void DailyPage::unlockDateByVedio(const engine::LocalDate& date) {
  engine::Prefs::Store().SetInt(GameConstant::DailyDateUnlocked + DailyDates::DateKey(date), 1);
}

// The row comes from the days that precede the date in the grid, blanks included. In a month
// starting on Wednesday (startWeek 3) the 4th gives (3 + 4 - 1) / 7 = 0 and the 5th gives 7 / 7 =
// 1, the Sunday that opens the second row.
void DailyPage::calcuPosition(const engine::LocalDate& date, int startWeek, int& row, int& colum) {
  colum = DailyDates::Weekday(date);
  row = (startWeek + date.day - 1) / kWeekDays;
}

bool DailyPage::canDateEnter() const { return engine::Clock::DaysBetween(Today(), currDate) <= 0; }

void DailyPage::Awake() {
  if (!ClaimInstance()) return;
  for (const auto& wired : buttons_) {
    wired.button->SetListener([this, onClick = wired.onClick] { (this->*onClick)(); });
  }
  if (giftRewards) {
    rewardsWindow_ = giftRewards->GetComponent<PopWindow>();
    giftRewards->SetActive(false);
    // The back key closes the gift's window unpaid: the gift waits, closed, to be opened again.
    if (auto* back = giftRewards->GetComponent<engine::BackHandler>()) {
      back->onBack.Assign([this] {
        // Once the gift is paid the back key does nothing here, so the window is not closed a
        // second time from this handler.
        if (rewardPaid_) return;
        hideRewards();
        if (giftsAfterWindow_) giftsAfterWindow_();
      });
    }
  }
  if (rows.empty()) engine::Log::Warning("the daily page " + GetNode()->Path() + " has no calendar rows");
}

// Counts frames so that the date is compared once every kDayWatchFrames updates. Nothing happens
// before the first gotoDate, which is what currYear 0 stands for.
void DailyPage::Update() {
  if (++frames_ < kDayWatchFrames) return;
  frames_ = 0;
  engine::LocalDate today = Today();
  if (today == builtOn_ || currYear == 0) return;
  // A page left open across midnight shows the new day, unless a reward is being taken.
  if (giftRewards && giftRewards->ActiveSelf()) return;
  // builtOn_ still holds the old day here, so this asks whether the page showed what was then the
  // current month. Such a page follows today into a new month through Refresh, while a player
  // browsing an older month stays on it and only has it rebuilt.
  bool showedCurrentMonth = currYear == builtOn_.year && currMonth == builtOn_.month;
  if (showedCurrentMonth || dateIsOut(currYear, currMonth))
    Refresh();
  else
    gotoDate(currYear, currMonth);
}

void DailyPage::Refresh() {
  engine::LocalDate month = EnterFromPlay ? currDate : Today();
  currYear = month.year;
  currMonth = month.month;
  gotoDate(currYear, currMonth);
}

// Gives null for a row outside the layout or an empty entry. The column is not checked against
// kWeekDays, so callers pass a weekday from 0 to 6.
engine::Node* DailyPage::cellAt(int row, int colum) const {
  if (row < 0 || row >= int(rows.size()) || !rows[size_t(row)]) return nullptr;
  return rows[size_t(row)]->Child(size_t(colum));
}

// Works from currYear and currMonth, so it answers for the month on show; gotoDate sets both
// before it calls this.
engine::Node* DailyPage::dayCell(int day) const {
  if (currYear == 0 || day < 1 || day > DailyDates::DaysInMonth(currYear, currMonth)) return nullptr;
  int row = 0, colum = 0;
  calcuPosition({currYear, currMonth, day}, DailyDates::Weekday({currYear, currMonth, 1}), row, colum);
  return cellAt(row, colum);
}

// Rebuilds the whole grid for a month, picks a day and updates the buttons, title, progress bar
// and gifts to match. A month outside 1 to 12 is logged and leaves the grid as it was. The range
// of dateIsOut is not tested here; stepMonth does that before calling.
void DailyPage::gotoDate(int year, int month) {
  if (month < 1 || month > 12) {
    engine::Log::Error(engine::Log::Cat("the daily page cannot show month ", month, " of ", year));
    return;
  }
  // The arrows and the cells' lookup go by the month shown.
  currYear = year;
  currMonth = month;
  // Update compares this with the clock, so it is renewed on each build, even when the month stays
  // the same.
  builtOn_ = Today();
  int days = DailyDates::DaysInMonth(year, month);
  int startWeek = DailyDates::Weekday({year, month, 1});
  // Months start on different weekdays and differ in length, so every cell is hidden first and
  // only those that get a day are shown again.
  for (engine::Node* row : rows)
    for (size_t i = 0; row && i < size_t(kWeekDays); ++i) SetActive(row->Child(i), false);
  cellDays_.clear();
  // The cells are about to take other days, so the old selection must not be used to restore a
  // colour.
  lastSelectCell = nullptr;

  int finishedDays = 0;
  for (int day = 1; day <= days; ++day) {
    engine::LocalDate date{year, month, day};
    int row = 0, colum = 0;
    calcuPosition(date, startWeek, row, colum);
    engine::Node* cell = cellAt(row, colum);
    if (!cell) {
      engine::Log::Error(engine::Log::Cat("the daily page has no cell for row ", row, ", column ", colum));
      continue;
    }
    cell->SetActive(true);
    bool finished = false;
    initCell(cell, date, finished);
    if (finished) ++finishedDays;
  }

  // The latest unfinished day up to today, else today, else the month's last day.
  int picked = 0;
  // Walks back from the month's end and stops at the first day that is neither in the future nor
  // finished. With today the 15th and the 14th and 15th finished, an unfinished 13th is picked.
  for (int day = days; day >= 1 && !picked; --day) {
    engine::LocalDate date{year, month, day};
    if (isEarlyToday(date)) continue;
    if (!isDateFinished(date)) picked = day;
  }
  for (int day = 1; day <= days && !picked; ++day)
    if (isToday({year, month, day})) picked = day;
  if (!picked) picked = days;
  // Has to be set before the button choice below, which reads currDate.
  currDate = {year, month, picked};
  lastSelectCell = dayCell(picked);

  if (isDateFinished(currDate))
    showPlay(kTerminado);
  else if (isToday(currDate) || dateUnlocked(currDate))
    showPlay(kJugar);
  else
    showVideoPlay();

  if (lastSelectCell) {
    auto found = cellDays_.find(lastSelectCell);
    // selectCell needs the day behind the selected cell to give its number the resting colour
    // again when another cell is pressed.
    if (found != cellDays_.end()) lastSelectDay_ = found->second;
    // Both frames are switched on because initCell left just one of their parents active, so only
    // the matching frame is seen.
    SetActive(lastSelectCell, "completed/selected", true);
    SetActive(lastSelectCell, "uncompleted/selected", true);
    numbColor(lastSelectCell, kOpaqueWhite);
  }
  if (currDateTxt) currDateTxt->SetText(DailyDates::MonthTitle(currDate.year, currDate.month));
  // The month was checked above, so days is at least 28 and the division is sound; 15 finished
  // days of 30 fill the bar to 0.5.
  if (currProgress) currProgress->FillAmount(float(finishedDays) / float(days));
  checkLeftRightBtn();
  refreshGifts(days, finishedDays, currDate);
}

// Puts every part of a reused cell into a known state for the new day, records that day in
// cellDays_ and reports through finished whether both puzzles are passed.
void DailyPage::initCell(engine::Node* cell, const engine::LocalDate& date, bool& finished) {
  CellDay day{date, isToday(date), isEarlyToday(date), isDateFinished(date), false};
  float progress = getProgress(date);
  day.half = progress > 0 && progress < 1;
  finished = day.finished;
  cellDays_[cell] = day;

  std::string number = std::to_string(date.day);
  for (const char* path : {"uncompleted/numb", "completed/numb"})
    if (engine::Node* label = cell->Find(path))
      if (auto* text = label->GetComponent<engine::Text>()) text->SetText(number);
  SetScale(cell, "uncompleted/selected", 1);
  if (engine::Node* pro = cell->Find("uncompleted/circle/pro"))
    if (auto* image = pro->GetComponent<engine::Image>()) image->FillAmount(progress);
  SetActive(cell, "completed/selected", false);
  SetActive(cell, "uncompleted/selected", false);
  SetActive(cell, "uncompleted/circle", day.half);
  // Cells serve other days in other months: today's colour is put back as well.
  numbColor(cell, restingColor(day));
  SetActive(cell, "completed", day.finished);
  SetActive(cell, "uncompleted", !day.finished);
  // A half-done day also shows its progress circle, and its selection frame is drawn at three
  // quarters of the size; the reset to 1 above undoes this when the cell gets another day.
  if (day.half) SetScale(cell, "uncompleted/selected", 0.75f);

  auto* button = cell->GetComponent<engine::Button>();
  if (!button) {
    engine::Log::Warning("the day cell " + cell->Path() + " has no button");
    return;
  }
  // The handler holds its own copy of day, so today, future, finished and half stay as they were
  // at the last build. Progress made since then reaches the cell only through a rebuild.
  button->SetListener([this, cell, day] { onCellClick(cell, day); });
}

// Today is tested first and has its own colour; of the other days, future ones take earlyColor and
// past ones laterColor.
engine::Color DailyPage::restingColor(const CellDay& day) const {
  if (day.today) return todayColor_;
  return day.future ? earlyColor : laterColor;
}

void DailyPage::numbColor(engine::Node* cell, engine::Color color) {
  engine::Node* label = cell ? cell->Find("uncompleted/numb") : nullptr;
  if (auto* text = label ? label->GetComponent<engine::Text>() : nullptr) text->SetColor(color);
}

void DailyPage::showPlay(const char* label) {
  if (playBtn) {
    if (engine::Node* content = playBtn->Find("content"))
      if (auto* text = content->GetComponent<engine::Text>()) text->SetText(label);
    // A finished day has nothing left to play: its button fades back and takes no press.
    bool finished = std::string_view(label) == kTerminado;
    if (auto* image = playBtn->GetComponent<engine::Image>()) image->SetColor(finished ? kFinishedTint : kOpaqueWhite);
    if (auto* button = playBtn->GetComponent<engine::Button>()) button->Interactable(!finished);
    // Off and on again: its entrance plays afresh.
    playBtn->SetActive(false);
    playBtn->SetActive(true);
  }
  SetActive(vedioPlayBtn, false);
}

// Hides the "loading ads" hint at first; OnVedioPlayClick shows it when a press finds no video
// ready.
void DailyPage::showVideoPlay() {
  SetActive(playBtn, false);
  SetActive(vedioPlayBtn, true);
  SetActive(vedioPlayBtn, "loading ads", false);
}

// Makes the pressed day the current one and offers the button that fits it. Future days ignore the
// press without a sound, so currDate cannot move past today from here.
void DailyPage::onCellClick(engine::Node* cell, const CellDay& day) {
  if (day.future) return;
  MusicController::PlayMusicByName("button", 1, 1);
  SetActive(vedioPlayBtn, false);
  SetActive(playBtn, true);
  // A past day with one puzzle done plays on from its cell without a video.
  if (day.finished)
    showPlay(kTerminado);
  else if (day.half || day.today || dateUnlocked(day.date))
    showPlay(kJugar);
  else
    showVideoPlay();
  currDate = day.date;
  // lastSelectDay_ must still describe the previous cell during this call, since selectCell uses
  // it to restore that cell's colour. It is replaced only afterwards.
  selectCell(cell, day.half);
  lastSelectDay_ = day;

  // A second press during the punch could otherwise start from a cell that is still scaled and
  // leave it at the wrong size.
  engine::Runtime::Get().Tweens().Kill(cell);
  cell->LocalScale({1, 1, 1});
  engine::DOPunchScale(cell, {0.5f, 0.5f, 0.5f}, kCellPunchSeconds, 3, 1).SetEase(engine::Ease::Linear);
}

void DailyPage::selectCell(engine::Node* cell, bool half) {
  for (engine::Node* row : rows)
    for (size_t i = 0; row && i < size_t(kWeekDays); ++i) {
      SetActive(row->Child(i), "completed/selected", false);
      SetActive(row->Child(i), "uncompleted/selected", false);
    }
  // The old number is restored before the new one turns white. In the other order, pressing the
  // selected cell again would leave its number in the resting colour.
  if (lastSelectCell) numbColor(lastSelectCell, restingColor(lastSelectDay_));
  lastSelectCell = cell;
  numbColor(cell, kOpaqueWhite);
  SetActive(cell, "completed/selected", true);
  SetActive(cell, "uncompleted/selected", true);
  SetScale(cell, "uncompleted/selected", half ? 0.75f : 1.f);
}

// An arrow is shown only if the month it leads to is in the calendar, so on the current month the
// next arrow is hidden.
void DailyPage::checkLeftRightBtn() {
  engine::LocalDate before = DailyDates::AddMonths(currYear, currMonth, -1);
  engine::LocalDate after = DailyDates::AddMonths(currYear, currMonth, 1);
  SetActive(lastBtn, !dateIsOut(before.year, before.month));
  SetActive(nextBtn, !dateIsOut(after.year, after.month));
}

void DailyPage::stepMonth(int months) {
  MusicController::PlayMusicByName("button", 1, 1);
  engine::LocalDate month = DailyDates::AddMonths(currYear, currMonth, months);
  // The target is tested before currYear and currMonth change, so a refused step leaves the month
  // on show untouched.
  if (dateIsOut(month.year, month.month)) return;
  MusicController::PlayMusicByName("button", 1, 1);
  currYear = month.year;
  currMonth = month.month;
  gotoDate(currYear, currMonth);
}

void DailyPage::OnLastMonthClick() { stepMonth(-1); }

void DailyPage::OnNexMonthClick() { stepMonth(1); }

// Opens the first puzzle of currDate that is not passed, or nothing when the second one is. It
// refuses future days only; whether a past day needs a video first is settled by which button the
// page shows.
void DailyPage::OnPlayClick() {
  if (!canDateEnter()) return;
  MusicController::PlayMusicByName("button", 1, 1);
  if (Passed(currDate, 2)) return;
  auto* manager = GameManager::Instance();
  if (!manager) {
    engine::Log::Error("the daily page cannot open a puzzle: the scene has no game manager");
    return;
  }
  // The second puzzle follows the first: with puzzle 1 of 5 March 2022 passed, the id is
  // 20220305-2, otherwise 20220305-1.
  std::string id = LevelId(currDate, Passed(currDate, 1) ? 2 : 1);
  manager->GotoLevel(
      GameType::Daily, id,
      [] {
        if (auto* home = HomePageManager::Instance()) home->Hide();
      },
      nullptr, currDate);
}

void DailyPage::OnVedioPlayClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  if (!canDateEnter()) return;
  bool ready = VideoReady();
  SetActive(vedioPlayBtn, "loading ads", !ready);
  auto* manager = GameManager::Instance();
  if (ready && manager) {
    // The video may end after the page is gone, so the callback holds a Ref and asks it for the
    // page instead of capturing this.
    engine::Ref<DailyPage> self(this);
    engine::LocalDate date = currDate;
    manager->ShowReward(GameConstant::DailyLevelVedio, [self, date](bool result) {
      if (!result) return;
      // The unlock is stored before the page is looked up, so a watched video counts even when no
      // page is left to open the puzzle.
      unlockDateByVedio(date);
      auto* page = self.Get();
      if (!page) return;
      page->currDate = date;  // the day the video was for, whatever the page did meanwhile
      page->OnPlayClick();
    });
  }
  // Reached whether or not a video was ready, so this counts presses on days that can be entered,
  // not videos shown.
  StatisticsController::Log(GameConstant::VedioButtonClic, {{"position", std::string(GameConstant::DailyLevelVedio)}});
}

std::string DailyPage::cellState(const engine::Node* cell) const {
  if (!cell || !cell->ActiveSelf()) return "hidden";
  auto found = cellDays_.find(cell);
  // gotoDate clears cellDays_ on each build, so a cell without an entry has no day in the month
  // shown.
  if (found == cellDays_.end()) return "hidden";
  const CellDay& day = found->second;
  std::string state = day.finished ? "done" : day.half ? "half" : day.future ? "future" : "open";
  engine::Node* frame = cell->Find(day.finished ? "completed/selected" : "uncompleted/selected");
  if (frame && frame->ActiveInHierarchy()) state += " selected";
  return state;
}

// Reads the layout into the fields. Single nodes are optional and the colours keep their defaults
// when absent, while missing list entries and malformed gift numbers are logged.
void DailyPage::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  PageBase::Load(props, ctx);
  auto nodes = [&](const char* key, std::vector<engine::Node*>& out) {
    out.clear();
    auto it = props.find(key);
    if (it == props.end() || !it->is_array()) return;
    for (const auto& ref : *it) {
      engine::Node* found = ctx.Resolve(GetNode(), ref);
      if (found)
        out.push_back(found);
      else
        engine::Log::Error(engine::Log::Cat("layout: the daily page's ", key, " entry ", ref.dump(), " is missing"));
    }
  };
  // The list is replaced whole or not at all. Entries that are not whole numbers are dropped
  // before the count, so [2, 10, "x", 30] yields three numbers, is logged and leaves the previous
  // values in place.
  auto ints = [&](const char* key, std::vector<int32_t>& out) {
    auto it = props.find(key);
    if (it == props.end()) return;
    std::vector<int32_t> read;
    if (it->is_array())
      for (const auto& v : *it)
        if (v.is_number_integer()) read.push_back(v.get<int32_t>());
    if (read.size() == size_t(kGiftCount))
      out = read;
    else
      engine::Log::Error(engine::Log::Cat("layout: the daily page's ", key, " needs ", kGiftCount, " whole numbers"));
  };
  nodes("rows", rows);
  lastBtn = ctx.Optional(GetNode(), props, "lastBtn");
  nextBtn = ctx.Optional(GetNode(), props, "nextBtn");
  playBtn = ctx.Optional(GetNode(), props, "playBtn");
  vedioPlayBtn = ctx.Optional(GetNode(), props, "vedioPlayBtn");
  currDateTxt = ctx.Optional<engine::Text>(GetNode(), props, "currDateTxt");
  currProgress = ctx.Optional<engine::Image>(GetNode(), props, "currProgress");
  EnterFromPlay = engine::layout::Get<bool>(props, "EnterFromPlay", false);
  if (props.contains("earlyColor")) earlyColor = engine::layout::ToColor(props["earlyColor"], earlyColor);
  if (props.contains("laterColor")) laterColor = engine::layout::ToColor(props["laterColor"], laterColor);
  if (props.contains("todayColor")) todayColor_ = engine::layout::ToColor(props["todayColor"], todayColor_);
  nodes("gifts", gifts);
  if (gifts.size() != size_t(kGiftCount))
    engine::Log::Error(engine::Log::Cat("layout: the daily page has ", gifts.size(), " gifts instead of ", kGiftCount));
  endDays = ctx.Optional<engine::Text>(GetNode(), props, "endDays");
  ints("giftsIntervals", giftsIntervals);
  ints("giftsReward", giftsReward);
  giftRewards = ctx.Optional(GetNode(), props, "giftRewards");

  // Emptied first so that loading again does not list a button twice.
  buttons_.clear();
  auto paths = props.find("buttons");
  if (paths == props.end() || !paths->is_object()) return;
  for (const auto& role : kButtonRoles) {
    if (!paths->contains(role.handler)) continue;
    if (auto* button = ctx.Optional<engine::Button>(GetNode(), *paths, role.handler))
      buttons_.push_back({button, role.onClick});
    else
      engine::Log::Warning(engine::Log::Cat("layout: the daily page has no button for ", role.handler));
  }
}

void DailyPage::Dump(nlohmann::json& out) const {
  PageBase::Dump(out);
  out["currDate"] = DailyDates::DateKey(currDate);
  out["currYear"] = currYear;
  out["currMonth"] = currMonth;
}

}  // namespace game
