// OPropertySet: the configuration and persistence store of the game.
//
// An ordered map from dotted keys ("mode0.level3.speed") to values kept as
// text. Typed getters convert the text on every call; typed setters format
// the value into text. A getter that misses its key returns the caller's
// default and sets `error` to 1; a getter that finds it sets `error` to 0, so
// a loader can read a run of keys and stop at the first missing one.
//
// The text form (Parse / Write) has "name = {" ... "}" blocks that prefix the
// keys inside them, "name=value" leaves and "//" comments:
//
//   mode0 = {
//   	level1 = {
//   		speed=1.500000            // units per second
//   		colors=[1 2 3]
//   	}
//   }
//   name="Ann \"the quick\""
//
// Numbers are always written and read in the "C" notation (a dot before the
// decimals), whatever the process locale says.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

struct OPropertyEntry {
  std::string value;    // the value as stored, with its brackets or quotes
  std::string comment;  // without the "//" marker; empty when none
  int order = 0;        // running number of the entry in the parsed text
  int kind = 2;         // 1 braced list, 2 scalar
};

class OPropertySet {
 public:
  // 0 after a successful lookup, a clean parse or a Write; 1 after a missing
  // key or a syntax error.
  int error = 0;
  // Full dotted key -> entry, in plain byte-wise key order.
  std::map<std::string, OPropertyEntry> entries;
  // {block path without the trailing dot, comment} of every "name = {" block
  // the last Parse met, in the order met.
  std::vector<std::pair<std::string, std::string>> blocks;
  // Full keys in the order the last Parse read them.
  std::vector<std::string> keys;
  // The parse buffer of the last Parse.
  std::string text;

  OPropertySet() = default;

  // ---- getters (all reset `error`, and set it to 1 on a missing key) -------
  // "0x..." reads as hexadecimal, anything else as a decimal integer with
  // atoi's rules (leading blanks, sign, digits up to the first other character).
  int GetInt(const char* key, int defaultValue);
  // atof's rules, narrowed to float.
  float GetFloat(const char* key, float defaultValue);
  // A list such as [1 2 3]. Found: a new[] array (the caller delete[]s it;
  // never null, possibly of zero length) and its length in *count. Missing:
  // null and *count = 0.
  int* GetIntArray(const char* key, int* count, char separator = ' ');
  float* GetFloatArray(const char* key, int* count, char separator = ' ');
  // The quoted value without its quotes, unescaped, as a new[] C string the
  // caller delete[]s. Missing: a copy of the default, or "" when it is null.
  // An escaped zero character ends the C string.
  char* GetCString(const char* key, const char* defaultValue);
  std::string GetString(const char* key, const std::string& defaultValue);
  // True when some key starts with prefix + "." (the dot is added unless the
  // prefix ends with one). False for an empty prefix. Leaves `error` alone.
  bool HasBlock(const char* prefix) const;

  // ---- setters (create or replace the value and comment; leave `error`) -----
  void SetInt(const char* key, int value, const char* comment = nullptr, bool hex = false);
  // Six decimals: 1.5 is stored as 1.500000.
  void SetFloat(const char* key, float value, const char* comment = nullptr);
  // [1 2 3]; an empty list is stored as [] and reads back as no items.
  void SetIntArray(const char* key, const int* values, int n, const char* comment = nullptr,
                   char separator = ' ');
  // Quoted, with \" \t \n \0 and \\ escapes.
  void SetString(const char* key, const std::string& value, const char* comment = nullptr);

  // ---- text form ------------------------------------------------------------
  // Replaces the whole content by the entries of `text`. `error` is 0 after a
  // clean end and 1 after a syntax error (the entries read before it stay).
  void Parse(const char* text);
  // Replaces *out by the text of all entries (an empty set writes "d").
  void Write(std::string* out);

 private:
  const OPropertyEntry* Find(const char* key);
  OPropertyEntry& Slot(const char* key, const char* comment);
};

// Escaping used by SetString and its inverse used by the string getters.
std::string OPropertyEscape(const std::string& text);
std::string OPropertyUnescape(const std::string& text);
