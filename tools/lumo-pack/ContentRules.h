#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/lumo-pack/Catalogue.h"

namespace pack {

// What a picture source shows: the emoji it is made of, each reduced to its plain form (no skin
// tone, gender, hair, variation selector or recolour, whatever set draws it), and its icons. Two
// pictures with a subject in common show the same thing. Art names: "1f431" (Twemoji), a set's
// prefix and the code points ("noto-1f431", "openmoji-", "fluent-"), or "gi-" and an icon name.
std::set<std::string> SubjectsOf(std::string_view source);

inline constexpr int kDailyGapDays = 180;
// Two drawings whose perceptual hashes differ in this many bits or fewer look alike.
inline constexpr int kNearHashBits = 8;

// The stems a solution (upper case, no accents, Ñ kept) shares with its other forms: the plural,
// the other gender, a diminutive or an augmentative (NIÑA and NIÑO, PERRITO and PERRO).
std::set<std::string> LemmaRoots(std::string_view solution);

// A drawing's two perceptual hashes (by its cosine transform and by neighbour differences).
using PictureHash = std::pair<uint64_t, uint64_t>;
int HashDistance(const PictureHash& a, const PictureHash& b);

// What the rules know beside the levels: pairs of main words that look like one lemma but are
// different words (distinct_words.tsv), and each art name's hashes (art/picture-hashes.tsv).
struct ContentFacts {
  std::set<std::pair<std::string, std::string>> distinctWords;  // each pair sorted
  std::map<std::string, PictureHash, std::less<>> hashes;
};

// Reads levels/distinct_words.tsv and art/picture-hashes.tsv; a missing file leaves its part
// empty (no pair allowed, no drawing compared). Faults go to errors as file:line: messages.
ContentFacts ReadContentFacts(const std::filesystem::path& levelsDir, const std::filesystem::path& artDir,
                              std::vector<std::string>& errors);

// The rules over the whole catalogue, one message per offending line (file:line: ...):
// every main level has a word of its own and no two main words are one lemma, no level shows
// one subject in two pictures nor two drawings that look alike, no two levels share more than
// one picture, and a daily word never comes back within kDailyGapDays days round the two-year
// cycle.
void CheckContentRules(const std::vector<LevelEntry>& levels, std::vector<std::string>& errors,
                       const ContentFacts& facts = {});

}  // namespace pack
