// A level record, the "Data" text of a package.
#include "fuzz/FuzzSupport.h"
#include "game/board/Utf8Letters.h"
#include "game/core/Level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  auto level = game::Level::Parse(AsText(data, size));
  if (!level || level->Unplayable()) return 0;
  // What passes must be a board's answer: 1 to 12 board letters.
  auto letters = game::Utf8Letters::Split(level->solution);
  if (letters.empty() || letters.size() > game::Level::kMaxLetters) __builtin_trap();
  for (auto& letter : letters)
    if (game::Utf8Letters::BoardLetter(letter) != letter) __builtin_trap();
  return 0;
}
