/*
 * Checks the assets the game ships by loading them through SDL, SDL_ttf and the engine's own
 * picture decoder. Sounds and rasterised pictures come from the build's output folder, while the
 * sprite list, the SVG drawings and the fonts come from the source tree, so the sprite test ties
 * the two sides together. The tests share no state beyond the two folder constants, and a missing
 * file shows up as a failed load or parse rather than a skipped check.
 */
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/content/ImageDecoder.h"
#include "sdl/SoundNames.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSources = fs::path(LUMO_RESOURCE_DIR) / "assets";
const fs::path kBuilt = LUMO_BUILT_ASSETS_DIR;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Peak and edge levels of a 16-bit WAV, as fractions of full scale.
struct Levels {
  double seconds = 0, peak = 0, first = 0, last = 0;
};

// A file that does not load records a failure and returns all zeros, so a caller's lower bounds
// fail too. Samples of a stereo file are interleaved and counted together, hence the division by
// channels: 88200 samples in 2 channels at 44100 Hz last 1 second.
Levels Measure(const fs::path& file) {
  SDL_AudioSpec spec;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(file.c_str(), &spec, &buffer, &length)) {
    ADD_FAILURE() << file << ": " << SDL_GetError();
    return {};
  }
  EXPECT_EQ(spec.freq, 44100) << file;
  EXPECT_EQ(spec.format, AUDIO_S16LSB) << file;
  EXPECT_TRUE(spec.channels == 1 || spec.channels == 2) << file;
  const auto* samples = reinterpret_cast<const Sint16*>(buffer);
  const size_t count = length / sizeof(Sint16);
  Levels levels;
  levels.seconds = static_cast<double>(count) / spec.channels / spec.freq;
  // The sample is widened to int before abs, so the lowest value, -32768, gives exactly 1.0
  // instead of overflowing.
  for (size_t i = 0; i < count; ++i) levels.peak = std::max(levels.peak, std::abs(samples[i]) / 32768.0);
  if (count > 0) {
    levels.first = std::abs(samples[0]) / 32768.0;
    levels.last = std::abs(samples[count - 1]) / 32768.0;
  }
  // The samples pointer looks into this buffer, so every reading must be done before it is freed.
  SDL_FreeWAV(buffer);
  return levels;
}

}  // namespace

TEST(BuiltAssets, EverySoundOfTheGameIsShortCleanAndAudible) {
  for (const char* name : kGameSoundNames) {
    SCOPED_TRACE(name);
    Levels levels = Measure(kBuilt / "sounds" / (std::string(name) + ".wav"));
    EXPECT_GT(levels.seconds, 0.02);
    EXPECT_LT(levels.seconds, 1.0);
    EXPECT_GT(levels.peak, 0.1);
    EXPECT_LT(levels.peak, 0.9);    // headroom, never clipped
    EXPECT_LT(levels.first, 0.02);  // soft attack and a faded tail: no click at either end
    EXPECT_LT(levels.last, 0.02);
  }
  for (const char* variation : {"collect_coins-2.wav", "collect_coins-3.wav"}) {
    EXPECT_GT(Measure(kBuilt / "sounds" / variation).peak, 0.1) << variation;
  }
}

TEST(BuiltAssets, SpriteListMatchesTheSourcesAndTheRasterisedPictures) {
  auto manifest = nlohmann::json::parse(ReadFile(kSources / "sprites" / "sprites.json"));
  std::set<std::string> listed;
  for (const auto& sprite : manifest.at("sprites")) {
    const std::string name = sprite.at("name");
    SCOPED_TRACE(name);
    EXPECT_TRUE(listed.insert(name).second) << "listed twice";
    const int width = sprite.at("size").at(0), height = sprite.at("size").at(1);
    auto decoded = engine::DecodePicture(ReadFile(kBuilt / "sprites" / sprite.at("file").get<std::string>()));
    // Stops the test here, because the lines below read through the picture pointer.
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.picture->width, width);
    EXPECT_EQ(decoded.picture->height, height);
    // The borders of a sliced sprite keep their size while the middle stretches, so at least one
    // pixel must remain: left 4 and right 5 fit a width of 10, but not one of 9.
    if (sprite.contains("border")) {
      const auto& border = sprite.at("border");  // left, bottom, right, top
      EXPECT_LT(border.at(0).get<int>() + border.at(2).get<int>(), width) << "no middle column left to stretch";
      EXPECT_LT(border.at(1).get<int>() + border.at(3).get<int>(), height) << "no middle row left to stretch";
    }
  }
  std::set<std::string> sources;
  for (const char* folder : {"sprites", "icons"}) {
    for (const auto& entry : fs::directory_iterator(kSources / folder)) {
      if (entry.path().extension() == ".svg") sources.insert(entry.path().stem());
    }
  }
  // Comparing whole sets catches both directions: an SVG that nobody listed and a listed name
  // without an SVG. Names are compared without folder or extension.
  EXPECT_EQ(listed, sources);
}

TEST(BuiltAssets, FontsHaveEverySpanishLetterAndSign) {
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  for (const char* file : {"Comfortaa-Regular.ttf", "Comfortaa-Bold.ttf"}) {
    SCOPED_TRACE(file);
    TTF_Font* font = TTF_OpenFont((kSources / "fonts" / file).c_str(), 48);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    // A UTF-32 literal holds one element per code point, so each accented letter is looked up
    // whole and not byte by byte.
    for (char32_t c : std::u32string_view(U"AZÑñ¿¡?!áéíóúüÁÉÍÓÚÜ0123456789×")) {
      EXPECT_TRUE(TTF_GlyphIsProvided32(font, c)) << "U+" << std::hex << static_cast<uint32_t>(c);
    }
    TTF_CloseFont(font);
  }
  TTF_Quit();
}
