/*
 * Builds the text of the credits and runs the pop-up that displays it. CreditsText tries the
 * credits file first and falls back to a text assembled from the built-in table. Awake puts the
 * result in the list once, so a later change to the file does not reach a pop-up that is already
 * awake. Show finds the page through its single instance and leaves the animation to the PopWindow
 * on the same node.
 */
#include "game/settings/CreditsPopController.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Node.h"
#include "game/services/MusicController.h"

namespace game {

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The fields are views into string literals and own nothing.
const std::vector<Credit>& Credits() {
  static const std::vector<Credit> kCredits = {
      {"Dibujos de las pistas", "Twemoji", "Twitter, Inc y colaboradores", "CC BY 4.0"},
      {"Dibujos de las pistas", "Noto Emoji", "Google Inc.", "Apache 2.0"},
      {"Dibujos de las pistas", "OpenMoji", "colaboradores de OpenMoji, HfG Schwäbisch Gmünd", "CC BY-SA 4.0"},
      {"Dibujos de las pistas", "Fluent Emoji Flat", "Microsoft Corporation", "MIT"},
      {"Dibujos de las pistas", "game-icons.net", "Lorc, Delapouite y colaboradores", "CC BY 3.0"},
      {"Iconos", "Twemoji", "Twitter, Inc y colaboradores", "CC BY 4.0"},
      {"Letra", "Comfortaa", "Johan Aakerlund", "SIL OFL 1.1"},
  };
  return kCredits;
}

namespace {

// A credits file is a few KB; anything far larger is not one.
constexpr std::streamsize kMaxCreditsBytes = 64 * 1024;

// Gives nothing when the file is unopened, empty, larger than 65536 bytes or holds a zero byte,
// which text would not; exactly 65536 bytes still passes.
std::optional<std::string> ReadCreditsFile() {
  std::string path = engine::Settings::Current().Get<std::string>("content.localDir", LUMO_BUILT_ASSETS_DIR "/levels") +
                     "/credits.txt";
  std::ifstream file(path, std::ios::binary);
  std::string text;
  if (file) text.assign(std::istreambuf_iterator<char>(file), {});
  if (!file.is_open() || text.empty() || text.size() > kMaxCreditsBytes || text.find('\0') != std::string::npos) {
    engine::Log::Warning("credits: cannot use " + path + "; showing the short credits instead");
    return std::nullopt;
  }
  return text;
}

// Two lines a work, with a blank line between works: "Comfortaa (Letra)", then "Johan Aakerlund ·
// SIL OFL 1.1".
std::string ShortCredits() {
  std::string text;
  for (const Credit& credit : Credits()) {
    if (!text.empty()) text += "\n";
    text += std::string(credit.work) + " (" + std::string(credit.use) + ")\n" + std::string(credit.author) + " · " +
            std::string(credit.licence) + "\n";
  }
  return text;
}

}  // namespace

std::string CreditsText() { return ReadCreditsFile().value_or(ShortCredits()); }

void CreditsPopController::Show() {
  auto* page = Instance();
  if (!page || !page->window()) {
    engine::Log::Warning("credits: there is no credits pop-up to show");
    return;
  }
  page->window()->DoPopShowAnimation();
}

void CreditsPopController::Awake() {
  // An instance that fails the claim stays without text or listener.
  if (!ClaimInstance()) return;
  if (list) list->SetText(CreditsText());
  if (closeBtn) {
    closeBtn->SetListener([this] { OnCloseClick(); });
  }
}

PopWindow* CreditsPopController::window() const { return GetNode()->GetComponent<PopWindow>(); }

void CreditsPopController::OnCloseClick() {
  MusicController::PlayMusicByName("button", 1, 1);
  if (auto* pop = window()) pop->DoPopHideAnimation();
}

void CreditsPopController::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  list = ctx.Optional<engine::Text>(GetNode(), props, "list");
  closeBtn = ctx.Optional<engine::Button>(GetNode(), props, "closeBtn");
}

}  // namespace game
