// The data set's language: every caption drawn into a picture is written in
// English in the generator and shown in the language of the data set being
// made, through the caption table of each language.
#pragma once

#include <set>
#include <string>

namespace md {

enum class Language { kEnglish, kRussian };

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

}  // namespace md
