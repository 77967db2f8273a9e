/*
 * Passes the caller's streams straight to the driver and returns its exit code unchanged.
 */
#include "engine/automation/ServeScript.h"

namespace engine {

int ServeScript(ScriptDriver& driver, std::istream& in, std::ostream& out, std::ostream& err) {
  return driver.Run(in, out, err);
}

}  // namespace engine
