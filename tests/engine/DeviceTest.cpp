/*
 * Checks how facts about the device and application are derived: the language name from a locale,
 * the machine id from a file, and the product details from the settings. It also checks which
 * texts the URL opener accepts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Settings.h"
#include "engine/platform/Device.h"
#include "engine/sdl/SdlUrlOpener.h"

using namespace engine;

namespace {

TEST(Device, NamesTheLanguageOfALocaleInEnglish) {
  struct Case {
    const char* locale;
    const char* name;
  };
  // The whole language part is matched, without regard to case: FR_fr is French, but espanol is
  // not taken for es. C and POSIX count as English, while an empty locale is unknown.
  for (Case c : {Case{"es_ES.UTF-8", "Spanish"}, Case{"es_MX", "Spanish"}, Case{"pt_BR.UTF-8", "Portuguese"},
                 Case{"de_DE@euro", "German"}, Case{"en", "English"}, Case{"FR_fr", "French"},
                 Case{"zh-Hans", "Chinese"}, Case{"C.UTF-8", "English"}, Case{"POSIX", "English"}, Case{"", "Unknown"},
                 Case{"xx_YY", "Unknown"}, Case{"espanol", "Unknown"}}) {
    EXPECT_EQ(LanguageNameOfLocale(c.locale), c.name) << "'" << c.locale << "'";
  }
}

TEST(Device, TheMachineIdIsTheTrimmedFirstLineOrEmpty) {
  auto file = std::filesystem::temp_directory_path() / "lumo-device-machine-id";
  std::ofstream(file) << "  3d1219c7c4c5404aaa1f6d2a48adfda4\n\nmore\n";
  EXPECT_EQ(ReadMachineId(file), "3d1219c7c4c5404aaa1f6d2a48adfda4");
  // Opening without append truncates, so the first id is gone and a blank line is the whole file.
  std::ofstream(file) << "\n";
  EXPECT_EQ(ReadMachineId(file), "");
  std::filesystem::remove(file);
  EXPECT_EQ(ReadMachineId(file), "") << "missing";
}

TEST(Device, TheApplicationsFactsComeFromTheSettingsAndATestMaySetItsOwn) {
  Settings settings;
  settings.LoadJson({{"app", {{"productName", "Lumo Beta"}, {"version", "1.2.3"}, {"identifier", "com.x.y"}}}});
  DeviceFacts facts = ReadDeviceFacts(settings);
  EXPECT_EQ(facts.productName, "Lumo Beta");
  EXPECT_EQ(facts.version, "1.2.3");
  EXPECT_EQ(facts.identifier, "com.x.y");
  EXPECT_EQ(facts.platform, PlatformName());
  // Model and system come from the machine running the test, so nothing more than their presence
  // can be checked.
  EXPECT_FALSE(facts.model.empty());
  EXPECT_FALSE(facts.operatingSystem.empty());

  OverrideDevice(DeviceFacts{.platform = "iOS", .uniqueIdentifier = "abc"});
  EXPECT_EQ(CurrentDevice().platform, "iOS");
  // Clears the override, which would otherwise stay for later tests in the process.
  OverrideDevice(std::nullopt);
  EXPECT_EQ(CurrentDevice().platform, PlatformName());
}

TEST(UrlOpener, HandsOnOnlyTextsThatStartWithAScheme) {
  struct Case {
    const char* url;
    bool handed;
  };
  // A scheme starts with a letter and runs up to a colon without spaces: itms-apps passes with its
  // hyphen, while 1http, an empty scheme and an option such as --help fail.
  for (Case c : {Case{"mailto:soporte@lumo.example?subject=x", true}, Case{"https://lumo.example/", true},
                 Case{"itms-apps://itunes.apple.com/app/id1", true}, Case{"market://details?id=a.b", true},
                 Case{"--help", false}, Case{"/etc/passwd", false}, Case{":x", false}, Case{"1http://x", false},
                 Case{"ma il:x", false}, Case{"", false}}) {
    EXPECT_EQ(SdlUrlOpener::HasScheme(c.url), c.handed) << c.url;
  }
  EXPECT_FALSE(SdlUrlOpener().Open("--version")) << "refused before anything is started";
}

}  // namespace
