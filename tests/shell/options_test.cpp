// The options record and "options.dat".
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/oencryptedfile.h"
#include "foundation/ofilekeys.h"
#include "foundation/opropertyset.h"
#include "game/shell/goptions.h"
#include "platform/oplatform.h"

namespace {

// Each test starts with no options file and leaves none behind.
class OptionsFile : public ::testing::Test {
 protected:
  void SetUp() override { platform::RemoveFile(kOptionsFileName); }
  void TearDown() override { platform::RemoveFile(kOptionsFileName); }

  // Encrypts text with the key Load expects, so a test can plant any content, including content
  // Save would never write.
  static void WriteOptionsText(const std::string& text) {
    ASSERT_TRUE(SaveEncryptedFile(kOptionsFileName, text, kOptionsKey, kFileKeyLength));
  }
  static std::string ReadOptionsText() {
    std::string text;
    // EXPECT rather than ASSERT: gtest's ASSERT macros can only be used in functions that return
    // void.
    EXPECT_TRUE(LoadEncryptedFile(kOptionsFileName, &text, kOptionsKey, kFileKeyLength));
    return text;
  }
};

// The values a fresh GOptions has and a failed Load restores.
void ExpectDefaults(const GOptions& o) {
  EXPECT_EQ(o.GameKind, 1);
  EXPECT_EQ(o.iLevel, 0);
  EXPECT_TRUE(o.iSound);
  EXPECT_TRUE(o.iMusic);
  EXPECT_EQ(o.iMusicVolume, 10000);
  EXPECT_EQ(o.iSoundVolume, 5000);
  EXPECT_TRUE(o.iFullscreen);
  EXPECT_EQ(o.iResolution, 1);
  EXPECT_EQ(o.iLastHiScoreRow, -1);
  EXPECT_TRUE(o.iFirstStart);
  EXPECT_TRUE(o.iFirstUse);
  EXPECT_EQ(o.iSpeed, 5000);
  EXPECT_STREQ(o.iPlayerName, "");
}

TEST_F(OptionsFile, SaveThenLoadRestoresEveryKeyedField) {
  GOptions out;
  out.GameKind = 0;
  out.iLevel = 7;
  out.iGameMode = 1;
  out.iMaxLevelStrategy = 12;
  out.iMaxLevelArcade = 3;
  out.iSound = false;
  out.iMusic = false;
  out.iMusicVolume = 1234;
  out.iSoundVolume = 4321;
  out.iAutosave = false;
  out.iShowBonusInfo = false;
  out.iScore = 98765;
  std::strcpy(out.iPlayerName, "Ann");
  out.iFirstUse = false;
  out.iGameStarted = true;
  out.iFullscreen = false;
  out.iControlsShow = false;
  out.iReklamaShow = false;
  out.iResolution = 0;
  out.iUseCounter = 1;
  out.iSpeed = 77;
  // iFirstStart is set to true here but loads as false, and the name is written but not loaded;
  // the last two checks rely on both.
  out.iFirstStart = true;
  out.Save();

  GOptions in;
  ASSERT_TRUE(in.Load());
  EXPECT_EQ(in.GameKind, 0);
  EXPECT_EQ(in.iLevel, 7);
  EXPECT_EQ(in.iGameMode, 1);
  EXPECT_EQ(in.iMaxLevelStrategy, 12);
  EXPECT_EQ(in.iMaxLevelArcade, 3);
  EXPECT_FALSE(in.iSound);
  EXPECT_FALSE(in.iMusic);
  EXPECT_EQ(in.iMusicVolume, 1234);
  EXPECT_EQ(in.iSoundVolume, 4321);
  EXPECT_FALSE(in.iAutosave);
  EXPECT_FALSE(in.iShowBonusInfo);
  EXPECT_EQ(in.iScore, 98765);
  EXPECT_FALSE(in.iFirstUse);
  EXPECT_TRUE(in.iGameStarted);
  EXPECT_FALSE(in.iFullscreen);
  EXPECT_FALSE(in.iControlsShow);
  EXPECT_FALSE(in.iReklamaShow);
  EXPECT_EQ(in.iResolution, 0);
  EXPECT_EQ(in.iUseCounter, 1);
  EXPECT_EQ(in.iSpeed, 77);
  EXPECT_FALSE(in.iFirstStart);      // always written as 0
  EXPECT_STREQ(in.iPlayerName, "");  // written, never read back
}

TEST_F(OptionsFile, EveryKeyIsWrittenAsDecimal) {
  GOptions o;
  std::strcpy(o.iPlayerName, "Bo");
  o.Save();
  OPropertySet set;
  set.Parse(ReadOptionsText().c_str());
  const char* const order[] = {
      "GameKind", "iLevel", "iGameMode", "iSound", "iMusic", "iMusicVolume", "iSoundVolume",
      "iAutosave", "iScore", "iPlayerName", "iFirstUse", "iGameStarted", "iFullscreen",
      "iControlsShow", "iReklamaShow", "iSpeed", "iResolution", "iShowBonusInfo",
      "iFirstStart", "iMaxLevelArcade", "iMaxLevelStrategy", "iUseCounter"};
  // 22 keys in all: none missing, none extra, and each appears exactly once.
  ASSERT_EQ(set.keys.size(), std::size(order));
  for (const char* key : order) EXPECT_EQ(set.entries.count(key), 1u) << key;
  // The name is stored quoted, and true booleans are stored as 1.
  EXPECT_EQ(set.entries["iPlayerName"].value, "\"Bo\"");
  EXPECT_EQ(set.entries["iSound"].value, "1");
}

TEST_F(OptionsFile, UnreadableFileGivesTheDefaults) {
  // An empty file, a too-short one, and 20 bytes that do not decrypt.
  const char* const damaged[] = {"", "short", "0123456789abcdef0123"};
  for (const char* bytes : damaged) {
    ASSERT_TRUE(platform::WriteFileAtomically(kOptionsFileName, bytes, std::strlen(bytes)));
    GOptions o;
    o.GameKind = 0;
    o.iMusicVolume = 3;
    // Load fails and resets every field to its default, overwriting the GameKind of 0 and the
    // volume of 3 set just before.
    EXPECT_FALSE(o.Load()) << bytes;
    ExpectDefaults(o);
  }
  platform::RemoveFile(kOptionsFileName);
  GOptions o;
  o.iSound = false;
  EXPECT_FALSE(o.Load());
  ExpectDefaults(o);
}

TEST_F(OptionsFile, FileWithAnotherKeyGivesTheDefaults) {
  // A file encrypted with the saved-game key does not decrypt as options, so the defaults come
  // back.
  ASSERT_TRUE(SaveEncryptedFile(kOptionsFileName, "GameKind=0\n", kSavedGameKey, kFileKeyLength));
  GOptions o;
  EXPECT_FALSE(o.Load());
  ExpectDefaults(o);
}

TEST_F(OptionsFile, MissingKeysReadAsZeroExceptFirstStartAndAutosave) {
  WriteOptionsText("GameKind=0\n");
  GOptions o;
  o.iAutosave = false;
  ASSERT_TRUE(o.Load());
  EXPECT_EQ(o.GameKind, 0);
  // Missing keys read as 0 rather than as their defaults: the music volume is 0 here, not 10000.
  EXPECT_EQ(o.iMusicVolume, 0);
  EXPECT_EQ(o.iResolution, 0);
  EXPECT_FALSE(o.iSound);
  // iFirstStart stays true and iAutosave keeps its earlier false when their keys are missing.
  EXPECT_TRUE(o.iFirstStart);
  EXPECT_FALSE(o.iAutosave);  // keeps the value it had
}

TEST_F(OptionsFile, OddValuesLoadAsStoredAndBoolsAreWrittenBackAsOne) {
  WriteOptionsText("iResolution=2\niSound=5\n");
  GOptions o;
  ASSERT_TRUE(o.Load());
  EXPECT_EQ(o.iResolution, 2);
  // Any nonzero stored value loads as true; saving writes it back as 1, while the out-of-range
  // resolution 2 goes back unchanged.
  EXPECT_TRUE(o.iSound);
  o.Save();
  OPropertySet set;
  set.Parse(ReadOptionsText().c_str());
  EXPECT_EQ(set.GetInt("iSound", -1), 1);
  EXPECT_EQ(set.GetInt("iResolution", -1), 2);
}

TEST_F(OptionsFile, ValuesOutOfRangeAreBoundedOnLoad) {
  struct Case {
    const char* text;
    int GOptions::*field;
    int expected;
  };
  // GameKind outside 0..1 becomes 1, volumes are bounded to 0..10000, and negative levels become
  // 0. These cases show no upper bound for iMaxLevelArcade. Each case loads into a fresh GOptions.
  const Case cases[] = {
      {"GameKind=7\n", &GOptions::GameKind, 1},  // no such kind: the default
      {"GameKind=-1\n", &GOptions::GameKind, 1},
      {"GameKind=0\n", &GOptions::GameKind, 0},
      {"iMusicVolume=20000\n", &GOptions::iMusicVolume, 10000},
      {"iMusicVolume=-5\n", &GOptions::iMusicVolume, 0},
      {"iSoundVolume=10001\n", &GOptions::iSoundVolume, 10000},
      {"iSoundVolume=-1\n", &GOptions::iSoundVolume, 0},
      {"iSoundVolume=2500\n", &GOptions::iSoundVolume, 2500},
      {"iLevel=-3\n", &GOptions::iLevel, 0},
      {"iMaxLevelStrategy=-1\n", &GOptions::iMaxLevelStrategy, 0},
      {"iMaxLevelArcade=-100\n", &GOptions::iMaxLevelArcade, 0},
      {"iMaxLevelArcade=30\n", &GOptions::iMaxLevelArcade, 30},
  };
  for (const Case& c : cases) {
    WriteOptionsText(c.text);
    GOptions o;
    ASSERT_TRUE(o.Load()) << c.text;
    EXPECT_EQ(o.*c.field, c.expected) << c.text;
  }
}

TEST_F(OptionsFile, SyntaxErrorKeepsWhatWasReadBeforeIt) {
  WriteOptionsText("GameKind=0\niLevel=4\n} } {{ \"\n");
  GOptions o;
  // Load still reports success when the text has a syntax error, and it keeps the keys read before
  // the error.
  EXPECT_TRUE(o.Load());
  EXPECT_EQ(o.GameKind, 0);
  EXPECT_EQ(o.iLevel, 4);
}

TEST_F(OptionsFile, HostilePlayerNameIsStoredAsOneQuotedValue) {
  GOptions o;
  // The name holds a quote, a brace, a newline, a forged key, a comment marker and a trailing
  // backslash.
  std::strcpy(o.iPlayerName, "a\"}\niLevel=9 //x\\");
  o.iLevel = 2;
  o.Save();
  OPropertySet set;
  set.Parse(ReadOptionsText().c_str());
  EXPECT_EQ(set.error, 0);
  EXPECT_EQ(set.GetString("iPlayerName", ""), "a\"}\niLevel=9 //x\\");
  GOptions in;
  ASSERT_TRUE(in.Load());
  // iLevel loads as 2 rather than the 9 hidden in the name, because the whole name stayed one
  // value.
  EXPECT_EQ(in.iLevel, 2);
}

TEST(Options, FieldsByName) {
  GOptions o;
  EXPECT_TRUE(o.SetByName("iLevel", 5));
  EXPECT_EQ(o.iLevel, 5);
  EXPECT_TRUE(o.SetByName("iFinalVariant", 1));
  EXPECT_TRUE(o.iFinalVariant);
  EXPECT_EQ(o.GetByName("iMusic"), 1);
  EXPECT_EQ(o.GetByName("iSoundVolume"), 5000);
  // SetByName refuses the string field, unknown names and null; GetByName gives 0 for an unknown
  // name.
  EXPECT_FALSE(o.SetByName("iPlayerName", 1));
  EXPECT_FALSE(o.SetByName("nothing", 1));
  EXPECT_FALSE(o.SetByName(nullptr, 1));
  EXPECT_EQ(o.GetByName("nothing"), 0);
  // Kind 1 maps to the arcade maximum; kind 2 has no maximum level and gives null.
  EXPECT_EQ(o.MaxLevelOfKind(1), &o.iMaxLevelArcade);
  EXPECT_EQ(o.MaxLevelOfKind(2), nullptr);
}

}  // namespace
