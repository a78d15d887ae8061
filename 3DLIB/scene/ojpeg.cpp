// JPEG decoder: markers, Huffman decoding, accurate integer inverse DCT,
// YCbCr to RGB conversion. See ojpeg.h.
#include "scene/ojpeg.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/oplatform.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Zigzag position -> natural (row-major) position. Sixteen spare entries let
// a run that overshoots be caught by the range check instead of the index.
constexpr uint8_t kZigzag[64 + 16] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63, 63, 63,
    63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

// Sign extension of a value of s bits: below the threshold 2^(s-1) the value
// is negative and gets the offset 1 - 2^s.
constexpr int kThreshold[16] = {0,   1,   2,    4,    8,    16,   32,    64,
                                128, 256, 512, 1024, 2048, 4096, 8192, 16384};
// Entry s equals 1 - 2^s. For example, with s = 3 a raw value of 2 is below kThreshold[3] = 4 and
// becomes 2 - 7 = -5, while a raw 5 stays 5.
constexpr int kOffset[16] = {0,    -1,   -3,   -7,    -15,   -31,   -63,   -127,
                             -255, -511, -1023, -2047, -4095, -8191, -16383, -32767};

// Markers.
enum {
  // Each marker code follows an FF byte in the stream. kTEM is the only code below C0. NextMarker
  // rejects kTEM, kJPG and kDAC.
  kSOF0 = 0xC0, kSOF1 = 0xC1, kSOF2 = 0xC2, kSOF3 = 0xC3, kDHT = 0xC4, kSOF5 = 0xC5,
  kSOF7 = 0xC7, kJPG = 0xC8, kSOF9 = 0xC9, kSOF11 = 0xCB, kDAC = 0xCC, kSOF13 = 0xCD,
  kSOF15 = 0xCF, kRST0 = 0xD0, kRST7 = 0xD7, kSOI = 0xD8, kEOI = 0xD9, kSOS = 0xDA,
  kDQT = 0xDB, kDRI = 0xDD, kTEM = 0x01,
};

// Tree storage per Huffman table: every node stands for a distinct prefix of
// 8 to 15 bits of some code, at most 255 per length.
constexpr int kTreeNodes = 8 * 255 + 1;

// Saturates any int to the byte range, so -7 gives 0 and 300 gives 255.
inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// A dequantised coefficient. Real pictures stay well inside 16 bits; for
// garbage the product simply wraps (no overflow in any arithmetic).
inline int16_t Dequantise(int value, uint16_t quant) {
  // The product is formed modulo 2^32 and only its low 16 bits are kept as a signed value. For
  // example, -3 with quant 10 gives -30.
  return static_cast<int16_t>(static_cast<uint32_t>(value) * quant);
}

// ---- inverse DCT -----------------------------------------------------------
// Accurate integer method, 13-bit fixed-point constants. The first pass
// (down the columns) keeps 2 extra bits; the second (along the rows) removes
// 13 + 2 + 3 bits with rounding and re-centres on 128.
constexpr int kConstBits = 13;
// Pass 1 results carry 2^2 more scale than whole sample values, which keeps precision for pass 2.
constexpr int kPass1Bits = 2;
// Each constant is the factor in its name times 2^13, rounded to an integer, for example
// 0.298631336 * 8192 ≈ 2446.
constexpr int32_t kFix0_298631336 = 2446;
constexpr int32_t kFix0_390180644 = 3196;
constexpr int32_t kFix0_541196100 = 4433;
constexpr int32_t kFix0_765366865 = 6270;
constexpr int32_t kFix0_899976223 = 7373;
constexpr int32_t kFix1_175875602 = 9633;
constexpr int32_t kFix1_501321110 = 12299;
constexpr int32_t kFix1_847759065 = 15137;
constexpr int32_t kFix1_961570560 = 16069;
constexpr int32_t kFix2_053119869 = 16819;
constexpr int32_t kFix2_562915447 = 20995;
constexpr int32_t kFix3_072711026 = 25172;

// One 1-D transform, in unsigned 32-bit arithmetic: garbage coefficients
// could push the sums past 32 bits, and modular arithmetic keeps that
// defined. For any real picture nothing wraps and the values are the same
// as in signed arithmetic.
template <typename T>
struct Idct1D {
  // Outputs in natural order. Outputs k and 7 - k are the sum and the difference of the same even
  // and odd terms.
  T o0, o1, o2, o3, o4, o5, o6, o7;
  Idct1D(T i0, T i1, T i2, T i3, T i4, T i5, T i6, T i7) {
    // even part
    T z1 = (i2 + i6) * T(kFix0_541196100);
    T t2 = z1 + i6 * T(-kFix1_847759065);
    T t3 = z1 + i2 * T(kFix0_765366865);
    T t0 = (i0 + i4) * T(1 << kConstBits);
    T t1 = (i0 - i4) * T(1 << kConstBits);
    T t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
    // odd part
    T a0 = i7, a1 = i5, a2 = i3, a3 = i1;
    T y1 = a0 + a3, y2 = a1 + a2, y3 = a0 + a2, y4 = a1 + a3;
    T y5 = (y3 + y4) * T(kFix1_175875602);
    a0 = a0 * T(kFix0_298631336);
    a1 = a1 * T(kFix2_053119869);
    a2 = a2 * T(kFix3_072711026);
    a3 = a3 * T(kFix1_501321110);
    y1 = y1 * T(-kFix0_899976223);
    y2 = y2 * T(-kFix2_562915447);
    y3 = y3 * T(-kFix1_961570560) + y5;
    y4 = y4 * T(-kFix0_390180644) + y5;
    a0 += y1 + y3;
    a1 += y2 + y4;
    a2 += y2 + y3;
    a3 += y1 + y4;
    o0 = t10 + a3;
    o7 = t10 - a3;
    o1 = t11 + a2;
    o6 = t11 - a2;
    o2 = t12 + a1;
    o5 = t12 - a1;
    o3 = t13 + a0;
    o4 = t13 - a0;
  }
};

// Removes 13 - 2 = 11 bits with rounding by adding 2^10 and shifting. The value is made signed
// before the shift so negative results shift as negatives. For example, a column with only p0
// gives (p0*8192 + 1024) >> 11 = 4*p0.
inline int32_t Descale1(uint32_t v) {
  constexpr int shift = kConstBits - kPass1Bits;
  return static_cast<int32_t>(v + (1u << (shift - 1))) >> shift;
}

// Removes 18 bits with rounding (13 from the constants, the 2 kept by pass 1, and 3 more) and then
// centres the result on 128 and clamps it to a byte.
inline uint8_t Descale2(uint32_t v) {
  constexpr int shift = kConstBits + kPass1Bits + 3;
  int32_t s = static_cast<int32_t>(v + (1u << (shift - 1))) >> shift;
  return Clamp255(s + 128);
}

// Turns 64 dequantised coefficients in natural row-major order into an 8x8 block of samples whose
// rows are stride bytes apart. Pass 1 works down each column into ws, and pass 2 works along each
// row of ws to produce clamped bytes.
void InverseDct(const int16_t* in, uint8_t* out, int stride) {
  int32_t ws[64];
  // Pass 1: columns.
  for (int c = 0; c < 8; ++c) {
    const int16_t* p = in + c;
    // A column whose only nonzero term is at the top transforms to a constant. Multiplying by 2^2
    // gives exactly what Descale1 would produce, so the full transform is skipped.
    if ((p[8] | p[16] | p[24] | p[32] | p[40] | p[48] | p[56]) == 0) {
      int32_t dc = p[0] * (1 << kPass1Bits);
      for (int r = 0; r < 8; ++r) ws[r * 8 + c] = dc;
      continue;
    }
    // Negative coefficients become large unsigned values. Because the arithmetic is modular, they
    // combine exactly as their signed values would.
    Idct1D<uint32_t> t{uint32_t(p[0]),  uint32_t(p[8]),  uint32_t(p[16]), uint32_t(p[24]),
                       uint32_t(p[32]), uint32_t(p[40]), uint32_t(p[48]), uint32_t(p[56])};
    ws[0 * 8 + c] = Descale1(t.o0);
    ws[1 * 8 + c] = Descale1(t.o1);
    ws[2 * 8 + c] = Descale1(t.o2);
    ws[3 * 8 + c] = Descale1(t.o3);
    ws[4 * 8 + c] = Descale1(t.o4);
    ws[5 * 8 + c] = Descale1(t.o5);
    ws[6 * 8 + c] = Descale1(t.o6);
    ws[7 * 8 + c] = Descale1(t.o7);
  }
  // Pass 2: rows.
  for (int r = 0; r < 8; ++r, out += stride) {
    const int32_t* w = ws + r * 8;
    // A row whose terms past the first are zero gives eight equal samples. Since w0*8192 shifted
    // by 18 is w0 shifted by 5, the rounding here matches Descale2.
    if ((w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) == 0) {
      uint8_t v = Clamp255(((w[0] + 16) >> 5) + 128);
      std::memset(out, v, 8);
      continue;
    }
    Idct1D<uint32_t> t{uint32_t(w[0]), uint32_t(w[1]), uint32_t(w[2]), uint32_t(w[3]),
                       uint32_t(w[4]), uint32_t(w[5]), uint32_t(w[6]), uint32_t(w[7])};
    out[0] = Descale2(t.o0);
    out[1] = Descale2(t.o1);
    out[2] = Descale2(t.o2);
    out[3] = Descale2(t.o3);
    out[4] = Descale2(t.o4);
    out[5] = Descale2(t.o5);
    out[6] = Descale2(t.o6);
    out[7] = Descale2(t.o7);
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Marks that the AVX2 transform and colour conversion are compiled in. Whether they run is decided
// at run time through HaveAvx2.
#define FRL_JPEG_VECTOR_IDCT 1
// The target attribute lets only these functions use AVX2 instructions. The rest of the file is
// compiled for the base instruction set and still runs on processors without AVX2.
#define FRL_AVX2 __attribute__((target("avx2")))

// The same transform eight lanes at a time (lane arithmetic wraps like the
// unsigned scalar form, so the results are identical).
#define mul(a, k) _mm256_mullo_epi32((a), _mm256_set1_epi32(k))
#define add(a, b) _mm256_add_epi32((a), (b))
#define sub(a, b) _mm256_sub_epi32((a), (b))
// Performs eight independent Idct1D transforms at once: v[k] holds input k of each lane's
// transform, and output k replaces it in place. mullo keeps the low 32 bits of every product, and
// the shifts by kConstBits stand for multiplying by 2^13.
FRL_AVX2 inline void Idct1DAvx2(__m256i* v) {
  __m256i z1 = mul(add(v[2], v[6]), kFix0_541196100);
  __m256i t2 = add(z1, mul(v[6], -kFix1_847759065));
  __m256i t3 = add(z1, mul(v[2], kFix0_765366865));
  __m256i t0 = _mm256_slli_epi32(add(v[0], v[4]), kConstBits);
  __m256i t1 = _mm256_slli_epi32(sub(v[0], v[4]), kConstBits);
  __m256i t10 = add(t0, t3), t13 = sub(t0, t3), t11 = add(t1, t2), t12 = sub(t1, t2);
  __m256i a0 = v[7], a1 = v[5], a2 = v[3], a3 = v[1];
  __m256i y1 = add(a0, a3), y2 = add(a1, a2), y3 = add(a0, a2), y4 = add(a1, a3);
  __m256i y5 = mul(add(y3, y4), kFix1_175875602);
  a0 = mul(a0, kFix0_298631336);
  a1 = mul(a1, kFix2_053119869);
  a2 = mul(a2, kFix3_072711026);
  a3 = mul(a3, kFix1_501321110);
  y1 = mul(y1, -kFix0_899976223);
  y2 = mul(y2, -kFix2_562915447);
  y3 = add(mul(y3, -kFix1_961570560), y5);
  y4 = add(mul(y4, -kFix0_390180644), y5);
  a0 = add(a0, add(y1, y3));
  a1 = add(a1, add(y2, y4));
  a2 = add(a2, add(y2, y3));
  a3 = add(a3, add(y1, y4));
  v[0] = add(t10, a3);
  v[7] = sub(t10, a3);
  v[1] = add(t11, a2);
  v[6] = sub(t11, a2);
  v[2] = add(t12, a1);
  v[5] = sub(t12, a1);
  v[3] = add(t13, a0);
  v[4] = sub(t13, a0);
}
#undef mul
#undef add
#undef sub

// Transposes eight rows of eight 32-bit values. The 32- and 64-bit unpacks interleave values
// within each 128-bit half, then permute2x128 joins the low halves (0x20) into rows 0-3 and the
// high halves (0x31) into rows 4-7.
FRL_AVX2 inline void Transpose8x8(__m256i* v) {
  __m256i t0 = _mm256_unpacklo_epi32(v[0], v[1]), t1 = _mm256_unpackhi_epi32(v[0], v[1]);
  __m256i t2 = _mm256_unpacklo_epi32(v[2], v[3]), t3 = _mm256_unpackhi_epi32(v[2], v[3]);
  __m256i t4 = _mm256_unpacklo_epi32(v[4], v[5]), t5 = _mm256_unpackhi_epi32(v[4], v[5]);
  __m256i t6 = _mm256_unpacklo_epi32(v[6], v[7]), t7 = _mm256_unpackhi_epi32(v[6], v[7]);
  __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
  __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
  __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
  __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
  v[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  v[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  v[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  v[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  v[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  v[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  v[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  v[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// Has the same input and output contract as InverseDct, without the zero-column and zero-row
// shortcuts. Each 16-bit coefficient row is widened to 32 bits, so lane c of v[r] holds
// coefficient (r, c), and pass 1 covers all eight columns at once.
FRL_AVX2 void InverseDctAvx2(const int16_t* in, uint8_t* out, int stride) {
  __m256i v[8];
  for (int r = 0; r < 8; ++r)
    v[r] = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8 * r)));
  // Pass 1: lanes are columns.
  Idct1DAvx2(v);
  // Rounds by adding 2^10 before the arithmetic shift by 11, as Descale1 does.
  const __m256i round1 = _mm256_set1_epi32(1 << (kConstBits - kPass1Bits - 1));
  for (int r = 0; r < 8; ++r) v[r] = _mm256_srai_epi32(_mm256_add_epi32(v[r], round1), kConstBits - kPass1Bits);
  // Pass 2: lanes are rows.
  Transpose8x8(v);
  Idct1DAvx2(v);
  constexpr int shift = kConstBits + kPass1Bits + 3;
  const __m256i round2 = _mm256_set1_epi32(1 << (shift - 1));
  const __m256i centre = _mm256_set1_epi32(128);
  for (int r = 0; r < 8; ++r)
    v[r] = _mm256_add_epi32(_mm256_srai_epi32(_mm256_add_epi32(v[r], round2), shift), centre);
  // Transposes back so that v[r] again holds output row r.
  Transpose8x8(v);
  // Saturating packs clamp to 0-255; then put the rows back in order.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  // Four rows are handled per step: packs_epi32 saturates to 16 bits and packus_epi16 saturates to
  // 0-255.
  for (int r = 0; r < 8; r += 4) {
    __m256i a = _mm256_packs_epi32(v[r], v[r + 1]);
    __m256i b = _mm256_packs_epi32(v[r + 2], v[r + 3]);
    __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), order);
    __m128i lo = _mm256_castsi256_si128(bytes);
    __m128i hi = _mm256_extracti128_si256(bytes, 1);
    // The low 8 bytes of lo are row r and its upper 8 bytes are row r+1; hi holds rows r+2 and r+3
    // in the same way.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), lo);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + stride), _mm_srli_si128(lo, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * stride), hi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * stride), _mm_srli_si128(hi, 8));
    out += 4 * stride;
  }
}

// YCbCr to R, G, B, 0 for 8 pixels a step, by the same formulas the colour
// tables hold (identical results). halfChroma: one chroma sample serves two
// pixels. Reads and writes whole steps of 8 pixels: the sample rows are
// padded to whole blocks and the line buffers to 16 pixels.
FRL_AVX2 void ConvertRowAvx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out, int width,
                             bool halfChroma) {
  const __m256i kR = _mm256_set1_epi32(45941);
  const __m256i kB = _mm256_set1_epi32(58065);
  const __m256i kGr = _mm256_set1_epi32(-23401);
  const __m256i kGb = _mm256_set1_epi32(-11277);
  // Adding 2^15 before the shift by 16 rounds to nearest, the same rounding the tables build in.
  const __m256i half = _mm256_set1_epi32(32768);
  const __m256i centre = _mm256_set1_epi32(256);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i top = _mm256_set1_epi32(255);
  // Duplicates each of the first four chroma values, so one chroma sample reaches two neighbouring
  // pixels.
  const __m256i pairs = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
  // For width 10 the loop runs for x = 0 and x = 8, converting 16 pixels and writing 64 bytes,
  // which is exactly the padded line buffer of (10 + 15) & ~15 = 16 pixels.
  for (int x = 0; x < width; x += 8) {
    __m256i lum = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y + x)));
    __m256i u, v;
    if (halfChroma) {
      int32_t cb4, cr4;
      // The four chroma bytes at x / 2 serve the eight pixels x to x+7. memcpy reads them without
      // an unaligned integer load.
      std::memcpy(&cb4, cb + x / 2, 4);
      std::memcpy(&cr4, cr + x / 2, 4);
      u = _mm256_permutevar8x32_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi32_si128(cb4)), pairs);
      v = _mm256_permutevar8x32_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi32_si128(cr4)), pairs);
    } else {
      u = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + x)));
      v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + x)));
    }
    // x = 2i - 256
    u = _mm256_sub_epi32(_mm256_add_epi32(u, u), centre);
    v = _mm256_sub_epi32(_mm256_add_epi32(v, v), centre);
    // Each colour term is a product with a 16-bit fixed-point factor, shifted right by 16 with
    // rounding. For mid chroma (i = 128, so x = 0) every term is 0 and the pixel stays grey.
    __m256i r = _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(v, kR), half), 16);
    __m256i b = _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(u, kB), half), 16);
    __m256i g = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(v, kGr), _mm256_mullo_epi32(u, kGb)), half), 16);
    // Adds the luminance and clamps each channel to 0-255, matching the range table in the scalar
    // path.
    r = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(lum, r), zero), top);
    g = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(lum, g), zero), top);
    b = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(lum, b), zero), top);
    // Puts R in the low byte with G and B above it and leaves the top byte 0. On x86, which is
    // little-endian, each pixel is stored as the bytes R, G, B, 0, the same as the scalar put.
    __m256i rgb = _mm256_or_si256(r, _mm256_or_si256(_mm256_slli_epi32(g, 8), _mm256_slli_epi32(b, 16)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), rgb);
  }
}
#endif

// Vector code is used when the processor has it, unless switched off.
bool gJpegVectorCode = true;

// The processor test runs once, and the function-local static keeps its answer for later calls.
// Without the vector build the result is always false.
bool HaveAvx2() {
#ifdef FRL_JPEG_VECTOR_IDCT
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
#else
  return false;
#endif
}

using InverseDctFunction = void (*)(const int16_t*, uint8_t*, int);

// Picks the AVX2 transform when the processor supports it. Begin uses this function only when
// vector code is also enabled.
InverseDctFunction ChooseInverseDct() {
#ifdef FRL_JPEG_VECTOR_IDCT
  if (HaveAvx2()) return InverseDctAvx2;
#endif
  return InverseDct;
}

// A block with only its DC term: every sample is the same.
void InverseDctDcOnly(const int16_t* in, uint8_t* out, int stride) {
  // Computes the same value as the row shortcut in InverseDct. For example, in[0] = 80 gives ws =
  // 320, then (336 >> 5) = 10, so every sample is 138.
  int32_t ws = in[0] * (1 << kPass1Bits);
  uint8_t v = Clamp255(((ws + 16) >> 5) + 128);
  for (int r = 0; r < 8; ++r, out += stride) std::memset(out, v, 8);
}

// Applies the zero-byte test to ~w. Subtracting 1 from each byte sets bit 7 of any byte that was
// zero, and masking with w (the complement of ~w) drops bytes whose bit 7 was already set in ~w.
// Borrows can only give false hits above a real zero byte, so the yes/no answer is exact.
inline bool HasByteFF(uint64_t w) {
  // A byte of w is FF exactly when the same byte of ~w is zero.
  uint64_t x = ~w;
  return ((x - 0x0101010101010101ull) & w & 0x8080808080808080ull) != 0;
}

// Puts the first byte read into the top bits, the same orientation as the bit buffer, whose next
// bit is bit 63.
inline uint64_t LoadBigEndian64(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  return w;
}


}  // namespace

// ---- streams ----------------------------------------------------------------

TJPEG_Stream::~TJPEG_Stream() = default;

// Closes any file still open, so a stream never leaves a handle behind when it goes out of scope.
OJPEG_FileStream::~OJPEG_FileStream() { Close(); }

// Closes any earlier file first. A null path or a failed open leaves the stream closed, and Read
// then returns 0.
bool OJPEG_FileStream::Open(const char* path) {
  Close();
  if (!path) return false;
  m_file = platform::OpenFile(path, "rb");
  if (!m_file) return false;
  m_path = path;
  m_position = 0;
  return true;
}

void OJPEG_FileStream::Close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  m_path.clear();
  m_position = 0;
}

// Returns -1 on a read error, 0 when no file is open or maxBytes <= 0, and otherwise the number of
// bytes delivered, which is also added to m_position.
int OJPEG_FileStream::Read(void* buffer, int maxBytes, bool* endOfFile) {
  if (!m_file || maxBytes <= 0) return 0;
  size_t n = std::fread(buffer, 1, static_cast<size_t>(maxBytes), m_file);
  if (std::ferror(m_file)) return -1;
  if (endOfFile) *endOfFile = std::feof(m_file) != 0;
  m_position += static_cast<long>(n);
  return static_cast<int>(n);
}

// Never fails. It copies at most what is left and reports end of stream once every byte has been
// consumed, which is at once for an empty buffer.
int OJPEG_MemoryStream::Read(void* buffer, int maxBytes, bool* endOfFile) {
  size_t left = m_size - m_position;
  size_t n = maxBytes > 0 ? static_cast<size_t>(maxBytes) : 0;
  if (n > left) n = left;
  if (n) std::memcpy(buffer, m_data + m_position, n);
  m_position += n;
  if (endOfFile) *endOfFile = m_position >= m_size;
  return static_cast<int>(n);
}

// ---- decoder: set-up ----------------------------------------------------------

TJPEG_Decoder::TJPEG_Decoder() {
  // Clears the lookup and colour tables so that a decoder that never calls Begin holds no
  // undefined values.
  std::memset(m_input, 0, sizeof(m_input));
  std::memset(m_quant, 0, sizeof(m_quant));
  std::memset(m_quantDefined, 0, sizeof(m_quantDefined));
  std::memset(m_crR, 0, sizeof(m_crR));
  std::memset(m_cbB, 0, sizeof(m_cbB));
  std::memset(m_crG, 0, sizeof(m_crG));
  std::memset(m_cbG, 0, sizeof(m_cbG));
  for (auto& t : m_huff) {
    // Setting every byte to 0xFF makes each int16_t entry -1, the "no code here" value that
    // BuildHuffman and DecodeLong test for.
    std::memset(t.look, 0xFF, sizeof(t.look));
    std::memset(t.fastAc, 0, sizeof(t.fastAc));
  }
}

TJPEG_Decoder::~TJPEG_Decoder() { ReleaseAll(); }

// Frees every block handed out by Allocate and clears each pointer into them, including the
// Huffman trees, so a later Begin cannot reach freed memory.
void TJPEG_Decoder::ReleaseAll() {
  for (int i = 0; i < m_allocationCount; ++i) std::free(m_allocations[i]);
  m_allocationCount = 0;
  m_blocks = nullptr;
  m_blockEnd = nullptr;
  for (auto& p : m_plane) p = nullptr;
  m_line[0] = m_line[1] = nullptr;
  for (auto& t : m_huff) t.tree = nullptr;
}

// Fails (exits through Failure, which Begin and Decode catch) when the record is full or memory
// runs out. The recorded pointer lets ReleaseAll free it. A zero-byte request becomes one byte, so
// a successful calloc never returns null.
void* TJPEG_Decoder::Allocate(size_t bytes) {
  if (m_allocationCount >= kMaxAllocations) Fail(kJpegErrAllocations);
  // calloc: cleared, and aligned for any fundamental type (8 bytes or more).
  void* p = std::calloc(1, bytes ? bytes : 1);
  if (!p) Fail(kJpegErrMemory);
  m_allocations[m_allocationCount++] = p;
  return p;
}

// Returns all parsing and decoding state to empty for a new stream. It frees nothing, so Begin
// calls ReleaseAll first.
void TJPEG_Decoder::Reset(TJPEG_Stream* stream) {
  m_stream = stream;
  m_inPos = m_inEnd = 0;
  m_streamEnded = false;
  m_fillToggle = false;
  m_bits = 0;
  m_bitCount = 0;
  m_marker = 0;
  m_pendingFF = false;
  m_width = m_height = 0;
  m_frameComponents = 0;
  m_componentCount = 0;
  for (auto& c : m_comp) c = Component();
  m_progressive = false;
  std::memset(m_quant, 0, sizeof(m_quant));
  std::memset(m_quantDefined, 0, sizeof(m_quantDefined));
  for (auto& t : m_huff) {
    t.defined = false;
    std::memset(t.counts, 0, sizeof(t.counts));
    std::memset(t.symbols, 0, sizeof(t.symbols));
    t.symbolCount = 0;
    std::memset(t.look, 0xFF, sizeof(t.look));
    std::memset(t.fastAc, 0, sizeof(t.fastAc));
    t.tree = nullptr;
  }
  m_scanCount = 0;
  for (auto& s : m_scanOrder) s = 0;
  m_spectralStart = m_spectralEnd = m_approxHigh = m_approxLow = 0;
  m_restartInterval = m_restartsLeft = m_nextRestart = 0;
  m_eobRun = 0;
  m_kind = 0;
  m_blocksPerMcu = 0;
  m_mcuWidth = m_mcuHeight = 0;
  m_mcusPerRow = m_mcuRows = 0;
  for (auto& s : m_planeStride) s = 0;
  m_bytesPerPixel = 0;
  m_lineBytes = 0;
  m_linesBuffered = m_linesLeft = 0;
  m_error = 0;
  m_ready = false;
}

// ---- input ------------------------------------------------------------------

void TJPEG_Decoder::Refill() {
  // Fills the buffer from its start, looping because a stream may deliver fewer bytes than asked.
  // A stream error or a count larger than the space left fails the decode.
  m_inPos = m_inEnd = 0;
  while (!m_streamEnded && m_inEnd < kInputSize) {
    if (!m_stream) {
      m_streamEnded = true;
      break;
    }
    bool eof = false;
    int room = kInputSize - m_inEnd;
    int n = m_stream->Read(m_input + m_inEnd, room, &eof);
    if (n < 0 || n > room) Fail(kJpegErrRead);
    m_inEnd += n;
    // A source that gives nothing and does not say it has ended would keep
    // us here for ever: take it as ended.
    if (eof || n == 0) m_streamEnded = true;
  }
  // The spare bytes after the data hold end-of-image markers.
  for (int i = m_inEnd; i < m_inEnd + kInputSpare; ++i)
    m_input[i] = ((i - m_inEnd) & 1) ? kEOI : 0xFF;
}

// Called once the buffer is empty. After the stream ends it returns FF and D9 alternately, so any
// reader waiting for a marker meets end of image and never reads past the data.
int TJPEG_Decoder::GetByteSlow() {
  if (!m_streamEnded) {
    Refill();
    if (m_inPos < m_inEnd) return m_input[m_inPos++];
  }
  // Exhausted: an endless supply of end-of-image markers.
  m_fillToggle = !m_fillToggle;
  return m_fillToggle ? 0xFF : kEOI;
}

// The high byte is read in its own statement because the order in which operands are evaluated is
// unspecified; this way the first byte is always the high one.
int TJPEG_Decoder::Get16() {
  int hi = GetByte();
  return (hi << 8) | GetByte();
}

// Skips in bulk within the buffer and falls back to one byte at a time only to trigger a refill.
// Past the end it just consumes generated marker bytes.
void TJPEG_Decoder::Skip(int count) {
  while (count > 0) {
    if (m_inPos < m_inEnd) {
      int n = m_inEnd - m_inPos;
      if (n > count) n = count;
      m_inPos += n;
      count -= n;
    } else {
      GetByteSlow();
      --count;
    }
  }
}

// ---- markers -----------------------------------------------------------------

void TJPEG_Decoder::FindStart() {
  // FF D8 right at the start is accepted at once. Otherwise up to 512 more bytes are scanned for
  // FF D8.
  int a = GetByte();
  int b = GetByte();
  if (a == 0xFF && b == kSOI) return;
  // Look a little further for FF D8 followed by the FF of the next marker.
  int prev = b;
  for (int i = 0; i < 512; ++i) {
    int c = GetByte();
    if (prev == 0xFF && c == kSOI) {
      // Requiring an FF right after D8 rules out FF D8 pairs that are not followed by a marker.
      if (GetByte() != 0xFF) Fail(kJpegErrNoStart);
      // The FF just read starts the next marker.
      m_pendingFF = true;
      return;
    }
    prev = c;
  }
  Fail(kJpegErrNoStart);
}

// Returns the next frame, scan, SOI or EOI marker. Table and restart-interval segments are handled
// on the way, and any other segment is skipped by its length. A marker already met while reading
// entropy-coded data (m_marker) is taken first.
int TJPEG_Decoder::NextMarker() {
  for (;;) {
    int c;
    if (m_marker) {
      c = m_marker;
      m_marker = 0;
    } else {
      c = m_pendingFF ? 0xFF : GetByte();
      m_pendingFF = false;
      while (c != 0xFF) c = GetByte();
      do c = GetByte();
      while (c == 0xFF);
      if (c == 0) continue;  // a stuffed byte, not a marker
    }
    switch (c) {
      case kDHT:
        ReadHuffmanTables();
        break;
      case kDQT:
        ReadQuantTables();
        break;
      case kDRI:
        ReadRestartInterval();
        break;
      case kDAC:
        Fail(kJpegErrArithmetic);
      case kTEM:
      case kJPG:
        Fail(kJpegErrMarker);
      default:
        // A restart marker outside scan data is an error at this point.
        if (c >= kRST0 && c <= kRST7) Fail(kJpegErrMarker);
        if ((c >= kSOF0 && c <= kSOF3) || (c >= kSOF5 && c <= kSOF7) ||
            (c >= kSOF9 && c <= kSOF11) || (c >= kSOF13 && c <= kSOF15) || c == kSOI ||
            c == kEOI || c == kSOS)
          return c;
        {
          // The length counts its own two bytes, so a segment with length 16 skips 14 further
          // bytes.
          int length = Get16();
          if (length < 2) Fail(kJpegErrSkipLength);
          Skip(length - 2);
        }
        break;
    }
  }
}

// One segment may hold several tables. Each needs 17 bytes (class and number, then 16 counts)
// followed by its symbols. DC tables fill slots 0-3 and AC tables slots 4-7.
void TJPEG_Decoder::ReadHuffmanTables() {
  int length = Get16();
  if (length < 2) Fail(kJpegErrHuffmanLength);
  int left = length - 2;
  while (left > 0) {
    if (left < 17) Fail(kJpegErrHuffmanLength);
    int tc = GetByte();
    int cls = tc >> 4, number = tc & 15;
    if (cls > 1 || number > 3) Fail(kJpegErrHuffmanSlot);
    HuffTable& t = m_huff[number + cls * 4];
    int total = 0;
    t.counts[0] = 0;
    for (int i = 1; i <= 16; ++i) {
      t.counts[i] = static_cast<uint8_t>(GetByte());
      total += t.counts[i];
    }
    left -= 17;
    if (total > 255) Fail(kJpegErrHuffmanCodes);
    if (left < total) Fail(kJpegErrHuffmanLength);
    for (int i = 0; i < total; ++i) t.symbols[i] = static_cast<uint8_t>(GetByte());
    left -= total;
    t.symbolCount = total;
    // The counts must fit the code space of each length.
    int code = 0;
    // Checks that each length's codes fit the code space still free. For example, two 1-bit codes
    // use all of it (code 2 ≤ 2), while a third would give 3 > 2 and fail.
    for (int len = 1; len <= 16; ++len) {
      code += t.counts[len];
      if (code > (1 << len)) Fail(kJpegErrHuffmanCodes);
      code <<= 1;
    }
    t.defined = true;
  }
}

// A nonzero high nibble selects 16-bit entries. Entries are stored in natural order through
// kZigzag, so DecodeBlock indexes them by natural position.
void TJPEG_Decoder::ReadQuantTables() {
  int length = Get16();
  if (length < 2) Fail(kJpegErrQuantLength);
  int left = length - 2;
  while (left > 0) {
    int pq = GetByte();
    --left;
    int number = pq & 15;
    bool wide = (pq >> 4) != 0;
    if (number >= 4) Fail(kJpegErrQuantNumber);
    int need = wide ? 128 : 64;
    if (left < need) Fail(kJpegErrQuantShort);
    for (int k = 0; k < 64; ++k) {
      int v = wide ? Get16() : GetByte();
      m_quant[number][kZigzag[k]] = static_cast<uint16_t>(v);
    }
    left -= need;
    m_quantDefined[number] = true;
  }
}

// The segment length must be exactly 4. An interval of 0 turns restart handling off in
// DecodeMcuRow.
void TJPEG_Decoder::ReadRestartInterval() {
  if (Get16() != 4) Fail(kJpegErrRestartLength);
  m_restartInterval = Get16();
}

// Every field is read before any check. A component count of 0 passes here (length 8) but
// ChooseLayout rejects it.
void TJPEG_Decoder::ReadFrame(int marker) {
  int length = Get16();
  int precision = GetByte();
  int height = Get16();
  int width = Get16();
  int count = GetByte();
  if (precision != 8) Fail(kJpegErrPrecision);
  if (height < 1 || height > kMaxSize) Fail(kJpegErrHeight);
  if (width < 1 || width > kMaxSize) Fail(kJpegErrWidth);
  if (count > 4) Fail(kJpegErrComponents);
  if (length != 8 + 3 * count) Fail(kJpegErrFrameLength);
  m_width = width;
  m_height = height;
  m_frameComponents = count;
  for (int i = 0; i < count; ++i) {
    Component& c = m_comp[i];
    c.id = GetByte();
    int hv = GetByte();
    c.h = hv >> 4;
    c.v = hv & 15;
    c.quant = GetByte();
  }
  // Progressive frames are recognised, and Begin stops after the frame header for them.
  m_progressive = marker == kSOF2;
}

// ---- layout and buffers ---------------------------------------------------------

void TJPEG_Decoder::ChooseLayout() {
  // A grey picture always uses one block per MCU, whatever its sampling factors (they only need to
  // be at least 1). Three components need 1x1 chroma, and the luminance sampling picks kinds 1-4.
  if (m_frameComponents == 1) {
    if (m_comp[0].h < 1 || m_comp[0].v < 1) Fail(kJpegErrSampling);
    m_kind = 0;
  } else if (m_frameComponents == 3) {
    for (int i = 1; i < 3; ++i)
      if (m_comp[i].h != 1 || m_comp[i].v != 1) Fail(kJpegErrSampling);
    int h = m_comp[0].h, v = m_comp[0].v;
    if (h == 1 && v == 1) m_kind = 1;
    else if (h == 2 && v == 1) m_kind = 2;
    else if (h == 1 && v == 2) m_kind = 3;
    else if (h == 2 && v == 2) m_kind = 4;
    else Fail(kJpegErrSampling);
  } else {
    Fail(kJpegErrColourFormat);
  }
  // Indexed by m_kind. For example, kind 4 (2x2 luminance) has 4 Y blocks plus Cb and Cr, making 6
  // blocks in a 16x16 MCU, and width 100 gives 7 MCUs per row.
  static const int kBlocks[5] = {1, 3, 4, 4, 6};
  static const int kMcuW[5] = {8, 8, 16, 8, 16};
  static const int kMcuH[5] = {8, 8, 8, 16, 16};
  m_blocksPerMcu = kBlocks[m_kind];
  m_mcuWidth = kMcuW[m_kind];
  m_mcuHeight = kMcuH[m_kind];
  m_mcusPerRow = (m_width + m_mcuWidth - 1) / m_mcuWidth;
  m_mcuRows = (m_height + m_mcuHeight - 1) / m_mcuHeight;
  m_componentCount = m_frameComponents;
  // Colour output uses 4 bytes per pixel (R, G, B, 0).
  m_bytesPerPixel = m_kind == 0 ? 1 : 4;
  m_lineBytes = m_width * m_bytesPerPixel;
}

// Line buffers are rounded up to 16 pixels; for example, width 100 with 4 bytes per pixel gives
// 448 bytes. There are two line buffers because vertically subsampled kinds convert two output
// lines per chroma row.
void TJPEG_Decoder::AllocateBuffers() {
  if (m_blocksPerMcu * m_mcusPerRow > kMaxBlocksPerRow) Fail(kJpegErrBlocks);
  size_t lineSize = static_cast<size_t>((m_width + 15) & ~15) * m_bytesPerPixel;
  m_line[0] = static_cast<uint8_t*>(Allocate(lineSize));
  m_line[1] = static_cast<uint8_t*>(Allocate(lineSize));
  // One MCU's coefficient blocks are reused for every MCU. m_blockEnd starts at 64 so the first
  // DecodeBlock clears every position it does not set.
  m_blocks = static_cast<int16_t*>(Allocate(sizeof(int16_t) * 64 * m_blocksPerMcu));
  m_blockEnd = static_cast<uint8_t*>(Allocate(m_blocksPerMcu));
  for (int b = 0; b < m_blocksPerMcu; ++b) m_blockEnd[b] = 64;
  // One MCU row of samples per component, blocks side by side.
  for (int i = 0; i < m_frameComponents; ++i) {
    int h = m_kind == 0 ? 1 : m_comp[i].h;
    int v = m_kind == 0 ? 1 : m_comp[i].v;
    m_planeStride[i] = m_mcusPerRow * h * 8;
    // For example, kind 4 at width 100 gives a Y plane with stride 7*2*8 = 112 and 16 rows, and Cb
    // and Cr planes with stride 56 and 8 rows.
    m_plane[i] = static_cast<uint8_t*>(Allocate(static_cast<size_t>(m_planeStride[i]) * v * 8));
  }
}

// crG has no rounding term while cbG carries +32768, so the green sum rounds once when shifted by
// 16. For i = 128, x = 0: every term is 0 and green is 32768 >> 16 = 0.
void TJPEG_Decoder::BuildColourTables() {
  for (int i = 0; i < 256; ++i) {
    int x = 2 * i - 256;
    m_crR[i] = (x * 45941 + 32768) >> 16;
    m_cbB[i] = (x * 58065 + 32768) >> 16;
    m_crG[i] = x * -23401;
    m_cbG[i] = x * -11277 + 32768;
  }
  // Saturation to 0-255 for every sum a sample and a colour term can give.
  for (int i = 0; i < kRangeSize; ++i) m_range[i] = Clamp255(i - kRangeOffset);
}

// Builds look, indexed by the next 8 bits: for codes of up to 8 bits an entry holds (length << 8)
// | symbol. For longer codes the entry holds -(node + 2), the root of a binary tree walked one bit
// per level. An entry of -1 means no code.
void TJPEG_Decoder::BuildHuffman(HuffTable& t) {
  if (!t.tree) t.tree = static_cast<int16_t*>(Allocate(sizeof(int16_t) * 2 * kTreeNodes));
  std::memset(t.look, 0xFF, sizeof(t.look));
  for (int i = 0; i < 2 * kTreeNodes; ++i) t.tree[i] = -1;
  int nodes = 0;
  int code = 0, k = 0;
  // Canonical codes: each code is the previous code plus one, and the code is shifted left
  // whenever the length grows.
  for (int len = 1; len <= 16; ++len, code <<= 1) {
    for (int n = 0; n < t.counts[len]; ++n, ++code, ++k) {
      int symbol = t.symbols[k];
      if (len <= 8) {
        // A short code fills every look entry that starts with it. For example, the 3-bit code 101
        // fills entries 160 to 191 (first = 5 << 5, span 32).
        int first = code << (8 - len);
        int span = 1 << (8 - len);
        for (int j = 0; j < span; ++j) t.look[first + j] = static_cast<int16_t>((len << 8) | symbol);
        continue;
      }
      // Longer code: its first 8 bits lead into the tree, then one bit a node.
      int prefix = code >> (len - 8);
      int16_t* slot = &t.look[prefix];
      for (int bit = len - 9; bit >= 0; --bit) {
        if (*slot >= 0) Fail(kJpegErrHuffmanCodes);  // cannot happen with a valid count set
        if (*slot == -1) {
          if (nodes >= kTreeNodes) Fail(kJpegErrHuffmanCodes);
          *slot = static_cast<int16_t>(-(nodes + 2));
          ++nodes;
        }
        int node = -(*slot + 2);
        slot = &t.tree[node * 2 + ((code >> bit) & 1)];
      }
      if (*slot != -1) Fail(kJpegErrHuffmanCodes);
      *slot = static_cast<int16_t>(symbol);
    }
  }
  // Short AC codes whose value bits follow within the same 8 bits.
  std::memset(t.fastAc, 0, sizeof(t.fastAc));
  // When both the code and its value bits fit in the 8 bits looked up, the entry stores value*256
  // + run*16 + (len + size), and DecodeBlock uses up both at once. Since len + size is at least 2,
  // a real entry is never 0, which marks "no fast entry".
  for (int i = 0; i < 256; ++i) {
    int entry = t.look[i];
    if (entry < 0) continue;
    int len = entry >> 8, rs = entry & 255;
    int run = rs >> 4, size = rs & 15;
    if (size == 0 || len + size > 8) continue;
    // For example, with code 01 (len 2) for run 1, size 3, followed by bits 010, the index is
    // 01010xxx. Then v = 2, which is below 4, so v = -5 and the entry is -5*256 + 16 + 5.
    int v = (i >> (8 - len - size)) & ((1 << size) - 1);
    if (v < kThreshold[size]) v += kOffset[size];
    t.fastAc[i] = static_cast<int16_t>(v * 256 + (run << 4) + len + size);
  }
}

// Table segments before the scan are handled inside NextMarker. The table byte gives the DC table
// in its high nibble and the AC table in its low nibble, which is offset by 4 to reach the AC
// slots.
void TJPEG_Decoder::StartScan() {
  int marker = NextMarker();
  if (marker != kSOS) Fail(kJpegErrMarker);  // EOI included: no scan to decode
  int length = Get16();
  int count = GetByte();
  if (count < 1 || count > 4 || length != 6 + 2 * count) Fail(kJpegErrScanHeader);
  for (auto& c : m_comp) c.inScan = 0;
  for (int i = 0; i < count; ++i) {
    int selector = GetByte();
    int tables = GetByte();
    int found = -1;
    for (int j = 0; j < m_frameComponents; ++j)
      if (m_comp[j].id == selector) {
        found = j;
        break;
      }
    if (found < 0) Fail(kJpegErrScanComponent);
    if (m_comp[found].inScan) Fail(kJpegErrScanHeader);
    m_comp[found].inScan = 1;
    m_comp[found].dcTable = tables >> 4;
    m_comp[found].acTable = 4 + (tables & 15);
    m_scanOrder[i] = found;
  }
  m_scanCount = count;
  m_spectralStart = GetByte();
  m_spectralEnd = GetByte();
  int a = GetByte();
  m_approxHigh = a >> 4;
  m_approxLow = a & 15;
  // Baseline scans ignore the spectral fields and always cover coefficients 0 to 63.
  if (!m_progressive) {
    m_spectralStart = 0;
    m_spectralEnd = 63;
  }
  // Only one scan is decoded: it must hold every component of the frame.
  if (count != m_frameComponents) Fail(kJpegErrScanHeader);
  for (int i = 0; i < count; ++i) {
    Component& c = m_comp[m_scanOrder[i]];
    if (c.quant < 0 || c.quant >= 4 || !m_quantDefined[c.quant]) Fail(kJpegErrQuantMissing);
    if (c.dcTable >= 4 || !m_huff[c.dcTable].defined) Fail(kJpegErrHuffmanMissing);
    if (m_spectralEnd > 0 && (c.acTable >= 8 || !m_huff[c.acTable].defined))
      Fail(kJpegErrHuffmanMissing);
  }
  // Each table is built only once, even when several components of the scan share it.
  for (int i = 0; i < count; ++i) {
    Component& c = m_comp[m_scanOrder[i]];
    bool built = false;
    for (int j = 0; j < i; ++j)
      if (m_comp[m_scanOrder[j]].dcTable == c.dcTable) built = true;
    if (!built) BuildHuffman(m_huff[c.dcTable]);
    built = false;
    for (int j = 0; j < i; ++j)
      if (m_comp[m_scanOrder[j]].acTable == c.acTable) built = true;
    if (!built) BuildHuffman(m_huff[c.acTable]);
    c.predictor = 0;
  }
  m_eobRun = 0;
  m_restartsLeft = m_restartInterval;
  m_nextRestart = 0;
  m_bits = 0;
  m_bitCount = 0;
}

// ---- entropy-coded data ------------------------------------------------------------

void TJPEG_Decoder::FillBits() {
  // Fast path: eight plain data bytes ahead.
  if (!m_marker && m_inEnd - m_inPos >= 8) {
    // m_bits holds pending bits with the next bit at bit 63, and m_bitCount counts the valid ones.
    // The fast path loads 8 bytes when none is FF, which means no stuffing and no marker, and
    // takes as many whole bytes as fit.
    uint64_t w = LoadBigEndian64(m_input + m_inPos);
    if (!HasByteFF(w)) {
      // For example, with 13 bits held, (64 - 13) >> 3 = 6 bytes are taken, giving 61 bits. The
      // mask clears the 2 bytes not taken so they cannot land below the valid bits.
      int bytes = (64 - m_bitCount) >> 3;
      if (bytes < 8) w &= ~(~0ull >> (bytes * 8));
      m_bits |= w >> m_bitCount;
      m_bitCount += bytes * 8;
      m_inPos += bytes;
      return;
    }
  }
  // The slow path adds one byte at a time until more than 56 bits are held.
  while (m_bitCount <= 56) {
    int b;
    if (m_marker) {
      b = 0xFF;  // past a marker the data reads as 1-bits
    } else {
      b = GetByte();
      if (b == 0xFF) {
        int next;
        do next = GetByte();
        while (next == 0xFF);
        // A real marker is kept in m_marker for NextMarker or ProcessRestart. Its FF and every
        // later byte feed 1-bits, so marker bytes are never consumed as data.
        if (next != 0) m_marker = next;  // FF 00 is a data byte FF
      }
    }
    m_bits |= static_cast<uint64_t>(b) << (56 - m_bitCount);
    m_bitCount += 8;
  }
}

// entry is the look value for the first 8 bits: either -1 (no code) or a tree node. The 8 bits are
// dropped, then the tree is walked one bit per level until a symbol is reached, failing after 16
// bits in all.
int TJPEG_Decoder::DecodeLong(const HuffTable& t, int entry) {
  if (entry == -1) Fail(kJpegErrData);
  m_bits <<= 8;
  m_bitCount -= 8;
  int node = -(entry + 2);
  for (int len = 9; len <= 16; ++len) {
    int bit = static_cast<int>(m_bits >> 63);
    m_bits <<= 1;
    --m_bitCount;
    int next = t.tree[node * 2 + bit];
    if (next >= 0) return next;
    if (next == -1) break;
    node = -(next + 2);
  }
  Fail(kJpegErrData);
}

// Discards the bits left in the finished interval. If no marker has been met yet, it scans up to
// 1536 bytes for an FF followed by a byte other than FF.
void TJPEG_Decoder::ProcessRestart() {
  m_bits = 0;
  m_bitCount = 0;
  int c;
  if (m_marker) {
    c = m_marker;
    m_marker = 0;
  } else {
    int searched = 0;
    c = -1;
    int b = GetByte();
    while (++searched <= 1536) {
      int next = GetByte();
      if (b == 0xFF && next != 0xFF) {
        c = next;
        break;
      }
      b = next;
    }
    if (c < 0) Fail(kJpegErrRestart);
  }
  // Restart numbers must cycle RST0 to RST7 in order, and & 7 wraps the expected number back to
  // RST0 after RST7. DC predictors and the end-of-band run start again at each restart.
  if (c != kRST0 + m_nextRestart) Fail(kJpegErrRestart);
  for (auto& comp : m_comp) comp.predictor = 0;
  m_eobRun = 0;
  m_restartsLeft = m_restartInterval;
  m_nextRestart = (m_nextRestart + 1) & 7;
}

// Decodes one block's DC difference and AC run/value pairs, dequantised, into natural order.
// Positions at or beyond the zigzag index *end are always zero. Only positions below the previous
// end are cleared, and *end returns the new end, which DecodeMcuRow uses to choose the DC-only
// transform.
void TJPEG_Decoder::DecodeBlock(Component& c, int16_t* block, uint8_t* end) {
  const uint16_t* q = m_quant[c.quant];
  const HuffTable& dc = m_huff[c.dcTable];
  const HuffTable& ac = m_huff[c.acTable];
  const int previousEnd = *end;

  // The bit buffer lives in locals while the block is decoded.
  uint64_t bits = m_bits;
  int count = m_bitCount;
  auto refill = [&]() {
    if (!m_marker && m_inEnd - m_inPos >= 8) {
      uint64_t w = LoadBigEndian64(m_input + m_inPos);
      if (!HasByteFF(w)) {
        int bytes = (64 - count) >> 3;
        if (bytes < 8) w &= ~(~0ull >> (bytes * 8));
        bits |= w >> count;
        count += bytes * 8;
        m_inPos += bytes;
        return;
      }
    }
    m_bits = bits;
    m_bitCount = count;
    FillBits();
    bits = m_bits;
    count = m_bitCount;
  };
  auto symbol = [&](const HuffTable& t) -> int {
    // The top 8 bits of the buffer index the look table.
    int entry = t.look[bits >> 56];
    if (entry >= 0) {
      int len = entry >> 8;
      bits <<= len;
      count -= len;
      return entry & 255;
    }
    m_bits = bits;
    m_bitCount = count;
    int sym = DecodeLong(t, entry);
    bits = m_bits;
    count = m_bitCount;
    return sym;
  };
  auto receive = [&](int s) -> int {
    int v = static_cast<int>(bits >> (64 - s));
    bits <<= s;
    count -= s;
    // Takes s bits from the top and sign-extends them through the tables. s must be 1 to 15, and
    // callers never pass 0, which would mean a shift by 64.
    return v < kThreshold[s] ? v + kOffset[s] : v;
  };

  // 16 bits of code and 15 of value at most.
  if (count < 32) refill();
  int s = symbol(dc);
  if (s > 15) Fail(kJpegErrData);
  int diff = s ? receive(s) : 0;
  // The predictor accumulates with unsigned wraparound, so damaged data cannot overflow a signed
  // int.
  c.predictor = static_cast<int>(static_cast<uint32_t>(c.predictor) + static_cast<uint32_t>(diff));
  block[0] = Dequantise(c.predictor, q[0]);

  int k = 1;
  while (k < 64) {
    if (count < 32) refill();
    int fast = ac.fastAc[bits >> 56];
    int r, v;
    if (fast) {
      int used = fast & 15;
      bits <<= used;
      count -= used;
      r = (fast >> 4) & 15;
      v = fast >> 8;
    } else {
      int rs = symbol(ac);
      r = rs >> 4;
      s = rs & 15;
      if (!s) {
        // End of block stops the loop. Run 15 with size 0 stands for 16 zeros. At k = 49 that
        // would pass index 63 and fails.
        if (r != 15) break;  // end of block
        if (k + 15 > 63) Fail(kJpegErrData);
        for (int j = k; j < k + 16 && j < previousEnd; ++j) block[kZigzag[j]] = 0;
        k += 16;
        continue;
      }
      v = receive(s);
    }
    // For example, at k = 5 with run 3, positions 5, 6 and 7 become zero and the value goes to
    // position 8.
    int target = k + r;
    if (target > 63) Fail(kJpegErrData);
    for (int j = k; j < target && j < previousEnd; ++j) block[kZigzag[j]] = 0;
    int z = kZigzag[target];
    block[z] = Dequantise(v, q[z]);
    k = target + 1;
  }
  m_bits = bits;
  m_bitCount = count;
  // For example, if the previous end was 40 and this block stopped at 12, positions 12 to 39 are
  // cleared, while 40 to 63 are zero already.
  for (int j = k; j < previousEnd; ++j) block[kZigzag[j]] = 0;
  *end = static_cast<uint8_t>(k);
}

// Restart counting runs per MCU. Blocks arrive in scan order, each component's h by v blocks left
// to right and top to bottom, and each is transformed at once into its place in that component's
// plane row.
void TJPEG_Decoder::DecodeMcuRow() {
  for (int m = 0; m < m_mcusPerRow; ++m) {
    if (m_restartInterval) {
      if (m_restartsLeft == 0) ProcessRestart();
      --m_restartsLeft;
    }
    int b = 0;
    for (int i = 0; i < m_scanCount; ++i) {
      int ci = m_scanOrder[i];
      Component& c = m_comp[ci];
      int h = m_kind == 0 ? 1 : c.h;
      int v = m_kind == 0 ? 1 : c.v;
      int stride = m_planeStride[ci];
      for (int by = 0; by < v; ++by)
        for (int bx = 0; bx < h; ++bx, ++b) {
          int16_t* block = m_blocks + b * 64;
          DecodeBlock(c, block, &m_blockEnd[b]);
          uint8_t* out = m_plane[ci] + static_cast<size_t>(by) * 8 * stride + (m * h + bx) * 8;
          // With end ≤ 1 only the DC term can be nonzero, so the cheap constant fill gives the
          // block.
          if (m_blockEnd[b] <= 1) InverseDctDcOnly(block, out, stride);
          else m_inverseDct(block, out, stride);
        }
    }
  }
}

// ---- output ---------------------------------------------------------------------

void TJPEG_Decoder::ConvertLines(int y) {
  // A grey picture copies plane row y. Colour kinds write line y to m_line[0], and kinds 3 and 4
  // also write line y+1 to m_line[1] from the same chroma row, y / 2.
  const int w = m_width;
  if (m_kind == 0) {
    std::memcpy(m_line[0], m_plane[0] + static_cast<size_t>(y) * m_planeStride[0], w);
    return;
  }
#ifdef FRL_JPEG_VECTOR_IDCT
  if (m_vectorCode) {
    int chromaRow = m_kind >= 3 ? y >> 1 : y;
    const uint8_t* lum = m_plane[0] + static_cast<size_t>(y) * m_planeStride[0];
    const uint8_t* cbRow = m_plane[1] + static_cast<size_t>(chromaRow) * m_planeStride[1];
    const uint8_t* crRow = m_plane[2] + static_cast<size_t>(chromaRow) * m_planeStride[2];
    // Kinds 2 and 4 have half-width chroma, so one chroma sample serves two pixels.
    bool halfChroma = m_kind == 2 || m_kind == 4;
    ConvertRowAvx2(lum, cbRow, crRow, m_line[0], w, halfChroma);
    if (m_kind >= 3) ConvertRowAvx2(lum + m_planeStride[0], cbRow, crRow, m_line[1], w, halfChroma);
    return;
  }
#endif
  const int* crR = m_crR;
  const int* cbB = m_cbB;
  const int* crG = m_crG;
  const int* cbG = m_cbG;
  const uint8_t* range = m_range + kRangeOffset;
  int chromaY = m_kind >= 3 ? y >> 1 : y;
  const uint8_t* y0 = m_plane[0] + static_cast<size_t>(y) * m_planeStride[0];
  const uint8_t* y1 = y0 + m_planeStride[0];
  const uint8_t* cb = m_plane[1] + static_cast<size_t>(chromaY) * m_planeStride[1];
  const uint8_t* cr = m_plane[2] + static_cast<size_t>(chromaY) * m_planeStride[2];
  uint8_t* o0 = m_line[0];
  uint8_t* o1 = m_line[1];
  // Writes R, G, B, 0, with each sum clamped by the range table.
  auto put = [range](uint8_t* p, int lum, int r, int g, int b) {
    p[0] = range[lum + r];
    p[1] = range[lum + g];
    p[2] = range[lum + b];
    p[3] = 0;
  };
  // The line buffers and sample rows are padded to whole MCUs, so pairs may
  // run one pixel past an odd width.
  switch (m_kind) {
    case 1:
      for (int x = 0; x < w; ++x) {
        int u = cb[x], v = cr[x];
        put(o0 + 4 * x, y0[x], crR[v], (crG[v] + cbG[u]) >> 16, cbB[u]);
      }
      break;
    case 2:
      // For an odd width such as 101, the last pair starts at x = 100 and also writes pixel 101
      // into the padding.
      for (int x = 0; x < w; x += 2) {
        int u = cb[x >> 1], v = cr[x >> 1];
        int r = crR[v], g = (crG[v] + cbG[u]) >> 16, b = cbB[u];
        put(o0 + 4 * x, y0[x], r, g, b);
        put(o0 + 4 * x + 4, y0[x + 1], r, g, b);
      }
      break;
    case 3:
      for (int x = 0; x < w; ++x) {
        int u = cb[x], v = cr[x];
        int r = crR[v], g = (crG[v] + cbG[u]) >> 16, b = cbB[u];
        put(o0 + 4 * x, y0[x], r, g, b);
        put(o1 + 4 * x, y1[x], r, g, b);
      }
      break;
    default:
      for (int x = 0; x < w; x += 2) {
        int u = cb[x >> 1], v = cr[x >> 1];
        int r = crR[v], g = (crG[v] + cbG[u]) >> 16, b = cbB[u];
        put(o0 + 4 * x, y0[x], r, g, b);
        put(o0 + 4 * x + 4, y0[x + 1], r, g, b);
        put(o1 + 4 * x, y1[x], r, g, b);
        put(o1 + 4 * x + 4, y1[x + 1], r, g, b);
      }
      break;
  }
}

// ---- operations -------------------------------------------------------------------

int TJPEG_Decoder::Begin(TJPEG_Stream* stream) {
  // Reads everything up to and including the first scan header and prepares buffers and tables. It
  // returns 0 when Decode can start and -1 otherwise. For a progressive frame it returns -1 with
  // the error code left at 0.
  ReleaseAll();
  Reset(stream);
  try {
    FindStart();
    int marker = NextMarker();
    // Arithmetic-coded frames and every frame type other than SOF0, SOF1 and SOF2 are rejected.
    if (marker == kSOF9) Fail(kJpegErrArithmetic);
    if (marker != kSOF0 && marker != kSOF1 && marker != kSOF2) Fail(kJpegErrFrameType);
    ReadFrame(marker);
  } catch (const Failure& f) {
    m_error = f.code;
    Unbind();
    return -1;
  }
  if (m_progressive) {
    Unbind();
    return -1;
  }
  try {
    ChooseLayout();
    AllocateBuffers();
    BuildColourTables();
    StartScan();
  } catch (const Failure& f) {
    m_error = f.code;
    Unbind();
    return -1;
  }
  // Vector code needs both the global switch and AVX2. The switch is read here, so changing it
  // affects only the next Begin.
  m_vectorCode = gJpegVectorCode && HaveAvx2();
  m_inverseDct = m_vectorCode ? ChooseInverseDct() : InverseDct;
  m_linesLeft = m_height;
  m_linesBuffered = 0;
  m_ready = true;
  return 0;
}

// Returns one line per call, top to bottom. The result is 0 with the line, 1 once all m_height
// lines have been delivered, -1 when not ready or after an error, and kJpegErrData when decoding
// fails midway. The line buffers are reused, so copy a line before calling again.
int TJPEG_Decoder::Decode(void** line, unsigned* lineBytes) {
  if (m_error || !m_ready) {
    Unbind();
    return -1;
  }
  if (m_linesLeft <= 0) {
    Unbind();
    m_ready = false;
    return 1;
  }
  if (m_linesBuffered == 0) {
    try {
      DecodeMcuRow();
      // After the last MCU row, the marker that follows the data is read. Table segments met on
      // the way are still parsed, and a failure there fails the call.
      if (m_linesLeft <= m_mcuHeight) {
        // The marker after the image (normally the end of image).
        m_bits = 0;
        m_bitCount = 0;
        NextMarker();
      }
    } catch (const Failure& f) {
      m_error = f.code;
      m_ready = false;
      Unbind();
      return kJpegErrData;
    }
    m_linesBuffered = m_mcuHeight;
  }
  // y is the line's position within the current MCU row: with MCU height 16 the first call gives y
  // = 0 and the last gives y = 15.
  int y = m_mcuHeight - m_linesBuffered;
  uint8_t* out = m_line[0];
  if (m_kind >= 3) {
    // Kinds 3 and 4 convert two lines on even y, and the odd y that follows returns the second
    // line, already converted.
    if ((y & 1) == 0) ConvertLines(y);
    else out = m_line[1];
  } else {
    ConvertLines(y);
  }
  if (line) *line = out;
  if (lineBytes) *lineBytes = static_cast<unsigned>(m_lineBytes);
  --m_linesBuffered;
  --m_linesLeft;
  return 0;
}

// ---- whole pictures ---------------------------------------------------------------

bool DecodeJpeg(TJPEG_Stream* stream, OJpegImage* image, int* error) {
  TJPEG_Decoder decoder;
  if (error) *error = 0;
  if (!image) return false;
  *image = OJpegImage();
  if (decoder.Begin(stream) != 0) {
    if (error) *error = decoder.GetError();
    return false;
  }
  OJpegImage out;
  out.width = decoder.GetWidth();
  out.height = decoder.GetHeight();
  out.components = decoder.GetComponentCount();
  out.bytesPerPixel = decoder.GetBytesPerPixel();
  out.pitch = out.width * out.bytesPerPixel;
  out.pixels.assign(static_cast<size_t>(out.pitch) * out.height, 0);
  // Rows are stored bottom-up: the first (top) line decoded goes to the last row of pixels.
  for (int row = out.height - 1; row >= 0; --row) {
    void* line = nullptr;
    unsigned bytes = 0;
    int r = decoder.Decode(&line, &bytes);
    if (r != 0) {
      // A failure that left no error code is reported as kJpegErrData.
      if (error) *error = decoder.GetError() ? decoder.GetError() : kJpegErrData;
      return false;
    }
    // Copies no more than one row of the picture, whatever line length the decoder reports.
    size_t n = bytes < static_cast<unsigned>(out.pitch) ? bytes : static_cast<size_t>(out.pitch);
    std::memcpy(out.pixels.data() + static_cast<size_t>(row) * out.pitch, line, n);
  }
  void* line = nullptr;
  unsigned bytes = 0;
  // The extra call must return 1, which confirms that every line was delivered and the decoder has
  // finished.
  if (decoder.Decode(&line, &bytes) != 1) {
    if (error) *error = decoder.GetError() ? decoder.GetError() : kJpegErrData;
    return false;
  }
  *image = std::move(out);
  return true;
}

bool DecodeJpegBuffer(const void* data, size_t size, OJpegImage* image, int* error) {
  OJPEG_MemoryStream stream(data, size);
  return DecodeJpeg(&stream, image, error);
}

// An open failure reports kJpegErrRead and clears the image without decoding.
bool DecodeJpegFile(const char* path, OJpegImage* image, int* error) {
  OJPEG_FileStream stream;
  if (!stream.Open(path)) {
    if (error) *error = kJpegErrRead;
    if (image) *image = OJpegImage();
    return false;
  }
  return DecodeJpeg(&stream, image, error);
}

// With vector set, it returns false and writes nothing when no AVX2 transform is available, so a
// test can tell that case apart from a wrong result.
bool JpegInverseDctForTest(const int16_t* coefficients, uint8_t* out, int stride, bool vector) {
  if (!vector) {
    InverseDct(coefficients, out, stride);
    return true;
  }
  InverseDctFunction f = ChooseInverseDct();
  if (f == InverseDct) return false;
  f(coefficients, out, stride);
  return true;
}

// Takes effect at the next Begin, because Begin reads the switch once per picture.
void JpegSetVectorCode(bool enabled) { gJpegVectorCode = enabled; }
