// What each edition's entry sets up: its code page, its texts in that code
// page, the log line of a failed display-mode switch, publishing.
#include <gtest/gtest.h>

#include <string>

#include "game/rules/ggame.h"
#include "game/shell/gedition.h"
#include "game/shell/gglobals.h"
#include "platform/sdl/osdltext.h"
#include "render/oscreenmode.h"

namespace {

// Every byte of the text is ASCII, or (Cyrillic allowed) a Windows-1251
// Cyrillic letter; a UTF-8 text fails (its lead bytes are followed by bytes
// 0x80 to 0xBF, which are no Cyrillic letters there).
bool InCodePage(const std::string& text, bool cyrillic) {
  for (unsigned char c : text) {
    if (c < 0x80) continue;
    if (!cyrillic || !(c >= 0xC0 || c == 0xA8 || c == 0xB8)) return false;
  }
  return true;
}

bool HasCyrillic(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0xC0) return true;
  return false;
}

// The game's own texts (level, game over, level completed, keep going).
struct GameTexts : GGame {
  using GGame::Text;
};

class Editions : public ::testing::Test {
 protected:
  void TearDown() override { SetUpEdition(GEdition::kEnglish); }
};

TEST_F(Editions, EachEditionsTextsComeOutInItsCodePage) {
  struct Case {
    GEdition edition;
    platform::CodePage page;
    bool russian;
    const char* typed;     // UTF-8 typed on the keyboard
    const char* asBytes;   // what the game keeps of it
  } cases[] = {
      {GEdition::kEnglish, platform::CodePage::Cp1252, false, "Caf\xC3\xA9 \xD0\x96", "Caf\xE9 "},
      {GEdition::kRussian, platform::CodePage::Cp1251, true, "\xD0\x96\xD1\x91 ok", "\xC6\xB8 ok"},
  };
  for (const Case& c : cases) {
    SetUpEdition(c.edition);
    EXPECT_EQ(platform::GetCodePage(), c.page);
    EXPECT_EQ(gRussianEdition, c.russian);
    EXPECT_EQ(gRussianTexts, c.russian);
    EXPECT_EQ(platform::FromUtf8(c.typed), c.asBytes);
    GameTexts game;
    for (int which = 0; which < 4; ++which) {
      const std::string text = game.Text(which);
      EXPECT_TRUE(InCodePage(text, c.russian)) << which;
      EXPECT_EQ(HasCyrillic(text), c.russian) << which;
      // Shown to the system and back without loss.
      EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(text)), text) << which;
    }
  }
}

TEST_F(Editions, OnlyTheEnglishEditionLogsAFailedDisplayModeSwitch) {
  SetUpEdition(GEdition::kEnglish);
  EXPECT_TRUE(gLogScreenModeFailures);
  SetUpEdition(GEdition::kRussian);
  EXPECT_FALSE(gLogScreenModeFailures);
}

}  // namespace
