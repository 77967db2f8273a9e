#pragma once

#include <string>

namespace app {

// A notice the player must see before play starts. In a window it is a dialog of the system
// (there is no game screen yet); headless it goes to standard error. Returns whether to go on:
// with `canPlay` the dialog offers "Jugar sin guardar" beside "Salir", and a headless run goes
// on; without it the game only says why it quits.
bool TellBeforePlay(const std::string& message, bool window, bool canPlay);

}  // namespace app
