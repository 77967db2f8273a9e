#include "engine/core/NumberText.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace engine {

#if defined(__cpp_lib_to_chars) || defined(__GLIBCXX__)

std::string ShortestText(double value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string FixedText(float value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
}

#else

// A C++ library without floating-point to_chars (the browser's): the fewest digits that read
// back, by printf, with to_chars' choice between the two notations.
namespace {

template <typename T>
std::string Fewest(T value, const char* format, int most) {
  char text[400];
  for (int digits = 0; digits <= most; ++digits) {
    std::snprintf(text, sizeof text, format, digits, double(value));
    if (T(std::strtod(text, nullptr)) == value) break;
  }
  return text;
}

}  // namespace

std::string ShortestText(double value) {
  std::string fixed = Fewest(value, "%.*f", 340);
  std::string scientific = Fewest(value, "%.*e", 17);
  return scientific.size() < fixed.size() ? scientific : fixed;
}

std::string FixedText(float value) { return Fewest(value, "%.*f", 60); }

#endif

}  // namespace engine
