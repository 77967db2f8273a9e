#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

struct stb_vorbis;

namespace engine {

// An Ogg Vorbis file open for decoding, 16-bit samples with its channels interleaved.
class OggVorbisFile {
 public:
  // A closed file, with why, when it is no Ogg Vorbis stream.
  static OggVorbisFile Open(const std::filesystem::path& file, std::string& error);

  explicit operator bool() const { return decoder_ != nullptr; }
  int Channels() const { return channels_; }
  int Rate() const { return rate_; }
  // Decodes the next frames into out (whole frames); 0 at the end of the stream or where it breaks off.
  int Decode(std::span<int16_t> out);
  bool Rewind();

 private:
  struct Closer {
    void operator()(stb_vorbis* decoder) const;
  };
  std::unique_ptr<stb_vorbis, Closer> decoder_;
  int channels_ = 0, rate_ = 0;
};

}  // namespace engine
