// The generator sets every caption at its kind's size in a box of its own: a
// text too long for its box is refused (make-data reports it and fails, as
// for a missing caption; the build runs it on both editions' captions).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
  const std::string out = "caption-fit-out";
  std::filesystem::remove_all(out);
  // Two sets made one after the other in one process, the second with two
  // of the long texts: each reports the captions refused in it, and only
  // those, whatever an earlier set refused.
  const std::vector<std::vector<Case>> sets = {{std::begin(cases), std::end(cases)}, {cases[0], cases[2]}};
  for (size_t set = 0; set < sets.size(); ++set) {
    SCOPED_TRACE("set " + std::to_string(set + 1));
    md::SetLanguage(md::Language::kRussian);
    for (const Case& c : sets[set]) md::SetCaption(c.english, c.shown);
    md::WriteLayouts(out);
    const auto& refusals = md::OverflowingCaptions();
    std::string listed;
    for (const auto& r : refusals) listed += "\"" + r.first + "\" " + r.second + "\n";
    // Each of them is refused (a body text by the lines it broke into), and
    // nothing else: every other caption of the edition fits.
    for (const Case& c : sets[set]) {
      bool refused = false;
      for (const auto& r : refusals) refused = refused || std::string(c.shown).find(r.first) != std::string::npos;
      EXPECT_TRUE(refused) << c.english << ": \"" << c.shown << "\" was not refused; refused:\n" << listed;
    }
    for (const auto& r : refusals) {
      bool ours = false;
      for (const Case& c : sets[set]) ours = ours || std::string(c.shown).find(r.first) != std::string::npos;
      EXPECT_TRUE(ours) << "refused:\n" << listed;
    }
  }
  md::SetLanguage(md::Language::kEnglish);
  // The layouts made stay to be looked at when a case failed.
  if (!HasFailure()) std::filesystem::remove_all(out);
}
