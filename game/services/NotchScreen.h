#pragma once

namespace game {

// True on screens at least twice as tall as wide (integer quotient of height by width above 1).
inline bool checkIfIosNotchScreen(int width, int height) { return width != 0 && height / width > 1; }

}  // namespace game
