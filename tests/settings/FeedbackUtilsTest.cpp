/*
 * Checks the feedback mail: the short support id, the URL escaping, and the complete mailto link
 * that SendEmail hands over for opening. The first two tests cover the helpers with tables of
 * cases, and the mail tests then rely on them, the expected link itself being built with
 * myEscapeURL. Each test sets the device or the settings before the call that reads them.
 */
#include <string>

#include "DialogsFixture.h"
#include "game/ads/FirebaseManager.h"
#include "game/settings/FeedbackUtils.h"
#include "support/LogCapture.h"

using game::VESK::FeedbackUtils;

namespace {

using FeedbackTest = DialogsTest;

// Characters are counted, not bytes: "ñandú" is five characters but seven bytes in UTF-8, so a cut
// at five bytes would give "ñand". Identifiers shorter than five come back whole, and an empty one
// stays empty.
TEST_F(FeedbackTest, TheSupportIdIsTheIdentifiersFirstFiveCharacters) {
  struct Case {
    const char* identifier;
    const char* supportId;
  };
  for (Case c : {Case{"3d1219c7", "3d121"}, Case{"a1b", "a1b"}, Case{"", ""}, Case{"ñandú-01", "ñandú"}}) {
    device.uniqueIdentifier = c.identifier;
    SetDevice(device);
    EXPECT_EQ(FeedbackUtils::getSupportId(), c.supportId) << c.identifier;
  }
}

// Escaping works on UTF-8 bytes, so "ñ" becomes %C3%B1. A blank has to be %20, since a mail
// program may show "+" literally; a real plus becomes %2B.
TEST_F(FeedbackTest, EscapesBlanksAsPercentTwentyAndKeepsALiteralPlusDistinct) {
  struct Case {
    const char* text;
    const char* escaped;
  };
  for (Case c : {Case{"Lumo Palabras", "Lumo%20Palabras"}, Case{"a+b", "a%2Bb"}, Case{"a + b", "a%20%2B%20b"},
                 Case{"Feedback/Suggestion/Lumo", "Feedback%2FSuggestion%2FLumo"}, Case{"Año\n", "A%C3%B1o%0A"},
                 Case{"azAZ09-_.~", "azAZ09-_.~"}, Case{"?&=%", "%3F%26%3D%25"}, Case{"", ""}}) {
    EXPECT_EQ(FeedbackUtils::myEscapeURL(c.text), c.escaped) << c.text;
  }
}

TEST_F(FeedbackTest, ComposesTheMailOpensItAndNotesTheSupportId) {
  device.productName = "Lumo Palabras";
  SetDevice(device);
  // The backend has to be ready before SendEmail for the support id to be found among the user
  // properties below. BackendGone at the end undoes this static state for later tests.
  game::FirebaseManager::BackendReady();
  LogCapture log;
  FeedbackUtils::SendEmail("help@lumo.example");

  const std::string body =
      "Escribe aquí tu mensaje\n\n\n\n\n~~~~~~~~\n\nNo cambies estos datos, nos ayudan a atenderte\n\nModelo: "
      "ThinkPad X1\n\nSistema: Linux 6.1.0 x86_64\n\nIdioma: Spanish\n\nID de soporte: 3d121\n\nVersión: "
      "1.0.0\n\n~~~~~~~~";
  const std::string link = "mailto:help@lumo.example?subject=Comentarios%20y%20sugerencias%2FLumo%20Palabras&body=" +
                           FeedbackUtils::myEscapeURL(body);
  ASSERT_EQ(Opened(), std::vector<std::string>{link});
  // With blanks as %20 and pluses as %2B, no "+" can be left anywhere in the link.
  EXPECT_EQ(link.find('+'), std::string::npos);
  EXPECT_NE(link.find("Modelo%3A%20ThinkPad%20X1%0A%0ASistema"), std::string::npos);
  EXPECT_TRUE(log.Has(link, engine::LogLevel::Info)) << "the link is logged";
  EXPECT_EQ(analytics->UserProperties().at("s_id"), "3d121");
  game::FirebaseManager::BackendGone();
}

TEST_F(FeedbackTest, WithoutAnAddressWritesToTheConfiguredSupportAddress) {
  LogCapture log;
  FeedbackUtils::SendEmail();
  ASSERT_EQ(Opened().size(), 1u);
  EXPECT_TRUE(Opened()[0].starts_with("mailto:soporte@lumo.example?subject=")) << Opened()[0];
  EXPECT_TRUE(log.Has("default support address", engine::LogLevel::Warning));

  // An empty object drops the configured support address, so the second SendEmail has no default
  // left. It logs an error yet still opens a link, with nothing between "mailto:" and the query.
  engine::Settings::Current().LoadJson(nlohmann::json::object());
  FeedbackUtils::SendEmail();
  EXPECT_TRUE(log.Has("support.email is empty", engine::LogLevel::Error));
  EXPECT_TRUE(Opened().back().starts_with("mailto:?subject=")) << "the player can still write it";
}

}  // namespace
