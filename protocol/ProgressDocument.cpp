/*
 * Converts progress to and from its JSON text and brings transfer codes into their bare and
 * grouped forms. ReadProgress works from the outside in: size, syntax, field names, format and
 * version, and only then the entries, which one shared helper walks for the three sections. The
 * first failed check sets the error and ends the reading, so a caller gets a complete document or
 * none.
 */
#include "protocol/ProgressDocument.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace protocol {
namespace {

constexpr std::string_view kFormat = "lumo-progress";

bool SoundKey(const std::string& key, std::string& error) {
  // The limit counts bytes, not characters: "é" takes two in UTF-8. A key of exactly 256 bytes
  // passes.
  if (key.empty() || key.size() > kMaxProgressKeyBytes || key.find('\0') != std::string::npos) {
    error = "a key that is empty, longer than " + std::to_string(kMaxProgressKeyBytes) + " bytes or holds a NUL";
    return false;
  }
  return true;
}

}  // namespace

std::string WriteProgress(const ProgressDocument& document) {
  // The ordered type keeps insertion order, so format and version lead the text; the plain json
  // type would sort the fields by name.
  nlohmann::ordered_json json;
  json["format"] = kFormat;
  json["version"] = kProgressVersion;
  json["ints"] = document.ints;
  // Floats are widened to double, so 0.1f is written as 0.10000000149011612 and narrows back to
  // the same float on reading.
  json["floats"] = document.floats;
  json["strings"] = document.strings;
  // None of the reader's checks run here, and dump() throws on a string that is not valid UTF-8.
  return json.dump();
}

std::optional<ProgressDocument> ReadProgress(std::string_view text, std::string& error) {
  // Tested before parsing, so an oversized text costs no parse.
  if (text.size() > kMaxProgressBytes) {
    error = "larger than " + std::to_string(kMaxProgressBytes) + " bytes";
    return std::nullopt;
  }
  // Invalid UTF-8 is a parse error.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  for (const auto& [field, value] : json.items()) {
    if (field != "format" && field != "version" && field != "ints" && field != "floats" && field != "strings") {
      error = "an unknown field";
      return std::nullopt;
    }
    if (field != "format" && field != "version" && !value.is_object()) {
      error = "\"" + field + "\" is not an object";
      return std::nullopt;
    }
  }
  if (!json.contains("format") || json["format"] != kFormat) {
    error = "not a progress document";
    return std::nullopt;
  }
  // The integer test is needed besides the comparison, because the library treats 1.0 and 1 as
  // equal.
  if (!json.contains("version") || !json["version"].is_number_integer() || json["version"] != kProgressVersion) {
    error = "a version other than " + std::to_string(kProgressVersion);
    return std::nullopt;
  }

  ProgressDocument document;
  // A key may stand in one section only: "level" under both ints and strings is refused when the
  // strings are read.
  auto taken = [&](const std::string& key) {
    return document.ints.contains(key) || document.floats.contains(key) || document.strings.contains(key);
  };
  auto each = [&](const char* field, auto take) {
    // A missing section is allowed and leaves its map empty.
    if (!json.contains(field)) return true;
    for (const auto& [key, value] : json[field].items()) {
      if (!SoundKey(key, error)) return false;
      if (taken(key)) {
        error = "a key given twice";
        return false;
      }
      if (!take(key, value)) return false;
    }
    return true;
  };
  // The && chain stops at the first failing section, so its reason is not overwritten by a later
  // one.
  bool sound = each("ints",
                    [&](const std::string& key, const nlohmann::json& value) {
                      // Compared while still a json value: 3000000000 is refused here, whereas
                      // get<int>() would silently narrow it.
                      if (!value.is_number_integer() || value < std::numeric_limits<int>::min() ||
                          value > std::numeric_limits<int>::max()) {
                        error = "an int that is not a 32-bit whole number";
                        return false;
                      }
                      document.ints.emplace(key, value.get<int>());
                      return true;
                    }) &&
               each("floats",
                    [&](const std::string& key, const nlohmann::json& value) {
                      // NAN stands for a value that is no number, so the finite test below refuses
                      // it as well. Whole numbers are accepted: 3 becomes 3.0f.
                      double number = value.is_number() ? value.get<double>() : NAN;
                      // The range is checked on the double, since casting something like 1e39 to
                      // float would be undefined.
                      if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
                        error = "a float that is not a finite number within range";
                        return false;
                      }
                      document.floats.emplace(key, static_cast<float>(number));
                      return true;
                    }) &&
               each("strings", [&](const std::string& key, const nlohmann::json& value) {
                 if (!value.is_string() || value.get_ref<const std::string&>().find('\0') != std::string::npos) {
                   error = "a string that is not text without NUL";
                   return false;
                 }
                 document.strings.emplace(key, value.get<std::string>());
                 return true;
               });
  if (!sound) return std::nullopt;
  return document;
}

std::optional<std::string> NormalTransferCode(std::string_view typed) {
  std::string code;
  for (char c : typed) {
    if (c == ' ' || c == '-') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // "k7m2p qx9rt" becomes K7M2PQX9RT. Look-alikes such as 0 or O are refused, not replaced, and
    // an eleventh symbol fails before it is appended; blanks and dashes after the tenth do no
    // harm.
    if (kTransferCodeAlphabet.find(c) == std::string_view::npos || code.size() == kTransferCodeLength)
      return std::nullopt;
    code += c;
  }
  // Catches input that is too short, including an empty one.
  if (code.size() != kTransferCodeLength) return std::nullopt;
  return code;
}

std::string GroupedTransferCode(std::string_view code) {
  // The code is not checked here. Ten symbols split 5 and 5; with an odd length the second group
  // is the longer one.
  size_t half = code.size() / 2;
  return std::string(code.substr(0, half)) + "-" + std::string(code.substr(half));
}

}  // namespace protocol
