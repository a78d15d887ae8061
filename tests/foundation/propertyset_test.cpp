/*
 * Checks OPropertySet, a map from dotted keys to entries holding value text, comment, order and
 * kind, with typed getters and setters, an error flag and a text form written by Write and read by
 * Parse. Getters parse the stored text on each call; a missing key returns the default and sets
 * error to 1, a hit sets it back to 0, and setters leave it alone. Write nests dotted keys into
 * "name = { ... }" blocks indented with tabs and sorted by key, and Parse rebuilds entries, key
 * order, the list of blocks and a text buffer, raising error on malformed text while keeping the
 * entries read before the fault. Most tests are tables of rows; one also seeds a random generator
 * for round trips.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/opropertyset.h"

namespace {

// Stores the raw text directly in entries, bypassing the setters, so the getters see exactly the
// given string, quotes and escapes included.
OPropertySet WithValue(const char* key, const std::string& value) {
  OPropertySet s;
  s.entries[key].value = value;
  return s;
}

}  // namespace

// ---- typed access ------------------------------------------------------------

TEST(PropertySet, IntAndFloatGetters) {
  struct Row {
    const char* value;
    int asInt;
    float asFloat;
  };
  // The rows pin down the integer reader: "0x" prefixes read as hex ("0x1F" is 31), a leading zero
  // stays decimal ("010" is 10), leading blanks and '+' are skipped, reading stops at the first
  // non-digit ("12abc" is 12, "1.5" is 1), out-of-range values clamp to the int limits, and
  // "0xFFFFFFFF" gives -1.
  const Row rows[] = {
      {"0x10", 16, 0.0f},     {"0x1F", 31, 0.0f},   {"0xff", 255, 0.0f},    {"010", 10, 10.0f},
      {"-7", -7, -7.0f},      {"12abc", 12, 12.0f}, {"abc", 0, 0.0f},       {"0x", 0, 0.0f},
      {"  +42", 42, 42.0f},   {"5\r", 5, 5.0f},     {"1.5", 1, 1.5f},       {"-0.25", 0, -0.25f},
      {"2e3", 2, 2000.0f},    {"", 0, 0.0f},        {"0xFFFFFFFF", -1, 0.0f},
      {"99999999999", 2147483647, 99999999999.0f},  {"-99999999999", -2147483647 - 1, -99999999999.0f},
  };
  for (const Row& r : rows) {
    OPropertySet s = WithValue("k", r.value);
    // The flag is preset to 1 to show that a hit clears it.
    s.error = 1;
    // The key always exists, so the default 77 never comes back; unreadable text such as "abc"
    // gives 0.
    EXPECT_EQ(r.asInt, s.GetInt("k", 77)) << r.value;
    EXPECT_EQ(0, s.error) << r.value;
    // Float reading of "0x" values is left unchecked.
    if (std::strncmp(r.value, "0x", 2) != 0) {
      EXPECT_FLOAT_EQ(r.asFloat, s.GetFloat("k", 7.0f)) << r.value;
    }
  }
}

TEST(PropertySet, MissingKeyGivesDefaultAndRaisesErrorUntilNextHit) {
  OPropertySet s;
  s.SetInt("a.b", 3);
  EXPECT_EQ(0, s.error);  // setters leave the flag alone
  EXPECT_EQ(-5, s.GetInt("a.c", -5));
  EXPECT_EQ(1, s.error);
  EXPECT_EQ(3, s.GetInt("a.b", 0));
  EXPECT_EQ(0, s.error);
  EXPECT_FLOAT_EQ(2.5f, s.GetFloat("nope", 2.5f));
  EXPECT_EQ(1, s.error);
  EXPECT_EQ("dflt", s.GetString("nope", "dflt"));
  EXPECT_EQ(1, s.error);
  int n = 9;
  // A missing array gives null and sets the count to 0.
  EXPECT_EQ(nullptr, s.GetIntArray("nope", &n));
  EXPECT_EQ(0, n);
  EXPECT_EQ(1, s.error);
  n = 9;
  EXPECT_EQ(nullptr, s.GetFloatArray("nope", &n));
  EXPECT_EQ(0, n);
  // GetCString returns a new[] buffer the caller frees; on a miss with a null default it still
  // returns an empty string rather than null.
  std::unique_ptr<char[]> c(s.GetCString("nope", nullptr));
  ASSERT_NE(nullptr, c.get());
  EXPECT_STREQ("", c.get());
  c.reset(s.GetCString("nope", "def"));
  EXPECT_STREQ("def", c.get());
  EXPECT_EQ(1, s.error);
  // "a" is a block because the key "a.b" starts with "a.".
  EXPECT_TRUE(s.HasBlock("a"));
  EXPECT_EQ(1, s.error);  // HasBlock does not touch it
}

TEST(PropertySet, ArrayGetters) {
  struct Row {
    const char* value;
    std::vector<int> ints;
  };
  // Brackets and blanks are optional around elements, so "" and "]" give empty arrays; elements
  // are read without the hex rule, so "0x10" gives 0 here while GetInt gives 16, and "x" gives 0.
  const Row rows[] = {
      {"[1 2 3]", {1, 2, 3}}, {"[ 4   5 ]", {4, 5}}, {"[]", {}},          {"]", {}},
      {"", {}},               {"[7]", {7}},          {"[\t 8 9]", {8, 9}}, {"[0x10 -3 x]", {0, -3, 0}},
  };
  for (const Row& r : rows) {
    OPropertySet s = WithValue("k", r.value);
    int n = -1;
    std::unique_ptr<int[]> a(s.GetIntArray("k", &n));
    ASSERT_NE(nullptr, a.get()) << r.value;  // zero-length arrays are still arrays
    EXPECT_EQ(0, s.error);
    EXPECT_EQ(std::vector<int>(a.get(), a.get() + n), r.ints) << r.value;
  }
  OPropertySet s = WithValue("f", "[1.5 -2  0.125]");
  int n = 0;
  std::unique_ptr<float[]> f(s.GetFloatArray("f", &n));
  ASSERT_EQ(3, n);
  EXPECT_FLOAT_EQ(1.5f, f[0]);
  EXPECT_FLOAT_EQ(-2.0f, f[1]);
  EXPECT_FLOAT_EQ(0.125f, f[2]);
  // Another separator.
  s = WithValue("c", "[1,2,,3]");
  // The third argument changes the separator; the empty field in ",," is skipped, giving 1, 2, 3.
  std::unique_ptr<int[]> c(s.GetIntArray("c", &n, ','));
  EXPECT_EQ(std::vector<int>({1, 2, 3}), std::vector<int>(c.get(), c.get() + n));
}

TEST(PropertySet, SetIntArrayForms) {
  OPropertySet s;
  const int v[] = {1, -2, 3};
  s.SetIntArray("a", v, 3);
  EXPECT_EQ("[1 -2 3]", s.entries["a"].value);
  // A null pointer with count 0 is written as "[]", which reads back as an empty but non-null
  // array.
  s.SetIntArray("e", nullptr, 0);
  EXPECT_EQ("[]", s.entries["e"].value);
  int n = -1;
  std::unique_ptr<int[]> a(s.GetIntArray("e", &n));
  ASSERT_NE(nullptr, a.get());
  EXPECT_EQ(0, n);
  // ...also after a trip through the text form.
  std::string t;
  // The empty array must survive Write and Parse with its length of zero.
  s.Write(&t);
  OPropertySet r;
  r.Parse(t.c_str());
  EXPECT_EQ(0, r.error);
  a.reset(r.GetIntArray("e", &n));
  EXPECT_EQ(0, n);
  a.reset(r.GetIntArray("a", &n));
  EXPECT_EQ(std::vector<int>({1, -2, 3}), std::vector<int>(a.get(), a.get() + n));
}

TEST(PropertySet, ScalarSetterForms) {
  OPropertySet s;
  s.SetInt("i", -12, "c1");
  // The fourth argument writes the value as lower-case hex, which GetInt reads back through its
  // "0x" rule.
  s.SetInt("h", 255, nullptr, true);
  s.SetFloat("f", 1.5f);
  s.SetFloat("g", -0.1f);
  EXPECT_EQ("-12", s.entries["i"].value);
  EXPECT_EQ("c1", s.entries["i"].comment);
  EXPECT_EQ("0xff", s.entries["h"].value);
  EXPECT_EQ(255, s.GetInt("h", 0));
  // Floats are written with six decimals, as with "%f".
  EXPECT_EQ("1.500000", s.entries["f"].value);
  EXPECT_EQ("-0.100000", s.entries["g"].value);
  s.SetInt("i", 4);  // replaces value and comment
  EXPECT_EQ("4", s.entries["i"].value);
  EXPECT_EQ("", s.entries["i"].comment);
}

TEST(PropertySet, NumbersIgnoreTheProcessLocale) {
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
  const char* chosen = nullptr;
  // The second pass runs only after a German locale was compiled into ./locales and LOCPATH was
  // pointed there.
  for (int attempt = 0; attempt < 2 && !chosen; ++attempt) {
    for (const char* n : names)
      if (std::setlocale(LC_NUMERIC, n)) {
        chosen = n;
        break;
      }
    if (!chosen && attempt == 0) {
      // None installed: compile one into the test folder, if the tools exist.
      std::filesystem::create_directories("locales");
      // The test gives up only when localedef fails and no compiled LC_NUMERIC exists from an
      // earlier run.
      if (std::system("localedef -i de_DE -f UTF-8 locales/de_DE.UTF-8 >/dev/null 2>&1") != 0 &&
          !std::ifstream("locales/de_DE.UTF-8/LC_NUMERIC"))
        break;
      setenv("LOCPATH", "locales", 1);
    }
  }
  if (!chosen) GTEST_SKIP() << "no locale with a decimal comma available";
  char probe[16];
  // The probe proves snprintf now writes a decimal comma, so the checks below really run under
  // that locale.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ("1,5", probe);  // the locale is really in force
  OPropertySet s;
  s.SetFloat("f", 2.25f);
  s.entries["g"].value = "3.75";
  // Both values are taken while the comma locale is in force; the locale is set back to "C" before
  // the checks so later tests in the process run under "C".
  std::string f = s.entries["f"].value;
  float g = s.GetFloat("g", 0.0f);
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ("2.250000", f);
  EXPECT_FLOAT_EQ(3.75f, g);
}

TEST(PropertySet, StringEscapesRoundTrip) {
  OPropertySet s;
  s.SetString("s", std::string("a\"b\tc"));
  // SetString stores the text quoted with the quote and tab escaped: 2 quotes plus a, \, ", b, \,
  // t, c make the 9 characters checked next.
  EXPECT_EQ("\"a\\\"b\\tc\"", s.entries["s"].value);
  EXPECT_EQ(9u, s.entries["s"].value.size());
  EXPECT_EQ("a\"b\tc", s.GetString("s", ""));

  // The cases mix empty text, an embedded zero byte, a trailing backslash, comment and brace
  // look-alikes and non-ASCII bytes, each of which must pass both the getters and a Write then
  // Parse trip.
  const std::string cases[] = {
      "",      "plain", "quote\"in", "tab\tx", "line\nfeed", std::string("nul\0mid", 7), "trail\\",
      "a//b",  "}",     "{ x = 1 }", "\\\"",   "\xC3\xA9t\xC3\xA9 \xFF", "=", "[1 2]",
  };
  for (const std::string& c : cases) {
    s.SetString("k", c);
    EXPECT_EQ(c, s.GetString("k", "?")) << c;
    std::unique_ptr<char[]> cs(s.GetCString("k", nullptr));
    EXPECT_STREQ(std::string(c.c_str()).c_str(), cs.get()) << c;  // a zero ends the C string
    // and through the text form
    std::string t;
    s.Write(&t);
    OPropertySet r;
    r.Parse(t.c_str());
    EXPECT_EQ(0, r.error) << t;
    EXPECT_EQ(c, r.GetString("k", "?")) << t;
    // A "//" inside the quoted value must not turn into a comment when the text is parsed.
    EXPECT_EQ("", r.entries["k"].comment) << t;
  }
}

// GetString drops the first and last character without checking that they are quotes, so
// "noquotes" gives "oquote", and text shorter than two characters gives "".
TEST(PropertySet, UnescapeOddForms) {
  struct Row {
    const char* value;
    const char* text;
  };
  const Row rows[] = {
      {"\"a\\qb\"", "a\\qb"},  // unknown escapes keep their backslash
      {"\"a\\\"", "a\\"},      // a backslash at the very end stays
      {"x", ""},               // too short to hold quotes
      {"", ""},
      {"\"\\\\n\"", "\\n"},  // an escaped backslash, then a plain n
      {"noquotes", "oquote"},
  };
  // Each row is read through both getters, which must agree.
  for (const Row& r : rows) {
    OPropertySet s = WithValue("k", r.value);
    EXPECT_EQ(r.text, s.GetString("k", "?")) << r.value;
    std::unique_ptr<char[]> c(s.GetCString("k", "?"));
    EXPECT_STREQ(r.text, c.get()) << r.value;
  }
}

// A prefix names a block only when some key continues it with a '.'; "mode" fails against
// "mode0.x", the leaf key "mode0.x" is not a block, and an empty prefix matches nothing.
TEST(PropertySet, HasBlock) {
  OPropertySet s;
  s.SetInt("mode0.x", 1);
  s.SetInt("mode10.level1.y", 1);
  struct Row {
    const char* prefix;
    bool has;
  };
  const Row rows[] = {
      {"mode0", true},   {"mode0.", true},         {"mode", false},  {"", false},
      {"mode1", false},  {"mode10.level1", true},  {"mode0.x", false}, {"m", false},
  };
  for (const Row& r : rows) EXPECT_EQ(r.has, s.HasBlock(r.prefix)) << r.prefix;
}

// ---- text form: writer -------------------------------------------------------

TEST(PropertySetText, WriterGolden) {
  OPropertySet s;
  s.SetInt("d", 3);
  s.SetInt("a.c", 2);
  s.SetInt("a.b.x", 1);
  // The old content of out is replaced, not appended to.
  std::string out = "old";
  // Write clears the error flag.
  s.error = 1;
  s.Write(&out);
  // Keys come out sorted with nested blocks indented by tabs; leaves are written as "name=value"
  // with no blanks, block openings as "name = {".
  EXPECT_EQ("a = {\n\tb = {\n\t\tx=1\n\t}\n\tc=2\n}\nd=3\n", out);
  EXPECT_EQ(0, s.error);

  OPropertySet order;
  order.SetInt("z", 1);
  order.SetInt("a", 2, "note");
  // Order follows the key, not the order of the setters: "z" was set first but "a" is written
  // first, with its comment padded out behind the value.
  order.Write(&out);
  EXPECT_EQ("a=2            //note\nz=1\n", out);

  OPropertySet empty;
  // An empty set writes the single text "d", which Parse then rejects without creating entries.
  empty.Write(&out);
  EXPECT_EQ("d", out);
  empty.Parse(out.c_str());
  EXPECT_EQ(1, empty.error);
  EXPECT_TRUE(empty.entries.empty());

  // Sibling blocks close back to the shared level only.
  OPropertySet deep;
  // After closing block c, block d opens at the same depth without closing b, since both are
  // inside a.b.
  deep.SetInt("a.b.c.x", 1);
  deep.SetInt("a.b.d.y", 2);
  deep.SetInt("a.e", 3);
  deep.Write(&out);
  EXPECT_EQ(
      "a = {\n\tb = {\n\t\tc = {\n\t\t\tx=1\n\t\t}\n\t\td = {\n\t\t\ty=2\n\t\t}\n\t}\n\te=3\n}\n", out);
}

// ---- text form: parser -------------------------------------------------------

TEST(PropertySetText, ParserQuirks) {
  struct Row {
    const char* name;
    const char* text;
    int error;
    // key, value, comment
    std::vector<std::vector<std::string>> expect;
  };
  // Values are stored as raw text with quotes, brackets and escapes kept, comments keep the text
  // after "//" including its leading blank, and rows with an error keep the entries read before
  // the fault.
  const Row rows[] = {
      {"own-line comment is not attached", "// lead\nx=1\n", 0, {{"x", "1", ""}}},
      {"trailing comment is attached", "x=1 // one\ny=2\n", 0, {{"x", "1", " one"}, {"y", "2", ""}}},
      {"comment behind } goes to the next entry", "a = {\n x=1\n} // tail\ny=2\n", 0,
       {{"a.x", "1", ""}, {"y", "2", " tail"}}},
      {"comment of a block goes to the block, not its first entry", "a = { // blk\n x=1\n}\n", 0,
       {{"a.x", "1", ""}}},
      {"bare value ends before }", "a = {\nx=5}\ny=6\n", 0, {{"a.x", "5", ""}, {"y", "6", ""}}},
      {"escaped quote continues", "s=\"a\\\"b\" t=1\n", 0, {{"s", "\"a\\\"b\"", ""}, {"t", "1", ""}}},
      {"escaped backslash ends at the quote", "s=\"a\\\\\" t=1\n", 0,
       {{"s", "\"a\\\\\"", ""}, {"t", "1", ""}}},
      {"CR stays on bare values", "x=5\r\ny=6\r\n", 0, {{"x", "5\r", ""}, {"y", "6\r", ""}}},
      {"CR behind a block opening reads as a name", "a = {\r\nx=5\r\n", 1, {}},
      {"braced list keeps bracket groups", "l = { [1 2] junk [3 4] // c\n }\n", 0,
       {{"l", "{[1 2][3 4]}", " c"}}},
      {"bracketed scalar", "v=[1 2 3] // c\n", 0, {{"v", "[1 2 3]", " c"}}},
      {"comment inside quotes is not a comment", "s=\"a//b\"\n", 0, {{"s", "\"a//b\"", ""}}},
      {"comment after a quoted value with //", "s=\"a//b\" // real\n", 0, {{"s", "\"a//b\"", " real"}}},
      {"duplicate key keeps the last value", "x=1\nx=2\n", 0, {{"x", "2", ""}}},
      {"empty name ends cleanly", "x=1\n=2\ny=3\n", 0, {{"x", "1", ""}}},
      {"unclosed block ends cleanly", "a = {\nx=1\n", 0, {{"a.x", "1", ""}}},
      {"two closing braces in a row", "a = {\nb = {\nx=1\n}}\ny=2\n", 0, {{"a.b.x", "1", ""}, {"y", "2", ""}}},
      {"blanks and = around values", "x =\t 7\n", 0, {{"x", "7", ""}}},
      {"empty value from x=}", "a = {\nx=}\ny=1\n", 0, {{"a.x", "", ""}, {"y", "1", ""}}},
      {"} at the top is an error", "x=1\n}\ny=2\n", 1, {{"x", "1", ""}}},
      {"name without = is an error", "x=1\ny 2\n", 1, {{"x", "1", ""}}},
      {"unterminated quote is an error", "x=1\ns=\"abc\n", 1, {{"x", "1", ""}}},
      {"unterminated bracket is an error", "x=1\ns=[1 2\n", 1, {{"x", "1", ""}}},
      {"unterminated braced list is an error", "x=1\nl={ [1]\n", 1, {{"x", "1", ""}}},
      {"lone d is an error", "d", 1, {}},
      {"empty text", "", 0, {}},
      {"single slash is not a comment", "x=1\n/ y=2\n", 1, {{"x", "1", ""}}},
  };
  for (const Row& r : rows) {
    OPropertySet s;
    // The stale key is never among the expectations, so each Parse must drop what the set held
    // before.
    s.SetInt("stale", 1);
    s.Parse(r.text);
    EXPECT_EQ(r.error, s.error) << r.name;
    EXPECT_EQ(r.expect.size(), s.entries.size()) << r.name;
    for (const auto& e : r.expect) {
      auto it = s.entries.find(e[0]);
      ASSERT_NE(it, s.entries.end()) << r.name << ": " << e[0];
      EXPECT_EQ(e[1], it->second.value) << r.name;
      EXPECT_EQ(e[2], it->second.comment) << r.name;
    }
  }
}

TEST(PropertySetText, ParseDetails) {
  OPropertySet s;
  s.Parse("b = { // first\n\tc = {\n\t\tx=1 // xc\n\t}\n\tl = { [1] [2] }\n}\ny=\"q\"\n");
  EXPECT_EQ(0, s.error);
  // Blocks are listed in opening order with their dotted names and comments; the braced list "b.l"
  // is an entry, not a block.
  ASSERT_EQ(2u, s.blocks.size());
  EXPECT_EQ("b", s.blocks[0].first);
  EXPECT_EQ(" first", s.blocks[0].second);
  EXPECT_EQ("b.c", s.blocks[1].first);
  // Keys follow the order of the text, and each entry's order field is its index there.
  EXPECT_EQ((std::vector<std::string>{"b.c.x", "b.l", "y"}), s.keys);
  EXPECT_EQ(0, s.entries["b.c.x"].order);
  // The plain number and the braced list get different kind values, 2 and 1.
  EXPECT_EQ(2, s.entries["b.c.x"].kind);
  EXPECT_EQ(1, s.entries["b.l"].order);
  EXPECT_EQ(1, s.entries["b.l"].kind);
  EXPECT_EQ(2, s.entries["y"].order);
  EXPECT_EQ(1, s.GetInt("b.c.x", 0));
  EXPECT_EQ("q", s.GetString("y", ""));
  // A braced list and a block comment survive a write and a parse.
  std::string t;
  s.Write(&t);
  OPropertySet r;
  r.Parse(t.c_str());
  EXPECT_EQ(0, r.error);
  // The braced list is written back compactly and keeps its kind after the round trip.
  EXPECT_EQ("{[1][2]}", r.entries["b.l"].value);
  EXPECT_EQ(1, r.entries["b.l"].kind);
  EXPECT_EQ(" xc", r.entries["b.c.x"].comment);
  // The carriage return stays in the value "5\r", but GetInt stops at it and gives 5.
  s.Parse("x=5\r\n");
  EXPECT_EQ(5, s.GetInt("x", 0));
  // The parse buffer is the text with one more line feed.
  s.Parse("x=1\n");
  // A new Parse also empties the block list left by the previous text.
  EXPECT_EQ("x=1\n\n", s.text);
  EXPECT_TRUE(s.blocks.empty());
}

// A comment found behind "}" and waiting for the next entry must not leak into another set or into
// a later Parse of the same set.
TEST(PropertySetText, PendingCommentStaysWithItsText) {
  OPropertySet a;
  a.Parse("a = {\nx=1\n} // tail\n");
  EXPECT_EQ(0, a.error);
  OPropertySet b;
  b.Parse("y=2\n");
  EXPECT_EQ("", b.entries["y"].comment);
  a.Parse("z=3\n");
  EXPECT_EQ("", a.entries["z"].comment);
}

// Three rounds of Parse and Write must give identical text, so the "//" inside the quoted value
// never becomes or lengthens a comment.
TEST(PropertySetText, CommentWithSlashesInValueDoesNotGrow) {
  OPropertySet s;
  s.SetString("name", "http://x//y", nullptr);
  s.SetInt("score", 5, " best");
  std::string t1, t2;
  s.Write(&t1);
  for (int i = 0; i < 3; ++i) {
    OPropertySet r;
    r.Parse(t1.c_str());
    ASSERT_EQ(0, r.error);
    EXPECT_EQ("", r.entries["name"].comment);
    EXPECT_EQ(" best", r.entries["score"].comment);
    r.Write(&t2);
    EXPECT_EQ(t1, t2);
  }
}

// Random sets built with the setters survive Write -> Parse with the same
// values and comments, and writing again gives the same text.
TEST(PropertySetText, RandomRoundTrip) {
  // A fixed seed makes all 200 rounds repeat the same sets.
  std::mt19937 rng(1234);
  // Gives a value from 0 to n - 1.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* names[] = {"a", "b", "mode0", "mode1", "level3", "Bubble12", "x", "is_shoot", "m_line_limit", "Z"};
  const std::string nasty[] = {"", "//", "a // b", "}", "{", "\"", "\\", "\\\"", "x\ny", "\t", "=", "[", "]", "é"};
  for (int round = 0; round < 200; ++round) {
    OPropertySet s;
    int n = 1 + pick(12);
    for (int i = 0; i < n; ++i) {
      std::string key = names[pick(10)];
      // Adds zero to three parent names, so keys are up to four levels deep and may collide with
      // each other's blocks.
      for (int d = pick(4); d > 0; --d) key = std::string(names[pick(10)]) + "." + key;
      const char* comment = pick(3) == 0 ? " note" : nullptr;
      switch (pick(4)) {
        // A full-range int, written as hex one time in five.
        case 0: s.SetInt(key.c_str(), static_cast<int>(rng()), comment, pick(5) == 0); break;
        // Values are multiples of 1/64 from -500 to about 1062.5; 1/64 is 0.015625, so six
        // decimals write every such value exactly.
        case 1: s.SetFloat(key.c_str(), static_cast<float>(pick(100000)) / 64.0f - 500.0f, comment); break;
        case 2: {
          // Arrays of zero to four elements, each from -1000 to 999.
          std::vector<int> v(pick(5));
          for (int& x : v) x = pick(2000) - 1000;
          s.SetIntArray(key.c_str(), v.data(), static_cast<int>(v.size()), comment);
          break;
        }
        default: {
          std::string t;
          // Strings join zero to three of the awkward pieces above, so empty strings occur too.
          for (int k = pick(4); k > 0; --k) t += nasty[pick(14)];
          s.SetString(key.c_str(), t, comment);
        }
      }
    }
    // A key that is also a block of another key cannot be written as both;
    // keep the leaves only.
    for (auto it = s.entries.begin(); it != s.entries.end();) {
      // Erasing while iterating uses the iterator that erase returns.
      if (s.HasBlock(it->first.c_str())) it = s.entries.erase(it);
      else ++it;
    }
    std::string t1, t2;
    s.Write(&t1);
    OPropertySet r;
    r.Parse(t1.c_str());
    ASSERT_EQ(0, r.error) << t1;
    // The sizes must match, so no entry is lost or invented by the trip.
    ASSERT_EQ(s.entries.size(), r.entries.size()) << t1;
    for (const auto& kv : s.entries) {
      const OPropertyEntry& e = r.entries[kv.first];
      EXPECT_EQ(kv.second.value, e.value) << t1;
      EXPECT_EQ(kv.second.comment, e.comment) << t1;
    }
    r.Write(&t2);
    // Writing the parsed set again must reproduce the first text exactly.
    EXPECT_EQ(t1, t2);
  }
}

TEST(PropertySetText, LongLineOfStatementsParses) {
  std::string t;
  // 20000 statements on one line, ending in a single comment.
  for (int i = 0; i < 20000; ++i) t += "k" + std::to_string(i) + "=" + std::to_string(i) + " ";
  t += "// c\n";
  OPropertySet s;
  s.Parse(t.c_str());
  EXPECT_EQ(0, s.error);
  EXPECT_EQ(20000u, s.entries.size());
  EXPECT_EQ(19999, s.GetInt("k19999", 0));
  // The comment at the end of the line is attached to k0, the first entry on that line.
  EXPECT_EQ(" c", s.entries["k0"].comment);
}
