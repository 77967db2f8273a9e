#pragma once

#include <SDL.h>

#include <filesystem>
#include <string_view>

#include "engine/sdl/SdlPainter.h"
#include "engine/sdl/SdlPictureTextures.h"
#include "engine/sdl/SdlSpriteTextures.h"
#include "engine/sdl/SdlTextRenderer.h"
#include "engine/sdl/SdlTextureFactory.h"
#include "engine/sdl/SpriteManifest.h"
#include "engine/ui/DrawList.h"

namespace engine {

class Image;
class RawImage;
class Text;

// Draws a draw list on an SDL renderer (a window's or a software one on a surface): images
// simple, 9-sliced or filled, decoded pictures, text and particles, tinted, transformed and
// clipped as the list says. Textures are made once and kept while they are drawn: sprites, texts,
// and pictures at the size they are drawn at. Destroy it before the SDL renderer it draws on.
class SdlRenderer {
 public:
  static constexpr Color kBackground{0, 0, 0, 1};

  SdlRenderer(SDL_Renderer* renderer, SpriteManifest sprites, std::filesystem::path fontDir);

  // Clears the target and draws the list, bottom to top.
  void Draw(const DrawList& list);
  // Draws a label straight in screen pixels over what is there (overlays such as frame times).
  void DrawLabel(std::string_view text, const TextStyle& style, const Rect& screen);

  // Textures made so far, of every kind.
  int TexturesCreated() const { return factory_.Created(); }
  // Lets pictures' pixels go once they are in textures: for the one renderer that reads them.
  void ReleasePicturePixels(bool release) { pictures_.ReleasePixels(release); }
  // The surface SDL's software renderer draws into (see SdlPainter::Screen).
  void Screen(std::function<SDL_Surface*()> screen) { painter_.Screen(std::move(screen)); }
  // Draws every texture blended and directly, as SDL does by default (see SdlPainter::Plain).
  void Plain(bool plain) { painter_.Plain(plain); }
  // The SDL calls that drew the last frame (see SdlPainter::DrawCalls).
  int DrawCalls() const { return painter_.DrawCalls(); }
  // The painter's scaled copies held now.
  size_t CachedCopies() const { return painter_.CachedCopies(); }
  // Font sizes open now.
  size_t OpenFonts() const { return texts_.OpenFonts(); }
  // The pictures' textures held now, at their own size and scaled.
  size_t PictureTextures() const { return pictures_.Held(); }

 private:
  void Paint(const DrawItem& item);
  void PaintImage(const DrawItem& item, const Image& image);
  void PaintSliced(SDL_Texture* texture, const DrawItem& item, const Image& image, Rect local);
  void PaintFilled(SDL_Texture* texture, const DrawItem& item, const Image& image, Rect local);
  void PaintRadial(SDL_Texture* texture, const DrawItem& item, const Image& image, Rect local);
  void PaintRawImage(const DrawItem& item, const RawImage& image);
  void PaintText(const DrawItem& item, const Text& text);
  void PaintParticles(const DrawItem& item);

  SpriteManifest manifest_;
  SdlTextureFactory factory_;
  SdlPainter painter_;
  SdlSpriteTextures sprites_;
  SdlPictureTextures pictures_;
  SdlTextRenderer texts_;
};

}  // namespace engine
