#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The bytes of one regular file, at most maxBytes of them. Null when it cannot be had, with error
// naming the path and why: missing, a folder, not a regular file (a FIFO cannot hold the caller
// up), unreadable or too large. Never throws: the standard streams throw from inside the library
// when a folder is read.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, size_t maxBytes, std::string& error);

}  // namespace engine
