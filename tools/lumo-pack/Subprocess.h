#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pack {

// Runs a program with exactly these arguments (argv[0] is looked up in PATH), no shell between,
// standard input and output on /dev/null and standard error into errorFile. Waits for it; true
// when it exits with status 0, otherwise false with why in error.
bool RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& errorFile, std::string& error);

}  // namespace pack
