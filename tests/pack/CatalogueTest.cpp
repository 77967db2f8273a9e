/*
 * Feeds catalogue text to the reader and compares the levels it keeps with the error messages it
 * collects. Read parses a string against the fixture's art folder, while the fixture tests call
 * ReadCatalogue, which takes main.tsv and daily.tsv from one folder. A bad line does not stop the
 * reading: its message goes into the catalogue's errors and the good lines stay in its levels, so
 * the tests look at both lists. The last test covers the full id lists behind the missing-id
 * check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tools/lumo-pack/Catalogue.h"
#include "tools/lumo-pack/LevelIds.h"

using namespace pack;

namespace {

const std::string kFixture = LUMO_TEST_FIXTURES "/levels";
const std::string kGood = "1\tGATO\t\t1f431 1f431 1f431 1f431\n";

// The file name is only the label that messages start with; the kind decides which ids are valid,
// so daily text is also reported under levels/main.tsv here. The default rules leave out the
// every-id check, or a text of two levels would also be reported for the ids it lacks.
Catalogue Read(const std::string& text, LevelKind kind = LevelKind::Main, CatalogueRules rules = {false}) {
  Catalogue catalogue;
  ReadCatalogueText(text, "levels/main.tsv", kind, ArtLibrary(kFixture + "/art"), rules, catalogue);
  return catalogue;
}

// One line to refuse, the kind of catalogue it is read as, and a part of the message it must
// cause.
struct BadLine {
  LevelKind kind;
  std::string line;
  std::string error;
};

TEST(Catalogue, RefusesEachBadLineNamingFileLineAndFault) {
  // Each line has a single fault, often just past a limit. 1474 follows the last main id, 1473;
  // 00230-1 is 30 February and 01301-1 has month 13. SOL with ten Ñ is 13 letters in 23 bytes, and
  // the message must say 13. A lone C3 byte is no UTF-8 character, so it is reported as the
  // escaped text \xC3 instead of being copied into the message.
  const BadLine kCases[] = {
      {LevelKind::Main, "\tGATO\t\t1f431 1f431 1f431 1f431", "missing id"},
      {LevelKind::Main, "1\tCASA\t\t1f3e0 1f3e0 1f3e0 1f3e0", "duplicate id '1' (first on line 2)"},
      {LevelKind::Main, "1474\tGATO\t\t1f431 1f431 1f431 1f431", "bad id '1474'"},
      {LevelKind::Main, "07\tGATO\t\t1f431 1f431 1f431 1f431", "bad id '07'"},
      {LevelKind::Main, "0\tGATO\t\t1f431 1f431 1f431 1f431", "bad id '0'"},
      {LevelKind::Main, "00307-1\tGATO\t\t1f431 1f431 1f431 1f431", "bad id '00307-1'"},
      {LevelKind::Daily, "00230-1\tGATO\t\t1f431 1f431 1f431 1f431", "bad id '00230-1'"},
      {LevelKind::Daily, "10307-1\tGATO\t\t1f431 1f431 1f431 1f431", "bad id '10307-1'"},
      {LevelKind::Daily, "00307-3\tGATO\t\t1f431 1f431 1f431 1f431", "bad id '00307-3'"},
      {LevelKind::Daily, "01301-1\tGATO\t\t1f431 1f431 1f431 1f431", "bad id '01301-1'"},
      {LevelKind::Daily, "20230307-1\tGATO\t\t1f431 1f431 1f431 1f431", "bad id '20230307-1'"},
      {LevelKind::Main, "5\t\t\t1f431 1f431 1f431 1f431", "missing solution"},
      {LevelKind::Main, "5\tGATo\t\t1f431 1f431 1f431 1f431", "bad solution letter 'o' in 'GATo'"},
      {LevelKind::Main, "5\tCAF\xC3\x89\t\t1f431 1f431 1f431 1f431", "bad solution letter '\xC3\x89'"},
      {LevelKind::Main, "5\t\xC3\xB1U\xC3\xB1U\t\t1f431 1f431 1f431 1f431", "bad solution letter '\xC3\xB1'"},
      {LevelKind::Main, "5\tGA\xC3TO\t\t1f431 1f431 1f431 1f431", "bad solution letter '\\xC3'"},
      {LevelKind::Main, "5\tGA TO\t\t1f431 1f431 1f431 1f431", "bad solution letter ' '"},
      {LevelKind::Main,
       "5\tSOL\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\t\t"
       "1f431 1f431 1f431 1f431",
       "has 13 letters; the board has 12 slots"},
      {LevelKind::Main, "5\tYO\t\t1f431 1f431 1f431 1f431", "has 2 letters; this catalogue's words have 3 to 12"},
      {LevelKind::Main, "5\tGATO\teasy\t1f431 1f431 1f431 1f431", "bad difficulty 'easy'"},
      {LevelKind::Main, "5\tGATO\tHard\t1f431 1f431 1f431 1f431", "bad difficulty 'Hard'"},
      {LevelKind::Main, "5\tGATO\t\t1f431 1f431 1f431", "wrong picture count: 3"},
      {LevelKind::Main, "5\tGATO\t\t1f431 1f431 1f431 1f431 1f3e0", "wrong picture count: 5"},
      {LevelKind::Main, "5\tGATO\t\t", "wrong picture count: 0"},
      {LevelKind::Main, "5\tGATO\t\t1f431 1f431 1f431 1f999", "unknown art name '1f999'"},
      {LevelKind::Main, "5\tGATO\t\t1f431 1f431 1f431 1f431+1f999", "unknown art name '1f999'"},
      {LevelKind::Main, "5\tGATO\t\t1f431 1f431 1f431 1f431+", "bad source syntax '1f431+'"},
      {LevelKind::Main, "5\tGATO\t\t1f431 1f431 1f431 1f431+1f3e0+1f577", "bad source syntax"},
      {LevelKind::Main, "5\tGATO\t\t1f431 1f431 1f431 ../art/1f431", "bad source syntax '../art/1f431'"},
      {LevelKind::Main, "5\tGATO\t\t1f431 1f431 1f431 1F431", "bad source syntax '1F431'"},
      {LevelKind::Main, "5\tGATO\t\t1f431 1f431 1f431 1f431.svg", "bad source syntax '1f431.svg'"},
      {LevelKind::Main, "5\tGATO\t1f431 1f431 1f431 1f431", "expected 4 tab-separated fields"},
      {LevelKind::Main, "5\tGATO\t\t1f431 1f431 1f431 1f431\textra", "found 5"},
      {LevelKind::Main, " ", "found 1"},
  };
  for (const auto& [kind, line, error] : kCases) {
    std::string good = kind == LevelKind::Main ? kGood : "00307-1\tGATO\t\t1f431 1f431 1f431 1f431\n";
    Catalogue catalogue = Read("# a comment\n" + good + line + "\n", kind);
    ASSERT_EQ(catalogue.errors.size(), 1u) << line;
    // rfind with position 0 can only match at the start, so a result of 0 means that the message
    // begins with this text.
    EXPECT_EQ(catalogue.errors[0].rfind("levels/main.tsv:3: ", 0), 0u) << catalogue.errors[0];
    EXPECT_NE(catalogue.errors[0].find(error), std::string::npos) << catalogue.errors[0];
    EXPECT_EQ(catalogue.levels.size(), 1u) << "the good line is kept: " << line;
  }
}

TEST(Catalogue, ReadsEveryFieldAndCountsLettersNotBytes) {
  // The empty first line, the comment, the CRLF endings, the double space between pictures and the
  // missing final newline must all pass without an error. Twelve Ñ fill the 12 slots exactly
  // although they take 24 bytes.
  Catalogue catalogue = Read(
      "\n# comment\r\n"
      "7\t\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\tsuperhard\t"
      "1f431  1f431+1f3e0 1f577 1f3e0\r\n"
      "1473\tSOL\thard\t1f431 1f431 1f431 1f431");
  ASSERT_TRUE(catalogue.errors.empty()) << catalogue.errors[0];
  ASSERT_EQ(catalogue.levels.size(), 2u);
  const LevelEntry& first = catalogue.levels[0];
  EXPECT_EQ(first.id, "7");
  EXPECT_EQ(first.difficulty, "superhard");
  EXPECT_EQ(first.pictures, (std::vector<std::string>{"1f431", "1f431+1f3e0", "1f577", "1f3e0"}));
  EXPECT_EQ(catalogue.levels[1].id, "1473");
}

TEST(Catalogue, ReportsABadLineOnceNotAlsoAsAMissingId) {
  std::string text;
  for (const std::string& id : AllMainIds())
    text += id + (id == "9" ? "\tgato" : "\tGATO") + "\t\t1f431 1f431 1f431 1f431\n";
  Catalogue catalogue = Read(text, LevelKind::Main, {true});
  ASSERT_EQ(catalogue.errors.size(), 1u);
  EXPECT_NE(catalogue.errors[0].find("levels/main.tsv:9: bad solution letter 'g'"), std::string::npos);
}

TEST(Catalogue, EveryIdRuleNamesTheMissingOnes) {
  std::string text;
  for (const std::string& id : AllDailyIds()) {
    if (id != "20229-2") text += id + "\tGATO\t\t1f431 1f431 1f431 1f431\n";
  }
  // The same ids are read three times: complete, with one left out, and with one left out while
  // the rule is off. The missing-id message has no line number, because no single line is at
  // fault.
  EXPECT_TRUE(Read(text + "20229-2\tGATO\t\t1f431 1f431 1f431 1f431\n", LevelKind::Daily, {true}).errors.empty());
  EXPECT_EQ(Read(text, LevelKind::Daily, {true}).errors,
            std::vector<std::string>{"levels/main.tsv: 1 ids missing: 20229-2"});
  EXPECT_TRUE(Read(text, LevelKind::Daily, {false}).errors.empty());
}

TEST(Catalogue, FixtureIsValidOnlyAsAPartialCatalogue) {
  ArtLibrary art(kFixture + "/art");
  Catalogue partial = ReadCatalogue(kFixture, art, {.everyId = false, .contentRules = false});
  ASSERT_TRUE(partial.errors.empty()) << partial.errors[0];
  ASSERT_EQ(partial.levels.size(), 5u);
  // The literal is split because a hex escape takes every hex digit that follows it, so \x91A
  // would be read as one value.
  EXPECT_EQ(partial.levels[1].solution,
            "ARA\xC3\x91"
            "A");
  EXPECT_EQ(partial.levels[1].difficulty, "hard");
  EXPECT_EQ(partial.levels[4].kind, LevelKind::Daily);
  EXPECT_EQ(partial.levels[4].id, "20229-2");

  // The fixture has three main and two daily levels, so 1473 - 3 = 1470 and 1464 - 2 = 1462 ids
  // are missing. A message lists the first ten ids and counts the rest, which gives 1460 more for
  // the main file.
  Catalogue whole = ReadCatalogue(kFixture, art, {true});
  ASSERT_EQ(whole.errors.size(), 2u);
  EXPECT_NE(whole.errors[0].find("main.tsv: 1470 ids missing: 3, 4, 5"), std::string::npos) << whole.errors[0];
  EXPECT_NE(whole.errors[0].find("and 1460 more"), std::string::npos) << whole.errors[0];
  EXPECT_NE(whole.errors[1].find("daily.tsv: 1462 ids missing: 00101-1"), std::string::npos) << whole.errors[1];
}

TEST(Catalogue, MissingFileIsAnError) {
  // The art folder exists but holds neither catalogue file, so there is one error for each, main
  // first.
  Catalogue catalogue = ReadCatalogue(kFixture + "/art", ArtLibrary(kFixture + "/art"), {false});
  ASSERT_EQ(catalogue.errors.size(), 2u);
  EXPECT_NE(catalogue.errors[0].find("main.tsv: cannot open"), std::string::npos);
}

TEST(LevelIds, CycledDailyIdsCoverBothParitiesOfEveryDate) {
  std::vector<std::string> ids = AllDailyIds();
  // An id is a leading 0 or 2, a month and day, and -1 or -2. With 29 February that makes 2 x 366
  // x 2 = 1464, and the set below shows that none of them repeats.
  EXPECT_EQ(ids.size(), 2u * 366 * 2);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  for (const char* id : {"00101-1", "00229-1", "20229-2", "21231-2"}) {
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
  }
  EXPECT_TRUE(std::all_of(ids.begin(), ids.end(), [](const std::string& id) { return IsDailyId(id); }));
  EXPECT_EQ(AllMainIds().size(), 1473u);
  EXPECT_EQ(AllMainIds().back(), "1473");
}

}  // namespace
