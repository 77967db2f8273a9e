#pragma once

#include <string>
#include <string_view>

namespace engine {

// The MD5 digest (RFC 1321) of the bytes as 32 lowercase hex digits. It names level packages, not
// secrets: MD5 is no protection against a deliberate collision.
std::string Md5Hex(std::string_view bytes);

}  // namespace engine
