/*
 * Turns the main and daily tab-separated lists into level entries and a list of error messages.
 * ReadCatalogue loads each file and hands its text to ReadCatalogueText, which splits it into
 * lines, has ReadLine check the fields, and looks for duplicate and missing ids. The checks return
 * an empty string for success, and errors are collected instead of ending the run, so one pass
 * reports problems from many lines. Rules that span the whole catalogue come last and need an
 * empty error list.
 */
#include "tools/lumo-pack/Catalogue.h"

#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "tools/lumo-pack/ContentRules.h"
#include "tools/lumo-pack/InputFile.h"
#include "tools/lumo-pack/LevelIds.h"

namespace pack {
namespace {

// The messages in ReadLine spell out this count and the next as 4, so they must change together.
constexpr size_t kFields = 4;
constexpr size_t kPictures = 4;
// The board has twelve slots; words this catalogue's players meet have at least three letters.
constexpr int kMaxLetters = 12;
constexpr int kMinLetters = 3;
constexpr size_t kMissingIdsShown = 10;
constexpr std::string_view kEnye = "\xC3\x91";  // Ñ

// One character as the catalogue's author sees it: a whole UTF-8 sequence, or a byte that is none
// written as \xNN.
std::string CharacterAt(std::string_view text, size_t at) {
  auto byte = static_cast<unsigned char>(text[at]);
  // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 0x6, so two bytes. A stray
  // continuation byte such as 0x80 matches no case and gets 0.
  size_t length = byte < 0x80 ? 1 : byte >> 5 == 0x6 ? 2 : byte >> 4 == 0xE ? 3 : byte >> 3 == 0x1E ? 4 : 0;
  // The bounds test comes first, so the loop below cannot read past the end when a sequence is cut
  // off.
  bool whole = length > 0 && at + length <= text.size();
  for (size_t i = 1; whole && i < length; ++i) whole = (static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80;
  if (whole) return std::string(text.substr(at, length));
  // Room for a backslash, an x, two hex digits and the closing NUL.
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
  return escaped;
}

std::string CheckId(std::string_view id, LevelKind kind) {
  if (id.empty()) return "missing id";
  if (kind == LevelKind::Main && !IsMainId(id)) {
    return "bad id '" + std::string(id) + "': main ids are 1 to " + std::to_string(kMainLevelCount);
  }
  if (kind == LevelKind::Daily && !IsDailyId(id)) {
    return "bad id '" + std::string(id) + "': daily ids are 0 or 2, the date as MMDD, '-' and 1 or 2 (00307-1)";
  }
  return "";
}

// Counts letters, not bytes, because Ñ takes two bytes in UTF-8: NIÑO is five bytes but four
// letters. A lowercase ñ shares the first byte of Ñ but not the second, so it is refused and shown
// whole.
std::string CheckSolution(std::string_view solution) {
  if (solution.empty()) return "missing solution";
  int letters = 0;
  for (size_t at = 0; at < solution.size(); ++letters) {
    if (solution[at] >= 'A' && solution[at] <= 'Z') {
      ++at;
    } else if (solution.substr(at, kEnye.size()) == kEnye) {
      at += kEnye.size();
    } else {
      return "bad solution letter '" + CharacterAt(solution, at) + "' in '" + std::string(solution) +
             "': letters are A to Z and \xC3\x91";
    }
  }
  if (letters > kMaxLetters) {
    return "solution '" + std::string(solution) + "' has " + std::to_string(letters) + " letters; the board has " +
           std::to_string(kMaxLetters) + " slots";
  }
  if (letters < kMinLetters) {
    return "solution '" + std::string(solution) + "' has " + std::to_string(letters) +
           " letters; this catalogue's words have " + std::to_string(kMinLetters) + " to " +
           std::to_string(kMaxLetters);
  }
  return "";
}

std::string CheckDifficulty(std::string_view difficulty) {
  if (difficulty.empty() || difficulty == "hard" || difficulty == "superhard") return "";
  return "bad difficulty '" + std::string(difficulty) + "': empty, hard or superhard";
}

std::string CheckSource(std::string_view source, const ArtLibrary& art) {
  std::vector<std::string_view> names = Split(source, '+');
  // The syntax of both names is checked before either is looked up. Split keeps empty parts, so
  // 'a+' fails on its empty second name and 'a++b' on its three parts.
  for (std::string_view name : names) {
    if (names.size() > 2 || !ArtLibrary::IsArtName(name)) {
      return "bad source syntax '" + std::string(source) + "': an art name of 0-9, a-z, _ and -, or two joined by '+'";
    }
  }
  for (std::string_view name : names) {
    if (!art.Has(std::string(name))) {
      return "unknown art name '" + std::string(name) + "': no " + (art.Dir() / (std::string(name) + ".svg")).string();
    }
  }
  return "";
}

// Fills entry from a line of the catalogue, or says what is wrong with it.
std::string ReadLine(std::string_view line, LevelKind kind, const ArtLibrary& art, LevelEntry& entry) {
  std::vector<std::string_view> fields = Split(line, '\t');
  if (fields.size() != kFields) {
    return "expected 4 tab-separated fields (id, solution, difficulty, pictures), found " +
           std::to_string(fields.size());
  }
  std::vector<std::string_view> sources;
  for (std::string_view source : Split(fields[3], ' ')) {
    // Repeated, leading or trailing spaces give empty parts; dropping them keeps them out of the
    // picture count.
    if (!source.empty()) sources.push_back(source);
  }
  std::string error = CheckId(fields[0], kind);
  // The first failure wins: later checks run only while error is empty, so a line yields one
  // message.
  if (error.empty()) error = CheckSolution(fields[1]);
  if (error.empty()) error = CheckDifficulty(fields[2]);
  if (error.empty() && sources.size() != kPictures) {
    error = "wrong picture count: " + std::to_string(sources.size()) + " sources, 4 needed";
  }
  for (size_t i = 0; error.empty() && i < sources.size(); ++i) error = CheckSource(sources[i], art);
  if (!error.empty()) return error;

  // Filled only once every check has passed. The views are copied into strings here because they
  // point into the caller's text.
  entry = {kind, std::string(fields[0]), std::string(fields[1]), std::string(fields[2]), {}};
  for (std::string_view source : sources) entry.pictures.emplace_back(source);
  return "";
}

std::string MissingIds(const std::vector<std::string>& missing) {
  std::string text = std::to_string(missing.size()) + " ids missing: ";
  for (size_t i = 0; i < missing.size() && i < kMissingIdsShown; ++i) text += (i ? ", " : "") + missing[i];
  // With 13 ids missing, ten are listed, followed by "and 3 more".
  if (missing.size() > kMissingIdsShown) text += " and " + std::to_string(missing.size() - kMissingIdsShown) + " more";
  return text;
}

}  // namespace

// Keeps empty parts, so n separators give n + 1 parts and empty text gives one empty part. The
// parts are views into text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

void ReadCatalogueText(std::string_view text, const std::string& file, LevelKind kind, const ArtLibrary& art,
                       const CatalogueRules& rules, Catalogue& into) {
  std::map<std::string, int, std::less<>> lineOfId;
  std::vector<std::string_view> lines = Split(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();  // the final newline ends a line
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    // Done before the blank-line test, so that an empty line ending in CRLF is skipped too.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;

    // Counts skipped lines as well, so the number matches what an editor shows.
    const int number = static_cast<int>(i) + 1;
    LevelEntry entry;
    std::string error = ReadLine(line, kind, art, entry);
    // A well-formed id counts as present even on a bad line, so that it is not reported missing too.
    std::string_view id = line.substr(0, line.find('\t'));
    if (CheckId(id, kind).empty()) {
      // emplace keeps the first line number, so a third use of an id still points to the first. A
      // line's own error takes precedence over the duplicate message.
      auto [first, added] = lineOfId.emplace(id, number);
      if (!added && error.empty()) {
        error = "duplicate id '" + std::string(id) + "' (first on line " + std::to_string(first->second) + ")";
      }
    }
    if (error.empty()) {
      entry.file = file;
      entry.line = number;
      into.levels.push_back(std::move(entry));
    } else {
      into.errors.push_back(file + ":" + std::to_string(number) + ": " + error);
    }
  }

  if (!rules.everyId) return;
  std::vector<std::string> missing;
  for (const std::string& id : kind == LevelKind::Main ? AllMainIds() : AllDailyIds()) {
    if (!lineOfId.count(id)) missing.push_back(id);
  }
  if (!missing.empty()) into.errors.push_back(file + ": " + MissingIds(missing));
}

Catalogue ReadCatalogue(const std::filesystem::path& dir, const ArtLibrary& art, const CatalogueRules& rules) {
  Catalogue catalogue;
  for (auto [name, kind] : {std::pair{"main.tsv", LevelKind::Main}, std::pair{"daily.tsv", LevelKind::Daily}}) {
    std::filesystem::path file = dir / name;
    std::string error;
    std::optional<std::string> text = ReadInputFile(file, error);
    if (!text) {
      catalogue.errors.push_back(error);
      // Only this file is skipped; the other one is still read and its errors reported.
      continue;
    }
    std::vector<std::string> encoding = TextEncodingErrors(*text, file.string());
    // Other encoding errors do not stop the reading, so the line checks still run and add their
    // own messages.
    catalogue.errors.insert(catalogue.errors.end(), encoding.begin(), encoding.end());
    if (text->find('\0') != std::string::npos) continue;  // its lines would be misread: fixed first
    ReadCatalogueText(*text, file.string(), kind, art, rules, catalogue);
  }
  // Whole-catalogue rules only over sound lines, so that one bad line is not reported twice.
  if (rules.contentRules && catalogue.errors.empty()) {
    ContentFacts facts = ReadContentFacts(dir, art.Dir(), catalogue.errors);
    CheckContentRules(catalogue.levels, catalogue.errors, facts);
  }
  return catalogue;
}

}  // namespace pack
