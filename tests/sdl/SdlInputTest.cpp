/*
 * Sends hand-made SDL events through the event translator into a scene runtime and checks which
 * buttons, back handlers and text listeners respond. Positions start as window units or touch
 * fractions counted from the top left and end as screen pixels counted from the bottom left.
 * Helpers build the events, and those for clicks and keys also run a frame; tests that send single
 * mouse or finger events run it themselves before they check the counts.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/sdl/SdlEventTranslator.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Button.h"
#include "engine/ui/EngineComponents.h"
#include "engine/ui/Input.h"

using engine::SdlEventTranslator;
using nlohmann::json;

namespace {

// A button in screen pixels of an unscaled canvas: lower-left corner (x, y), 100 × 100.
json ButtonAt(const std::string& name, float x, float y) {
  return {{"name", name},
          {"anchorMin", {0, 0}},
          {"anchorMax", {0, 0}},
          {"pivot", {0, 0}},
          {"pos", {x, y}},
          {"size", {100, 100}},
          {"components", {{{"type", "Image"}}, {{"type", "Button"}}}}};
}

json TapCanvas(const std::string& name, json children, int sortingOrder = 0) {
  return {{"name", name},
          {"components", {{{"type", "Canvas"}, {"sortingOrder", sortingOrder}}, {{"type", "GraphicRaycaster"}}}},
          {"children", std::move(children)}};
}

// A 400 × 400 pixel screen in a window of 200 × 200 units (a HiDPI display at twice the density).
class SdlInput : public ::testing::Test {
 protected:
  SdlInput() {
    engine::RegisterEngineComponents();
    rt.SetScreen({400, 400});
    translator.SetSizes({200, 200}, {400, 400});
  }

  engine::Node* Build(const json& desc) { return engine::Layouts::Build(desc, nullptr); }
  // Listeners hold a reference to the counter, which stays valid because a map does not move its
  // entries when others are added. The path must name a node with a Button. Asking twice for one
  // path would add a second listener and count each click double.
  int& Clicks(const std::string& path) {
    int& count = clicks_[path];
    rt.Find(path)->GetComponent<engine::Button>()->AddListener([&count] { ++count; });
    return count;
  }

  SdlEventTranslator::Outcome Send(SDL_Event event) { return translator.Translate(event, rt); }
  void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      // Assigning the whole union member overwrites the type set above, so the type is repeated as
      // its first field. The values follow SDL's field order.
      e.motion = {type, 0, 0, which, SDL_BUTTON_LMASK, x, y, 0, 0};
    } else {
      e.button = {type, 0, 0, which, SDL_BUTTON_LEFT, Uint8(type == SDL_MOUSEBUTTONDOWN), 1, 0, x, y};
    }
    Send(e);
  }
  // A click at a point of the window, in window units from its top left.
  void Click(int x, int y) {
    Mouse(SDL_MOUSEBUTTONDOWN, x, y);
    Mouse(SDL_MOUSEBUTTONUP, x, y);
    rt.Frame();
  }
  // SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards.
  void Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.tfinger = {type, 0, device, finger, x, y, 0, 0, 1, 0};
    Send(e);
  }
  void Text(const char* text) {
    SDL_Event e{};
    e.text.type = SDL_TEXTINPUT;
    // Copies at most what the event's fixed buffer holds and always ends it with a zero byte, so a
    // long text would be cut.
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    Send(e);
  }
  void Key(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.key.type = SDL_KEYDOWN;
    e.key.repeat = repeat;
    e.key.keysym.sym = key;
    Send(e);
    rt.Frame();
  }

  engine::Runtime rt;
  SdlEventTranslator translator;

 private:
  std::map<std::string, int> clicks_;
};

TEST_F(SdlInput, MouseClicksReachTheTopmostReceiverAndOverlaysBlockWhatIsBeneath) {
  // Lower spans x 200 to 300 and y 0 to 100, upper x 250 to 350 and y 50 to 150, so they share the
  // square from (250, 50) to (300, 100).
  Build(TapCanvas("ui", {ButtonAt("left", 0, 0), ButtonAt("lower", 200, 0), ButtonAt("upper", 250, 50),
                         ButtonAt("covered", 0, 300)}));
  // The shade covers x 0 to 200 and y 300 to 400 and so hides the whole button named covered. It
  // has an Image but no Button: an image alone is enough to take the tap, and order 5 puts it
  // above the first canvas.
  json overlay = TapCanvas("popup",
                           {{{"name", "shade"},
                             {"anchorMin", {0, 0}},
                             {"anchorMax", {0, 0}},
                             {"pivot", {0, 0}},
                             {"size", {200, 100}},
                             {"pos", {0, 300}},
                             {"components", {{{"type", "Image"}, {"color", "#00000080"}}}}}},
                           5);
  Build(overlay);
  int& left = Clicks("ui/left");
  int& lower = Clicks("ui/lower");
  int& upper = Clicks("ui/upper");
  int& covered = Clicks("ui/covered");

  // Twice the density gives x = 25 * 2 = 50, and the flip gives y = 400 - 175 * 2 = 50.
  Click(25, 175);  // screen (50, 50)
  EXPECT_EQ(left, 1) << "window units scale to pixels and y turns up";
  Click(135, 165);  // screen (270, 70): both buttons lie there
  EXPECT_EQ(upper, 1) << "the later sibling is on top";
  EXPECT_EQ(lower, 0);
  Click(25, 25);  // screen (50, 350)
  EXPECT_EQ(covered, 0) << "the pop-up's shade takes the tap";

  // Hiding the pop-up must let the very same tap through, which shows that the shade and not the
  // position held it back.
  rt.Find("popup")->SetActive(false);
  Click(25, 25);
  EXPECT_EQ(covered, 1);
}

TEST_F(SdlInput, PressAndReleaseMustMeetOnOneButton) {
  Build(TapCanvas("ui", {ButtonAt("a", 0, 0), ButtonAt("b", 200, 0)}));
  int& a = Clicks("ui/a");
  int& b = Clicks("ui/b");
  Mouse(SDL_MOUSEBUTTONDOWN, 25, 175);
  // The drag leaves a at screen x 120, between the two buttons, and reaches b at x 250, where the
  // release must not count as a click on b either.
  Mouse(SDL_MOUSEMOTION, 60, 175);
  Mouse(SDL_MOUSEMOTION, 125, 175);
  Mouse(SDL_MOUSEBUTTONUP, 125, 175);
  rt.Frame();
  EXPECT_EQ(a + b, 0) << "a press dragged off its button clicks nothing";
  Mouse(SDL_MOUSEMOTION, 25, 175);  // hovering with no button held is no press
  Mouse(SDL_MOUSEBUTTONUP, 25, 175);
  rt.Frame();
  EXPECT_EQ(a, 0);
}

TEST_F(SdlInput, TheFirstFingerDrivesThePointerAndMouseEchoesOfTouchesAreIgnored) {
  Build(TapCanvas("ui", {ButtonAt("a", 0, 0), ButtonAt("b", 200, 200)}));
  int& a = Clicks("ui/a");
  int& b = Clicks("ui/b");
  // SDL sends the mouse echo of a touch just before the touch itself.
  Mouse(SDL_MOUSEBUTTONDOWN, 25, 175, SDL_TOUCH_MOUSEID);
  Finger(SDL_FINGERDOWN, 7, 0.125f, 0.875f);  // screen (50, 50)
  // Screen x = 0.625 * 400 = 250 and y = 400 - 0.375 * 400 = 250, the middle of b. The first
  // finger is still down, so this one has to be ignored.
  Finger(SDL_FINGERDOWN, 8, 0.625f, 0.375f);  // a second finger, on b
  Finger(SDL_FINGERUP, 8, 0.625f, 0.375f);
  Mouse(SDL_MOUSEBUTTONUP, 25, 175, SDL_TOUCH_MOUSEID);
  Finger(SDL_FINGERUP, 7, 0.125f, 0.875f);
  rt.Frame();
  // Exactly one click: the echoed press and release lie on the same button and would disturb the
  // count if they were heeded.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
}

TEST_F(SdlInput, WindowEventsThatOnlyTheWindowHandlesAreHandedBack) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(Send(quit), SdlEventTranslator::Outcome::Quit);
  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  EXPECT_EQ(Send(resized), SdlEventTranslator::Outcome::Resized);
}

TEST_F(SdlInput, EscapeAsksTheTopmostBackHandlerOnly) {
  json screen = {{"name", "screen"}, {"components", {{{"type", "BackHandler"}}}}};
  json popup = TapCanvas("popup", {ButtonAt("close", 0, 0)}, 5);
  // With a button named, going back presses that button; the screen's handler names none and
  // raises onBack instead.
  popup["components"].push_back({{"type", "BackHandler"}, {"button", "close"}});
  // Built inactive, so the first Escape finds only the screen's handler. Activating it later makes
  // it the one opened last.
  popup["active"] = false;
  Build(screen);
  Build(popup);
  int screenBacks = 0;
  rt.Find("screen")->GetComponent<engine::BackHandler>()->onBack.Add([&] { ++screenBacks; });
  int& closes = Clicks("popup/close");
  // A second listener beside the counting one. It closes the pop-up, which hands the next back
  // press to the screen again.
  rt.Find("popup/close")->GetComponent<engine::Button>()->AddListener([this] { rt.Find("popup")->SetActive(false); });

  Key(SDLK_ESCAPE);
  EXPECT_EQ(screenBacks, 1);
  rt.Find("popup")->SetActive(true);
  Key(SDLK_ESCAPE);
  EXPECT_EQ(closes, 1) << "the pop-up opened last answers, through its close button";
  EXPECT_EQ(screenBacks, 1);
  Key(SDLK_ESCAPE, true);
  EXPECT_EQ(screenBacks, 1) << "a held key does not repeat going back";
  Key(SDLK_AC_BACK);
  EXPECT_EQ(screenBacks, 2) << "the pop-up closed itself; the screen answers again";

  rt.Find("screen")->SetActive(false);
  // With both handlers inactive nobody can answer, and the result says so.
  EXPECT_FALSE(engine::BackHandler::GoBack());
}

TEST_F(SdlInput, TypedTextAndEditingKeysReachInput) {
  // Text and keys go into one list, so their order relative to each other is checked as well.
  std::vector<std::string> seen;
  rt.GetInput().onText.Add([&](const std::string& text) { seen.push_back(text); });
  rt.GetInput().onKey.Add(
      [&](engine::Key key) { seen.push_back(key == engine::Key::Backspace ? "<backspace>" : "<enter>"); });
  Text("ñ");
  Text("ab");  // an input method may send several characters at once
  Key(SDLK_BACKSPACE);
  Key(SDLK_BACKSPACE, true);
  Key(SDLK_RETURN);
  Key(SDLK_RETURN, true);
  Key(SDLK_KP_ENTER);
  Key(SDLK_a);       // its letter comes as text
  Key(SDLK_ESCAPE);  // goes back, is no key of Input's
  // Return and the keypad's Enter account for the two enter entries; the repeated Return, the
  // letter key and Escape add nothing.
  EXPECT_EQ(seen, (std::vector<std::string>{"ñ", "ab", "<backspace>", "<backspace>", "<enter>", "<enter>"}))
      << "a held Backspace repeats, a held Enter does not";
}

}  // namespace
