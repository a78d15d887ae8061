// The generator sets every caption at its kind's size in a box of its own:
// the screens of both editions fit, and a text too long for its box is
// refused (make-data reports it and fails, as for a missing caption).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mdcaptions.h"
#include "mdlayouts.h"

namespace {

std::string Listed(size_t from) {
  std::string list;
  const auto& all = md::OverflowingCaptions();
  for (size_t i = from; i < all.size(); ++i) list += "\"" + all[i].first + "\" " + all[i].second + "\n";
  return list;
}

}  // namespace

TEST(CaptionFit, EveryCaptionOfBothEditionsFitsItsBox) {
  for (md::Language language : {md::Language::kEnglish, md::Language::kRussian}) {
    md::SetLanguage(language);
    const size_t before = md::OverflowingCaptions().size();
    md::WriteLayouts("caption-fit-out");
    EXPECT_EQ(md::OverflowingCaptions().size(), before) << Listed(before);
  }
  md::SetLanguage(md::Language::kEnglish);
}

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
  for (const Case& c : cases) {
    md::SetLanguage(md::Language::kRussian);
    md::SetCaption(c.english, c.shown);
    const size_t before = md::OverflowingCaptions().size();
    md::WriteLayouts("caption-fit-out");
    const auto& all = md::OverflowingCaptions();
    ASSERT_GT(all.size(), before) << c.english << ": \"" << c.shown << "\" was not refused";
    // Only that caption (or the lines it broke into) is refused.
    for (size_t i = before; i < all.size(); ++i)
      EXPECT_NE(std::string(c.shown).find(all[i].first), std::string::npos) << Listed(before);
  }
  md::SetLanguage(md::Language::kEnglish);
}
