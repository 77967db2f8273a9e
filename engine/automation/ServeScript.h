#pragma once

#include <istream>
#include <ostream>

#include "engine/automation/ScriptDriver.h"

namespace engine {

// Runs a driver script from in. The desktop reads it to its end and returns the exit code. The
// browser takes its lines from the page instead (window.lumo.driver), one call each, for as long
// as the page lives: this call does not return there (see RunFrameLoop), and transfers run to
// their end within the frame that starts them, as a script's virtual clock expects.
int ServeScript(ScriptDriver& driver, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace engine
