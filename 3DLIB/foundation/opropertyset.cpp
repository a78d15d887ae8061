#include "foundation/opropertyset.h"

#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// ---- numbers in the "C" notation -------------------------------------------

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// atoi's rules: leading blanks, an optional sign, then decimal digits up to the
// first other character; no digits give 0. Out-of-range values saturate.
int ReadDecimal(const char* s) {
  while (IsCSpace(*s)) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  int64_t v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    v = v * 10 + (*s - '0');
    if (v > int64_t(INT_MAX) + 1) v = int64_t(INT_MAX) + 1;  // saturated; keep looping over digits
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  return static_cast<int>(v);
}

// The text after a "0x" prefix as "%x" reads it: hexadecimal digits into an
// unsigned value; no digits give 0.
int ReadHex(const char* s) {
  uint64_t v = 0;
  bool overflow = false;
  for (;; ++s) {
    int d;
    if (*s >= '0' && *s <= '9') d = *s - '0';
    else if (*s >= 'a' && *s <= 'f') d = *s - 'a' + 10;
    else if (*s >= 'A' && *s <= 'F') d = *s - 'A' + 10;
    else break;
    if (v >> 60) overflow = true;
    v = (v << 4) | static_cast<uint64_t>(d);
  }
  if (overflow) v = UINT64_MAX;
  return static_cast<int>(static_cast<uint32_t>(v));
}

locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// atof's rules in the "C" notation, narrowed to float.
float ReadFloat(const char* s) {
  locale_t c = CLocale();
  double d = c ? strtod_l(s, nullptr, c) : std::strtod(s, nullptr);
  if (std::isfinite(d) && std::fabs(d) > double(FLT_MAX))
    return d > 0 ? HUGE_VALF : -HUGE_VALF;
  return static_cast<float>(d);
}

std::string FormatInt(int value) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string FormatHex(int value) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint32_t>(value), 16);
  return "0x" + std::string(buf, r.ptr);
}

// "%f": six decimals.
std::string FormatFloat(float value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 6);
  if (r.ec != std::errc()) return "0.000000";
  return std::string(buf, r.ptr);
}

// The value without its first and last character (the brackets or quotes);
// empty when there are not two characters to take.
std::string Inner(const std::string& value) {
  if (value.size() < 2) return std::string();
  return value.substr(1, value.size() - 2);
}

// Splits a list value into its items (the text of each, unconverted).
std::vector<std::string> ListItems(const std::string& value, char separator) {
  std::string s = Inner(value);
  s.push_back(separator);
  size_t i = 0;
  while (i < s.size() && (s[i] == separator || static_cast<unsigned char>(s[i]) < 32)) ++i;
  std::vector<std::string> items;
  std::string item;
  while (i < s.size()) {
    if (s[i] != separator) {
      item.push_back(s[i++]);
      continue;
    }
    items.push_back(item);
    item.clear();
    while (i < s.size() && s[i] == separator) ++i;
  }
  return items;
}

}  // namespace

// ---- escapes ---------------------------------------------------------------

std::string OPropertyEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\0': out += "\\0"; break;
      case '\\': out += "\\\\"; break;
      default: out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

std::string OPropertyUnescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      char e = text[i + 1];
      char r = 0;
      bool known = true;
      switch (e) {
        case 'n': r = '\n'; break;
        case '0': r = '\0'; break;
        case 't': r = '\t'; break;
        case '"': r = '"'; break;
        case '\\': r = '\\'; break;
        default: known = false;
      }
      if (known) {
        out.push_back(r);
        ++i;
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

// ---- store -----------------------------------------------------------------

const OPropertyEntry* OPropertySet::Find(const char* key) {
  auto it = entries.find(key ? key : "");
  if (it == entries.end()) {
    error = 1;
    return nullptr;
  }
  error = 0;
  return &it->second;
}

OPropertyEntry& OPropertySet::Slot(const char* key, const char* comment) {
  OPropertyEntry& e = entries[key ? key : ""];
  e.comment = comment ? comment : "";
  return e;
}

int OPropertySet::GetInt(const char* key, int defaultValue) {
  const OPropertyEntry* e = Find(key);
  if (!e) return defaultValue;
  const std::string& v = e->value;
  if (v.size() >= 2 && v[0] == '0' && v[1] == 'x') return ReadHex(v.c_str() + 2);
  return ReadDecimal(v.c_str());
}

float OPropertySet::GetFloat(const char* key, float defaultValue) {
  const OPropertyEntry* e = Find(key);
  if (!e) return defaultValue;
  return ReadFloat(e->value.c_str());
}

int* OPropertySet::GetIntArray(const char* key, int* count, char separator) {
  const OPropertyEntry* e = Find(key);
  if (!e) {
    if (count) *count = 0;
    return nullptr;
  }
  std::vector<std::string> items = ListItems(e->value, separator);
  int* out = new int[items.size()];
  for (size_t i = 0; i < items.size(); ++i) out[i] = ReadDecimal(items[i].c_str());
  if (count) *count = static_cast<int>(items.size());
  return out;
}

float* OPropertySet::GetFloatArray(const char* key, int* count, char separator) {
  const OPropertyEntry* e = Find(key);
  if (!e) {
    if (count) *count = 0;
    return nullptr;
  }
  std::vector<std::string> items = ListItems(e->value, separator);
  float* out = new float[items.size()];
  for (size_t i = 0; i < items.size(); ++i) out[i] = ReadFloat(items[i].c_str());
  if (count) *count = static_cast<int>(items.size());
  return out;
}

char* OPropertySet::GetCString(const char* key, const char* defaultValue) {
  const OPropertyEntry* e = Find(key);
  std::string s;
  if (e) {
    s = OPropertyUnescape(Inner(e->value));
    s.resize(std::strlen(s.c_str()));  // an escaped zero ends the C string
  } else if (defaultValue) {
    s = defaultValue;
  }
  char* out = new char[s.size() + 1];
  std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

std::string OPropertySet::GetString(const char* key, const std::string& defaultValue) {
  const OPropertyEntry* e = Find(key);
  if (!e) return defaultValue;
  return OPropertyUnescape(Inner(e->value));
}

bool OPropertySet::HasBlock(const char* prefix) const {
  if (!prefix || !*prefix) return false;
  std::string p = prefix;
  if (p.back() != '.') p.push_back('.');
  auto it = entries.lower_bound(p);
  return it != entries.end() && it->first.compare(0, p.size(), p) == 0;
}

void OPropertySet::SetInt(const char* key, int value, const char* comment, bool hex) {
  Slot(key, comment).value = hex ? FormatHex(value) : FormatInt(value);
}

void OPropertySet::SetFloat(const char* key, float value, const char* comment) {
  Slot(key, comment).value = FormatFloat(value);
}

void OPropertySet::SetIntArray(const char* key, const int* values, int n, const char* comment,
                               char separator) {
  std::string v = "[";
  for (int i = 0; i < n; ++i) {
    v += FormatInt(values[i]);
    v.push_back(separator);
  }
  if (n > 0) v.back() = ']';
  else v.push_back(']');  // "[]": an empty list must read back as empty
  Slot(key, comment).value = v;
}

void OPropertySet::SetString(const char* key, const std::string& value, const char* comment) {
  Slot(key, comment).value = OPropertyEscape(value);
}

// ---- text form: parser ------------------------------------------------------

namespace {

bool IsBlank(char c) { return c == '\0' || c == '\t' || c == '\n' || c == ' '; }

// The state of one parse. Nothing of it outlives the call, so a comment left
// pending at the end of one text never lands in the next.
class Parser {
 public:
  explicit Parser(const std::string& buffer) : b_(buffer), n_(buffer.size()) {}

  bool AtEnd() const { return p_ >= n_; }
  size_t pos() const { return p_; }

  void SkipBlanks() {
    while (p_ + 1 < n_) {
      char c = b_[p_];
      if (IsBlank(c)) {
        ++p_;
      } else if (c == '/' && b_[p_ + 1] == '/') {
        size_t lf = b_.find('\n', p_);
        p_ = lf == std::string::npos ? n_ - 1 : lf;
      } else {
        break;
      }
    }
  }

  std::string ReadName() {
    SkipBlanks();
    std::string name;
    while (p_ < n_ && !IsBlank(b_[p_]) && b_[p_] != '=') {
      name.push_back(b_[p_++]);
      if (name == "}") break;
    }
    return name;
  }

  // The comment behind the statement that starts here: the text after the
  // first "//" on the rest of the line that stands outside a quoted or
  // bracketed value. The position does not move.
  // Every statement on one line gets the same comment, so the answer is kept
  // per line (a long line of many statements stays linear).
  std::string StatementComment() {
    if (p_ >= cacheFrom_ && p_ < cacheTo_) return cache_;
    cacheFrom_ = p_;
    cache_ = ScanComment(&cacheTo_);
    return cache_;
  }

  std::string ScanComment(size_t* lineEnd) const {
    size_t lf = b_.find('\n', p_);
    *lineEnd = lf == std::string::npos ? n_ : lf;
    bool quoted = false, bracketed = false;
    for (size_t i = p_; i + 1 < n_ && b_[i] != '\n'; ++i) {
      char c = b_[i];
      if (quoted) {
        // \" and \\ are pairs; a pair never closes the value.
        if (c == '\\' && (b_[i + 1] == '\\' || b_[i + 1] == '"')) ++i;
        else if (c == '"') quoted = false;
      } else if (bracketed) {
        if (c == ']') bracketed = false;
      } else if (c == '"') {
        quoted = true;
      } else if (c == '[') {
        bracketed = true;
      } else if (c == '/' && b_[i + 1] == '/') {
        size_t start = i + 2;
        size_t lf = b_.find('\n', start);
        if (lf == std::string::npos) lf = n_;
        return b_.substr(start, lf - start);
      }
    }
    return std::string();
  }

  // 0 block, 1 braced list, 2 scalar, 3 error.
  int ReadKind() {
    SkipBlanks();
    if (p_ >= n_ || b_[p_] != '=') return 3;
    ++p_;
    SkipBlanks();
    if (p_ >= n_ || b_[p_] != '{') return 2;
    ++p_;
    size_t afterBrace = p_;
    SkipBlanks();
    if (p_ < n_ && b_[p_] == '[') return 1;
    p_ = afterBrace;
    return 0;
  }

  std::string ReadScalar() {
    SkipBlanks();
    std::string v;
    if (p_ >= n_) return v;
    char open = b_[p_];
    if (open == '[') {
      v.push_back(b_[p_++]);
      while (p_ < n_) {
        char c = b_[p_++];
        v.push_back(c);
        if (c == ']') return v;
      }
      v.push_back(']');
    } else if (open == '"') {
      v.push_back(b_[p_++]);
      while (p_ < n_) {
        char c = b_[p_++];
        v.push_back(c);
        if (c == '\\' && p_ < n_ && (b_[p_] == '\\' || b_[p_] == '"')) {
          v.push_back(b_[p_++]);
        } else if (c == '"') {
          return v;
        }
      }
      v.push_back('"');
    } else {
      while (p_ < n_ && !IsBlank(b_[p_]) && b_[p_] != '}') v.push_back(b_[p_++]);
    }
    return v;
  }

  // From the '[' of a "{ [..] [..] }" list: keeps the bracket groups only.
  std::string ReadBracedList() {
    std::string v = "{";
    bool inside = false;
    while (p_ < n_) {
      char c = b_[p_];
      if (inside) {
        v.push_back(c);
        ++p_;
        if (c == ']') inside = false;
      } else if (c == '[') {
        inside = true;
        v.push_back(c);
        ++p_;
      } else if (c == '}') {
        ++p_;
        v.push_back('}');
        return v;
      } else if (c == '/' && p_ + 1 < n_ && b_[p_ + 1] == '/') {
        size_t lf = b_.find('\n', p_);
        p_ = lf == std::string::npos ? n_ : lf;
      } else {
        ++p_;
      }
    }
    return v;
  }

 private:
  const std::string& b_;
  size_t n_;
  size_t p_ = 0;
  size_t cacheFrom_ = 1, cacheTo_ = 0;
  std::string cache_;
};

}  // namespace

void OPropertySet::Parse(const char* input) {
  entries.clear();
  blocks.clear();
  keys.clear();
  // Every line of the input followed by a line feed: the input plus one.
  text = input ? input : "";
  text.push_back('\n');

  Parser parser(text);
  std::string prefix;
  std::string pending;  // the comment waiting for the next entry or block
  int order = 0;

  for (;;) {
    if (parser.AtEnd()) {
      error = 0;
      return;
    }
    std::string name = parser.ReadName();
    if (pending.empty()) pending = parser.StatementComment();
    if (parser.AtEnd() && !name.empty()) {
      error = 1;  // a text cut off inside a statement is not a clean end
      return;
    }
    if (name.empty()) {
      error = 0;
      return;
    }
    if (name == "}") {
      if (prefix.empty()) {
        error = 1;
        return;
      }
      // Drop the last component, keeping the dot before it.
      size_t dot = prefix.size() < 2 ? std::string::npos : prefix.rfind('.', prefix.size() - 2);
      prefix = dot == std::string::npos ? std::string() : prefix.substr(0, dot + 1);
      continue;  // the pending comment goes to whatever comes next
    }
    int kind = parser.ReadKind();
    if (parser.AtEnd() || kind == 3) {
      error = 1;
      return;
    }
    if (kind == 0) {
      blocks.emplace_back(prefix + name, pending);
      prefix += name;
      prefix.push_back('.');
      pending.clear();
      continue;
    }
    std::string value = kind == 1 ? parser.ReadBracedList() : parser.ReadScalar();
    if (parser.AtEnd() && !value.empty()) {
      error = 1;
      return;
    }
    std::string key = prefix + name;
    OPropertyEntry& e = entries[key];
    e.value = value;
    e.comment = pending;
    e.order = order++;
    e.kind = kind;
    keys.push_back(key);
    pending.clear();
  }
}

// ---- text form: writer ------------------------------------------------------

namespace {

// The parts of a key before each '.': its block components.
std::vector<std::string> BlockComponents(const std::string& key, std::string* leaf) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = key.find('.', start);
    if (dot == std::string::npos) break;
    parts.push_back(key.substr(start, dot - start));
    start = dot + 1;
  }
  *leaf = key.substr(start);
  return parts;
}

void CloseBlocks(std::string* out, size_t from, size_t to) {
  // Closes levels to-1 down to from, innermost first.
  while (to > from) {
    --to;
    out->append(to, '\t');
    out->append("}\n");
  }
}

}  // namespace

void OPropertySet::Write(std::string* out) {
  std::string s;
  std::vector<std::string> open;
  for (const auto& kv : entries) {
    std::string leaf;
    std::vector<std::string> parts = BlockComponents(kv.first, &leaf);
    size_t common = 0;
    while (common < open.size() && common < parts.size() && open[common] == parts[common]) ++common;
    CloseBlocks(&s, common, open.size());
    for (size_t level = common; level < parts.size(); ++level) {
      s.append(level, '\t');
      s += parts[level];
      s += " = {\n";
    }
    open = parts;
    s.append(parts.size(), '\t');
    s += leaf;
    s.push_back('=');
    s += kv.second.value;
    if (!kv.second.comment.empty()) {
      s += "            //";
      s += kv.second.comment;
    }
    s.push_back('\n');
  }
  CloseBlocks(&s, 0, open.size());
  if (s.empty()) s = "d";  // the writer's stream starts as "d" and nothing overwrote it
  error = 0;
  if (out) *out = s;
}
