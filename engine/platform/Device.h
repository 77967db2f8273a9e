#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Settings.h"

namespace engine {

// The operating system the game runs on, as SDL names it: "Linux", "Windows", "Mac OS X",
// "iOS", "Android", ...
std::string PlatformName();

// What the platform tells of the device and the application.
struct DeviceFacts {
  std::string platform;                          // as PlatformName()
  std::string model;                             // "Standard PC (Q35 + ICH9, 2009)", "iPhone14,2"
  std::string operatingSystem;                   // "Linux 6.1.0-18-amd64 x86_64"
  std::string language;                          // English name of the system language: "Spanish"; "Unknown"
  std::string uniqueIdentifier;                  // empty when the device has none
  std::string productName, version, identifier;  // of the application
  std::string country;                           // of the default locale, upper case ("ES"); empty when none
};

// The facts of this device; the application's come from the settings under "app".
DeviceFacts ReadDeviceFacts(const Settings& settings);
// The facts the game reads: this device's, unless a test has set others (nullopt: this
// device's again).
DeviceFacts CurrentDevice();
void OverrideDevice(std::optional<DeviceFacts> facts);

// The English name of a locale's language ("es_ES.UTF-8" -> "Spanish"); "Unknown" for one
// that names none or one not known here.
std::string LanguageNameOfLocale(std::string_view locale);
// The country of a locale in upper case ("es_ES.UTF-8" -> "ES"); empty for one that names none.
std::string CountryOfLocale(std::string_view locale);
// The first line of a machine-id file, trimmed; empty when it is missing or blank.
std::string ReadMachineId(const std::filesystem::path& file);

}  // namespace engine
