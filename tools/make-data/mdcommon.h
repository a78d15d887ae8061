// Shared helpers of the data generator: output paths, file writing and a
// deterministic random stream per asset (the same data on every run).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/orandom.h"

namespace md {

constexpr float kPi = 3.14159265358979f;

// Writes bytes to OUTDIR/relative, creating the folders; false on failure
// (the caller reports it).
bool WriteFile(const std::string& outDir, const std::string& relative, const std::vector<unsigned char>& bytes);
bool MakeFolders(const std::string& path);

// A seeded stream: every asset draws from its own, so adding one asset
// changes no other.
class Rng {
 public:
  explicit Rng(uint32_t seed) : gen_(seed * 2654435761u + 12345u) {}
  float U() { return gen_.Next() / 32767.0f; }            // 0..1
  float R(float lo, float hi) { return lo + U() * (hi - lo); }
  int I(int lo, int hi) { return lo + gen_.Next() % (hi - lo + 1); }  // both included
  float N() { return U() * 2.0f - 1.0f; }                   // -1..1

 private:
  ORandomGenerator gen_;
};

// Little-endian byte output.
inline void Put16(std::vector<unsigned char>& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
inline void Put32(std::vector<unsigned char>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// Counts files written, for the summary line.
struct Stats {
  int files = 0;
  size_t bytes = 0;
  int failures = 0;
};
Stats& GetStats();

}  // namespace md
