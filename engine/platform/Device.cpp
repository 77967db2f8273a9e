/*
 * Gathers facts about the device from SDL, uname, system files and the locale variables, and joins
 * them with the application's own from the settings. CurrentDevice returns the override when one
 * is set; otherwise it reads everything again on each call, as nothing is cached. The two locale
 * parsers work on the text they are given and never look at the environment themselves. A system
 * source that cannot be read gives a fallback such as "Unknown" or an empty string, not an error.
 */
#include "engine/platform/Device.h"

#include <SDL.h>
#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>

namespace engine {
namespace {

std::optional<DeviceFacts>& Overridden() {
  static std::optional<DeviceFacts> facts;
  return facts;
}

std::string Trimmed(std::string text) {
  // Taking unsigned char matters: isspace is undefined for the negative values a plain char can
  // have in UTF-8 text.
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

// When the file cannot be opened, getline leaves the line empty, so a missing file and a blank
// first line look the same to callers.
std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return Trimmed(line);
}

// Without a product name the model is the machine architecture, such as "x86_64".
std::string SystemModel() {
  std::string model = FirstLine("/sys/devices/virtual/dmi/id/product_name");
  if (!model.empty()) return model;
  utsname names{};
  return uname(&names) == 0 ? names.machine : "Unknown";
}

std::string SystemDescription() {
  utsname names{};
  if (uname(&names) != 0) return PlatformName();
  return std::string(names.sysname) + " " + names.release + " " + names.machine;
}

// POSIX order: LC_ALL overrides LC_MESSAGES, which overrides LANG.
std::string SystemLocale() {
  // A variable set to an empty string counts as unset: with LC_ALL="" and LANG="es_ES.UTF-8" the
  // result is "es_ES.UTF-8".
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(variable); value && *value) return value;
  return "";
}

}  // namespace

std::string PlatformName() { return SDL_GetPlatform(); }

std::string LanguageNameOfLocale(std::string_view locale) {
  // The languages a phone's system language setting names.
  static const std::map<std::string, std::string, std::less<>> kNames = {
      {"af", "Afrikaans"},  {"ar", "Arabic"},    {"be", "Belarusian"}, {"bg", "Bulgarian"}, {"ca", "Catalan"},
      {"cs", "Czech"},      {"da", "Danish"},    {"de", "German"},     {"el", "Greek"},     {"en", "English"},
      {"es", "Spanish"},    {"et", "Estonian"},  {"eu", "Basque"},     {"fa", "Persian"},   {"fi", "Finnish"},
      {"fo", "Faroese"},    {"fr", "French"},    {"gl", "Galician"},   {"he", "Hebrew"},    {"hi", "Hindi"},
      {"hr", "Croatian"},   {"hu", "Hungarian"}, {"id", "Indonesian"}, {"is", "Icelandic"}, {"it", "Italian"},
      {"ja", "Japanese"},   {"ko", "Korean"},    {"lt", "Lithuanian"}, {"lv", "Latvian"},   {"ms", "Malay"},
      {"nb", "Norwegian"},  {"nl", "Dutch"},     {"nn", "Norwegian"},  {"no", "Norwegian"}, {"pl", "Polish"},
      {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},    {"sk", "Slovak"},    {"sl", "Slovenian"},
      {"sr", "Serbian"},    {"sv", "Swedish"},   {"th", "Thai"},       {"tr", "Turkish"},   {"uk", "Ukrainian"},
      {"vi", "Vietnamese"}, {"zh", "Chinese"},
  };
  // The C and POSIX locales are the system's own, in English.
  if (locale == "C" || locale.starts_with("C.") || locale == "POSIX") return "English";
  // The code is what stands before the first separator, in lower case: "PT-br" gives "pt". With no
  // separator the whole text is used, and an empty locale finds no entry and gives "Unknown".
  std::string code;
  for (char c : locale.substr(0, locale.find_first_of("_.@-")))
    code += char(std::tolower(static_cast<unsigned char>(c)));
  auto it = kNames.find(code);
  return it == kNames.end() ? "Unknown" : it->second;
}

std::string CountryOfLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; "es-ES" as some systems write it.
  size_t separator = locale.find_first_of("_-");
  if (separator == std::string_view::npos) return "";
  std::string_view territory = locale.substr(separator + 1);
  territory = territory.substr(0, territory.find_first_of(".@"));
  // The length check also drops pieces that are no territory: "C.UTF-8" is split at its hyphen,
  // leaving "8", and "zh_Hans_CN" leaves "Hans_CN".
  if (territory.size() < 2 || territory.size() > 3) return "";
  std::string country;
  for (char c : territory) {
    // Numeric regions are not countries, so "es_419" gives an empty string.
    if (!std::isalpha(static_cast<unsigned char>(c))) return "";
    country += char(std::toupper(static_cast<unsigned char>(c)));
  }
  return country;
}

std::string ReadMachineId(const std::filesystem::path& file) { return FirstLine(file); }

DeviceFacts ReadDeviceFacts(const Settings& settings) {
  return {.platform = PlatformName(),
          .model = SystemModel(),
          .operatingSystem = SystemDescription(),
          .language = LanguageNameOfLocale(SystemLocale()),
          .uniqueIdentifier = ReadMachineId("/etc/machine-id"),
          .productName = settings.Get<std::string>("app.productName", "Lumo"),
          .version = settings.Get<std::string>("app.version", ""),
          .identifier = settings.Get<std::string>("app.identifier", ""),
          .country = CountryOfLocale(SystemLocale())};
}

DeviceFacts CurrentDevice() { return Overridden() ? *Overridden() : ReadDeviceFacts(Settings::Current()); }

void OverrideDevice(std::optional<DeviceFacts> facts) { Overridden() = std::move(facts); }

}  // namespace engine
