// The hi-score tables and "top.dat".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/oencryptedfile.h"
#include "foundation/ofilekeys.h"
#include "foundation/opropertyset.h"
#include "game/shell/ghiscoretable.h"
#include "platform/oplatform.h"

namespace {

class HiScoreFile : public ::testing::Test {
 protected:
  void SetUp() override { platform::RemoveFile(kHiScoreFileName); }
  void TearDown() override { platform::RemoveFile(kHiScoreFileName); }
};

GHiScoreTable TableOf(const std::vector<int>& scores) {
  GHiScoreTable t;
  for (size_t i = 0; i < scores.size(); ++i) {
    t.score[i] = scores[i];
    std::snprintf(t.name[i], sizeof t.name[i], "row%zu", i);
  }
  return t;
}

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
  EXPECT_TRUE(t.Qualifies(1, 1));
  EXPECT_TRUE(t.Qualifies(2000000000, 1));
  EXPECT_FALSE(t.Qualifies(0, 1));
  EXPECT_FALSE(t.Qualifies(0, 0));
  EXPECT_EQ(Insert(t, "Ann", 500, 1), 0);
  EXPECT_STREQ(t.name[0], "Ann");
  EXPECT_EQ(t.score[0], 500);
  for (int i = 1; i < 10; ++i) {
    EXPECT_STREQ(t.name[i], "empty");
    EXPECT_EQ(t.score[i], 0);
  }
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
    EXPECT_EQ(Insert(t, "New", c.score, c.mode), c.row) << c.score << " mode " << c.mode;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t.score[i], c.after[i]) << c.score << " row " << i;
    if (c.row >= 0) {
      EXPECT_STREQ(t.name[c.row], "New");
    }
  }
}

TEST(HiScoreTable, NamesAreCutAndEmptyNamesAnonymous) {
  GHiScoreTable t;
  char longName[64];
  std::memset(longName, 'x', 40);
  longName[40] = '\0';
  EXPECT_EQ(t.Insert(longName, 100, 1), 0);
  EXPECT_EQ(std::strlen(longName), 29u);  // the caller's text is cut too
  EXPECT_EQ(std::string(t.name[0]), std::string(29, 'x'));
  char empty[1] = "";
  EXPECT_EQ(t.Insert(empty, 50, 1), 1);
  EXPECT_STREQ(t.name[1], "Anonymous");
}

TEST_F(HiScoreFile, MissingFileLoadsClearedTable) {
  GHiScoreTable t = TableOf({5, 4});
  EXPECT_FALSE(t.Load(0));
  for (int i = 0; i < 10; ++i) {
    EXPECT_STREQ(t.name[i], "empty");
    EXPECT_EQ(t.score[i], 0);
  }
}

TEST_F(HiScoreFile, DamagedFileLoadsClearedTable) {
  ASSERT_TRUE(platform::WriteFileAtomically(kHiScoreFileName, "garbage!", 8));
  GHiScoreTable t = TableOf({5, 4});
  EXPECT_FALSE(t.Load(1));
  EXPECT_EQ(t.score[0], 0);
}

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
  ASSERT_TRUE(LoadEncryptedFile(kHiScoreFileName, &text, kOptionsKey, kFileKeyLength));
  OPropertySet set;
  set.Parse(text.c_str());
  EXPECT_TRUE(set.HasBlock("top0"));
  EXPECT_TRUE(set.HasBlock("top1"));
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
  ASSERT_TRUE(other.Load(1));
  EXPECT_EQ(other.score[0], 0);  // the forged key went nowhere
}

TEST_F(HiScoreFile, OverlongStoredNamesAreCut) {
  std::string text = "top0.name0=\"" + std::string(100, 'y') + "\"\ntop0.score0=7\n";
  ASSERT_TRUE(SaveEncryptedFile(kHiScoreFileName, text, kOptionsKey, kFileKeyLength));
  GHiScoreTable t;
  ASSERT_TRUE(t.Load(0));
  EXPECT_EQ(std::string(t.name[0]), std::string(29, 'y'));
  EXPECT_EQ(t.score[0], 7);
  EXPECT_STREQ(t.name[1], "");  // a missing name is empty
}

}  // namespace
