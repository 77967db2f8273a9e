#pragma once

#include <string_view>
#include <utility>

#include "engine/core/Math.h"

namespace engine {

// Where content sits inside a rectangle: text alignment, a layout group's child alignment.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

inline constexpr std::pair<TextAnchor, std::string_view> kTextAnchorNames[] = {
    {TextAnchor::UpperLeft, "UpperLeft"},       {TextAnchor::UpperCenter, "UpperCenter"},
    {TextAnchor::UpperRight, "UpperRight"},     {TextAnchor::MiddleLeft, "MiddleLeft"},
    {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
    {TextAnchor::LowerLeft, "LowerLeft"},       {TextAnchor::LowerCenter, "LowerCenter"},
    {TextAnchor::LowerRight, "LowerRight"},
};

// Fractions of the spare room placed before the content: x from the left, y from the top.
inline Vec2 AnchorFraction(TextAnchor a) { return {int(a) % 3 * 0.5f, int(a) / 3 * 0.5f}; }

}  // namespace engine
