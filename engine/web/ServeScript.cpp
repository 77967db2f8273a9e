#include "engine/automation/ServeScript.h"

#include <emscripten.h>

#include "engine/core/Log.h"
#include "engine/sdl/FrameLoop.h"
#include "engine/web/FetchClient.h"

namespace engine {
namespace {

ScriptDriver* served = nullptr;

}  // namespace

int ServeScript(ScriptDriver& driver, std::istream&, std::ostream&, std::ostream&) {
  served = &driver;
  FetchClient::Instance().RunToEnd(true);
  Log::Info("lumo: the driver takes its commands from the page");
  // Frames move only with the commands; the loop keeps the page's events flowing meanwhile.
  RunFrameLoop([] { return true; });
  return 0;
}

}  // namespace engine

extern "C" {

// One command line from the page; its answer line, "error: ..." when it failed, as the script
// driver writes them. The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* lumo_driver(const char* line) {
  static std::string answer;
  if (!engine::served) return nullptr;
  try {
    answer = engine::served->Execute(line);
  } catch (const engine::DriverError& e) {
    answer = std::string("error: ") + e.what();
  } catch (const std::exception& e) {
    answer = std::string("error: ") + e.what();
  }
  return answer.c_str();
}
}
