#include "tools/lumo-pack/CardPictures.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/content/ImageDecoder.h"
#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "tools/lumo-pack/CardDesign.h"
#include "tools/lumo-pack/InputFile.h"
#include "tools/lumo-pack/Subprocess.h"

namespace pack {
namespace {
namespace fs = std::filesystem;

struct Card {
  std::string source;
  std::string svg;
  std::string png;
  bool rasterised = false;
  std::string error;
};

// A file of the cache or the rasteriser's; one that is missing, or is no file, is none.
std::optional<std::string> ReadFile(const fs::path& file) {
  std::string error;
  return ReadInputFile(file, error);
}

bool WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// Empty when png is a whole card picture, otherwise why not.
std::string CheckPicture(const std::string& png) {
  engine::DecodedPicture decoded = engine::DecodePicture(png);
  if (!decoded) return decoded.error;
  if (decoded.picture->width != kCardSide || decoded.picture->height != kCardSide) {
    return "the picture is " + std::to_string(decoded.picture->width) + " x " +
           std::to_string(decoded.picture->height) + ", not " + std::to_string(kCardSide) + " x " +
           std::to_string(kCardSide);
  }
  return "";
}

std::string FirstLine(const fs::path& file) {
  std::string text = ReadFile(file).value_or("");
  text = text.substr(0, text.find('\n'));
  return text.empty() ? "" : ": " + text;
}

// Empty when the rasteriser drew a whole picture into png.
std::string Rasterise(const std::string& svgText, const fs::path& work, const RasterOptions& options,
                      std::string& png) {
  const fs::path svg = work.string() + ".svg", drawn = work.string() + ".png", log = work.string() + ".log";
  if (!WriteFile(svg, svgText)) return "cannot write " + svg.string();
  std::string error;
  if (!RunProgram({options.rasterizer, "--format", "png", "--output", drawn.string(), svg.string()}, log, error)) {
    return error + FirstLine(log);
  }
  std::optional<std::string> bytes = ReadFile(drawn);
  if (!bytes) return "cannot read " + drawn.string();
  png = std::move(*bytes);
  return CheckPicture(png);
}

// Takes the card from the cache, or draws it and keeps it there.
void Make(Card& card, size_t index, const RasterOptions& options) {
  const fs::path cached = options.cacheDir / (engine::Md5Hex(card.svg) + ".png");
  if (std::optional<std::string> png = ReadFile(cached)) {
    std::string damage = CheckPicture(*png);
    if (damage.empty()) {
      card.png = std::move(*png);
      return;
    }
    engine::Log::Warning("lumo-pack: cached picture " + cached.string() + " of " + card.source + " is damaged (" +
                         damage + "); drawing it again");
  }

  // Work files are named by run and card: two sources may draw the same SVG, and two runs may share
  // the cache.
  const fs::path work = options.cacheDir / ("drawing-" + std::to_string(getpid()) + "-" + std::to_string(index));
  std::string error = Rasterise(card.svg, work, options, card.png);
  std::error_code ec;
  if (error.empty()) {
    fs::rename(work.string() + ".png", cached, ec);  // a cache that cannot keep it only costs time next run
    card.rasterised = true;
  } else {
    card.error = "picture " + card.source + ": " + error;
  }
  for (const char* extension : {".svg", ".png", ".log"}) fs::remove(work.string() + extension, ec);
}

}  // namespace

CardPictures MakeCardPictures(const std::set<std::string>& sources, const ArtLibrary& art,
                              const RasterOptions& options) {
  CardPictures made;
  std::vector<Card> cards;
  for (const std::string& source : sources) {
    std::vector<ArtSvg> pieces;
    std::string error;
    for (size_t start = 0, plus = 0; plus != std::string::npos && error.empty(); start = plus + 1) {
      plus = source.find('+', start);
      if (std::optional<ArtSvg> piece = art.Read(source.substr(start, plus - start), error)) pieces.push_back(*piece);
    }
    if (error.empty()) {
      cards.push_back({source, CardSvg(source, pieces)});
    } else {
      made.errors.push_back("picture " + source + ": " + error);
    }
  }

  std::atomic<size_t> next = 0;
  auto work = [&] {
    for (size_t i = next++; i < cards.size(); i = next++) Make(cards[i], i, options);
  };
  std::vector<std::jthread> workers;
  for (size_t j = 0; j < std::min<size_t>(std::max(options.jobs, 1u), cards.size()); ++j) workers.emplace_back(work);
  workers.clear();  // joins them

  for (Card& card : cards) {
    if (!card.error.empty()) {
      made.errors.push_back(std::move(card.error));
    } else {
      ++(card.rasterised ? made.rasterised : made.reused);
      made.png.emplace(std::move(card.source), std::move(card.png));
    }
  }
  return made;
}

}  // namespace pack
