// A progress document from anywhere (lumo-server's POST /progress, the game's import): no crash, and
// what is accepted writes back to a document that reads the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/ProgressDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto document = protocol::ReadProgress(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!document) return 0;
  auto again = protocol::ReadProgress(protocol::WriteProgress(*document), error);
  if (!again || again->ints != document->ints || again->strings != document->strings ||
      again->floats != document->floats)
    __builtin_trap();
  return 0;
}
