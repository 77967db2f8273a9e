/*
 * Supplies the texture a picture is drawn from: a scaled copy once its size holds steady, else one
 * at the picture's own size. Get looks these up or makes them and stamps what it hands out with
 * the current frame number. EndFrame advances that number and frees by the stamps, so it belongs
 * after a frame's last Get.
 */
#include "engine/sdl/SdlPictureTextures.h"

#include <vector>

#include "engine/content/ImageDecoder.h"
#include "engine/core/Log.h"

namespace engine {

SdlPictureTextures::Drawn SdlPictureTextures::Get(const PicturePtr& picture, const SDL_Rect& source,
                                                  std::optional<SDL_Point> size) {
  if (!picture) return {};
  auto it = textures_.find(picture.get());
  if (it != textures_.end() && it->second.picture.expired()) {
    textures_.erase(it);
    it = textures_.end();
  }
  if (it == textures_.end()) it = textures_.emplace(picture.get(), Entry{picture}).first;
  Entry& entry = it->second;

  // A size equal to the source's needs no copy, since the own texture then draws pixel for pixel.
  if (size && (size->x != source.w || size->y != source.h)) {
    CopyKey key{source.x, source.y, source.w, source.h, size->x, size->y};
    auto copy = entry.copies.find(key);
    if (copy == entry.copies.end()) {
      // A size that changes every frame (a pop-in) draws directly rather than make copies. Both
      // passes of a frame (recorded, then drawn) ask alike and get the same answer.
      if (entry.asked.Steady(key, frame_)) {
        if (SDL_Texture* own = Own(entry, *picture)) {
          entry.lastUsed = frame_;
          // When no copy can be made, copy stays at the end and the own texture is drawn below.
          if (TexturePtr made = painter_.ScaleOnce(own, source, size->x, size->y))
            copy = entry.copies.emplace(key, Copy{std::move(made)}).first;
        }
      }
    }
    if (copy != entry.copies.end()) {
      // entry.lastUsed is left alone here, so the own texture ages out while copies serve the
      // draws.
      copy->second.lastDrawn = frame_;
      return {copy->second.texture.get(), {0, 0, size->x, size->y}};
    }
  }
  SDL_Texture* own = Own(entry, *picture);
  entry.lastUsed = frame_;
  return {own, source};
}

SDL_Texture* SdlPictureTextures::Own(Entry& entry, const Picture& picture) {
  if (entry.texture || entry.failed) return entry.texture.get();
  if (!picture.rgba.empty()) {
    entry.texture = factory_.FromPicture(picture, "a picture");
    // Pictures are made by the decoder and shared read-only; no one but a renderer reads their
    // pixels, and this one has them now.
    if (releasePixels_ && entry.texture) std::vector<uint8_t>().swap(const_cast<Picture&>(picture).rgba);
  } else if (picture.encoded) {
    DecodedPicture decoded = DecodePicture(std::span<const uint8_t>(*picture.encoded));
    if (decoded) {
      entry.texture = factory_.FromPicture(*decoded.picture, "a picture");
    } else {
      Log::Warning(Log::Cat("renderer: a picture let go does not decode again: ", decoded.error));
    }
  }
  // Also set when the picture has neither pixels nor a file, so Get then hands out a null texture.
  entry.failed = !entry.texture;
  return entry.texture.get();
}

void SdlPictureTextures::EndFrame() {
  ++frame_;
  // Expired entries go first, because the loop below relies on lock() finding each picture.
  std::erase_if(textures_, [](const auto& entry) { return entry.second.picture.expired(); });
  for (auto& [address, entry] : textures_) {
    std::erase_if(entry.copies, [this](const auto& copy) { return frame_ - copy.second.lastDrawn > kKeepFrames; });
    entry.asked.Forget(frame_);
    PicturePtr picture = entry.picture.lock();
    bool madeAgain = !picture->rgba.empty() || picture->encoded;
    // A texture last used in frame 10 goes when frame_ reaches 17. One that cannot be made again
    // stays as long as its picture.
    if (entry.texture && madeAgain && frame_ - entry.lastUsed > kKeepOwnFrames) entry.texture.reset();
  }
}

size_t SdlPictureTextures::Held() const {
  size_t held = 0;
  for (const auto& [address, entry] : textures_) held += (entry.texture ? 1 : 0) + entry.copies.size();
  return held;
}

}  // namespace engine
