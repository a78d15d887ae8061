// The hi-score tables and "top.dat"; the name typed on the entry screen.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/oencryptedfile.h"
#include "foundation/ofilekeys.h"
#include "foundation/opropertyset.h"
#include "game/shell/gedition.h"
#include "game/shell/gglobals.h"
#include "game/shell/ghiscoretable.h"
#include "game/shell/gscreens.h"
#include "game/shell/omainwindow.h"
#include "gui/ointerface.h"
#include "platform/oplatform.h"
#include "platform/sdl/osdlevents.h"
#include "shell/shell_folder.h"

namespace {

// Removing the file before and after each test makes every test start with no hi-score file and
// leave none behind.
class HiScoreFile : public ::testing::Test {
 protected:
  void SetUp() override { platform::RemoveFile(kHiScoreFileName); }
  void TearDown() override { platform::RemoveFile(kHiScoreFileName); }
};

// Fills the first scores.size() rows with the given scores and the names "row0", "row1" and so on;
// the remaining rows keep the fresh table's "empty"/0. Callers pass at most ten scores, the row
// count these tests check.
GHiScoreTable TableOf(const std::vector<int>& scores) {
  GHiScoreTable t;
  for (size_t i = 0; i < scores.size(); ++i) {
    t.score[i] = scores[i];
    std::snprintf(t.name[i], sizeof t.name[i], "row%zu", i);
  }
  return t;
}

// Copies the name into a writable buffer because GHiScoreTable::Insert can cut the caller's text
// in place, as NamesAreCutAndEmptyNamesAnonymous shows.
int Insert(GHiScoreTable& t, const char* who, int score, int mode) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s", who);
  return t.Insert(buffer, score, mode);
}

TEST(HiScoreTable, FreshTable) {
  GHiScoreTable t;
  for (int i = 0; i < 10; ++i) {
    EXPECT_STREQ(t.name[i], "empty");
    EXPECT_EQ(t.score[i], 0);
  }
  // In mode 1 any positive score beats the empty rows' 0.
  EXPECT_TRUE(t.Qualifies(1, 1));
  EXPECT_TRUE(t.Qualifies(2000000000, 1));
  // A score of 0 qualifies in neither mode, even in mode 0, where free rows count as 10,000,000.
  EXPECT_FALSE(t.Qualifies(0, 1));
  EXPECT_FALSE(t.Qualifies(0, 0));
  // On a fresh table, 500 takes row 0 and pushes one empty row off the end, so rows 1 to 9 stay
  // empty.
  EXPECT_EQ(Insert(t, "Ann", 500, 1), 0);
  EXPECT_STREQ(t.name[0], "Ann");
  EXPECT_EQ(t.score[0], 500);
  for (int i = 1; i < 10; ++i) {
    EXPECT_STREQ(t.name[i], "empty");
    EXPECT_EQ(t.score[i], 0);
  }
  // A zero score is refused with -1, and the table keeps its rows.
  EXPECT_EQ(Insert(t, "Zero", 0, 1), -1);
}

struct InsertCase {
  std::vector<int> before;
  int score;
  int mode;
  int row;                  // expected result
  std::vector<int> after;  // expected scores
};

TEST(HiScoreTable, InsertionOrder) {
  // Trace of the first case: after 900, 800, 800, an equal 800 goes below both 800s, into row 3,
  // and the 0 that was in row 3 moves down to row 4.
  const InsertCase cases[] = {
      // Higher is better; an equal result goes below the equal rows.
      {{900, 800, 800, 0}, 800, 1, 3, {900, 800, 800, 800, 0, 0, 0, 0, 0, 0}},
      {{900, 800, 800}, 950, 1, 0, {950, 900, 800, 800, 0, 0, 0, 0, 0, 0}},
      {{900, 800, 800}, 850, 1, 1, {900, 850, 800, 800, 0, 0, 0, 0, 0, 0}},
      // A full table drops its last row.
      {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 5, 1, 6, {10, 9, 8, 7, 6, 5, 5, 4, 3, 2}},
      {{10, 9, 8, 7, 6, 5, 4, 3, 2, 2}, 1, 1, -1, {10, 9, 8, 7, 6, 5, 4, 3, 2, 2}},
      // A tie with the last row qualifies and takes that row.
      {{10, 9, 8, 7, 6, 5, 4, 3, 2, 2}, 2, 1, 9, {10, 9, 8, 7, 6, 5, 4, 3, 2, 2}},
      // Lower is better; free rows count as 10,000,000; equal goes above.
      {{}, 40, 0, 0, {40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{30, 50}, 50, 0, 1, {30, 50, 50, 0, 0, 0, 0, 0, 0, 0}},
      {{30, 50}, 10, 0, 0, {10, 30, 50, 0, 0, 0, 0, 0, 0, 0}},
      {{30, 50}, 70, 0, 2, {30, 50, 70, 0, 0, 0, 0, 0, 0, 0}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11, 0, -1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, 0, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      // Past the free-row value with a free last row: the last row.
      {{1}, 20000000, 0, 9, {1, 0, 0, 0, 0, 0, 0, 0, 0, 20000000}},
  };
  for (const InsertCase& c : cases) {
    GHiScoreTable t = TableOf(c.before);
    // The message carries the score and mode, so a failing case can be told apart from the others.
    EXPECT_EQ(Insert(t, "New", c.score, c.mode), c.row) << c.score << " mode " << c.mode;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t.score[i], c.after[i]) << c.score << " row " << i;
    // The name is checked only where the score went in; a refused score (-1) changes no row.
    if (c.row >= 0) {
      EXPECT_STREQ(t.name[c.row], "New");
    }
  }
}

// A 40-character name comes out at 29 characters, both in the table and in the caller's own
// buffer.
TEST(HiScoreTable, NamesAreCutAndEmptyNamesAnonymous) {
  GHiScoreTable t;
  char longName[64];
  std::memset(longName, 'x', 40);
  longName[40] = '\0';
  EXPECT_EQ(t.Insert(longName, 100, 1), 0);
  EXPECT_EQ(std::strlen(longName), 29u);  // the caller's text is cut too
  EXPECT_EQ(std::string(t.name[0]), std::string(29, 'x'));
  // An empty name is stored as "Anonymous"; 50 ranks below 100, so it lands in row 1.
  char empty[1] = "";
  EXPECT_EQ(t.Insert(empty, 50, 1), 1);
  EXPECT_STREQ(t.name[1], "Anonymous");
}

// A missing file makes Load return false and clears the whole table, including the rows TableOf
// had set.
TEST_F(HiScoreFile, MissingFileLoadsClearedTable) {
  GHiScoreTable t = TableOf({5, 4});
  EXPECT_FALSE(t.Load(0));
  for (int i = 0; i < 10; ++i) {
    EXPECT_STREQ(t.name[i], "empty");
    EXPECT_EQ(t.score[i], 0);
  }
}

// Eight bytes that do not decrypt count as a damaged file: Load returns false and clears the
// table.
TEST_F(HiScoreFile, DamagedFileLoadsClearedTable) {
  ASSERT_TRUE(platform::WriteFileAtomically(kHiScoreFileName, "garbage!", 8));
  GHiScoreTable t = TableOf({5, 4});
  EXPECT_FALSE(t.Load(1));
  EXPECT_EQ(t.score[0], 0);
}

// Save(kind) rewrites only its own block, so saving kind 1 after kind 0 keeps kind 0's rows.
TEST_F(HiScoreFile, SaveLoadRoundTripKeepsTheOtherKind) {
  GHiScoreTable strategy = TableOf({300, 200, 100});
  strategy.Save(0);
  GHiScoreTable arcade = TableOf({9000});
  std::strcpy(arcade.name[0], "Arc");
  arcade.Save(1);

  GHiScoreTable a, s;
  ASSERT_TRUE(a.Load(1));
  ASSERT_TRUE(s.Load(0));
  EXPECT_STREQ(a.name[0], "Arc");
  EXPECT_EQ(a.score[0], 9000);
  EXPECT_STREQ(a.name[1], "empty");
  for (int i = 0; i < 10; ++i) {
    EXPECT_STREQ(s.name[i], strategy.name[i]);
    EXPECT_EQ(s.score[i], strategy.score[i]);
  }
  // The file holds one block per kind.
  std::string text;
  // The hi-score file is decrypted with the same key and key length as the options file.
  ASSERT_TRUE(LoadEncryptedFile(kHiScoreFileName, &text, kOptionsKey, kFileKeyLength));
  OPropertySet set;
  set.Parse(text.c_str());
  EXPECT_TRUE(set.HasBlock("top0"));
  EXPECT_TRUE(set.HasBlock("top1"));
  // Keys have the form topK.scoreN inside block topK; row 1 of kind 0 holds 200.
  EXPECT_EQ(set.GetInt("top0.score1", -1), 200);
}

TEST_F(HiScoreFile, HostileNameSurvivesSaveAndLoad) {
  const char* const hostile[] = {
      "a\"b}\ntop0.score0=99",  // quote, block end, forged key
      "\\\\\"//x",               // backslashes, quote, comment marker
      "{ top1 = {",              // block start
      "tab\there",
  };
  GHiScoreTable t;
  // All four names get 1000 in mode 1. Equal scores go below the equal rows, so they fill rows 0
  // to 3 in the order inserted.
  for (const char* who : hostile) ASSERT_GE(Insert(t, who, 1000, 1), 0);
  const GHiScoreTable saved = t;
  t.Save(0);
  GHiScoreTable in;
  ASSERT_TRUE(in.Load(0));
  for (int i = 0; i < 10; ++i) {
    EXPECT_STREQ(in.name[i], saved.name[i]) << i;
    EXPECT_EQ(in.score[i], saved.score[i]) << i;
  }
  GHiScoreTable other;
  // Kind 1 loads because the file exists, but its row 0 stays 0: the forged line stayed inside a
  // quoted name.
  ASSERT_TRUE(other.Load(1));
  EXPECT_EQ(other.score[0], 0);  // the forged key went nowhere
}

TEST_F(HiScoreFile, OverlongStoredNamesAreCut) {
  // The encrypted file is written by hand, so the stored name is longer than Save would ever
  // write.
  std::string text = "top0.name0=\"" + std::string(100, 'y') + "\"\ntop0.score0=7\n";
  ASSERT_TRUE(SaveEncryptedFile(kHiScoreFileName, text, kOptionsKey, kFileKeyLength));
  GHiScoreTable t;
  ASSERT_TRUE(t.Load(0));
  EXPECT_EQ(std::string(t.name[0]), std::string(29, 'y'));
  EXPECT_EQ(t.score[0], 7);
  // A key missing from the file gives an empty name, whereas a fresh table says "empty".
  EXPECT_STREQ(t.name[1], "");  // a missing name is empty
}

// The entry screen fed as the player's system feeds the game: SDL events in
// SDL's queue, taken by the game's own event source and handed to the main
// window, which passes them to the screen's controls.
class TypedName : public ::testing::Test {
 protected:
  // Saves the options for TearDown and starts SDL's event subsystem, which SDL_PushEvent needs.
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    saved_ = gOptions;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  }
  void TearDown() override {
    // Drops the shown screen and the modal root, then restores the options and the English
    // edition, so later tests see the defaults.
    gMainWindow.SetInterface(nullptr);
    delete gModalRoot;
    gModalRoot = nullptr;
    gCurrentScreen = nullptr;
    gOptions = saved_;
    SetUpEdition(GEdition::kEnglish);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  // The entry screen of the given edition, shown, with the last name in it.
  GHiScoreWnd* Open(bool russian, const char* lastName) {
    SetUpEdition(russian ? GEdition::kRussian : GEdition::kEnglish);
    const std::string data = std::string(FRL_BINARY_DIR) + (russian ? "/game-ru/DATA" : "/game/DATA");
    // symlink fails when the name already exists, so the link a previous row left is removed
    // first.
    unlink("DATA");
    EXPECT_EQ(symlink(data.c_str(), "DATA"), 0) << data;
    // With no hi-score file the table is empty, so 4200 in kind 1 takes row 0; the row check after
    // OK depends on this.
    platform::RemoveFile(kHiScoreFileName);
    gOptions.GameKind = 1;
    gOptions.iScore = 4200;
    std::snprintf(gOptions.iPlayerName, sizeof gOptions.iPlayerName, "%s", lastName);
    // Open returns null unless this screen turns out to be a GHiScoreWnd.
    EXPECT_TRUE(gMainWindow.ShowScreen(5));
    auto* screen = dynamic_cast<GHiScoreWnd*>(gCurrentScreen);
    if (!screen) return nullptr;
    screen->Update(700.0f);  // the zoom-in ends
    EXPECT_EQ(screen->GetScreenState(), 2);
    return screen;
  }
  static void Deliver(const std::vector<SDL_Event>& events) {
    // Flushing first keeps stale events from an earlier row out of this delivery. Polling until
    // the source is empty hands every pushed event to the main window before Deliver returns.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    platform::Event ev;
    while (platform::SystemEvents().Poll(&ev)) gMainWindow.HandleEvent(ev);
  }
  static SDL_Event Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // snprintf cuts the text to SDL's fixed text buffer and always ends it with a terminator.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    return e;
  }
  static SDL_Event Key(bool down, SDL_Scancode sc) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    return e;
  }
  // A key press with the text it types, as a keyboard without an input
  // method sends it.
  static std::vector<SDL_Event> Typed(SDL_Scancode sc, const char* utf8) {
    // Key down, then its text, then key up: the order SDL gives for a plain keyboard.
    return {Key(true, sc), Text(utf8), Key(false, sc)};
  }

  ShellFolder folder_{"shell-typed-name"};
  GOptions saved_;
};

TEST_F(TypedName, FirstCharacterReplacesTheLastNameWhateverSentIt) {
  struct Row {
    const char* what;
    bool russian;
    std::vector<std::vector<SDL_Event>> input;
    const char* name;  // in the edition's code page
  };
  const Row rows[] = {
      {"words of text alone (input method) around a Space key", true,
       {{Text("\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA")},  // Ёжик
        Typed(SDL_SCANCODE_SPACE, " "),
        {Text("\xD0\x9F\xD1\x91\xD1\x82\xD1\x80")}},  // Пётр
       "\xA8\xE6\xE8\xEA \xCF\xB8\xF2\xF0"},
      {"text alone (on-screen keyboard) first, then keys", false,
       {{Text("Zo")}, Typed(SDL_SCANCODE_SPACE, " "), Typed(SDL_SCANCODE_A, "A"), {Text("nn")}},
       "Zo Ann"},
      {"keys first", false, {Typed(SDL_SCANCODE_A, "A"), Typed(SDL_SCANCODE_L, "l"), {Text("!")}}, "Al!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    GHiScoreWnd* entry = Open(row.russian, "Old Name");
    ASSERT_NE(entry, nullptr);
    // Each row starts with the old name in the field, so the first character typed must replace it
    // rather than append to it.
    ASSERT_STREQ(entry->nameField->caption->GetText(), "Old Name");
    for (const auto& events : row.input) Deliver(events);
    EXPECT_STREQ(entry->nameField->caption->GetText(), row.name);
    // Return confirms the entry, which stores the typed name in the options and records the row it
    // took.
    Deliver({Key(true, SDL_SCANCODE_RETURN), Key(false, SDL_SCANCODE_RETURN)});  // OK
    EXPECT_STREQ(gOptions.iPlayerName, row.name);
    EXPECT_EQ(gOptions.iLastHiScoreRow, 0);
  }
  // Confirming wrote the hi-score file; it is removed so the folder is left clean.
  platform::RemoveFile(kHiScoreFileName);
}

}  // namespace
