#pragma once

namespace game {

// Makes the game's components known to layouts by their type names.
void RegisterComponents();

}  // namespace game
