/*
 * Builds cards with CardSvg from a source name and one or two pieces of art, and searches the
 * returned SVG text instead of drawing it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tools/lumo-pack/CardDesign.h"

using namespace pack;

namespace {

// Two pieces of art drawn on one card may each define the same element id.
TEST(CardDesign, KeepsTheIdsOfAPairApart) {
  ArtSvg clipped{"0 0 36 36", R"svg(<clipPath id="a"><path d="M0 0h36v36H0z"/></clipPath><g clip-path="url(#a)"/>)svg"};
  std::string svg = CardSvg("x+y", {clipped, clipped});
  EXPECT_NE(svg.find(R"(id="art0-a")"), std::string::npos);
  EXPECT_NE(svg.find(R"(id="art1-a")"), std::string::npos);
  EXPECT_NE(svg.find("url(#art1-a)"), std::string::npos);
  EXPECT_EQ(svg.find(R"(id="a")"), std::string::npos);
}

TEST(CardDesign, PicksTheCardColourFromTheSourceAlone) {
  ArtSvg art{"0 0 36 36", "<path d=\"M0 0h36v36H0z\"/>"};
  EXPECT_EQ(CardSvg("1f431", {art}), CardSvg("1f431", {art}));
  std::set<std::string> colours;
  for (const char* source : {"1f431", "1f3e0", "1f577", "1f34e", "1f697", "2600", "1f431+1f3e0", "1f308"}) {
    std::string svg = CardSvg(source, {art});
    // The art here has no fill of its own, so the first match comes from the card. Offset 6 lands
    // on the # and seven characters take it with its six digits.
    size_t fill = svg.find("fill=\"#");
    colours.insert(svg.substr(fill + 6, 7));
  }
  EXPECT_GE(colours.size(), 3u) << "sources spread over the pastel colours";
}

}  // namespace
