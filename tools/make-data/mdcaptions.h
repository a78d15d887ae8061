// The data set's language: every caption drawn into a picture is written in
// English in the generator and shown in the language of the data set being
// made, through the caption table of each language.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace md {

enum class Language { kEnglish, kRussian };

// Begins a data set in `language`: the captions shown in place of the
// table's and the captions missing or refused so far are forgotten, so that
// each set made in one process reports its own.
void SetLanguage(Language language);
Language CurrentLanguage();
// Parses "en" or "ru"; false for anything else.
bool ParseLanguage(const std::string& code, Language* out);

// The caption in the current language. A text without Latin letters
// (numbers, signs) is the same in every language. A caption the table lacks
// is shown as it is and remembered.
std::string Translate(const std::string& english);
// The captions asked for that the current language's table lacks.
const std::set<std::string>& MissingCaptions();

// Shows `shown` for the English caption in the current language in place of
// its table's text (until the language changes).
void SetCaption(const std::string& english, const std::string& shown);

// A caption whose text does not fit its box at its size: remembered with what
// it needed, and reported like a missing caption.
void NoteOverflow(const std::string& text, const std::string& detail);
// Every such caption's text and detail, in the order met.
const std::vector<std::pair<std::string, std::string>>& OverflowingCaptions();

}  // namespace md
