// The property-set parser on arbitrary text, then every getter on what it
// read, and the writer; what the setters store must survive the text form.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/opropertyset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  OPropertySet set;
  set.Parse(text.c_str());
  for (const auto& kv : set.entries) {
    const char* key = kv.first.c_str();
    (void)set.GetInt(key, 0);
    (void)set.GetFloat(key, 0.0f);
    int n = 0;
    std::unique_ptr<int[]> ints(set.GetIntArray(key, &n));
    std::unique_ptr<float[]> floats(set.GetFloatArray(key, &n));
    std::unique_ptr<char[]> cs(set.GetCString(key, nullptr));
    (void)set.GetString(key, "");
    (void)set.HasBlock(key);
  }
  std::string written;
  set.Write(&written);
  OPropertySet again;
  again.Parse(written.c_str());

  // What the setters store always survives the text form: a fresh set with
  // the input as a string, and its bytes as numbers, reads back the same.
  OPropertySet fresh;
  const std::string head = text.substr(0, 256);
  fresh.SetString("fuzz.text.s", head, size % 2 ? " with // a comment" : nullptr);
  std::vector<int> numbers;
  for (size_t i = 0; i + 4 <= size && numbers.size() < 16; i += 4)
    numbers.push_back(static_cast<int>(uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 |
                                       uint32_t(data[i + 2]) << 16 | uint32_t(data[i + 3]) << 24));
  fresh.SetIntArray("fuzz.list", numbers.data(), static_cast<int>(numbers.size()));
  fresh.SetInt("fuzz.n", numbers.empty() ? 0 : numbers[0], nullptr, size % 3 == 0);
  fresh.Write(&written);
  OPropertySet back;
  back.Parse(written.c_str());
  if (back.error != 0 || back.GetString("fuzz.text.s", "?") != head) std::abort();
  int n = -1;
  std::unique_ptr<int[]> list(back.GetIntArray("fuzz.list", &n));
  if (!list || n != static_cast<int>(numbers.size()) || !std::equal(numbers.begin(), numbers.end(), list.get()))
    std::abort();
  if (back.GetInt("fuzz.n", 1) != (numbers.empty() ? 0 : numbers[0])) std::abort();
  return 0;
}
