/*
 * Defines the two forms of level id, with a test and a full list for each. The tests and the lists
 * share kMainLevelCount and kDaysInMonth, so each list holds just the ids its test accepts.
 */
#include "tools/lumo-pack/LevelIds.h"

#include <charconv>
#include <cstdio>

namespace pack {
namespace {

constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

int Number(std::string_view digits) {
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

}  // namespace

bool IsMainId(std::string_view id) {
  // AllDigits comes first because it refuses the empty id, which has no id[0]. The limit of four
  // digits also keeps the value within an int.
  if (!AllDigits(id) || id[0] == '0' || id.size() > 4) return false;
  return Number(id) <= kMainLevelCount;
}

bool IsDailyId(std::string_view id) {
  if (id.size() != 7 || (id[0] != '0' && id[0] != '2') || id[5] != '-' || (id[6] != '1' && id[6] != '2')) return false;
  std::string_view month = id.substr(1, 2), day = id.substr(3, 2);
  if (!AllDigits(month) || !AllDigits(day)) return false;
  int m = Number(month), d = Number(day);
  // The month is tested before it indexes the table. "00230-1" gives m 2 and d 30, and fails
  // against 29.
  return m >= 1 && m <= 12 && d >= 1 && d <= kDaysInMonth[m - 1];
}

std::vector<std::string> AllMainIds() {
  std::vector<std::string> ids;
  for (int n = 1; n <= kMainLevelCount; ++n) ids.push_back(std::to_string(n));
  return ids;
}

std::vector<std::string> AllDailyIds() {
  std::vector<std::string> ids;
  for (char parity : {'0', '2'}) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= kDaysInMonth[m - 1]; ++d) {
        for (char puzzle : {'1', '2'}) {
          char id[16];
          std::snprintf(id, sizeof id, "%c%02d%02d-%c", parity, m, d, puzzle);
          ids.push_back(id);
        }
      }
    }
  }
  return ids;
}

}  // namespace pack
