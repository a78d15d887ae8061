// The two editions differ only in what the entry sets up here, before
// anything else of the game runs.
#pragma once

enum class GEdition { kEnglish, kRussian };

// English: Windows-1252 texts, the Latin font, score publishing, display-mode
// failures logged. Russian: Windows-1251 texts, captions and HUD in Russian
// with the Cyrillic font, no score publishing (the library is never loaded)
// and no display-mode failure line in the log.
void SetUpEdition(GEdition edition);
