#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pack {

inline constexpr int kMainLevelCount = 1473;

// A main level id: its number, 1 to kMainLevelCount, in decimal without leading zeros.
bool IsMainId(std::string_view id);
// A daily puzzle's two-year cycled id: "0" (even years) or "2" (odd years), the date as MMDD
// (29 February included), "-" and the puzzle number 1 or 2: "00307-1".
bool IsDailyId(std::string_view id);

std::vector<std::string> AllMainIds();
// Every cycled id: both parities of 366 dates with two puzzles each.
std::vector<std::string> AllDailyIds();

}  // namespace pack
