#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The signed query of the first-open report, as the game builds it and lumo-server's tracker
// checks it: one code path on both sides, so that the two can never order or sign differently.
namespace protocol {

// Pairs sorted by plain byte order of their keys (for the report's keys, lowercase letters and "_",
// that is alphabetical order).
using QueryParams = std::map<std::string, std::string>;

inline constexpr std::string_view kSignKey = "sign";
inline constexpr std::string_view kRandomKey = "rd";
// The signature mixes in the first characters of the application id.
inline constexpr size_t kAppKeyLength = 5;

// key=value pieces in key order, joined with "&", exactly as they stand (nothing is encoded): the
// text the signature covers.
std::string JoinQuery(const QueryParams& params);
// The key the application id adds while signing: its first kAppKeyLength characters.
std::string AppKey(std::string_view appId);
// MD5 (32 lowercase hex digits) of the joined query with the pair AppKey(appId) = the value of "rd"
// at its sorted place. A "sign" already among the pairs is left out.
std::string FirstOpenSignature(QueryParams params, std::string_view appId);
// The pairs with "sign" added.
QueryParams SignFirstOpen(QueryParams params, std::string_view appId);

// RFC 3986: letters, digits and "-._~" stay, every other byte becomes %XX (upper-case hex).
std::string PercentEncode(std::string_view text);
// %XX back to its byte; nullopt for a "%" not followed by two hex digits. "+" stays "+".
std::optional<std::string> PercentDecode(std::string_view text);
// The pairs as they travel in a URL: JoinQuery's order with keys and values percent-encoded, so
// that a value with blanks or brackets (a device model) makes a valid URL and decodes back to the
// signed text.
std::string WireQuery(const QueryParams& params);

}  // namespace protocol
