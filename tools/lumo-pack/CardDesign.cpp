/*
 * Builds the SVG text of one card: a rounded rectangle in a colour derived from the source's name,
 * with each piece of art nested as an inner svg whose viewBox scales it into its slot.
 */
#include "tools/lumo-pack/CardDesign.h"

#include <sstream>
#include <string_view>

#include "engine/core/Md5.h"

namespace pack {
namespace {

// Light enough for dark art, and calm beside the white frame and the purple background.
constexpr const char* kPastels[] = {"#FFF3D6", "#E8F6EF", "#E6F0FF", "#FDE8EF", "#F1E8FF", "#E9F7FB"};
constexpr int kCornerRadius = 40;

struct Slot {
  int x, y, side;
};
// Both layouts are centred across the 410-unit card: 55 + 300 + 55 here, and 12 + 185 + 16 + 185 +
// 12 for the pair.
constexpr Slot kSingle = {55, 55, 300};
constexpr Slot kPair[] = {{12, 112, 185}, {213, 112, 185}};

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text: the replacements made here contain what was
  // searched for, so resuming at the match would find it again without end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Two pieces of art on one card may use the same element ids; a prefix keeps them apart.
std::string WithIdsPrefixed(std::string content, const std::string& prefix) {
  content = Replaced(std::move(content), "id=\"", "id=\"" + prefix);
  // References take the same prefix as the ids, or they would no longer resolve.
  content = Replaced(std::move(content), "url(#", "url(#" + prefix);
  return Replaced(std::move(content), "href=\"#", "href=\"#" + prefix);
}

}  // namespace

std::string CardSvg(const std::string& source, const std::vector<ArtSvg>& art) {
  // Four hex digits of the hash choose the colour, so a source keeps it from run to run: 00ff is
  // 255, and 255 % 6 picks index 3.
  const char* pastel = kPastels[std::stoul(engine::Md5Hex(source).substr(0, 4), nullptr, 16) % std::size(kPastels)];
  std::ostringstream svg;
  svg << R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width=")" << kCardSide
      << R"(" height=")" << kCardSide << R"(" viewBox="0 0 )" << kCardSide << ' ' << kCardSide << "\">\n"
      << R"(<rect width=")" << kCardSide << R"(" height=")" << kCardSide << R"(" rx=")" << kCornerRadius
      << R"(" fill=")" << pastel << "\"/>\n";
  for (size_t i = 0; i < art.size(); ++i) {
    Slot slot = art.size() == 1 ? kSingle : kPair[i % 2];
    svg << R"(<svg x=")" << slot.x << R"(" y=")" << slot.y << R"(" width=")" << slot.side << R"(" height=")"
        << slot.side << R"(" viewBox=")" << art[i].viewBox << "\">"
        << WithIdsPrefixed(art[i].content, "art" + std::to_string(i) + "-") << "</svg>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

}  // namespace pack
