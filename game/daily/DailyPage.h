#pragma once

#include <string>

#include "engine/core/Clock.h"
#include "game/home/PageBase.h"

namespace game {

// The daily page of the home screen: the calendar of daily puzzles, two a day.
class DailyPage : public PageBase, public engine::SingleInstance<DailyPage> {
 public:
  // The id of a date's puzzle: yyyyMMdd-1 or yyyyMMdd-2.
  static std::string LevelId(const engine::LocalDate& date, int puzzle);
  // Both puzzles of the date are passed.
  static bool isDateFinished(const engine::LocalDate& date);
  static bool todayImgIsFinished();
  // The first puzzle is passed and the second not yet: the second follows the first.
  static bool isDateCanNext(const engine::LocalDate& date);

  std::string_view TypeName() const override { return "DailyPage"; }

 protected:
  void Awake() override { ClaimInstance(); }
};

}  // namespace game
