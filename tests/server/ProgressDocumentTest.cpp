/*
 * Checks the progress document as text, through a write and read that must lose nothing and
 * through texts that must be refused with a reason. It also checks how a typed transfer code is
 * brought to its one stored form and how that form is grouped for display.
 */
#include <gtest/gtest.h>

#include <string>

#include "protocol/ProgressDocument.h"

using protocol::ProgressDocument;

TEST(ProgressDocumentTest, WhatIsWrittenReadsBackTheSame) {
  ProgressDocument document;
  // The lowest int is written as a subtraction because 2147483648 does not fit an int. 0.25 is
  // exact in binary, so the floats can be compared without a tolerance.
  document.ints = {{"game_diamond", 1234}, {"current_levelid", 57}, {"low", -2147483647 - 1}};
  document.floats = {{"volume", 0.25f}};
  document.strings = {{"game_saved_data_57", R"({"letters":[1,2]})"}, {"name", "Ñandú \"12\"\n"}};
  std::string error;
  auto read = protocol::ReadProgress(protocol::WriteProgress(document), error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->ints, document.ints);
  EXPECT_EQ(read->floats, document.floats);
  EXPECT_EQ(read->strings, document.strings);
}

TEST(ProgressDocumentTest, AnythingElseIsRefusedWithAReason) {
  const std::string head = R"({"format":"lumo-progress","version":1,)";
  // Most cases continue this valid head, so the part added is what gets them refused: 2147483648
  // is one past the largest int, 1e300 is beyond a float, and a key may not be both an int and a
  // string.
  const std::string cases[] = {
      "",
      "[]",
      "{\"format\":\"lumo-progress\",\"version\":1,\"ints\":{\"a\":1}",  // cut short
      R"({"version":1,"ints":{}})",
      R"({"format":"other","version":1})",
      R"({"format":"lumo-progress","version":2})",
      R"({"format":"lumo-progress","version":"1"})",
      head + R"("ints":[]})",
      head + R"("ints":{"a":1},"extra":{}})",
      head + R"("ints":{"a":1.5}})",
      head + R"("ints":{"a":2147483648}})",
      head + R"("ints":{"a":"1"}})",
      head + R"("floats":{"a":1e300}})",
      head + R"("strings":{"a":1}})",
      head + R"("strings":{"a":"x\u0000y"}})",
      head + R"("ints":{"":1}})",
      head + R"("ints":{"a\u0000b":1}})",
      head + "\"ints\":{\"" + std::string(257, 'k') + "\":1}}",
      head + R"("ints":{"a":1},"strings":{"a":"1"}})",
      head + "\"strings\":{\"a\":\"\xC3\x28\"}}",  // not UTF-8
      head + "\"strings\":{\"a\":\"" + std::string(protocol::kMaxProgressBytes, 'x') + "\"}}",
  };
  for (const std::string& text : cases) {
    std::string error;
    // Only the first 120 characters are printed, as the last case is longer than
    // kMaxProgressBytes.
    EXPECT_FALSE(protocol::ReadProgress(text, error)) << text.substr(0, 120);
    EXPECT_FALSE(error.empty()) << text.substr(0, 120);
  }
}

TEST(ProgressDocumentTest, ACodeIsReadAsAPlayerTypesIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"K7M2PQX9RT", "K7M2PQX9RT"},
      {"k7m2p-qx9rt", "K7M2PQX9RT"},
      {" K7M2P QX9RT ", "K7M2PQX9RT"},
      {"K7M2PQX9R", nullptr},
      {"K7M2PQX9RTA", nullptr},
      {"K7M2PQX9R0", nullptr},  // no 0, O, 1 or I
      {"K7M2PQX9RO", nullptr},
      {"K7M2PQX9R1", nullptr},
      {"K7M2PQX9RI", nullptr},
      {"K7M2P/QX9RT", nullptr},
      {"", nullptr},
  };
  // A null code marks a text that must be refused.
  for (const auto& [typed, code] : cases) {
    auto read = protocol::NormalTransferCode(typed);
    if (code) {
      EXPECT_EQ(read, std::optional<std::string>(code)) << typed;
    } else {
      EXPECT_FALSE(read) << typed;
    }
  }
  EXPECT_EQ(protocol::GroupedTransferCode("K7M2PQX9RT"), "K7M2P-QX9RT");
}
