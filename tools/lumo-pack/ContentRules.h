#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lumo-pack/Catalogue.h"

namespace pack {

// What a picture source shows: the emoji it is made of, each reduced to its plain form (no skin
// tone, gender, hair, variation selector or recolour, whatever set draws it), and its icons. Two
// pictures with a subject in common show the same thing. Art names: "1f431" (Twemoji), a set's
// prefix and the code points ("noto-1f431", "openmoji-", "fluent-"), or "gi-" and an icon name.
std::set<std::string> SubjectsOf(std::string_view source);

inline constexpr int kDailyGapDays = 180;

// The rules over the whole catalogue, one message per offending line (file:line: ...):
// every main level has a word of its own, no level shows one subject in two pictures, no two
// levels share more than one picture, and a daily word never comes back within kDailyGapDays
// days round the two-year cycle.
void CheckContentRules(const std::vector<LevelEntry>& levels, std::vector<std::string>& errors);

}  // namespace pack
