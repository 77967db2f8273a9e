/*
 * Checks the rules that compare levels with each other: repeated solutions, pictures of one
 * subject, and shared pictures. Check runs CheckContentRules on levels built in memory and returns
 * the errors it appended, while SameSubject tests the SubjectsOf step on its own. Only the last
 * test reads a catalogue from disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lumo-pack/Catalogue.h"
#include "tools/lumo-pack/ContentRules.h"

using namespace pack;

namespace {

// The difficulty stays empty. File and line are given by hand because the rules name both in their
// messages.
LevelEntry Level(LevelKind kind, std::string id, std::string solution, std::vector<std::string> pictures, int line) {
  return {kind, std::move(id),       std::move(solution),
          "",   std::move(pictures), kind == LevelKind::Main ? "levels/main.tsv" : "levels/daily.tsv",
          line};
}

std::vector<std::string> Check(const std::vector<LevelEntry>& levels) {
  std::vector<std::string> errors;
  CheckContentRules(levels, errors);
  return errors;
}

// A source may have several subjects, as a joined pair does, so one subject in common is enough.
bool SameSubject(const std::string& a, const std::string& b) {
  std::set<std::string> first = SubjectsOf(a), second = SubjectsOf(b);
  for (const std::string& subject : first) {
    if (second.count(subject)) return true;
  }
  return false;
}

}  // namespace

TEST(ContentRules, VariantsOfOneDrawingAreOneSubject) {
  const std::pair<const char*, const char*> kSame[] = {
      {"1f408", "1f408-200d-2b1b"},                    // cat, black cat
      {"1f9d1-200d-1f373", "1f469-1f3fd-200d-1f373"},  // cook, woman cook of medium skin
      {"2764", "1f499"},                               // red and blue heart
      {"1f34e", "openmoji-1f34f"},                     // red apple, green apple of another set
      {"noto-1f431", "fluent-1f431"},                  // one emoji, two sets
      {"1f3c3-200d-2642-fe0f", "1f3c3"},               // man running, person running
      {"1f436", "1f436+1f9b4"},                        // a dog alone and joined with a bone
      {"1f31d", "1f312"},                              // two faces of the moon
  };
  for (auto [a, b] : kSame) EXPECT_TRUE(SameSubject(a, b)) << a << " " << b;

  // The two keycaps differ only in their first code point, so the shared ending must not make them
  // one subject. An anchor named by a word and the anchor emoji also stay apart, since their names
  // have nothing in common.
  const std::pair<const char*, const char*> kDifferent[] = {
      {"1f431", "1f408"},              // cat face, cat
      {"1f1ea-1f1f8", "1f1ea-1f1f9"},  // two flags that share a letter
      {"0031-fe0f-20e3", "0032-fe0f-20e3"},
      {"gi-anchor", "2693"},
  };
  for (auto [a, b] : kDifferent) EXPECT_FALSE(SameSubject(a, b)) << a << " " << b;
}

TEST(ContentRules, ASoundCatalogueHasNoErrors) {
  // These come close to breaking a rule but must pass: main levels 1 and 2 share one picture,
  // 1f9f6, a daily level uses the solution of a main level again, and two daily levels have the
  // same solution on 1 January under the leading digits 0 and 2.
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
  // The last case counts days across the end of the year: from 30 December to 31 December is 1,
  // and 10 more lead to 10 January, so 21230-1 and 00110-2 are 11 days apart. In the second case
  // 1f431 stands beside two drawings of 1f408 and is not part of the clash.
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
    // One error exactly: the other rules must stay silent about the same levels.
    ASSERT_EQ(errors.size(), 1u) << test.error;
    EXPECT_EQ(errors[0].rfind(test.error, 0), 0u) << errors[0];
  }
}

TEST(ContentRules, TheRepositorysCatalogueKeepsThem) {
  // This reads the real levels, so an edit to the catalogue that breaks a rule fails here. 1464 is
  // the number of daily ids, 2 x 366 x 2.
  Catalogue catalogue = ReadCatalogue(LUMO_SOURCE_LEVELS, ArtLibrary(std::string(LUMO_SOURCE_LEVELS) + "/art"), {});
  EXPECT_EQ(catalogue.errors, std::vector<std::string>{});
  EXPECT_EQ(catalogue.levels.size(), 1473u + 1464u);
}
