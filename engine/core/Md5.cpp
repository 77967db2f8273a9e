/*
 * Hashes the bytes in one pass with nettle and spells the digest out as hex text.
 */
#include "engine/core/Md5.h"

#include <nettle/md5.h>

namespace engine {

std::string Md5Hex(std::string_view bytes) {
  md5_ctx context;
  md5_init(&context);
  md5_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(&context, MD5_DIGEST_SIZE, digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * MD5_DIGEST_SIZE);
  for (uint8_t byte : digest) {
    // High half first, so byte 0x3A becomes "3a".
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0xF];
  }
  return hex;
}

}  // namespace engine
