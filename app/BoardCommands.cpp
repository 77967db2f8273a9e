/*
 * Adds the board command, which looks up the current level controller on each call and either
 * reports the board as text or addresses one tile or slot by index. Taps go back through the
 * driver as a tap on the node's path, so they take the same route as a scripted tap. Bad usage and
 * a missing board raise DriverError.
 */
#include "app/BoardCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/scene/Node.h"
#include "game/board/LevelController.h"
#include "game/core/GameManager.h"

namespace app {
namespace {

using Args = engine::ScriptDriver::Args;

game::LevelController& Board() {
  auto* manager = game::GameManager::Instance();
  if (!manager || !manager->lvController) throw engine::DriverError("there is no board on screen");
  return *manager->lvController;
}

// The count must be above 0, since count - 1 in the message would wrap; the caller checks that.
// With 12 tiles, 11 passes, while 12, -1, 3x and an empty text throw.
size_t Index(const std::string& text, size_t count) {
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || n < 0 || size_t(n) >= count)
    throw engine::DriverError("index " + text + " is not between 0 and " + std::to_string(count - 1));
  return size_t(n);
}

// The four channel differences are summed, so one step of 1/255, about 0.004, in a single channel
// already tells two colours apart.
bool Same(engine::Color a, engine::Color b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a) < 1e-3f;
}

std::string Hex(engine::Color c) {
  // Clamped first, so that a channel fits two digits: 0.5 becomes 127.5, rounds to 128 and is
  // written 80.
  auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return text;
}

}  // namespace

void AddBoardCommands(engine::ScriptDriver& driver) {
  driver.AddCommand("board", [&driver](const Args& a) -> std::string {
    if (a.size() < 2)
      throw engine::DriverError("usage: board pool|answer|plate|tap-tile N|tap-slot N|tile-path N|slot-path N");
    const std::string& what = a[1];
    game::LevelController& board = Board();
    if (what == "pool" || what == "answer" || what == "plate") {
      if (a.size() != 2) throw engine::DriverError("usage: board " + what);
      // Stays empty when the list has no entries or the board has no plate.
      std::string out;
      if (what == "pool")
        for (auto* tile : board.letterDesps) out += tile->filled ? tile->letter : "_";
      else if (what == "answer")
        for (auto* slot : board.solutions) out += slot->filled ? slot->letter : "_";
      else if (auto* plate = board.solutionsBg)
        out = Same(plate->GetColor(), board.normalColor)  ? "normal"
              : Same(plate->GetColor(), board.errorColor) ? "error"
                                                          : Hex(plate->GetColor());
      return out;
    }
    if (what == "tap-tile" || what == "tap-slot" || what == "tile-path" || what == "slot-path") {
      if (a.size() != 3) throw engine::DriverError("usage: board " + what + " N");
      bool tile = what == "tap-tile" || what == "tile-path";
      size_t count = tile ? board.letterDesps.size() : board.solutions.size();
      if (count == 0) throw engine::DriverError(std::string("the board has no ") + (tile ? "tiles" : "slots"));
      size_t i = Index(a[2], count);
      engine::Node* node = tile ? board.letterDesps[i]->GetNode() : board.solutions[i]->GetNode();
      if (what.ends_with("-path")) return node->Path();
      return driver.Execute("tap \"" + node->Path() + "\"");
    }
    throw engine::DriverError("unknown board command: " + what);
  });
}

}  // namespace app
