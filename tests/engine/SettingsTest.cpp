/*
 * Checks what happens to numbers that do not fit the requested type, wherever they come from.
 * JsonNumber answers with nothing, while Settings and the layout getters return the caller's
 * fallback, Settings also with a warning. A number may fit one type and not another, so the same
 * value is read as several types. The last test covers a settings path that is a folder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/core/JsonNumbers.h"
#include "engine/core/Settings.h"
#include "engine/scene/Layout.h"
#include "support/LogCapture.h"

using engine::JsonNumber;
using nlohmann::json;

// Every number from a file or the command line goes through here before arithmetic: a value
// outside the type is refused, never cast (which is undefined behaviour for 1e300 as an int).
TEST(JsonNumber, ValuesOutsideTheTypeAreRefused) {
  // Fractions are cut towards zero before the range is judged: 2147483647.5 still gives an int,
  // 2147483648.0 does not. For float only the range counts, not precision, so 2147483647 is
  // accepted although it rounds to 2147483648.f. Strings, booleans and null are not converted.
  const struct {
    const char* text;
    std::optional<int> asInt;
    std::optional<int64_t> asInt64;
    std::optional<float> asFloat;
  } cases[] = {
      {"7", 7, 7, 7.f},
      {"-7", -7, -7, -7.f},
      {"2.9", 2, 2, 2.9f},
      {"-2.9", -2, -2, -2.9f},
      {"2147483647", 2147483647, 2147483647, 2147483647.f},
      {"2147483648", std::nullopt, 2147483648, 2147483648.f},
      {"-2147483648", std::numeric_limits<int>::min(), -2147483648LL, -2147483648.f},
      {"-2147483649", std::nullopt, -2147483649LL, -2147483649.f},
      {"2147483647.5", 2147483647, 2147483647, 2147483647.5f},
      {"2147483648.0", std::nullopt, 2147483648, 2147483648.f},
      {"18446744073709551615", std::nullopt, std::nullopt, 18446744073709551615.f},
      {"-9223372036854775808", std::nullopt, std::numeric_limits<int64_t>::min(), -9223372036854775808.f},
      {"9.3e18", std::nullopt, std::nullopt, 9.3e18f},
      {"1e300", std::nullopt, std::nullopt, std::nullopt},
      {"-1e300", std::nullopt, std::nullopt, std::nullopt},
      {"\"5\"", std::nullopt, std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    json value = json::parse(c.text);
    EXPECT_EQ(JsonNumber<int>(value), c.asInt);
    EXPECT_EQ(JsonNumber<int64_t>(value), c.asInt64);
    EXPECT_EQ(JsonNumber<float>(value), c.asFloat);
  }
  EXPECT_EQ(JsonNumber<uint32_t>(json(-1)), std::nullopt);
  // Infinity is refused even for double, which could hold it. JSON text has no way to write it, so
  // the value is built directly.
  EXPECT_EQ(JsonNumber<double>(json(std::numeric_limits<double>::infinity())), std::nullopt);
}

TEST(Settings, ANumberSetOutOfRangeKeepsTheDefaultWithOneWarningAKey) {
  engine::Settings settings;
  settings.LoadJson(json::parse(R"({"ads": {"fill": 1e300}, "review": {"days": 3}})"));
  // Overrides arrive as text and win over the loaded 3. The new value fits an int64_t but not an
  // int, so the int read gives its fallback.
  settings.Override("review.days", "99999999999");
  settings.Override("content.timeoutSeconds", "-1e300");
  settings.Override("frames", "12");
  // Capture starts after loading, so the warnings counted below come from the reads.
  LogCapture log;
  EXPECT_EQ(settings.Get<int>("review.days", 3), 3);
  EXPECT_EQ(settings.Get<int64_t>("review.days", 3), 99999999999);
  EXPECT_EQ(settings.Get<float>("ads.fill", 1), 1);
  EXPECT_EQ(settings.Get<double>("ads.fill", 1), 1e300) << "a double holds it";
  EXPECT_EQ(settings.Get<int>("ads.fill", 1), 1);
  EXPECT_EQ(settings.Get<float>("content.timeoutSeconds", 30), 30);
  EXPECT_EQ(settings.Get<int>("frames", 0), 12);
  EXPECT_EQ(settings.Get<float>("ads.fill", 1), 1);
  EXPECT_TRUE(log.Has("review.days"));
  EXPECT_TRUE(log.Has("ads.fill"));
  // Three keys misfit: review.days, ads.fill and content.timeoutSeconds. ads.fill fails three
  // reads yet warns once.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3) << "once a key";
}

TEST(LayoutValues, NumbersAFloatCannotHoldKeepTheFallback) {
  using namespace engine::layout;
  json props = json::parse(R"({"a": 1e300, "b": [1e300, 2], "c": [1, 2, 1e39], "d": [0.5, 1e300, 0], "e": 2})");
  EXPECT_EQ(Get<float>(props, "a", 4), 4);
  EXPECT_EQ(Get<int>(props, "a", 4), 4);
  EXPECT_EQ(Get<int>(props, "e", 4), 2);
  EXPECT_EQ(ToVec2(props["a"], {1, 1}), (engine::Vec2{1, 1}));
  // A bad x discards the whole pair: the valid 2 is not kept, or the result would be (1, 2).
  EXPECT_EQ(ToVec2(props["b"], {1, 1}), (engine::Vec2{1, 1}));
  // 1e39 is above the float limit of about 3.4e38, but here only z takes its fallback, 7, while x
  // and y keep 1 and 2.
  EXPECT_EQ(ToVec3(props["c"], {1, 1, 7}), (engine::Vec3{1, 2, 7}));
  EXPECT_EQ(ToColor(props["d"], {0, 0, 0, 1}).g, 0);
}

// A folder given as the settings file opens as a stream and reading it throws inside the library.
TEST(Settings, AFolderForTheFileKeepsTheDefaultsWithAnErrorLine) {
  LogCapture log;
  engine::Settings settings;
  // The false result and the error line are the whole effect: the exception from reading must not
  // reach the caller.
  EXPECT_FALSE(settings.LoadFile(std::filesystem::temp_directory_path()));
  EXPECT_TRUE(log.Has("is a folder", engine::LogLevel::Error));
}
