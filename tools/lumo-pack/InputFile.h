#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pack {

// Input files are read whole, and at most this large: a catalogue, a settings file or an art SVG
// is a few hundred KB.
constexpr size_t kMaxInputBytes = size_t{64} << 20;

// The bytes of one input file. Null when it cannot be had, with error naming the path and why: it
// is missing, a folder, not a regular file, unreadable or too large. Never throws.
std::optional<std::string> ReadInputFile(const std::filesystem::path& file, std::string& error);

// What in a text file's bytes its reader would misread: a UTF-8 byte-order mark at its start, and
// NUL bytes (the file may be UTF-16). One message per fault, naming the file and the line, "file:N:
// ...". A byte-order mark is taken off text, so that the rest can still be checked.
std::vector<std::string> TextEncodingErrors(std::string& text, const std::string& file);

}  // namespace pack
