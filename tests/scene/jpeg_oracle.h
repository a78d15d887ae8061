// Test and benchmark helpers around the reference JPEG library: makes JPEG
// files from pictures computed in code, and decodes them as the reference
// (accurate integer IDCT, plain upsampling) for comparison.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>  // before the library's header, which uses FILE
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace jpeg_oracle {

// Defaults describe a 16x16 three-component baseline file at quality 75, no subsampling and no
// restarts; each caller changes only the fields it needs.
struct EncodeOptions {
  int width = 16, height = 16;
  int components = 3;        // 1 grey, 3 YCbCr, 4 CMYK
  int quality = 75;
  int lumaH = 1, lumaV = 1;  // sampling of the first component (others 1x1)
  int restartInterval = 0;   // in MCUs
  bool progressive = false;
  bool arithmetic = false;
  bool separateScans = false;  // one scan per component (sequential)
  bool optimize = false;       // optimised Huffman tables
};

// A picture with smooth areas, edges and texture, the same for a given size.
inline std::vector<uint8_t> MakePicture(int width, int height, int components, uint32_t seed = 1) {
  // Interleaved samples, components per pixel, top row first; the product is taken in size_t so it
  // cannot overflow int.
  std::vector<uint8_t> px(static_cast<size_t>(width) * height * components);
  // The state depends only on the seed and advances once per pixel, so a seed and size always give
  // the same picture.
  uint32_t state = seed * 2654435761u + 12345u;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      // Bits 16 to 20 of the state give 0..31, so the noise is -16..15, the same for all
      // components of one pixel.
      int noise = static_cast<int>((state >> 16) & 31) - 16;
      for (int c = 0; c < components; ++c) {
        int v;
        int cx = x - width / 2, cy = y - height / 2;
        switch (c) {
          // Component 0 is a horizontal ramp, 1 a vertical ramp, 2 rings of squared distance from
          // the centre over 8 wrapped at 256, others an 8x8 checkerboard of 230 and 25. The width
          // > 1 guard keeps a one-column picture from dividing by zero; its ramp is then 0.
          case 0: v = (x * 255) / (width > 1 ? width - 1 : 1); break;
          case 1: v = (y * 255) / (height > 1 ? height - 1 : 1); break;
          case 2: v = ((cx * cx + cy * cy) / 8) & 255; break;
          default: v = ((x / 8 + y / 8) & 1) ? 230 : 25; break;
        }
        // Cells of 13x11 pixels whose column and row indices sum to a multiple of 5 are inverted.
        if (((x / 13) + (y / 11)) % 5 == 0) v = 255 - v;  // hard edges
        v += noise;
        // Clamped after the noise, e.g. 250 + 15 stores 255 and 5 - 16 stores 0.
        px[(static_cast<size_t>(y) * width + x) * components + c] =
            static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
      }
    }
  return px;
}

// pub must stay the first member: the library holds only a pointer to it, and OnError casts that
// pointer back to the whole struct to reach jump.
struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

inline void OnError(j_common_ptr cinfo) {
  ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  // Takes the place of the library's default error exit, which ends the process, with a jump back
  // to the setjmp in EncodeRaw or DecodeRaw.
  longjmp(err->jump, 1);
}
// Warnings and trace messages are dropped.
inline void OnMessage(j_common_ptr, int) {}

// Encodes; an empty result on failure. Only plain C data lives in this
// frame, so the error exit's long jump is safe.
inline bool EncodeRaw(const uint8_t* pixels, const EncodeOptions& o, unsigned char** out,
                      unsigned long* outSize) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  *out = nullptr;
  *outSize = 0;
  // setjmp returns 0 on the first pass; after OnError jumps back it returns 1, and the object is
  // destroyed before failure is reported. *out may then hold a partial buffer, which Encode frees.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, outSize);
  cinfo.image_width = static_cast<JDIMENSION>(o.width);
  cinfo.image_height = static_cast<JDIMENSION>(o.height);
  cinfo.input_components = o.components;
  // Three components go in as RGB; jpeg_set_defaults, which must follow the colour space, then
  // picks YCbCr for the file.
  cinfo.in_color_space = o.components == 1 ? JCS_GRAYSCALE : (o.components == 4 ? JCS_CMYK : JCS_RGB);
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, o.quality, TRUE);
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.optimize_coding = o.optimize ? TRUE : FALSE;
  // Sampling is set only for three or more components; with four, component 0 takes lumaH and
  // lumaV too and the others 1x1.
  if (o.components >= 3) {
    cinfo.comp_info[0].h_samp_factor = o.lumaH;
    cinfo.comp_info[0].v_samp_factor = o.lumaV;
    for (int i = 1; i < cinfo.num_components; ++i) {
      cinfo.comp_info[i].h_samp_factor = 1;
      cinfo.comp_info[i].v_samp_factor = 1;
    }
  }
  cinfo.restart_interval = static_cast<unsigned>(o.restartInterval);
  cinfo.arith_code = o.arithmetic ? TRUE : FALSE;
  // One sequential scan per component over coefficients 0..63 with no successive approximation;
  // four entries cover up to four components. The array is static, so every call writes the same
  // storage.
  static jpeg_scan_info scans[4];
  if (o.separateScans) {
    for (int i = 0; i < cinfo.num_components; ++i) {
      scans[i].comps_in_scan = 1;
      scans[i].component_index[0] = i;
      scans[i].Ss = 0;
      scans[i].Se = 63;
      scans[i].Ah = 0;
      scans[i].Al = 0;
    }
    cinfo.scan_info = scans;
    cinfo.num_scans = cinfo.num_components;
  }
  // Progression replaces any scan script set above with the library's own.
  if (o.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  int stride = o.width * o.components;
  while (cinfo.next_scanline < cinfo.image_height) {
    // Rows go in one at a time, each width * components bytes after the last; the cast only meets
    // the library's non-const row type.
    JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<size_t>(cinfo.next_scanline) * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

inline std::vector<uint8_t> Encode(const uint8_t* pixels, const EncodeOptions& o) {
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> result;
  // Copies into a vector on success; buf is freed either way, including a partial buffer left by a
  // failed encode.
  if (EncodeRaw(pixels, o, &buf, &size)) result.assign(buf, buf + size);
  std::free(buf);
  return result;
}

inline std::vector<uint8_t> Encode(const EncodeOptions& o, uint32_t seed = 1) {
  // Encodes the picture MakePicture gives for the options' size and components and this seed.
  std::vector<uint8_t> px = MakePicture(o.width, o.height, o.components, seed);
  return Encode(px.data(), o);
}

struct Reference {
  int width = 0, height = 0, components = 0;
  // Holds width * height * components bytes with no row padding.
  std::vector<uint8_t> pixels;  // top row first, components per pixel
};

// fancy = false: plain upsampling (chroma repeated), as the game's decoder.
inline bool DecodeRaw(const uint8_t* data, size_t size, bool fancy, bool islow, uint8_t* out,
                      size_t outSize, int* width, int* height, int* components) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  // islow false picks the library's fastest DCT instead.
  cinfo.dct_method = islow ? JDCT_ISLOW : JDCT_FASTEST;
  cinfo.do_fancy_upsampling = fancy ? TRUE : FALSE;
  // Output is grey for one-component files and RGB for all others.
  cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *width = static_cast<int>(cinfo.output_width);
  *height = static_cast<int>(cinfo.output_height);
  *components = cinfo.output_components;
  size_t stride = static_cast<size_t>(*width) * *components;
  // With no buffer, or one smaller than the picture, only the sizes are reported and decoding is
  // abandoned with jpeg_abort_decompress; the call still returns true.
  if (out && stride * *height <= outSize) {
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = out + stride * cinfo.output_scanline;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
  } else {
    jpeg_abort_decompress(&cinfo);
  }
  jpeg_destroy_decompress(&cinfo);
  return true;
}

inline bool Decode(const std::vector<uint8_t>& file, Reference* ref, bool fancy = false,
                   bool islow = true) {
  int w = 0, h = 0, c = 0;
  // Two passes: the first, with no buffer, learns the output size; the second decodes into pixels
  // sized from it, e.g. 16 x 16 x 3 = 768 bytes.
  if (!DecodeRaw(file.data(), file.size(), fancy, islow, nullptr, 0, &w, &h, &c)) return false;
  ref->width = w;
  ref->height = h;
  ref->components = c;
  ref->pixels.assign(static_cast<size_t>(w) * h * c, 0);
  return DecodeRaw(file.data(), file.size(), fancy, islow, ref->pixels.data(), ref->pixels.size(),
                   &w, &h, &c);
}

}  // namespace jpeg_oracle
