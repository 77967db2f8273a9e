// A saved board, as the store hands it back: the first byte picks the answer it is checked
// against, the rest is the saved JSON.
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "game/board/SaveData.h"
#include "game/board/Utf8Letters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  if (size == 0) return 0;
  static const char* const kAnswers[] = {"GATO", "PIÑA", "AA", "ABCDEFGHIJKL", "Ñ"};
  auto solution = game::Utf8Letters::Split(kAnswers[data[0] % std::size(kAnswers)]);
  auto saved = game::SaveData::Parse(AsText(data + 1, size - 1));
  if (!saved) return 0;
  bool fits = !saved->Mismatch(solution, 12);
  // Whatever is accepted writes back to a text that reads as the same board.
  auto again = game::SaveData::Parse(saved->ToJson());
  if (!again || again->ToJson() != saved->ToJson()) __builtin_trap();
  if (fits && again->Mismatch(solution, 12)) __builtin_trap();
  return 0;
}
