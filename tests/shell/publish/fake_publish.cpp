// A stand-in for the score service's library, for the publishing test: it
// builds the address from its arguments, every one percent-encoded.
#include <cstdio>
#include <string>

namespace {
std::string Encode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) void GetPublishURL(std::string* score, int kind, std::string* id,
                                                                   std::string* name, std::string* key,
                                                                   std::string* base, std::string* address) {
  *address = *base + Encode(*score) + "&kind=" + std::to_string(kind) + "&id=" + Encode(*id) +
             "&name=" + Encode(*name) + "&key=" + Encode(*key);
}
