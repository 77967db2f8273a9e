#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The player's progress as it travels from one device to another through lumo-server: one
// versioned JSON document of preference values, read by the same code on both sides.
namespace protocol {

inline constexpr int kProgressVersion = 1;
inline constexpr size_t kMaxProgressBytes = 256 * 1024;
inline constexpr size_t kMaxProgressKeyBytes = 256;

// {"format":"lumo-progress","version":1,"ints":{KEY:N},"floats":{KEY:X},"strings":{KEY:TEXT}}
struct ProgressDocument {
  std::map<std::string, int> ints;
  std::map<std::string, float> floats;
  std::map<std::string, std::string> strings;
  size_t Size() const { return ints.size() + floats.size() + strings.size(); }
};

std::string WriteProgress(const ProgressDocument& document);
// The document in text, or nullopt with the reason in error: not JSON, another format or version,
// a field of the wrong kind, an int out of 32 bits, a float out of range, a key empty, too long,
// given twice or holding a NUL, a text holding a NUL, or more than kMaxProgressBytes.
std::optional<ProgressDocument> ReadProgress(std::string_view text, std::string& error);

// A transfer code: 10 symbols of an alphabet without 0, O, 1 and I, read aloud in two groups.
inline constexpr size_t kTransferCodeLength = 10;
inline constexpr std::string_view kTransferCodeAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
// The code in what a player typed: blanks and dashes dropped, letters made capitals; nullopt when
// it is not a code.
std::optional<std::string> NormalTransferCode(std::string_view typed);
// "K7M2P-QX9RT".
std::string GroupedTransferCode(std::string_view code);

}  // namespace protocol
