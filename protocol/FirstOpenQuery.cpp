/*
 * Builds, signs and encodes a set of query pairs. Both text forms come from one Join template,
 * which is given the function to apply to each key and value: identity for the text that is
 * hashed, percent-encoding for the text that is sent. The signature covers the raw text, so the
 * pairs are signed before WireQuery encodes them.
 */
#include "protocol/FirstOpenQuery.h"

#include "engine/core/Md5.h"

namespace protocol {
namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <typename Piece>
std::string Join(const QueryParams& params, Piece piece) {
  std::string text;
  for (const auto& [key, value] : params) {
    // Empty only before the first pair, since even an empty key and value add "=".
    if (!text.empty()) text += '&';
    text += piece(key);
    text += '=';
    text += piece(value);
  }
  return text;
}

}  // namespace

std::string JoinQuery(const QueryParams& params) {
  return Join(params, [](const std::string& s) -> const std::string& { return s; });
}

std::string AppKey(std::string_view appId) { return std::string(appId.substr(0, kAppKeyLength)); }

std::string FirstOpenSignature(QueryParams params, std::string_view appId) {
  params.erase(std::string(kSignKey));
  auto rd = params.find(std::string(kRandomKey));
  // The parameter is a copy, so this pair is hashed but never reaches the caller's map. With id
  // "abcdefg" and rd "7" it is abcde=7; without "rd" the value is empty.
  params.insert_or_assign(AppKey(appId), rd == params.end() ? std::string() : rd->second);
  return engine::Md5Hex(JoinQuery(params));
}

QueryParams SignFirstOpen(QueryParams params, std::string_view appId) {
  std::string sign = FirstOpenSignature(params, appId);
  params.insert_or_assign(std::string(kSignKey), std::move(sign));
  return params;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  // Unsigned, so that bytes above 127 give a valid index into kHex.
  for (unsigned char c : text) {
    if (Unreserved(c)) {
      encoded += char(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return encoded;
}

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    // Checked before the two digits are read: "%4" at the end has only 2 characters left and
    // fails.
    if (text.size() - i < 3) return std::nullopt;
    int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%2F" gives 2 * 16 + 15 = 47, the byte of "/".
    decoded += char(high * 16 + low);
    i += 2;
  }
  return decoded;
}

std::string WireQuery(const QueryParams& params) {
  return Join(params, [](const std::string& s) { return PercentEncode(s); });
}

}  // namespace protocol
