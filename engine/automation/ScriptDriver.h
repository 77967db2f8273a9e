#pragma once

#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class Runtime;

// A command that cannot be carried out: the driver reports it and stops with a non-zero code.
struct DriverError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The headless script driver: one command a line, one answer line each on standard output.
// Arguments are separated by blanks; double quotes keep blanks in one argument ("a/b c").
// Blank lines and lines starting with '#' are skipped. The game adds its own commands.
class ScriptDriver {
 public:
  using Args = std::vector<std::string>;
  using Command = std::function<std::string(const Args&)>;

  explicit ScriptDriver(Runtime& runtime);

  void AddCommand(std::string name, Command command);
  // Runs every line of in; returns the process exit code (0 when all commands succeeded).
  int Run(std::istream& in, std::ostream& out, std::ostream& err);
  // Runs one command line and returns its answer; throws DriverError.
  std::string Execute(const std::string& line);

  static Args Split(const std::string& line);

 private:
  // Real milliseconds a frame may wait for downloads on their way.
  static constexpr int kNetworkWaitMillis = 50;
  void AddEngineCommands();
  void StepFrame();
  std::string Expect(const Args& args);
  Runtime& runtime_;
  std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace engine
