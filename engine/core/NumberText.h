#pragma once

#include <string>

namespace engine {

// The shortest text that reads back as the same value, as std::to_chars writes it: fixed or
// scientific, whichever is shorter ("100", "0.25", "1e+20").
std::string ShortestText(double value);
// The shortest fixed-notation text that reads back as the same float ("1000", "0.99").
std::string FixedText(float value);

}  // namespace engine
