/*
 * Checks the levels of a catalogue against one another and appends messages about the clashes it
 * finds to a list the caller owns. SubjectsOf reduces picture sources to sets of tagged strings,
 * LemmaRoots reduces solutions to sets of roots, and daily ids become days of a cycle; a clash is
 * then an equal key in a map or too short a distance. ReadContentFacts has to run first if word
 * exceptions and picture hashes are to count, since CheckContentRules takes them as a ready
 * argument. The maps hold pointers into the levels vector, which must stay unchanged during the
 * check.
 */
#include "tools/lumo-pack/ContentRules.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <map>
#include <optional>
#include <utility>

#include "tools/lumo-pack/InputFile.h"

namespace pack {
namespace {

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
  // Built once, on first use. A lookup goes one step deep, so a target must be a final name: 1f468
  // gives 1f9d1, which is not itself a key.
  static const std::map<std::string, std::string, std::less<>> kAliases = [] {
    std::map<std::string, std::string, std::less<>> map = {
        {"1f468", "1f9d1"}, {"1f469", "1f9d1"}, {"1f466", "1f9d2"}, {"1f467", "1f9d2"}, {"1f474", "1f9d3"},
        {"1f475", "1f9d3"}, {"1f934", "1fac5"}, {"1f478", "1fac5"}, {"1f57a", "1f483"}, {"1f472", "1f9d1"},
        {"1f936", "1f385"}, {"1f9d4", "1f9d1"}, {"1f471", "1f9d1"},
    };
    // A list broken over two literals keeps a space at the end of the first; without it 1f49e and
    // 1f49d would fuse into one key that matches nothing.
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

// Adds the subjects of one emoji code, its hex code points joined by dashes, to a set that may
// already hold those of another drawing in the same source. 1f469-200d-1f692 gives e:1f9d1 and
// e:1f692: the joiner is dropped and the woman becomes the plain person through Aliases.
void AddEmojiSubjects(std::string_view code, std::set<std::string>& into) {
  std::vector<std::string_view> parts = Split(code, '-');
  // Flags and keycaps are one thing each, though made of several code points.
  bool flag = std::all_of(parts.begin(), parts.end(), IsRegionalIndicator) ||
              (parts.size() > 2 && parts[0] == "1f3f4" && parts[1].substr(0, 3) == "e00");
  // The whole code is the subject, because flags share letters: 1f1ea-1f1f8 and 1f1ea-1f1ea would
  // otherwise have 1f1ea in common and clash.
  if (flag) {
    into.insert("flag:" + std::string(code));
    return;
  }
  if (parts.size() >= 2 && parts.back() == "20e3") {
    into.insert("keycap:" + std::string(parts[0]));
    return;
  }
  // Single code points that draw what a joined sequence draws too: a family, couples.
  static const std::map<std::string_view, std::vector<std::string_view>> kComposites = {
      {"1f46a", {"1f9d1", "1f9d2"}}, {"1f46b", {"1f9d1"}},         {"1f46c", {"1f9d1"}},
      {"1f46d", {"1f9d1"}},          {"1f491", {"1f9d1", "2764"}}, {"1f48f", {"1f9d1", "1f48b"}},
  };
  size_t before = into.size();
  for (std::string_view part : parts) {
    if (part == "200d" || IsModifier(part)) continue;
    // A composite is opened first and its pieces go through Aliases afterwards: 1f491 becomes
    // 1f9d1 and 2764, then e:1f9d1 and e:heart, so it clashes with a person as well as with a
    // heart.
    auto composite = kComposites.find(part);
    std::vector<std::string_view> pieces =
        composite == kComposites.end() ? std::vector<std::string_view>{part} : composite->second;
    for (std::string_view piece : pieces) {
      auto alias = Aliases().find(piece);
      into.insert("e:" + (alias == Aliases().end() ? std::string(piece) : alias->second));
    }
  }
  if (into.size() == before) into.insert("e:" + std::string(parts[0]));
}

// A daily id's day in the two-year cycle: 0 to 731.
int CycleDay(std::string_view id) {
  // Days before each month of a leap year, so 29 February has a place in both halves. "00307-1" is
  // 60 + 7 - 1 = 66 and "21231-1" is 366 + 335 + 31 - 1 = 731. The digits are read unchecked, so
  // the id must already have the daily form. The puzzle number is ignored, which puts both puzzles
  // of a date on one day.
  static constexpr int kDaysBefore[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
  int month = (id[1] - '0') * 10 + (id[2] - '0');
  int day = (id[3] - '0') * 10 + (id[4] - '0');
  return (id[0] == '2' ? 366 : 0) + kDaysBefore[month - 1] + day - 1;
}

std::string Where(const LevelEntry& level) { return level.file + ":" + std::to_string(level.line); }

// Letters of a UTF-8 word (Ñ is two bytes, one letter).
size_t Letters(std::string_view word) {
  // Bytes of the form 10xxxxxx continue a character, so counting the others counts characters:
  // NIÑA has five bytes and gives 4.
  return static_cast<size_t>(std::count_if(word.begin(), word.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Lines of a small table file without its comments and empty lines, with their numbers.
std::vector<std::pair<int, std::string_view>> TableLines(std::string_view text) {
  // The lines are views into text, which the caller must keep alive while using them. Skipped
  // lines are counted too, so the numbers match the file.
  std::vector<std::pair<int, std::string_view>> lines;
  int number = 0;
  for (std::string_view line : Split(text, '\n')) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    lines.emplace_back(number, line);
  }
  return lines;
}

std::optional<uint64_t> ParseHex64(std::string_view text) {
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.size() != 16 || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void CheckLemmas(const std::vector<LevelEntry>& levels, const ContentFacts& facts, std::vector<std::string>& errors) {
  // Words are compared only within a group that shares a root. PERRITO and PERRITOS share both
  // PERRIT and PERR, and `reported` keeps such a pair to one message. Levels enter the groups in
  // the order of the vector, so a pair has the same first and second in each group and the message
  // lands on the later level.
  std::map<std::string, std::vector<const LevelEntry*>> byRoot;
  for (const LevelEntry& level : levels) {
    if (level.kind != LevelKind::Main) continue;
    for (const std::string& root : LemmaRoots(level.solution)) byRoot[root].push_back(&level);
  }
  std::set<std::pair<const LevelEntry*, const LevelEntry*>> reported;
  for (const auto& [root, sharing] : byRoot) {
    for (size_t a = 0; a < sharing.size(); ++a) {
      for (size_t b = a + 1; b < sharing.size(); ++b) {
        const LevelEntry* first = sharing[a];
        const LevelEntry* second = sharing[b];
        if (first->solution == second->solution) continue;  // reported as a repeated solution
        auto pair = std::minmax(first->solution, second->solution);
        if (facts.distinctWords.count({pair.first, pair.second}) || !reported.emplace(first, second).second) continue;
        errors.push_back(Where(*second) + ": '" + second->solution + "' is another form of '" + first->solution +
                         "' of main level " + first->id + " (" + Where(*first) +
                         "); list different words in distinct_words.tsv");
      }
    }
  }
}

// Compares the drawings of each source with those of the other sources, not with their neighbours
// inside a joined one. Without any hashes the test is skipped, but a table that lacks a name is an
// error, and the first missing name ends the check of this level.
void CheckLookAlikes(const LevelEntry& level, const ContentFacts& facts, std::vector<std::string>& errors) {
  if (facts.hashes.empty()) return;
  for (size_t a = 0; a < level.pictures.size(); ++a) {
    for (size_t b = a + 1; b < level.pictures.size(); ++b) {
      for (std::string_view x : Split(level.pictures[a], '+')) {
        for (std::string_view y : Split(level.pictures[b], '+')) {
          auto first = facts.hashes.find(x), second = facts.hashes.find(y);
          if (first == facts.hashes.end() || second == facts.hashes.end()) {
            errors.push_back(Where(level) + ": no picture hash for '" +
                             std::string(first == facts.hashes.end() ? x : y) + "' in picture-hashes.tsv");
            return;
          }
          int distance = HashDistance(first->second, second->second);
          if (distance > kNearHashBits) continue;
          errors.push_back(Where(level) + ": pictures '" + std::string(x) + "' and '" + std::string(y) +
                           "' look alike (hashes " + std::to_string(distance) + " bits apart)");
        }
      }
    }
  }
}

std::string Joined(const std::set<std::string>& subjects) {
  std::string text;
  for (const std::string& subject : subjects)
    text += (text.empty() ? "" : ", ") + subject.substr(subject.find(':') + 1);
  return text;
}

}  // namespace

// Cuts plural endings, then derived endings from each of those forms, then a final O, A or E. The
// uncut word goes on to the next step too, since an ending may belong to the word itself. PERRITOS
// gives the forms PERRITOS and PERRITO, the stems add PERR, and the roots are PERRITOS, PERRIT and
// PERR; PERRO also gives PERR.
std::set<std::string> LemmaRoots(std::string_view solution) {
  constexpr size_t kShortest = 3;
  constexpr std::string_view kPlurals[] = {"ES", "S"};
  constexpr std::string_view kDerived[] = {"ECITO", "ECITA", "CITO", "CITA", "ITO", "ITA", "ILLO",
                                           "ILLA",  "AZO",   "AZA",  "ONA",  "ON",  "OTE"};
  std::set<std::string> forms = {std::string(solution)};
  for (std::string_view ending : kPlurals) {
    // The endings are ASCII, so a word that has one counts at least as many letters as the ending
    // has bytes, and the unsigned subtraction cannot wrap. EndsWith must therefore be tested
    // first.
    if (EndsWith(solution, ending) && Letters(solution) - ending.size() >= kShortest)
      forms.emplace(solution.substr(0, solution.size() - ending.size()));
  }
  std::set<std::string> stems = forms;
  for (const std::string& form : forms) {
    for (std::string_view ending : kDerived) {
      if (EndsWith(form, ending) && Letters(form) - ending.size() >= kShortest)
        stems.insert(form.substr(0, form.size() - ending.size()));
    }
  }
  std::set<std::string> roots;
  for (const std::string& stem : stems) {
    bool gender = !stem.empty() && std::string_view("OAE").find(stem.back()) != std::string_view::npos;
    // The length is that of the stem before the cut, so OSO and OSA both come down to OS while a
    // two-letter stem stays whole.
    roots.insert(gender && Letters(stem) >= kShortest ? stem.substr(0, stem.size() - 1) : stem);
  }
  return roots;
}

int HashDistance(const PictureHash& a, const PictureHash& b) {
  // XOR leaves a one bit wherever two hashes differ. The smaller count wins, so being close by one
  // hash is enough: 5 and 30 bits apart give 5.
  return std::min(std::popcount(a.first ^ b.first), std::popcount(a.second ^ b.second));
}

ContentFacts ReadContentFacts(const std::filesystem::path& levelsDir, const std::filesystem::path& artDir,
                              std::vector<std::string>& errors) {
  ContentFacts facts;
  const std::filesystem::path distinct = levelsDir / "distinct_words.tsv";
  const std::filesystem::path hashes = artDir / "picture-hashes.tsv";
  std::string error;
  if (std::filesystem::exists(distinct)) {
    std::string text = ReadInputFile(distinct, error).value_or("");
    if (!error.empty()) errors.push_back(error);
    for (auto [number, line] : TableLines(text)) {
      std::vector<std::string_view> words = Split(line.substr(0, line.find('#')), ' ');
      words.erase(std::remove(words.begin(), words.end(), std::string_view()), words.end());
      if (words.size() != 2) {
        errors.push_back(distinct.string() + ":" + std::to_string(number) + ": expected two words");
        continue;
      }
      std::string first(words[0]), second(words[1]);
      // CheckLemmas looks a pair up with the smaller word first, so the order in the file does not
      // matter.
      if (second < first) std::swap(first, second);
      facts.distinctWords.emplace(std::move(first), std::move(second));
    }
  }
  if (std::filesystem::exists(hashes)) {
    // A failed read of the word list may have left its message here, and it would be reported
    // again as a fault of this file.
    error.clear();
    std::string text = ReadInputFile(hashes, error).value_or("");
    if (!error.empty()) errors.push_back(error);
    for (auto [number, line] : TableLines(text)) {
      std::vector<std::string_view> fields = Split(line, '\t');
      std::optional<uint64_t> cosine, difference;
      if (fields.size() == 2 && fields[1].size() == 32) {
        cosine = ParseHex64(fields[1].substr(0, 16));
        difference = ParseHex64(fields[1].substr(16));
      }
      if (!cosine || !difference) {
        errors.push_back(hashes.string() + ":" + std::to_string(number) + ": expected an art name and 32 hex digits");
        continue;
      }
      facts.hashes.emplace(std::string(fields[0]), PictureHash{*cosine, *difference});
    }
  }
  return facts;
}

// The tags e: and i: keep an emoji and an icon from matching by their text. "noto-1f431+gi-key"
// gives e:1f431 and i:key, and so has a subject in common with plain "1f431".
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

void CheckContentRules(const std::vector<LevelEntry>& levels, std::vector<std::string>& errors,
                       const ContentFacts& facts) {
  std::map<std::string, const LevelEntry*> mainWord;
  // Keyed by the subject sets of two pictures. Here pictures are the same when their whole sets
  // are equal: 1f431 and noto-1f431 are, but a drawing and a joined source that adds another
  // subject to it are not.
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

    CheckLookAlikes(level, facts, errors);
    std::vector<std::set<std::string>> keys;
    for (const std::string& picture : level.pictures) keys.push_back(SubjectsOf(picture));
    for (size_t a = 0; a < keys.size(); ++a) {
      for (size_t b = a + 1; b < keys.size(); ++b) {
        std::set<std::string> common;
        std::set_intersection(keys[a].begin(), keys[a].end(), keys[b].begin(), keys[b].end(),
                              std::inserter(common, common.end()));
        if (!common.empty()) {
          errors.push_back(Where(level) + ": pictures '" + level.pictures[a] + "' and '" + level.pictures[b] +
                           "' show one subject (" + Joined(common) + "); a level shows four different ones");
        }
      }
    }

    std::vector<std::set<std::string>> sorted = keys;
    // Sorting gives a pair one key in whatever order a level lists its pictures, and dropping
    // equal sets avoids a pair made of one picture twice.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Ends both loops at the first shared pair, so a level with the same four pictures as another
    // gives one message and not six.
    bool reported = false;
    for (size_t a = 0; a < sorted.size() && !reported; ++a) {
      for (size_t b = a + 1; b < sorted.size() && !reported; ++b) {
        auto [owner, added] = pairOwner.emplace(std::pair{sorted[a], sorted[b]}, &level);
        if (added || owner->second == &level) continue;
        errors.push_back(Where(level) + ": shares two pictures (" + Joined(sorted[a]) + "; " + Joined(sorted[b]) +
                         ") with level " + owner->second->id + " (" + Where(*owner->second) +
                         "); two levels share one picture at most");
        reported = true;
      }
    }
  }

  CheckLemmas(levels, facts, errors);

  constexpr int kCycleDays = 732;
  for (auto& [solution, days] : dailyDays) {
    std::sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t a = 0; a < days.size(); ++a) {
      for (size_t b = a + 1; b < days.size(); ++b) {
        int apart = days[b].first - days[a].first;
        // The cycle closes on itself, so the shorter way round counts: days 10 and 700 are 690
        // apart one way and 732 - 690 = 42 the other. That is why all pairs are compared and not
        // just neighbours in the sorted list. A distance of 180 is reported and 181 passes.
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
