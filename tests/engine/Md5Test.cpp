/*
 * Compares Md5Hex with known digests, written as 32 lowercase hex digits. The inputs cover the
 * standard suite, lengths around the 64-byte block boundary, and bytes above ASCII.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Md5.h"

using engine::Md5Hex;

namespace {

// The input is a std::string, so the length cases can be built by repeating a character.
struct Vector {
  std::string input;
  const char* digest;
};

TEST(Md5, MatchesTheRfc1321TestSuite) {
  const Vector kSuite[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [input, digest] : kSuite) EXPECT_EQ(Md5Hex(input), digest) << '"' << input << '"';
}

// The padding takes a second block from 56 bytes of tail on; these lengths sit on either side.
TEST(Md5, PadsAcrossBlockBoundaries) {
  // Padding adds one byte and an eight-byte length: 55 + 9 = 64 just fills a block, while 56 + 9 =
  // 65 needs another. 119 and 120 repeat this one block later, and the million bytes run through
  // many blocks.
  const Vector kLengths[] = {
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
      {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
      {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
      {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
      {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
  };
  for (const auto& [input, digest] : kLengths) EXPECT_EQ(Md5Hex(input), digest) << input.size() << " bytes";
}

// In UTF-8 the Ñ is the two bytes C3 91, which are negative in a signed char, so the digest must
// treat its input as unsigned bytes.
TEST(Md5, DigestsBytesAboveAscii) { EXPECT_EQ(Md5Hex("PIÑA"), "767cd4c95c8a269c96e8629069148192"); }

}  // namespace
