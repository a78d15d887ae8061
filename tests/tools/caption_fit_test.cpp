// The generator sets every caption at its kind's size in a box of its own: a
// text too long for its box is refused (make-data reports it and fails, as
// for a missing caption; the build runs it on both editions' captions).
#include <gtest/gtest.h>

#include <string>

#include "mdcaptions.h"
#include "mdlayouts.h"

TEST(CaptionFit, ATextTooLongForItsBoxIsRefused) {
  struct Case {
    const char* english;
    const char* shown;
  } cases[] = {
      // a button's caption, a panel's title, a tick box's label, and body
      // text that takes more lines than its panel has room for
      {"Cancel", "Отменить всё сделанное"},
      {"Options", "Настройки игры, музыки и звука для вас"},
      {"Full screen", "Во весь экран монитора, без рамки окна"},
      {"Do you really want to quit?",
       "Вы действительно хотите выйти из игры сейчас, не дождавшись конца путешествия черепашки Покко, "
       "оставив все лагуны полными фреллунок и не узнав, чем закончилась эта длинная история?"},
  };
  md::SetLanguage(md::Language::kRussian);
  for (const Case& c : cases) md::SetCaption(c.english, c.shown);
  const size_t before = md::OverflowingCaptions().size();
  md::WriteLayouts("caption-fit-out");
  const auto& all = md::OverflowingCaptions();
  std::string listed;
  for (size_t i = before; i < all.size(); ++i) listed += "\"" + all[i].first + "\" " + all[i].second + "\n";
  // Each of them is refused (a body text by the lines it broke into), and
  // nothing else: every other caption of the edition fits.
  for (const Case& c : cases) {
    bool refused = false;
    for (size_t i = before; i < all.size(); ++i) refused = refused || std::string(c.shown).find(all[i].first) != std::string::npos;
    EXPECT_TRUE(refused) << c.english << ": \"" << c.shown << "\" was not refused; refused:\n" << listed;
  }
  for (size_t i = before; i < all.size(); ++i) {
    bool ours = false;
    for (const Case& c : cases) ours = ours || std::string(c.shown).find(all[i].first) != std::string::npos;
    EXPECT_TRUE(ours) << "refused:\n" << listed;
  }
  md::SetLanguage(md::Language::kEnglish);
}
