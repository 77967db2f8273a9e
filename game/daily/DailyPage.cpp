#include "game/daily/DailyPage.h"

#include <cstdio>

#include "engine/scene/Runtime.h"
#include "game/core/ApplicationModel.h"

namespace game {

std::string DailyPage::LevelId(const engine::LocalDate& date, int puzzle) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%d", date.year, date.month, date.day, puzzle);
  return text;
}

bool DailyPage::isDateFinished(const engine::LocalDate& date) {
  return ApplicationModel::isLevelUnlocked(LevelId(date, 1)) && ApplicationModel::isLevelUnlocked(LevelId(date, 2));
}

bool DailyPage::todayImgIsFinished() { return isDateFinished(engine::Runtime::Get().clock.LocalToday()); }

bool DailyPage::isDateCanNext(const engine::LocalDate& date) {
  return ApplicationModel::isLevelUnlocked(LevelId(date, 1)) && !ApplicationModel::isLevelUnlocked(LevelId(date, 2));
}

}  // namespace game
