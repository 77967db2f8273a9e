#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "engine/content/Picture.h"
#include "engine/sdl/SdlPainter.h"
#include "engine/sdl/SdlTextureFactory.h"
#include "engine/sdl/SteadyRequests.h"

namespace engine {

// The textures of decoded pictures, made on first use and freed when no one holds the picture.
// A picture drawn at one size two frames running (a clue picture on the board) is drawn from a
// copy scaled to that size once, and its texture at its own size, unused, is let go after
// kKeepOwnFrames frames, as soon as a pop-in is over: a picture that keeps its file is decoded
// again when another size is asked. A copy not drawn for kKeepFrames frames is let go.
class SdlPictureTextures {
 public:
  static constexpr int64_t kKeepFrames = 30;
  static constexpr int64_t kKeepOwnFrames = 6;

  SdlPictureTextures(SdlTextureFactory& factory, SdlPainter& painter) : factory_(factory), painter_(painter) {}

  // Lets a picture's pixels go once they are in a texture: for the one renderer that reads them.
  void ReleasePixels(bool release) { releasePixels_ = release; }

  // What to draw the part `source` (picture pixels, y down) of a picture with: the texture and its
  // part. With a size in screen pixels where a scaled copy may stand in for the scaled draw, the
  // copy once the size is steady. No texture when the picture has none.
  struct Drawn {
    SDL_Texture* texture = nullptr;
    SDL_Rect source{};
  };
  Drawn Get(const PicturePtr& picture, const SDL_Rect& source, std::optional<SDL_Point> size);
  // Frees the copies undrawn for kKeepFrames frames, the own textures unused for kKeepOwnFrames
  // that can be made again, and the textures of pictures nobody holds any more.
  void EndFrame();
  // Textures held now, own and scaled.
  size_t Held() const;

 private:
  using CopyKey = std::tuple<int, int, int, int, int, int>;  // source x, y, w, h; size w, h
  struct Copy {
    TexturePtr texture;
    int64_t lastDrawn = 0;
  };
  struct Entry {
    std::weak_ptr<const Picture> picture;  // tells a live picture from a new one at a freed address
    TexturePtr texture;                    // at the picture's own size; null once let go
    bool failed = false;                   // reported once, never tried again
    int64_t lastUsed = 0;                  // the frame it was last drawn or copied from
    std::map<CopyKey, Copy> copies;
    SteadyRequests<CopyKey> asked;  // sizes without a copy yet
  };
  // The picture's own texture, made again (from its pixels or its file) when it was let go.
  SDL_Texture* Own(Entry& entry, const Picture& picture);

  SdlTextureFactory& factory_;
  SdlPainter& painter_;
  bool releasePixels_ = false;
  std::map<const Picture*, Entry> textures_;
  int64_t frame_ = 0;
};

}  // namespace engine
