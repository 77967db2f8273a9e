#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/home/PageBase.h"

namespace game {

class PopWindow;

// The daily page of the home screen: one month of daily puzzles (two a day) as a calendar of
// day cells, the play button of the selected day, the video that opens a past day, and the
// row of four monthly gifts for the days finished in the month with their reward window
// (DailyGifts.cpp).
class DailyPage : public PageBase, public engine::SingleInstance<DailyPage> {
 public:
  static constexpr int kWeekDays = 7;
  static constexpr int kGiftCount = 4;
  static constexpr float kCellPunchSeconds = 0.35f;
  static constexpr float kGiftOpenSeconds = 0.5f;
  static constexpr float kInfoSeconds = 2;
  static constexpr float kClaimDelaySeconds = 3;
  static constexpr float kVideoDelaySeconds = 1;
  static constexpr float kArrowPunchSeconds = 0.5f;

  // The calendar rows, top to bottom; each has 7 day cells as children, Sunday first.
  std::vector<engine::Node*> rows;
  engine::Node* lastBtn = nullptr;
  engine::Node* nextBtn = nullptr;
  engine::Node* playBtn = nullptr;       // its child "content" is the label
  engine::Node* vedioPlayBtn = nullptr;  // its child "loading ads" shows when no video is ready
  engine::Text* currDateTxt = nullptr;
  engine::Image* currProgress = nullptr;
  engine::LocalDate currDate;
  int32_t currYear = 0;
  int32_t currMonth = 0;
  // Refresh opens the month of currDate instead of the current month.
  bool EnterFromPlay = false;
  engine::Color earlyColor{1, 1, 1, 0.35f};  // day numbers of future days
  engine::Color laterColor{1, 1, 1, 1};      // day numbers of past days
  engine::Node* lastSelectCell = nullptr;

  std::vector<engine::Node*> gifts;  // children "Gift", "Image", "claimed", "info"
  engine::Text* endDays = nullptr;
  std::vector<int32_t> giftsIntervals{2, 10, 20, 30};  // the last gift takes the month's days
  std::vector<int32_t> giftsReward{50, 100, 150, 200};
  engine::Node* giftRewards = nullptr;

  // The id of a date's puzzle: yyyyMMdd-1 or yyyyMMdd-2.
  static std::string LevelId(const engine::LocalDate& date, int puzzle);
  static bool isToday(const engine::LocalDate& date);
  // The date lies after today.
  static bool isEarlyToday(const engine::LocalDate& date);
  // Both puzzles of the date are passed.
  static bool isDateFinished(const engine::LocalDate& date);
  static bool todayImgIsFinished();
  // 0.5 for each passed puzzle of the date.
  static float getProgress(const engine::LocalDate& date);
  static bool dateUnlocked(const engine::LocalDate& date);
  // The first puzzle is passed and the second not yet: the second follows the first.
  static bool isDateCanNext(const engine::LocalDate& date);
  // Outside the calendar: February 2022 up to the current month can be shown.
  static bool dateIsOut(int year, int month);
  static void unlockDateByVedio(const engine::LocalDate& date);
  // Row and column of a date in a month whose first day falls on startWeek (Sunday 0).
  static void calcuPosition(const engine::LocalDate& date, int startWeek, int& row, int& colum);
  // The selected day is not in the future.
  bool canDateEnter() const;

  void Refresh() override;
  void gotoDate(int year, int month);
  void initCell(engine::Node* cell, const engine::LocalDate& date, bool& finished);
  void checkLeftRightBtn();
  void OnLastMonthClick();
  void OnNexMonthClick();
  void OnPlayClick();
  void OnVedioPlayClick();

  // Gifts (DailyGifts.cpp).
  void refreshGifts(int totalDays, int finishedDays, const engine::LocalDate& date);
  static std::string giftKey(int giftId, const engine::LocalDate& date);
  static bool giftClaimed(int giftId, const engine::LocalDate& date);
  static void claimGift(int giftId, const engine::LocalDate& date);
  // Opens the reward window of a gift; onClaimed runs once the gift has been paid.
  void OnGiftClick(int giftId, const engine::LocalDate& date, std::function<void()> onClaimed);
  // The multiplier the slider stopped on: the number after the "x" of the first visible label
  // under the window's video button, 1 when there is none.
  int rewardMultiplier() const;
  int giftThreshold(int giftId, int totalDays) const;
  int giftCoins(int giftId) const;
  // The state of a gift after the last refresh: "locked", "open" or "claimed".
  std::string giftState(int giftId) const;
  // What a day cell shows: "hidden", or "done", "half", "open" or "future" followed by
  // " selected" on the selected cell.
  std::string cellState(const engine::Node* cell) const;
  engine::Node* cellAt(int row, int colum) const;
  // The cell of a day of the month shown, or null.
  engine::Node* dayCell(int day) const;

  std::string_view TypeName() const override { return "DailyPage"; }
  void Load(const nlohmann::json& props, const engine::LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  // What a day cell's handler keeps from initCell.
  struct CellDay {
    engine::LocalDate date;
    bool today = false, future = false, finished = false, half = false;
  };
  void onCellClick(engine::Node* cell, const CellDay& day);
  void showPlay(const char* label);
  void showVideoPlay();
  void selectCell(engine::Node* cell, bool half);
  static void numbColor(engine::Node* cell, engine::Color color);
  // The colour of a day number that is not selected.
  engine::Color restingColor(const CellDay& day) const;
  void stepMonth(int months);

  // The reward window: a gift is paid once, by the plain claim or by a video, never both.
  void onGiftTap(int giftId, int totalDays, int finishedDays, engine::LocalDate date);
  void onClaimClick(int giftId, engine::LocalDate date, std::function<void()> onClaimed);
  void onRewardVideoClick(int giftId, engine::LocalDate date, std::function<void()> onClaimed);
  void onRewardVideoClosed(bool result, int giftId, engine::LocalDate date, std::function<void()> onClaimed);
  void startRewardVideo(int giftId, engine::LocalDate date, std::function<void()> onClaimed);
  // Pays the gift unless it is paid already: the claim record, then the coins.
  bool payGift(int giftId, const engine::LocalDate& date, int32_t coins);
  void hideRewards();
  engine::Node* rewardsChild(const char* path) const;

  // Buttons whose handlers the layout names.
  struct WiredButton {
    engine::Button* button;
    void (DailyPage::*onClick)();
  };
  std::vector<WiredButton> buttons_;
  engine::Color todayColor_{1, 0.788f, 0.235f, 1};  // the layout's colour of today's number
  std::unordered_map<const engine::Node*, CellDay> cellDays_;
  CellDay lastSelectDay_;
  engine::LocalDate builtOn_;  // today when the grid was last built
  int frames_ = 0;
  std::array<bool, kGiftCount> giftOpened_{};
  std::array<std::string, kGiftCount> giftStates_;
  bool rewardPaid_ = false;  // this opening of the reward window has paid
  bool vedioPressed_ = false;
  int windowSerial_ = 0;                    // tells the timers of an earlier opening of the window from this one
  std::function<void()> giftsAfterWindow_;  // shows the gifts again once the window goes
  PopWindow* rewardsWindow_ = nullptr;
};

}  // namespace game
