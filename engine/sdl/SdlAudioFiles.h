#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/sdl/AudioVoices.h"

namespace engine {

// A WAV file's sound in the mixer's format; null with why when it cannot be read.
ClipPtr LoadWavClip(const std::filesystem::path& file, std::string& error);

// A playlist track (.wav, or Ogg Vorbis as .ogg), looping; null with why when it cannot be read.
// A WAV track is held in memory, an Ogg track is decoded as it plays.
std::unique_ptr<AudioStream> OpenTrack(const std::filesystem::path& file, std::string& error);

}  // namespace engine
