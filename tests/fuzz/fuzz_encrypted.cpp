// LoadEncryptedFile on arbitrary bytes with each of the file keys, and the
// decipher routine on its own; whatever loads must parse and save again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/odes.h"
#include "foundation/oencryptedfile.h"
#include "foundation/ofilekeys.h"
#include "foundation/opropertyset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "fuzz-encrypted-" + std::to_string(getpid()) + ".dat";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  const char* keys[] = {kLevelConfigKey, kOptionsKey, kSavedGameKey};
  for (const char* key : keys) {
    std::string text = "untouched";
    if (LoadEncryptedFile(path.c_str(), &text, key, kFileKeyLength)) {
      OPropertySet set;
      set.Parse(text.c_str());
      std::string again;
      if (SaveEncryptedFile(path.c_str(), text, key) && LoadEncryptedFile(path.c_str(), &again, key) &&
          again != text)
        std::abort();
    } else if (text != "untouched") {
      std::abort();  // a failed load must leave the caller's text alone
    }
  }
  std::vector<unsigned char> out(size + 8);
  (void)DesDecryptCbc(data, static_cast<int>(size), out.data(), static_cast<int>(out.size()), kSavedGameKey);
  std::remove(path.c_str());
  return 0;
}
