/*
 * Cuts UTF-8 text into characters and maps typed characters to the board's alphabet. Malformed
 * bytes are kept, not rejected, so joining the pieces of Split() gives back the original text.
 */
#include "game/board/Utf8Letters.h"

namespace game {
namespace {

// Bytes of the character that starts with this lead byte; 1 for a stray byte.
size_t SequenceLength(unsigned char lead) {
  // Ñ is the bytes C3 91, so its lead C3 gives 2; F8 and above fit no range and give 1.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::vector<std::string> Utf8Letters::Split(std::string_view text) {
  std::vector<std::string> out;
  // len is at least 1, so the loop moves on even over bad bytes. C3 followed by A gives two
  // letters, the lone C3 and A.
  for (size_t i = 0; i < text.size();) {
    size_t n = SequenceLength(static_cast<unsigned char>(text[i]));
    size_t len = 1;
    while (len < n && i + len < text.size() && IsContinuation(static_cast<unsigned char>(text[i + len]))) ++len;
    if (len < n) len = 1;  // a cut-off sequence: keep its lead byte alone
    out.emplace_back(text.substr(i, len));
    i += len;
  }
  return out;
}

bool Utf8Letters::IsOneLetter(std::string_view text) { return !text.empty() && Split(text).size() == 1; }

std::string Utf8Letters::BoardLetter(std::string_view typed) {
  if (typed.size() == 1) {
    // A single byte can match just the ASCII letters; digits and punctuation give an empty string.
    char c = typed[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? std::string(1, c) : "";
  }
  struct Accented {
    std::string_view typed, letter;
  };
  static constexpr Accented kAccented[] = {
      {"Ñ", "Ñ"}, {"ñ", "Ñ"}, {"Á", "A"}, {"á", "A"}, {"À", "A"}, {"à", "A"}, {"Â", "A"}, {"â", "A"}, {"Ä", "A"},
      {"ä", "A"}, {"É", "E"}, {"é", "E"}, {"È", "E"}, {"è", "E"}, {"Ê", "E"}, {"ê", "E"}, {"Ë", "E"}, {"ë", "E"},
      {"Í", "I"}, {"í", "I"}, {"Ì", "I"}, {"ì", "I"}, {"Î", "I"}, {"î", "I"}, {"Ï", "I"}, {"ï", "I"}, {"Ó", "O"},
      {"ó", "O"}, {"Ò", "O"}, {"ò", "O"}, {"Ô", "O"}, {"ô", "O"}, {"Ö", "O"}, {"ö", "O"}, {"Ú", "U"}, {"ú", "U"},
      {"Ù", "U"}, {"ù", "U"}, {"Û", "U"}, {"û", "U"}, {"Ü", "U"}, {"ü", "U"}, {"Ç", "C"}, {"ç", "C"},
  };
  // Whole strings are compared, so two characters typed together match nothing.
  for (const auto& a : kAccented)
    if (a.typed == typed) return std::string(a.letter);
  return "";
}

}  // namespace game
