/*
 * Brings WAV and Ogg Vorbis sound into the mixer's format through an SDL_AudioStream that converts
 * sample format, channels and rate. LoadWavClip converts a whole file at once; OggTrack keeps its
 * converter and feeds it decoded blocks whenever a Read finds too little ready. OpenTrack picks
 * between them by extension and returns either as an AudioStream.
 */
#include "engine/sdl/SdlAudioFiles.h"

#include <SDL.h>

#include <algorithm>

#include "engine/sdl/OggVorbis.h"

namespace engine {
namespace {

struct StreamDeleter {
  void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};
using ConverterPtr = std::unique_ptr<SDL_AudioStream, StreamDeleter>;

ConverterPtr ConverterFrom(SDL_AudioFormat format, int channels, int rate) {
  return ConverterPtr(
      SDL_NewAudioStream(format, Uint8(channels), rate, AUDIO_S16SYS, AudioFormat::kChannels, AudioFormat::kRate));
}

// An Ogg Vorbis track decoded a block at a time into the mixer's format, from the start again at
// its end.
class OggTrack : public AudioStream {
 public:
  OggTrack(OggVorbisFile file, ConverterPtr converter) : file_(std::move(file)), converter_(std::move(converter)) {}

  size_t Read(std::span<int16_t> out) override {
    size_t wanted = out.size() * sizeof(int16_t);
    // Set by a rewind and cleared by decoded frames, so two empty decodes in a row with a rewind
    // between them end the loop instead of spinning for ever.
    bool rewound = false;
    while (size_t(SDL_AudioStreamAvailable(converter_.get())) < wanted) {
      int frames = file_.Decode(block_);
      if (frames > 0) {
        rewound = false;
        SDL_AudioStreamPut(converter_.get(), block_.data(), int(size_t(frames) * file_.Channels() * sizeof(int16_t)));
      } else if (rewound || !file_.Rewind()) {
        break;  // a track with no sound in it, or one that broke off
      } else {
        rewound = true;
      }
    }
    int got = SDL_AudioStreamGet(converter_.get(), out.data(), int(wanted));
    // Bytes are cut down to whole frames but returned as samples: 4096 bytes are 1024 frames, so
    // 2048 is returned.
    size_t frames = got > 0 ? size_t(got) / sizeof(int16_t) / AudioFormat::kChannels : 0;
    return frames * AudioFormat::kChannels;
  }

 private:
  OggVorbisFile file_;
  ConverterPtr converter_;
  std::vector<int16_t> block_ = std::vector<int16_t>(4096);
};

}  // namespace

ClipPtr LoadWavClip(const std::filesystem::path& file, std::string& error) {
  SDL_AudioSpec spec;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(file.c_str(), &spec, &data, &length)) {
    error = SDL_GetError();
    return nullptr;
  }
  ConverterPtr converter = ConverterFrom(spec.format, spec.channels, spec.freq);
  // The flush pushes out the tail the converter may hold back for resampling; without it the clip
  // could lose its end.
  bool put = converter && SDL_AudioStreamPut(converter.get(), data, int(length)) == 0 &&
             SDL_AudioStreamFlush(converter.get()) == 0;
  SDL_FreeWAV(data);
  if (!put) {
    error = SDL_GetError();
    return nullptr;
  }
  auto clip = std::make_shared<Clip>(size_t(SDL_AudioStreamAvailable(converter.get())) / sizeof(int16_t));
  int got = SDL_AudioStreamGet(converter.get(), clip->data(), int(clip->size() * sizeof(int16_t)));
  // A failed get counts as 0 bytes, and an odd sample is dropped: 14 bytes are 7 samples, kept as
  // 6.
  clip->resize(std::max(got, 0) / sizeof(int16_t) / AudioFormat::kChannels * AudioFormat::kChannels);
  if (clip->empty()) {
    error = "no sound in it";
    return nullptr;
  }
  return clip;
}

std::unique_ptr<AudioStream> OpenTrack(const std::filesystem::path& file, std::string& error) {
  // Only the exact extension .wav takes this path; whatever else comes is opened as Ogg Vorbis.
  if (file.extension() == ".wav") {
    ClipPtr clip = LoadWavClip(file, error);
    return clip ? std::make_unique<LoopingClip>(std::move(clip)) : nullptr;
  }
  OggVorbisFile ogg = OggVorbisFile::Open(file, error);
  if (!ogg) return nullptr;
  ConverterPtr converter = ConverterFrom(AUDIO_S16SYS, ogg.Channels(), ogg.Rate());
  if (!converter) {
    error = SDL_GetError();
    return nullptr;
  }
  return std::make_unique<OggTrack>(std::move(ogg), std::move(converter));
}

}  // namespace engine
