/*
 * Wraps an stb_vorbis decoder that closes with its owner. Open returns either a file that tests
 * true, its channels and rate checked, or one that tests false with error set; Decode and Rewind
 * need the first kind.
 */
#include "engine/sdl/OggVorbis.h"

// The decoder's own source (a system header: its warnings are its own), compiled here once.
#include <stb_vorbis.h>

namespace engine {

void OggVorbisFile::Closer::operator()(stb_vorbis* decoder) const { stb_vorbis_close(decoder); }

OggVorbisFile OggVorbisFile::Open(const std::filesystem::path& file, std::string& error) {
  OggVorbisFile opened;
  int code = 0;
  opened.decoder_.reset(stb_vorbis_open_filename(file.c_str(), &code, nullptr));
  if (!opened.decoder_) {
    error = "not an Ogg Vorbis file (error " + std::to_string(code) + ")";
    return opened;
  }
  stb_vorbis_info info = stb_vorbis_get_info(opened.decoder_.get());
  opened.channels_ = info.channels;
  opened.rate_ = int(info.sample_rate);
  if (opened.channels_ < 1 || opened.channels_ > 8 || opened.rate_ < 1) {
    error = "an Ogg Vorbis stream of " + std::to_string(opened.channels_) + " channels at " +
            std::to_string(opened.rate_) + " Hz";
    opened.decoder_.reset();
  }
  return opened;
}

// out.size() counts samples over all channels, the result counts frames: 4096 samples of stereo
// hold at most 2048 frames.
int OggVorbisFile::Decode(std::span<int16_t> out) {
  return stb_vorbis_get_samples_short_interleaved(decoder_.get(), channels_, out.data(), int(out.size()));
}

bool OggVorbisFile::Rewind() { return stb_vorbis_seek_start(decoder_.get()) != 0; }

}  // namespace engine
