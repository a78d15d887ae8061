// Decoding speed of the game's JPEG decoder against the reference library on
// the same files. The reference runs twice: with the same method as ours
// (accurate integer IDCT, plain upsampling) and with its defaults. At the end
// the ratios of the times (ours / reference) are printed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "scene/ojpeg.h"
#include "tests/scene/jpeg_oracle.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A picture with the statistics of a photograph: smooth shading, a few hard
// shapes, fine texture and a little noise.
std::vector<uint8_t> PhotoLike(int w, int h, int components) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * components);
  uint32_t state = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      state = state * 1103515245u + 12345u;
      int noise = static_cast<int>((state >> 16) & 7) - 4;
      double fx = x / static_cast<double>(w), fy = y / static_cast<double>(h);
      double base = 110 + 60 * std::sin(fx * 5.1 + fy * 2.3) + 40 * std::cos(fy * 7.7 - fx * 1.3);
      double texture = 12 * std::sin(x * 0.9) * std::sin(y * 0.7);
      bool shape = ((x - w / 3) * (x - w / 3) + (y - h / 2) * (y - h / 2)) < (w / 6) * (w / 6) ||
                   (x > w * 2 / 3 && x < w * 5 / 6 && y > h / 5 && y < h * 3 / 5);
      for (int c = 0; c < components; ++c) {
        double v = base + texture + c * 25 * std::sin(fx * 3 + c);
        if (shape) v = 255 - v * 0.6 + c * 20;
        int iv = static_cast<int>(v) + noise;
        px[(static_cast<size_t>(y) * w + x) * components + c] =
            static_cast<uint8_t>(iv < 0 ? 0 : (iv > 255 ? 255 : iv));
      }
    }
  return px;
}

struct Image {
  std::string name;
  Bytes file;
  int width = 0, height = 0, components = 0;
};

std::vector<Image>& Images() {
  static std::vector<Image> images;
  return images;
}

void MakeImages() {
  struct Spec {
    const char* name;
    int size, components, h, v, quality, restart;
  };
  const Spec specs[] = {
      {"1024_420_q90", 1024, 3, 2, 2, 90, 0},
      {"1024_420_q75", 1024, 3, 2, 2, 75, 0},
      {"1024_444_q90", 1024, 3, 1, 1, 90, 0},
      {"1024_422_q90_rst", 1024, 3, 2, 1, 90, 8},
      {"1024_grey_q90", 1024, 1, 1, 1, 90, 0},
      {"256_420_q90", 256, 3, 2, 2, 90, 0},
  };
  for (const Spec& s : specs) {
    jpeg_oracle::EncodeOptions o;
    o.width = o.height = s.size;
    o.components = s.components;
    o.lumaH = s.h;
    o.lumaV = s.v;
    o.quality = s.quality;
    o.restartInterval = s.restart;
    std::vector<uint8_t> px = PhotoLike(s.size, s.size, s.components);
    Image image;
    image.name = s.name;
    image.file = jpeg_oracle::Encode(px.data(), o);
    image.width = image.height = s.size;
    image.components = s.components;
    Images().push_back(std::move(image));
  }
}

void BM_Ours(benchmark::State& state, const Image* image, bool vector) {
  JpegSetVectorCode(vector);
  // The picture goes into one buffer, as a texture loader would keep it.
  std::vector<uint8_t> out(static_cast<size_t>(image->width) * image->height * 4);
  for (auto _ : state) {
    OJPEG_MemoryStream stream(image->file.data(), image->file.size());
    TJPEG_Decoder decoder;
    if (decoder.Begin(&stream) != 0) {
      state.SkipWithError("Begin failed");
      return;
    }
    uint8_t* dst = out.data();
    void* line;
    unsigned bytes;
    while (decoder.Decode(&line, &bytes) == 0) {
      std::memcpy(dst, line, bytes);
      dst += bytes;
    }
    benchmark::DoNotOptimize(out.data());
  }
  JpegSetVectorCode(true);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * image->width * image->height);
}

void BM_Reference(benchmark::State& state, const Image* image, bool defaults) {
  std::vector<uint8_t> out(static_cast<size_t>(image->width) * image->height * 3);
  for (auto _ : state) {
    int w, h, c;
    if (!jpeg_oracle::DecodeRaw(image->file.data(), image->file.size(), defaults, true,
                                out.data(), out.size(), &w, &h, &c)) {
      state.SkipWithError("reference failed");
      return;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * image->width * image->height);
}

// Keeps the time of every run to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median stands for the benchmark.
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Iteration && !medians.count(r.run_name.str()))
        times[r.run_name.str()] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians[r.run_name.str()] = true;
        times[r.run_name.str()] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::map<std::string, bool> medians;
};

}  // namespace

int main(int argc, char** argv) {
  MakeImages();
  for (const Image& image : Images()) {
    benchmark::RegisterBenchmark(("ours/" + image.name).c_str(), BM_Ours, &image, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ours_plain/" + image.name).c_str(), BM_Ours, &image, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("reference_same_method/" + image.name).c_str(), BM_Reference, &image, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("reference_defaults/" + image.name).c_str(), BM_Reference, &image, true)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // ratio (same): ours / reference with the same method; (dflt): ours /
  // reference with its defaults; (plain): ours without the vector unit /
  // reference with the same method.
  std::printf("\n%-20s %10s %10s %10s %10s %13s %13s %13s\n", "image", "file bytes", "ours ms", "plain ms",
              "ref ms", "ratio (same)", "ratio (dflt)", "ratio (plain)");
  for (const Image& image : Images()) {
    auto ours = reporter.times.find("ours/" + image.name);
    auto same = reporter.times.find("reference_same_method/" + image.name);
    auto dflt = reporter.times.find("reference_defaults/" + image.name);
    auto plain = reporter.times.find("ours_plain/" + image.name);
    if (ours == reporter.times.end() || same == reporter.times.end() || dflt == reporter.times.end() ||
        plain == reporter.times.end())
      continue;
    std::printf("%-20s %10zu %10.3f %10.3f %10.3f %13.2f %13.2f %13.2f\n", image.name.c_str(), image.file.size(),
                ours->second, plain->second, same->second, ours->second / same->second, ours->second / dflt->second,
                plain->second / same->second);
  }
  benchmark::Shutdown();
  return 0;
}
