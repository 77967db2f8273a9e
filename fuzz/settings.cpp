// The deployment settings: a config file's text, then "--set KEY=VALUE" lines after a NUL byte,
// read the way the game reads them.
#include "engine/core/Settings.h"

#include <string>

#include "engine/platform/LocalReviewPrompt.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  std::string_view text = AsText(data, size);
  size_t nul = text.find('\0');
  engine::Settings settings;
  // With no NUL, nul is npos and the whole input is the config. The false argument turns a syntax
  // error into a discarded value instead of an exception.
  auto config = nlohmann::json::parse(text.substr(0, nul), nullptr, false);
  if (!config.is_discarded() && config.is_object()) settings.LoadJson(std::move(config));
  if (nul != std::string_view::npos) {
    std::string_view sets = text.substr(nul + 1);
    while (!sets.empty()) {
      size_t end = sets.find('\n');
      std::string_view line = sets.substr(0, end);
      size_t eq = line.find('=');
      // Cut at the first '=': "a=b=c" sets a to "b=c", while "=b" and a line without '=' are
      // dropped.
      if (eq != std::string_view::npos && eq > 0) settings.Override(line.substr(0, eq), line.substr(eq + 1));
      // Without a further newline the rest becomes empty, which ends the loop.
      sets = end == std::string_view::npos ? std::string_view() : sets.substr(end + 1);
    }
  }
  // Each key is read as six types, so values of the wrong kind meet the conversions too.
  for (const char* key : {"ads.fill", "ads.loadDelaySeconds", "content.timeoutSeconds", "review.promptsPerYear",
                          "content.salt", "a", "a.b"}) {
    (void)settings.Get<int>(key, 0);
    (void)settings.Get<int64_t>(key, 0);
    (void)settings.Get<float>(key, 0);
    (void)settings.Get<double>(key, 0);
    (void)settings.Get<bool>(key, false);
    (void)settings.Get<std::string>(key, "");
  }
  (void)engine::ReviewLimits::From(settings);
  return 0;
}
