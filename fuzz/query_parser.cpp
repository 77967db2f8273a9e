// Deep-link queries and the percent-encoding of the first-open report: any bytes, no crash, and
// what is encoded decodes back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/services/NetworkUtils.h"
#include "protocol/FirstOpenQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto parsed = game::VESK::NetworkUtils::ParseQueryParameters(text);
  for (const auto& [key, value] : parsed)
    if (key.empty()) __builtin_trap();
  if (protocol::PercentDecode(protocol::PercentEncode(text)) != text) __builtin_trap();
  (void)protocol::PercentDecode(text);
  return 0;
}
