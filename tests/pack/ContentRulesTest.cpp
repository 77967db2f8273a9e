/*
 * Checks the rules that keep a level catalogue varied: no solution or lemma twice among the main
 * levels, no daily solution back too soon, no two pictures of one subject or one look in a level.
 * Tests build small catalogues with Level(), pass them through Check() and compare the messages,
 * which name file and line. Hashes and lists of distinct words come in as ContentFacts, either
 * built by hand or read from files. The last test applies the rules to the repository's own
 * levels.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/lumo-pack/Catalogue.h"
#include "tools/lumo-pack/ContentRules.h"

using namespace pack;

namespace {

// The values follow the field order of LevelEntry. The file name comes from the kind, while the
// line is made up by the caller so that it can be found again in a message.
LevelEntry Level(LevelKind kind, std::string id, std::string solution, std::vector<std::string> pictures, int line) {
  return {kind, std::move(id),       std::move(solution),
          "",   std::move(pictures), kind == LevelKind::Main ? "levels/main.tsv" : "levels/daily.tsv",
          line};
}

// With the default empty facts no picture is reported for lacking a hash. Once facts hold hashes,
// a picture without one is an error, so such tests must list all they use.
std::vector<std::string> Check(const std::vector<LevelEntry>& levels, const ContentFacts& facts = {}) {
  std::vector<std::string> errors;
  CheckContentRules(levels, errors, facts);
  return errors;
}

// A joined picture has several subjects, so two names match as soon as their sets overlap:
// "1f436+1f9b4" matches "1f436" through the dog alone.
bool SameSubject(const std::string& a, const std::string& b) {
  std::set<std::string> first = SubjectsOf(a), second = SubjectsOf(b);
  for (const std::string& subject : first) {
    if (second.count(subject)) return true;
  }
  return false;
}

}  // namespace

TEST(ContentRules, VariantsOfOneDrawingAreOneSubject) {
  // The pairs differ in ways that must not count: the set a drawing comes from, skin tone, gender,
  // colour, or one sign written as a joined sequence.
  const std::pair<const char*, const char*> kSame[] = {
      {"1f408", "1f408-200d-2b1b"},                    // cat, black cat
      {"1f9d1-200d-1f373", "1f469-1f3fd-200d-1f373"},  // cook, woman cook of medium skin
      {"2764", "1f499"},                               // red and blue heart
      {"1f34e", "openmoji-1f34f"},                     // red apple, green apple of another set
      {"noto-1f431", "fluent-1f431"},                  // one emoji, two sets
      {"1f3c3-200d-2642-fe0f", "1f3c3"},               // man running, person running
      {"1f436", "1f436+1f9b4"},                        // a dog alone and joined with a bone
      {"1f31d", "1f312"},                              // two faces of the moon
      {"1f46a", "1f468-200d-1f469-200d-1f467"},        // a family as one code point and joined
      {"1f491", "1f469-200d-2764-fe0f-200d-1f468"},    // a couple with a heart, both ways
      {"noto-1f46b", "noto-1f46d"},                    // two people holding hands
  };
  for (auto [a, b] : kSame) EXPECT_TRUE(SameSubject(a, b)) << a << " " << b;

  // A shared code point alone doesn't make one subject: the flags have their first letter in
  // common and the keycaps their last two code points. An icon's name isn't matched with an
  // emoji's code either.
  const std::pair<const char*, const char*> kDifferent[] = {
      {"1f431", "1f408"},              // cat face, cat
      {"1f1ea-1f1f8", "1f1ea-1f1f9"},  // two flags that share a letter
      {"0031-fe0f-20e3", "0032-fe0f-20e3"},
      {"gi-anchor", "2693"},
  };
  for (auto [a, b] : kDifferent) EXPECT_FALSE(SameSubject(a, b)) << a << " " << b;
}

TEST(ContentRules, ASoundCatalogueHasNoErrors) {
  // Close to the limits on purpose. GATO comes back in two daily levels, which is allowed when
  // their days lie far apart. Sharing one picture with level 1 is allowed too: 00101-1 shares
  // 1f431, and 20101-1 shares gi-cat while its joined 1f408+1f9f6 isn't counted as a second.
  EXPECT_EQ(Check({Level(LevelKind::Main, "1", "GATO", {"1f431", "1f408", "gi-cat", "1f9f6"}, 2),
                   Level(LevelKind::Main, "2", "PERRO", {"1f436", "1f415", "1f9b4", "1f9f6"}, 3),
                   Level(LevelKind::Daily, "00101-1", "GATO", {"noto-1f431", "1f43e", "1f95b", "gi-feline"}, 2),
                   Level(LevelKind::Daily, "20101-1", "GATO", {"1f63a", "1f408+1f9f6", "gi-cat", "1f41f"}, 3)}),
            std::vector<std::string>{});
}

TEST(ContentRules, EachBrokenRuleNamesTheLineAndTheOtherLevel) {
  struct Case {
    std::vector<LevelEntry> levels;
    std::string error;
  };
  // Each case breaks a single rule. In the third, noto-1f431 counts as 1f431 and gi-cat as cat,
  // which makes two shared pictures. In the last, the digits after the first are month and day,
  // and the days are counted across the turn from the last year back to year 0: from 30 December
  // to 10 January is 1 + 10 = 11 days.
  const Case kCases[] = {
      {{Level(LevelKind::Main, "1", "GATO", {"1f431", "1f408", "gi-cat", "1f9f6"}, 2),
        Level(LevelKind::Main, "7", "GATO", {"1f63a", "1f43e", "1f95b", "gi-feline"}, 8)},
       "levels/main.tsv:8: solution 'GATO' repeats main level 1 (levels/main.tsv:2)"},
      {{Level(LevelKind::Main, "3", "GATO", {"1f431", "1f408-200d-2b1b", "gi-cat", "fluent-1f408"}, 4)},
       "levels/main.tsv:4: pictures '1f408-200d-2b1b' and 'fluent-1f408' show one subject (1f408)"},
      {{Level(LevelKind::Main, "1", "GATO", {"1f431", "1f408", "gi-cat", "1f9f6"}, 2),
        Level(LevelKind::Daily, "00307-2", "MININO", {"noto-1f431", "gi-cat", "1f43e", "1f95b"}, 9)},
       "levels/daily.tsv:9: shares two pictures (1f431; cat) with level 1 (levels/main.tsv:2)"},
      {{Level(LevelKind::Daily, "21230-1", "GATO", {"1f431", "1f408", "gi-cat", "1f9f6"}, 700),
        Level(LevelKind::Daily, "00110-2", "GATO", {"1f63a", "1f43e", "1f95b", "gi-feline"}, 20)},
       "levels/daily.tsv:700: 'GATO' is only 11 days from daily 00110-2 (levels/daily.tsv:20)"},
  };
  for (const Case& test : kCases) {
    std::vector<std::string> errors = Check(test.levels);
    ASSERT_EQ(errors.size(), 1u) << test.error;
    // rfind with position 0 tests for a beginning, so a message may go on after the expected text.
    EXPECT_EQ(errors[0].rfind(test.error, 0), 0u) << errors[0];
  }
}

TEST(ContentRules, OneLemmaInTwoMainLevelsIsRefusedUnlessListedAsDifferentWords) {
  // Gender, plural, diminutive and augmentative forms all count as the same word.
  const std::pair<const char*, const char*> kSameLemma[] = {
      {"NIÑO", "NIÑA"},          {"PERRO", "PERRITO"},    {"CEREAL", "CEREALES"},
      {"BAILARIN", "BAILARINA"}, {"CUCHARA", "CUCHARON"}, {"OSO", "OSA"},
  };
  for (auto [a, b] : kSameLemma) {
    // The two levels have no picture in common, so the lemma rule alone can report something.
    std::vector<std::string> errors = Check({Level(LevelKind::Main, "1", a, {"1f431", "1f408", "gi-cat", "1f9f6"}, 2),
                                             Level(LevelKind::Main, "9", b, {"1f436", "1f415", "1f9b4", "1f3e0"}, 10)});
    ASSERT_EQ(errors.size(), 1u) << a << " " << b;
    EXPECT_EQ(errors[0], std::string("levels/main.tsv:10: '") + b + "' is another form of '" + a +
                             "' of main level 1 (levels/main.tsv:2); list different words in distinct_words.tsv");
  }
  // A common beginning isn't enough: PAN starts PANDA and MAR starts MARTE, yet their roots
  // differ.
  for (auto [a, b] : {std::pair{"GATO", "PERRO"}, std::pair{"PAN", "PANDA"}, std::pair{"MAR", "MARTE"}})
    EXPECT_TRUE(
        LemmaRoots(a) != LemmaRoots(b) &&
        Check({Level(LevelKind::Main, "1", a, {"1f431"}, 2), Level(LevelKind::Main, "2", b, {"1f436"}, 3)}).empty())
        << a << " " << b;

  ContentFacts facts;
  // The pair is stored in alphabetical order, the order in which ReadContentFacts also puts the
  // pairs it reads.
  facts.distinctWords.emplace("CASA", "CASO");
  EXPECT_EQ(
      Check({Level(LevelKind::Main, "1", "CASA", {"1f3e0"}, 2), Level(LevelKind::Main, "2", "CASO", {"1f4bc"}, 3)},
            facts),
      std::vector<std::string>{});
  // A daily puzzle brings a word back on purpose; only the main levels need a lemma each.
  EXPECT_EQ(Check({Level(LevelKind::Main, "1", "NIÑO", {"1f9d2"}, 2),
                   Level(LevelKind::Daily, "00101-1", "NIÑA", {"1f467"}, 2)}),
            std::vector<std::string>{});
}

TEST(ContentRules, TwoDrawingsThatLookAlikeAreRefused) {
  ContentFacts facts;
  // 1f600 and 1f603 differ by 4 bits in the first hash and by 15 in the second (0x1 against
  // 0xffff). The message gives the 4, so nearness in one hash is enough.
  facts.hashes = {{"1f600", {0xff00ff00ff00ff00, 0x1}},
                  {"1f603", {0xff00ff00ff00ff0f, 0xffff}},  // 4 bits from 1f600 by its cosine hash
                  {"1f408", {0x0f0f0f0f0f0f0f0f, 0x00ff00ff00ff00ff}},
                  {"1f9f6", {0x1234567812345678, 0x8765432187654321}}};
  // Joined pictures are compared part by part: 1f603+1f9f6 clashes with 1f600 through its first
  // part and with 1f9f6 through its second. The order of the messages is checked as well, looks
  // before subjects.
  std::vector<std::string> errors =
      Check({Level(LevelKind::Main, "1", "RISA", {"1f600", "1f408", "1f603+1f9f6", "1f9f6"}, 2)}, facts);
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "levels/main.tsv:2: pictures '1f600' and '1f603' look alike (hashes 4 bits apart)",
                        "levels/main.tsv:2: pictures '1f9f6' and '1f9f6' look alike (hashes 0 bits apart)",
                        "levels/main.tsv:2: pictures '1f603+1f9f6' and '1f9f6' show one subject (1f9f6); a level "
                        "shows four different ones"}));
  EXPECT_EQ(Check({Level(LevelKind::Main, "1", "RISA", {"1f600", "2b50", "1f408", "1f9f6"}, 2)}, facts),
            std::vector<std::string>{"levels/main.tsv:2: no picture hash for '2b50' in picture-hashes.tsv"});
}

TEST(ContentRules, TheFactFilesAreReadAndTheirBadLinesNamed) {
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("lumo-content-facts-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "art");
  // The bad line is the third, because comment lines count too. The good pair is written in
  // reverse to show that the reader sorts it.
  std::ofstream(dir / "distinct_words.tsv") << "# pairs\nCASO CASA\nSOLO\n";
  std::ofstream(dir / "art" / "picture-hashes.tsv")
      << "# hashes\n1f600\t00000000000000ff00000000000000f0\n1f603\tnot-hex\n";
  std::vector<std::string> errors;
  ContentFacts facts = ReadContentFacts(dir, dir / "art", errors);
  EXPECT_EQ(facts.distinctWords, (std::set<std::pair<std::string, std::string>>{{"CASA", "CASO"}}));
  ASSERT_EQ(facts.hashes.size(), 1u);
  // The 32 digits are two hashes of 16 digits each: the first half ends in ff, the second in f0.
  EXPECT_EQ(facts.hashes.at("1f600"), (PictureHash{0xff, 0xf0}));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("distinct_words.tsv:3: expected two words"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("picture-hashes.tsv:3: expected an art name and 32 hex digits"), std::string::npos)
      << errors[1];

  // Both files are optional: a missing folder gives empty facts and no error.
  std::vector<std::string> none;
  ContentFacts empty = ReadContentFacts(dir / "missing", dir / "missing", none);
  EXPECT_TRUE(empty.distinctWords.empty() && empty.hashes.empty() && none.empty());
  std::filesystem::remove_all(dir);
}

TEST(ContentRules, TheRepositorysCatalogueKeepsThem) {
  Catalogue catalogue = ReadCatalogue(LUMO_SOURCE_LEVELS, ArtLibrary(std::string(LUMO_SOURCE_LEVELS) + "/art"), {});
  EXPECT_EQ(catalogue.errors, std::vector<std::string>{});
  // 2937 levels in all. Adding or removing a level means changing these numbers, which keeps a
  // level from getting lost unnoticed.
  EXPECT_EQ(catalogue.levels.size(), 1473u + 1464u);
}
