#include "engine/automation/ScriptDriver.h"

#include <cfloat>
#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

#include "engine/automation/NodeDump.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/platform/Services.h"
#include "engine/scene/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

void Need(const ScriptDriver::Args& args, size_t count, const char* usage) {
  if (args.size() != count + 1) throw DriverError(std::string("usage: ") + usage);
}

double ToNumber(const std::string& text) {
  size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || !std::isfinite(value)) throw DriverError("not a number: " + text);
  return value;
}

// Bounds on what one command may ask for, so that no number a script holds overflows the clock's
// microseconds or an int (1e300 seconds would be undefined behaviour, not a long wait).
constexpr double kLongestWait = 7 * 24 * 3600.0;          // a week of game time
constexpr double kMostFrames = 100'000'000;               // about 19 days of frames
constexpr double kLongestAdvance = 1000 * 366 * 86400.0;  // a thousand years of wall clock

double ToNumberIn(const std::string& text, double lowest, double highest, const char* what) {
  double value = ToNumber(text);
  if (value < lowest || value > highest)
    throw DriverError(Log::Cat(what, " must lie between ", lowest, " and ", highest, ": ", text));
  return value;
}

// Throws why a tap cannot reach the node at path, unless it can.
void Refuse(const TapResult& result, const char* verb, const std::string& path) {
  std::string what = std::string("cannot ") + verb + " " + path + ": ";
  switch (result.status) {
    case TapStatus::Ok: return;
    case TapStatus::Inactive: throw DriverError(what + "it is inactive");
    case TapStatus::Hidden: throw DriverError(what + "it is hidden");
    case TapStatus::NoReceiver: throw DriverError(what + "nothing there receives taps");
    case TapStatus::Blocked: throw DriverError(what + "blocked by " + (result.onTop ? result.onTop->Path() : "?"));
  }
}

Node* Resolve(Runtime& runtime, const std::string& path) {
  Node* node = runtime.Find(path);
  if (!node) throw DriverError("no node at path: " + path);
  return node;
}

Key ParseKey(const std::string& name) {
  if (name == "backspace") return Key::Backspace;
  if (name == "enter") return Key::Enter;
  throw DriverError("unknown key: " + name + " (backspace or enter)");
}

// "2026-12-23T10:00:00Z", "2026-12-23T10:00:00+01:00" or without zone (UTC).
struct IsoTime {
  int64_t utcSeconds;
  bool hasOffset;
  int64_t offsetSeconds;
};

IsoTime ParseIso(const std::string& text) {
  int y, mo, d, h, mi, s, consumed = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &consumed) != 6)
    throw DriverError("not an ISO time (YYYY-MM-DDTHH:MM:SS[Z|+HH:MM]): " + text);
  using namespace std::chrono;
  year_month_day date{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
  if (!date.ok() || h > 23 || mi > 59 || s > 59) throw DriverError("not a valid date and time: " + text);
  std::string zone = text.substr(consumed);
  IsoTime result{0, false, 0};
  if (zone == "Z") {
    result.hasOffset = true;
  } else if (!zone.empty()) {
    int oh, om;
    char sign;
    if (std::sscanf(zone.c_str(), "%c%2d:%2d", &sign, &oh, &om) != 3 || (sign != '+' && sign != '-') ||
        zone.size() != 6)
      throw DriverError("not a time zone offset: " + zone);
    result.hasOffset = true;
    result.offsetSeconds = (sign == '-' ? -1 : 1) * (oh * 3600 + om * 60);
  }
  int64_t local = sys_days{date}.time_since_epoch().count() * 86400LL + h * 3600 + mi * 60 + s;
  result.utcSeconds = local - result.offsetSeconds;
  return result;
}

std::string FormatPref(PreferenceStore& store, const std::string& key) {
  auto type = store.TypeOf(key);
  if (!type) return "none";
  switch (*type) {
    case PrefType::Int: return std::to_string(store.GetInt(key));
    case PrefType::Float: {
      std::ostringstream out;
      out << store.GetFloat(key);
      return out.str();
    }
    case PrefType::String: return store.GetString(key);
  }
  return "none";
}

}  // namespace

ScriptDriver::ScriptDriver(Runtime& runtime) : runtime_(runtime) { AddEngineCommands(); }

void ScriptDriver::AddCommand(std::string name, Command command) { commands_[std::move(name)] = std::move(command); }

ScriptDriver::Args ScriptDriver::Split(const std::string& line) {
  Args args;
  std::string current;
  bool inQuotes = false, hasToken = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (inQuotes) {
      if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
        current += line[++i];
      } else if (c == '"') {
        inQuotes = false;
      } else {
        current += c;
      }
    } else if (c == '"') {
      inQuotes = hasToken = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (hasToken) args.push_back(std::exchange(current, {}));
      hasToken = false;
    } else {
      current += c;
      hasToken = true;
    }
  }
  if (inQuotes) throw DriverError("unclosed quote");
  if (hasToken) args.push_back(current);
  return args;
}

std::string ScriptDriver::Execute(const std::string& line) {
  Args args = Split(line);
  if (args.empty()) return "";
  auto it = commands_.find(args[0]);
  if (it == commands_.end()) throw DriverError("unknown command: " + args[0]);
  return it->second(args);
}

int ScriptDriver::Run(std::istream& in, std::ostream& out, std::ostream& err) {
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    try {
      out << Execute(line) << std::endl;
    } catch (const DriverError& e) {
      err << "script line " << number << ": " << e.what() << std::endl;
      out << "error: " << e.what() << std::endl;
      return 1;
    }
  }
  return 0;
}

void ScriptDriver::StepFrame() {
  runtime_.Frame();
  // Downloads take real time while the script's clock is virtual: a frame waits a little for
  // those on their way, so that a script's waits mean what they would to a player.
  for (int i = 0; i < kNetworkWaitMillis && HttpInFlight() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string ScriptDriver::Expect(const Args& args) {
  if (args.size() < 3) throw DriverError("usage: expect COMMAND [ARGS...] EXPECTED");
  Args command(args.begin() + 1, args.end() - 1);
  auto it = commands_.find(command[0]);
  if (it == commands_.end() || command[0] == "expect") throw DriverError("unknown command: " + command[0]);
  std::string actual = it->second(command);
  if (actual != args.back())
    throw DriverError("expected \"" + args.back() + "\" from " + command[0] + ", got \"" + actual + "\"");
  return "ok";
}

void ScriptDriver::AddEngineCommands() {
  AddCommand("wait", [this](const Args& a) {
    Need(a, 1, "wait SECONDS");
    double seconds = ToNumber(a[1]);
    if (seconds < 0) throw DriverError("wait needs a positive number of seconds");
    if (seconds > kLongestWait) throw DriverError(Log::Cat("wait is at most ", kLongestWait, " seconds: ", a[1]));
    int64_t until = runtime_.clock.GameMicros() + int64_t(seconds * Clock::kMicros + 0.5);
    while (runtime_.clock.GameMicros() < until) StepFrame();
    return std::string("ok");
  });
  AddCommand("frames", [this](const Args& a) {
    Need(a, 1, "frames N");
    double n = ToNumber(a[1]);
    if (n < 0 || n != std::floor(n)) throw DriverError("frames needs a whole number");
    if (n > kMostFrames) throw DriverError(Log::Cat("frames is at most ", kMostFrames, ": ", a[1]));
    for (int i = 0; i < int(n); ++i) StepFrame();
    return std::string("ok");
  });
  AddCommand("tap", [this](const Args& a) {
    Need(a, 1, "tap PATH");
    Node* node = Resolve(runtime_, a[1]);
    Refuse(runtime_.GetInput().TapNode(node), "tap", a[1]);
    runtime_.Frame();
    return std::string("ok");
  });
  // Where a tap on the node would land, in the screen's pixels from its top left: for a tester
  // that clicks the real window or page.
  AddCommand("where", [this](const Args& a) {
    Need(a, 1, "where PATH");
    Node* node = Resolve(runtime_, a[1]);
    Refuse(runtime_.GetInput().Reach(node), "reach", a[1]);
    Vec2 centre = node->LocalToWorld().Apply(node->RectMin() + node->RectSize() * 0.5f);
    return Log::Cat(std::lround(centre.x), " ", std::lround(runtime_.Screen().height - centre.y));
  });
  AddCommand("type", [this](const Args& a) {
    Need(a, 1, "type TEXT");
    if (a[1].empty()) throw DriverError("type needs some text");
    runtime_.GetInput().TypeText(a[1]);
    runtime_.Frame();
    return std::string("ok");
  });
  AddCommand("key", [this](const Args& a) {
    Need(a, 1, "key backspace|enter");
    runtime_.GetInput().PressKey(ParseKey(a[1]));
    runtime_.Frame();
    return std::string("ok");
  });
  AddCommand("text", [this](const Args& a) {
    Need(a, 1, "text PATH");
    Node* node = Resolve(runtime_, a[1]);
    auto* text = node->GetComponent<Text>();
    if (!text) throw DriverError("no text at " + a[1]);
    return text->GetText();
  });
  AddCommand("active", [this](const Args& a) {
    Need(a, 1, "active PATH");
    return std::string(Resolve(runtime_, a[1])->ActiveInHierarchy() ? "true" : "false");
  });
  AddCommand("pref", [](const Args& a) {
    Need(a, 1, "pref KEY");
    return FormatPref(Prefs::Store(), a[1]);
  });
  AddCommand("set-pref", [](const Args& a) {
    Need(a, 3, "set-pref KEY int|float|string VALUE");
    auto& store = Prefs::Store();
    const std::string& type = a[2];
    if (type == "int") {
      double v = ToNumber(a[3]);
      if (v != std::floor(v) || v < INT32_MIN || v > INT32_MAX) throw DriverError("not a 32-bit int: " + a[3]);
      store.SetInt(a[1], int(v));
    } else if (type == "float") {
      store.SetFloat(a[1], float(ToNumberIn(a[3], -FLT_MAX, FLT_MAX, "a float")));
    } else if (type == "string") {
      store.SetString(a[1], a[3]);
    } else {
      throw DriverError("type must be int, float or string: " + type);
    }
    return std::string("ok");
  });
  AddCommand("clock", [this](const Args& a) {
    if (a.size() == 3 && a[1] == "set") {
      IsoTime t = ParseIso(a[2]);
      runtime_.clock.SetUtcNowMicros(t.utcSeconds * Clock::kMicros);
      if (t.hasOffset) runtime_.clock.SetLocalOffsetSeconds(t.offsetSeconds);
      return std::string("ok");
    }
    if (a.size() == 3 && a[1] == "advance") {
      double seconds = ToNumberIn(a[2], -kLongestAdvance, kLongestAdvance, "clock advance");
      runtime_.clock.AdvanceWall(std::llround(seconds * Clock::kMicros));
      return std::string("ok");
    }
    throw DriverError("usage: clock set ISO-TIME | clock advance SECONDS");
  });
  AddCommand("dump", [this](const Args& a) {
    if (a.size() > 2) throw DriverError("usage: dump [PATH]");
    if (a.size() == 2) return DumpNode(*Resolve(runtime_, a[1])).dump();
    return DumpNode(runtime_.World()).dump();
  });
  AddCommand("sounds", [](const Args& a) {
    Need(a, 0, "sounds");
    nlohmann::json names = nlohmann::json::array();
    if (auto* recorder = dynamic_cast<RecordingAudioMixer*>(&Services::Audio()))
      for (auto& played : recorder->TakePlayed()) names.push_back(played.group);
    return names.dump();
  });
  AddCommand("expect", [this](const Args& a) { return Expect(a); });
}

}  // namespace engine
