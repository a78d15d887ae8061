// JPEG decoder: sequential Huffman-coded frames with 8-bit samples, grey or
// YCbCr (converted to RGB), chroma subsampling 4:4:4, 4:2:2 (2x1), 4:4:0
// (1x2) and 4:2:0 (2x2), restart intervals included. Progressive files are
// refused (Begin answers -1 with error code 0).
//
// The decoder hands out the picture one line per Decode call, top line
// first: grey lines of width bytes, colour lines of width * 4 bytes (R, G, B
// and a fourth byte that stays 0). Input comes through a TJPEG_Stream.
// Nothing here ever aborts the program: every failure, whatever the input,
// ends in a negative code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Abstract byte source of the decoder.
class TJPEG_Stream {
 public:
  virtual ~TJPEG_Stream();
  // Places up to maxBytes bytes in buffer and returns their number, or -1 on
  // a read error. Sets *endOfFile when the source is exhausted.
  virtual int Read(void* buffer, int maxBytes, bool* endOfFile) = 0;
};

// Byte source over a file (opened through the platform's path resolution).
class OJPEG_FileStream : public TJPEG_Stream {
 public:
  OJPEG_FileStream() = default;
  ~OJPEG_FileStream() override;
  OJPEG_FileStream(const OJPEG_FileStream&) = delete;
  OJPEG_FileStream& operator=(const OJPEG_FileStream&) = delete;

  bool Open(const char* path);
  void Close();
  int Read(void* buffer, int maxBytes, bool* endOfFile) override;

  bool IsOpen() const { return m_file != nullptr; }
  const std::string& GetPath() const { return m_path; }
  long GetPosition() const { return m_position; }

 private:
  FILE* m_file = nullptr;
  std::string m_path;
  long m_position = 0;
};

// Byte source over a block of memory the caller keeps alive.
class OJPEG_MemoryStream : public TJPEG_Stream {
 public:
  OJPEG_MemoryStream(const void* data, size_t size)
      : m_data(static_cast<const unsigned char*>(data)), m_size(data ? size : 0) {}
  int Read(void* buffer, int maxBytes, bool* endOfFile) override;

 private:
  const unsigned char* m_data;
  size_t m_size;
  size_t m_position = 0;
};

// Error codes of the decoder (GetError, and Begin/Decode's reasons).
enum {
  kJpegErrHuffmanCodes = -200,         // Huffman table with more than 255 codes (or an overfull code space)
  kJpegErrHuffmanSlot = -201,          // Huffman table class or number out of range
  kJpegErrHuffmanLength = -202,        // Huffman table segment length wrong
  kJpegErrQuantLength = -203,          // quantisation table segment length below 2
  kJpegErrQuantNumber = -204,          // quantisation table number 4 or more
  kJpegErrPrecision = -205,            // sample precision not 8 bits
  kJpegErrHeight = -206,               // height outside 1 to 8192
  kJpegErrWidth = -207,                // width outside 1 to 8192
  kJpegErrComponents = -208,           // more than 4 components
  kJpegErrFrameLength = -209,          // frame header length not 8 + 3 * components
  kJpegErrSkipLength = -210,           // skipped segment with a length below 2
  kJpegErrRestartLength = -211,        // restart interval segment length not 4
  kJpegErrScanHeader = -212,           // scan header length or component count wrong
  kJpegErrScanComponent = -213,        // scan component not in the frame
  kJpegErrArithmetic = -215,           // arithmetic coding
  kJpegErrMarker = -216,               // marker not allowed here
  kJpegErrNoStart = -217,              // no start-of-image marker
  kJpegErrFrameType = -218,            // frame type not supported
  kJpegErrQuantShort = -219,           // quantisation table segment shorter than its tables
  kJpegErrAllocations = -221,          // more than 100 allocations
  kJpegErrQuantMissing = -222,         // a scan component's quantisation table is missing
  kJpegErrHuffmanMissing = -223,       // a scan component's Huffman table is missing
  kJpegErrColourFormat = -225,         // component count other than 1 or 3
  kJpegErrSampling = -226,             // sampling factors not supported
  kJpegErrData = -227,                 // bad entropy-coded data; Decode's result after a failure
  kJpegErrRestart = -228,              // restart marker missing or out of sequence
  kJpegErrBlocks = -229,               // more than 6144 blocks in an MCU row
  kJpegErrRead = -232,                 // the stream reported a read error
  kJpegErrMemory = -233,               // out of memory
};

class TJPEG_Decoder {
 public:
  static constexpr int kMaxSize = 8192;
  static constexpr int kMaxAllocations = 100;
  static constexpr int kMaxBlocksPerRow = 6144;
  static constexpr int kInputSize = 4096;
  static constexpr int kInputSpare = 128;

  TJPEG_Decoder();
  ~TJPEG_Decoder();
  TJPEG_Decoder(const TJPEG_Decoder&) = delete;
  TJPEG_Decoder& operator=(const TJPEG_Decoder&) = delete;

  // 0 when lines can be decoded, -1 otherwise (GetError tells why; 0 for a
  // progressive file).
  int Begin(TJPEG_Stream* stream);
  // 0 with the next line (valid until the next call); 1 when every line has
  // been delivered; -1 when not begun or after a failure; -227 when decoding
  // fails now. The stream is unbound whenever the result is not 0.
  int Decode(void** line, unsigned* lineBytes);

  int GetError() const { return m_error; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetComponentCount() const { return m_componentCount; }
  int GetBytesPerPixel() const { return m_bytesPerPixel; }

 private:
  struct Component {
    int id = 0;
    int h = 0, v = 0;       // sampling factors
    int quant = 0;          // quantisation table number
    int dcTable = 0, acTable = 0;
    int predictor = 0;
    int inScan = 0;
  };
  struct HuffTable {
    bool defined = false;
    uint8_t counts[17] = {};
    uint8_t symbols[256] = {};
    int symbolCount = 0;
    // First level, indexed by the next 8 bits: >= 0 is (length << 8) | symbol
    // for codes of up to 8 bits; -1 no code; <= -2 the tree node -(entry + 2)
    // for longer codes.
    int16_t look[256];
    // Long codes: one-bit branches, pairs of entries per node; an entry
    // >= 0 is a symbol, -1 nothing, <= -2 the next node as above.
    int16_t* tree = nullptr;
    // AC tables: a code and its value together within the next 8 bits, as
    // (value << 8) | (run << 4) | bits used; 0 when they do not fit.
    int16_t fastAc[256];
  };

  struct Failure {
    int code;
  };
  [[noreturn]] static void Fail(int code) { throw Failure{code}; }

  void ReleaseAll();
  void* Allocate(size_t bytes);
  void Reset(TJPEG_Stream* stream);
  void Unbind() { m_stream = nullptr; }

  // input
  void Refill();
  int GetByteSlow();
  int GetByte() { return m_inPos < m_inEnd ? m_input[m_inPos++] : GetByteSlow(); }
  int Get16();
  void Skip(int count);

  // headers
  void FindStart();
  int NextMarker();
  void ReadHuffmanTables();
  void ReadQuantTables();
  void ReadRestartInterval();
  void ReadFrame(int marker);
  void ChooseLayout();
  void AllocateBuffers();
  void BuildColourTables();
  void StartScan();
  void BuildHuffman(HuffTable& table);

  // entropy decoding
  void FillBits();
  int DecodeLong(const HuffTable& table, int entry);
  void ProcessRestart();
  void DecodeBlock(Component& c, int16_t* block, uint8_t* end);
  void DecodeMcuRow();
  void ConvertLines(int lineInRow);

  TJPEG_Stream* m_stream = nullptr;
  alignas(8) unsigned char m_input[kInputSize + kInputSpare];
  int m_inPos = 0, m_inEnd = 0;
  bool m_streamEnded = false;
  bool m_fillToggle = false;

  uint64_t m_bits = 0;  // the next bits, at the top
  int m_bitCount = 0;
  int m_marker = 0;     // a marker met in the entropy-coded data, 0 none
  bool m_pendingFF = false;  // the FF of the next marker has been read

  int m_width = 0, m_height = 0;
  int m_frameComponents = 0;
  int m_componentCount = 0;
  Component m_comp[4];
  bool m_progressive = false;

  uint16_t m_quant[4][64];  // natural order
  bool m_quantDefined[4];
  HuffTable m_huff[8];

  int m_scanCount = 0;
  int m_scanOrder[4] = {};
  int m_spectralStart = 0, m_spectralEnd = 0, m_approxHigh = 0, m_approxLow = 0;

  int m_restartInterval = 0, m_restartsLeft = 0, m_nextRestart = 0;
  int m_eobRun = 0;

  int m_kind = 0;
  int m_blocksPerMcu = 0;
  int m_mcuWidth = 0, m_mcuHeight = 0;
  int m_mcusPerRow = 0, m_mcuRows = 0;
  int16_t* m_blocks = nullptr;   // the coefficient blocks of one MCU
  uint8_t* m_blockEnd = nullptr; // per block: how far its content reaches (zigzag)
  uint8_t* m_plane[3] = {};      // samples of one MCU row per component
  int m_planeStride[3] = {};

  int m_bytesPerPixel = 0;
  int m_lineBytes = 0;
  uint8_t* m_line[2] = {};
  void (*m_inverseDct)(const int16_t*, uint8_t*, int) = nullptr;
  bool m_vectorCode = false;
  int m_linesBuffered = 0, m_linesLeft = 0;

  int m_crR[256], m_cbB[256], m_crG[256], m_cbG[256];
  static constexpr int kRangeOffset = 384;
  static constexpr int kRangeSize = 1024;
  uint8_t m_range[kRangeSize];

  void* m_allocations[kMaxAllocations];
  int m_allocationCount = 0;

  int m_error = 0;
  bool m_ready = false;
};

// A whole decoded picture.
struct OJpegImage {
  int width = 0, height = 0;
  int components = 0;      // 1 grey, 3 colour
  int bytesPerPixel = 0;   // 1 grey, 4 colour (R, G, B, 0)
  int pitch = 0;           // width * bytesPerPixel
  // Rows bottom row first, as bitmaps and textures keep them.
  std::vector<unsigned char> pixels;
};

// Decodes a whole picture. False on any failure (then *error, when given,
// holds the decoder's code; 0 for a progressive file).
bool DecodeJpeg(TJPEG_Stream* stream, OJpegImage* image, int* error = nullptr);
bool DecodeJpegBuffer(const void* data, size_t size, OJpegImage* image, int* error = nullptr);
bool DecodeJpegFile(const char* path, OJpegImage* image, int* error = nullptr);

// For tests: the inverse DCT of one block of dequantised coefficients
// (natural order) into 8 rows of 8 samples, by the plain code or by the
// vector code. False when the vector code cannot run on this processor.
bool JpegInverseDctForTest(const int16_t* coefficients, uint8_t* out, int stride, bool vector);
// For tests and measurements: whether decoders begun from now on may use the
// processor's vector unit (on by default; the results are the same).
void JpegSetVectorCode(bool enabled);
