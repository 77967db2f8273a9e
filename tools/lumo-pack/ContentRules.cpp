/*
 * Applies the rules that need several pictures or levels at once: no subject twice on a level, no
 * main word twice, no two levels sharing two pictures, and no daily word back too soon. SubjectsOf
 * reduces a picture source to a set of subject names, and CheckContentRules compares these sets
 * instead of file names. One pass checks each level against those before it and gathers the daily
 * words, which are compared once all their days are known. Daily ids must have been validated
 * first, as their digits are read without a check.
 */
#include "tools/lumo-pack/ContentRules.h"

#include <algorithm>
#include <map>
#include <utility>

namespace pack {
namespace {

// The set prefix is dropped, so noto-1f431 and fluent-1f431 are one subject.
constexpr std::string_view kEmojiSets[] = {"noto-", "openmoji-", "fluent-"};
constexpr std::string_view kIconPrefix = "gi-";

// Parts of an emoji sequence that change how a drawing looks, not what it shows.
bool IsModifier(std::string_view part) {
  static const std::set<std::string_view> kParts = {
      "1f3fb", "1f3fc", "1f3fd", "1f3fe", "1f3ff",  // skin tones
      "fe0f",  "fe0e",  "2640",  "2642",            // variation selectors, genders
      "1f9b0", "1f9b1", "1f9b2", "1f9b3", "27a1",   // hair, facing right
  };
  return kParts.count(part) > 0;
}

// Gender and age variants of one drawing, and recolours or near copies, as one name each.
const std::map<std::string, std::string, std::less<>>& Aliases() {
  // Built on first use and then shared. A code is looked up once, so each entry must give the
  // final name: a value that is itself a key would not be followed.
  static const std::map<std::string, std::string, std::less<>> kAliases = [] {
    std::map<std::string, std::string, std::less<>> map = {
        {"1f468", "1f9d1"}, {"1f469", "1f9d1"}, {"1f466", "1f9d2"}, {"1f467", "1f9d2"}, {"1f474", "1f9d3"},
        {"1f475", "1f9d3"}, {"1f934", "1fac5"}, {"1f478", "1fac5"}, {"1f57a", "1f483"}, {"1f472", "1f9d1"},
        {"1f936", "1f385"}, {"1f9d4", "1f9d1"}, {"1f471", "1f9d1"},
    };
    const std::pair<const char*, const char*> kFamilies[] = {
        {"heart",
         "2764 1f9e1 1f49b 1f49a 1f499 1f49c 1f5a4 1f90d 1f90e 1fa75 1fa76 1fa77 2665 1f496 1f497 1f493 1f495 1f49e "
         "1f49d 1f498 1f49f 2763"},
        {"circle", "1f534 1f7e0 1f7e1 1f7e2 1f535 1f7e3 1f7e4 26ab 26aa"},
        {"square", "1f7e5 1f7e7 1f7e8 1f7e9 1f7e6 1f7ea 1f7eb 2b1b 2b1c 25fc 25fb 25fe 25fd 25aa 25ab"},
        {"book", "1f4d5 1f4d7 1f4d8 1f4d9"},
        {"apple", "1f34e 1f34f"},
        {"clock",
         "1f550 1f551 1f552 1f553 1f554 1f555 1f556 1f557 1f558 1f559 1f55a 1f55b 1f55c 1f55d 1f55e "
         "1f55f 1f560 1f561 1f562 1f563 1f564 1f565 1f566 1f567"},
        {"moon", "1f311 1f312 1f313 1f314 1f315 1f316 1f317 1f318 1f31a 1f31b 1f31c 1f31d"},
        {"diamond", "1f536 1f537 1f538 1f539"},
        {"triangle", "1f53a 1f53b"},
        {"catface", "1f63a 1f638 1f639 1f63b 1f63c 1f63d 1f640 1f63f 1f63e"},
        {"monkeyface", "1f648 1f649 1f64a"},
        {"tree", "1f332 1f333"},
        {"car", "1f697 1f699 1f698"},
        {"note", "1f3b5 1f3b6"},
        {"globe", "1f30d 1f30e 1f30f"},
        {"pointing", "261d 1f446 1f447 1f448 1f449"},
        {"phone", "1f4f1 1f4f2"},
        {"camera", "1f4f7 1f4f8"},
        {"banknote", "1f4b4 1f4b5 1f4b6 1f4b7"},
        {"envelope", "2709 1f4e7 1f4e8 1f4e9"},
        {"mailbox", "1f4ea 1f4eb 1f4ec 1f4ed"},
        {"lock", "1f512 1f513 1f50f 1f510"},
        {"speaker", "1f508 1f509 1f50a 1f507"},
        {"bellmark", "1f514 1f515"},
        {"plainflag", "1f3f3 1f3f4"},
        {"suncloud", "26c5 1f324 1f325 1f326"},
        {"bus", "1f68c 1f68d"},
        {"police", "1f693 1f694"},
        {"taxi", "1f695 1f696"},

    };
    // Codes are split at single spaces, so a list spread over two literals needs a space at the
    // seam, or two codes join into one key. emplace leaves an earlier entry in place.
    for (auto [family, members] : kFamilies) {
      std::string_view rest = members;
      while (!rest.empty()) {
        size_t end = rest.find(' ');
        map.emplace(std::string(rest.substr(0, end)), family);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      }
    }
    return map;
  }();
  return kAliases;
}

bool IsRegionalIndicator(std::string_view part) {
  return part.size() == 5 && part.substr(0, 4) >= "1f1e" && part.substr(0, 4) <= "1f1f";
}

// Skips the joiner and looks up each remaining part's alias, so 1f468-200d-1f680 and
// 1f469-200d-1f680 both give e:1f9d1 and e:1f680.
void AddEmojiSubjects(std::string_view code, std::set<std::string>& into) {
  std::vector<std::string_view> parts = Split(code, '-');
  // Flags and keycaps are one thing each, though made of several code points.
  bool flag = std::all_of(parts.begin(), parts.end(), IsRegionalIndicator) ||
              (parts.size() > 2 && parts[0] == "1f3f4" && parts[1].substr(0, 3) == "e00");
  // Taken part by part, 1f1ea-1f1f8 and 1f1f8-1f1ea would give the same two subjects, though they
  // are different flags.
  if (flag) {
    into.insert("flag:" + std::string(code));
    return;
  }
  if (parts.size() >= 2 && parts.back() == "20e3") {
    into.insert("keycap:" + std::string(parts[0]));
    return;
  }
  size_t before = into.size();
  for (std::string_view part : parts) {
    if (part == "200d" || IsModifier(part)) continue;
    auto alias = Aliases().find(part);
    into.insert("e:" + (alias == Aliases().end() ? std::string(part) : alias->second));
  }
  // A code made up of modifiers alone, such as 2640, stands for itself; otherwise the picture
  // would have no subject.
  if (into.size() == before) into.insert("e:" + std::string(parts[0]));
}

// A daily id's day in the two-year cycle: 0 to 731.
int CycleDay(std::string_view id) {
  // February counts 29 days in both years, so each has 366: 00307-1 is 60 + 7 - 1 = 66 and 20307-1
  // is 432. The suffix is not read, so both dailies of a date fall on one day.
  static constexpr int kDaysBefore[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
  int month = (id[1] - '0') * 10 + (id[2] - '0');
  int day = (id[3] - '0') * 10 + (id[4] - '0');
  return (id[0] == '2' ? 366 : 0) + kDaysBefore[month - 1] + day - 1;
}

std::string Where(const LevelEntry& level) { return level.file + ":" + std::to_string(level.line); }

std::string Joined(const std::set<std::string>& subjects) {
  std::string text;
  for (const std::string& subject : subjects)
    text += (text.empty() ? "" : ", ") + subject.substr(subject.find(':') + 1);
  return text;
}

}  // namespace

// A joined source yields the subjects of both pieces: noto-1f431+gi-moon gives e:1f431 and i:moon.
// The kind in front of the colon keeps an icon from matching an emoji.
std::set<std::string> SubjectsOf(std::string_view source) {
  std::set<std::string> subjects;
  for (std::string_view name : Split(source, '+')) {
    if (name.substr(0, kIconPrefix.size()) == kIconPrefix) {
      subjects.insert("i:" + std::string(name.substr(kIconPrefix.size())));
      continue;
    }
    for (std::string_view prefix : kEmojiSets) {
      if (name.substr(0, prefix.size()) == prefix) name.remove_prefix(prefix.size());
    }
    AddEmojiSubjects(name, subjects);
  }
  return subjects;
}

void CheckContentRules(const std::vector<LevelEntry>& levels, std::vector<std::string>& errors) {
  // These maps point into levels, so the vector must not change during the call.
  std::map<std::string, const LevelEntry*> mainWord;
  std::map<std::pair<std::set<std::string>, std::set<std::string>>, const LevelEntry*> pairOwner;
  std::map<std::string, std::vector<std::pair<int, const LevelEntry*>>> dailyDays;

  for (const LevelEntry& level : levels) {
    if (level.kind == LevelKind::Main) {
      auto [first, added] = mainWord.emplace(level.solution, &level);
      if (!added) {
        errors.push_back(Where(level) + ": solution '" + level.solution + "' repeats main level " + first->second->id +
                         " (" + Where(*first->second) + "); every main level has a word of its own");
      }
    } else {
      dailyDays[level.solution].emplace_back(CycleDay(level.id), &level);
    }

    std::vector<std::set<std::string>> keys;
    for (const std::string& picture : level.pictures) keys.push_back(SubjectsOf(picture));
    for (size_t a = 0; a < keys.size(); ++a) {
      for (size_t b = a + 1; b < keys.size(); ++b) {
        // One common subject is enough here, so two joined cards clash even if only one of their
        // pieces matches.
        std::set<std::string> common;
        std::set_intersection(keys[a].begin(), keys[a].end(), keys[b].begin(), keys[b].end(),
                              std::inserter(common, common.end()));
        if (!common.empty()) {
          errors.push_back(Where(level) + ": pictures '" + level.pictures[a] + "' and '" + level.pictures[b] +
                           "' show one subject (" + Joined(common) + "); a level shows four different ones");
        }
      }
    }

    // Sorting makes a pair's key independent of the order on the level, and merging equal sets
    // keeps a picture from being paired with its like.
    std::vector<std::set<std::string>> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    bool reported = false;
    for (size_t a = 0; a < sorted.size() && !reported; ++a) {
      for (size_t b = a + 1; b < sorted.size() && !reported; ++b) {
        // Whole sets are compared: a card of a cat and a moon is not the same picture as a card of
        // the cat alone. The first level to hold a pair stays its owner.
        auto [owner, added] = pairOwner.emplace(std::pair{sorted[a], sorted[b]}, &level);
        if (added || owner->second == &level) continue;
        errors.push_back(Where(level) + ": shares two pictures (" + Joined(sorted[a]) + "; " + Joined(sorted[b]) +
                         ") with level " + owner->second->id + " (" + Where(*owner->second) +
                         "); two levels share one picture at most");
        reported = true;
      }
    }
  }

  constexpr int kCycleDays = 732;
  for (auto& [solution, days] : dailyDays) {
    // In day order the difference below is not negative, and the message stands at the later day
    // and names the earlier one.
    std::sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t a = 0; a < days.size(); ++a) {
      for (size_t b = a + 1; b < days.size(); ++b) {
        int apart = days[b].first - days[a].first;
        // The cycle wraps round: days 2 and 730 are 728 apart one way but 732 - 728 = 4 the other,
        // and 4 counts.
        apart = std::min(apart, kCycleDays - apart);
        if (apart > kDailyGapDays) continue;
        errors.push_back(Where(*days[b].second) + ": '" + solution + "' is only " + std::to_string(apart) +
                         (apart == 1 ? " day" : " days") + " from daily " + days[a].second->id + " (" +
                         Where(*days[a].second) + "); a daily word waits more than " + std::to_string(kDailyGapDays) +
                         " days");
      }
    }
  }
}

}  // namespace pack
