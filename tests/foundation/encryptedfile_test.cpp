// The cipher, the CRC and the enciphered file store, checked against the
// standard's known answer and an independent DES implementation.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/ocrc32.h"
#include "foundation/odes.h"
#include "foundation/oencryptedfile.h"
#include "foundation/ofilekeys.h"
#include "foundation/orandom.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes FromHex(const char* hex) {
  Bytes out;
  // Parses digit pairs; a trailing odd digit is dropped, since the loop needs both characters.
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out.push_back(static_cast<unsigned char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
  return out;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector.
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Independent DES-CBC with a zero initial vector over whole blocks.
Bytes OracleCbc(const char* key, const Bytes& in, bool encipher) {
  DES_cblock k;
  // Exactly 8 bytes are copied, so key must point to at least 8 bytes.
  std::memcpy(k, key, 8);
  DES_key_schedule schedule;
  // The unchecked setup ignores parity bits, like the key schedule under test.
  DES_set_key_unchecked(&k, &schedule);
  DES_cblock iv = {0};
  Bytes out(in.size());
  // Callers pass whole 8-byte blocks; the zero IV matches the cipher under test.
  DES_ncbc_encrypt(in.data(), out.data(), static_cast<long>(in.size()), &schedule, &iv,
                   encipher ? DES_ENCRYPT : DES_DECRYPT);
  return out;
}

// Bit by bit, from the definition: MSB first, start 0xFFFFFFFF, inverted.
uint32_t ReferenceCrc(const std::string& s) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char ch : s) {
    // Each byte enters at the top bits, since this CRC runs MSB first.
    crc ^= uint32_t(ch) << 24;
    for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return ~crc;
}

std::string Text(size_t n) {
  std::string s;
  // Deterministic letters stepping by 7 mod 26: "ahov" for n = 4.
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + (i * 7) % 26));
  return s;
}

// The three file keys every round-trip test runs with.
const char* const kKeys[] = {kLevelConfigKey, kOptionsKey, kSavedGameKey};

// Each test gets its own folder named after the test, emptied on SetUp.
class EncryptedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = "encfile_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // Owner permissions are restored before removal, so a folder a test left read-only can still
    // be deleted; the error_code overloads do not throw.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  std::string dir_;
};

}  // namespace

TEST(Des, KnownAnswer) {
  const Bytes key = FromHex("133457799BBCDFF1");
  const Bytes plain = FromHex("0123456789ABCDEF");
  unsigned char out[8], back[8];
  DesEncryptBlock(key.data(), plain.data(), out);
  EXPECT_EQ(FromHex("85E813540F0AB405"), Bytes(out, out + 8));
  DesDecryptBlock(key.data(), out, back);
  EXPECT_EQ(plain, Bytes(back, back + 8));
  // Parity bits do not matter.
  Bytes flipped = key;
  for (unsigned char& b : flipped) b ^= 1;
  DesEncryptBlock(flipped.data(), plain.data(), out);
  EXPECT_EQ(FromHex("85E813540F0AB405"), Bytes(out, out + 8));
}

TEST(Des, CbcMatchesIndependentImplementationBothWays) {
  for (const char* key : kKeys) {
    // Lengths 0 to 17 cover an empty text, partial blocks, exact blocks and a little over two.
    for (int len = 0; len <= 17; ++len) {
      const std::string text = Text(static_cast<size_t>(len));
      Bytes ours(static_cast<size_t>(len) + 8);
      int c = DesEncryptCbc(reinterpret_cast<const unsigned char*>(text.data()), len, ours.data(),
                            static_cast<int>(ours.size()), key);
      // The output is len rounded down to whole blocks plus one: 7 gives 8 and 8 gives 16, so the
      // last block always has room for the count byte.
      ASSERT_EQ(len - len % 8 + 8, c);
      ours.resize(static_cast<size_t>(c));
      // Theirs deciphers ours: the text, then the count in the last byte.
      Bytes plain = OracleCbc(key, ours, false);
      EXPECT_EQ(text, std::string(plain.begin(), plain.begin() + len)) << key << " " << len;
      EXPECT_EQ(len % 8, plain.back()) << key << " " << len;
      // Ours deciphers theirs.
      Bytes block(plain.size(), 0xA5);
      std::memcpy(block.data(), text.data(), text.size());
      block.back() = static_cast<unsigned char>(len % 8);
      Bytes theirs = OracleCbc(key, block, true);
      Bytes back(theirs.size());
      // DesDecryptCbc returns the text length from the count byte but writes the whole block,
      // filler and count included.
      EXPECT_EQ(len, DesDecryptCbc(theirs.data(), static_cast<int>(theirs.size()), back.data(),
                                   static_cast<int>(back.size()), key));
      EXPECT_EQ(block, back);
    }
  }
}

TEST(Des, CbcEdges) {
  unsigned char out[32] = {0};
  const unsigned char in[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // 9 bytes need 16, so a 15-byte buffer gives 0 and out stays all zero.
  EXPECT_EQ(0, DesEncryptCbc(in, 9, out, 15, kSavedGameKey));  // too small
  for (unsigned char b : out) EXPECT_EQ(0, b);
  EXPECT_EQ(16, DesEncryptCbc(in, 9, out, 16, kSavedGameKey));
  EXPECT_EQ(0, DesDecryptCbc(out, 7, out + 16, 16, kSavedGameKey));   // shorter than a block
  EXPECT_EQ(-1, DesDecryptCbc(out, 16, out + 16, 8, kSavedGameKey));  // no room
  // A trailing part of a block is ignored; in place works.
  EXPECT_EQ(9, DesDecryptCbc(out, 19, out, 19, kSavedGameKey));
  EXPECT_EQ(0, std::memcmp(in, out, 9));
}

TEST(Crc32, CheckValues) {
  struct Row {
    std::string text;
    uint32_t crc;
  };
  // The empty text gives 0: the start value 0xFFFFFFFF inverted with no bytes fed.
  const Row rows[] = {{"123456789", 0xFC891918u}, {"abc", 0x648CBB73u}, {"", 0u}};
  for (const Row& r : rows) EXPECT_EQ(r.crc, Crc32(r.text.data(), r.text.size())) << r.text;
  std::string all;
  // 31 is odd, so 256 consecutive i give every byte value; 600 bytes cover each one at least
  // twice.
  for (int i = 0; i < 600; ++i) all.push_back(static_cast<char>(i * 31));
  EXPECT_EQ(ReferenceCrc(all), Crc32(all.data(), all.size()));
  // Another polynomial rebuilds the table; the default comes back.
  EXPECT_NE(Crc32("abc", 3), Crc32("abc", 3, 0x1EDC6F41u));
  // The default polynomial is used again after the call above.
  EXPECT_EQ(0x648CBB73u, Crc32("abc", 3));
}

TEST_F(EncryptedFile, RoundTripAndSizes) {
  for (const char* key : kKeys) {
    for (size_t len : {0, 1, 7, 8, 9, 15, 16, 17, 1000, 20000}) {
      std::string text = Text(len);
      // An embedded NUL shows the length is carried by std::string, not by a terminator.
      if (len > 3) text[2] = '\0';  // any byte goes
      const std::string path = Path("f.dat");
      ASSERT_TRUE(SaveEncryptedFile(path.c_str(), text, key, 8));
      Bytes file = ReadBytes(path);
      // Ciphertext rounded to blocks plus a 4-byte CRC: length 9 gives 16 + 4 = 20.
      EXPECT_EQ(len - len % 8 + 8 + 4, file.size()) << len;
      const uint32_t crc = ReferenceCrc(text);
      // The CRC of the plain text is stored little-endian in the last four bytes.
      EXPECT_EQ(crc, uint32_t(file[file.size() - 4]) | uint32_t(file[file.size() - 3]) << 8 |
                         uint32_t(file[file.size() - 2]) << 16 | uint32_t(file[file.size() - 1]) << 24);
      Bytes plain = OracleCbc(key, Bytes(file.begin(), file.end() - 4), false);
      EXPECT_EQ(text, std::string(plain.begin(), plain.begin() + static_cast<long>(len)));
      std::string back = "unchanged";
      ASSERT_TRUE(LoadEncryptedFile(path.c_str(), &back, key, 8)) << len;
      EXPECT_EQ(text, back);
    }
  }
  std::string s;
  std::vector<std::string> sizes;
  // 8 and 9 bytes both need two blocks, 16 + 4 = 20; an empty text needs one, 8 + 4 = 12.
  for (size_t len : {8, 9, 0}) {
    ASSERT_TRUE(SaveEncryptedFile(Path("s").c_str(), Text(len), kOptionsKey));
    sizes.push_back(std::to_string(ReadBytes(Path("s")).size()));
  }
  EXPECT_EQ((std::vector<std::string>{"20", "20", "12"}), sizes);
}

TEST_F(EncryptedFile, ReadsFilesMadeByAnotherImplementation) {
  for (const char* key : kKeys) {
    for (int len = 0; len <= 17; ++len) {
      const std::string text = Text(static_cast<size_t>(len));
      // Filler byte 0x5C is arbitrary; only the count byte at the end is read.
      Bytes block(static_cast<size_t>(len - len % 8 + 8), 0x5C);
      std::memcpy(block.data(), text.data(), text.size());
      block.back() = static_cast<unsigned char>(len % 8);
      Bytes file = OracleCbc(key, block, true);
      const uint32_t crc = ReferenceCrc(text);
      // CRC appended little-endian, as the save writes it.
      for (int i = 0; i < 4; ++i) file.push_back(static_cast<unsigned char>(crc >> (8 * i)));
      WriteBytes(Path("o.dat"), file);
      std::string back = "x";
      ASSERT_TRUE(LoadEncryptedFile(Path("o.dat").c_str(), &back, key)) << key << " " << len;
      EXPECT_EQ(text, back);
    }
  }
}

TEST_F(EncryptedFile, DamagedFilesFailAndLeaveTheTextAlone) {
  const std::string text = "level = {\n\tspeed=1.500000\n}\nname=\"Ann\"\n";  // 39 bytes
  const std::string good = Path("good.dat");
  ASSERT_TRUE(SaveEncryptedFile(good.c_str(), text, kSavedGameKey));
  const Bytes file = ReadBytes(good);
  // 39 bytes become 40 of ciphertext (32 + 8) plus the 4-byte CRC.
  ASSERT_EQ(44u, file.size());

  // The last block deciphered, re-enciphered with a chosen count byte.
  auto withCount = [&](unsigned char count) {
    Bytes cipher(file.begin(), file.end() - 4);
    Bytes plain = OracleCbc(kSavedGameKey, cipher, false);
    plain.back() = count;
    Bytes out = OracleCbc(kSavedGameKey, plain, true);
    out.insert(out.end(), file.end() - 4, file.end());
    return out;
  };
  struct Row {
    const char* name;
    Bytes data;
    const char* key;
  };
  std::vector<Row> rows;
  rows.push_back({"wrong key", file, kOptionsKey});
  // Bits 0 and 77 fall in the first two blocks; 8 * 39 + 3 is in byte 39, the last ciphertext
  // byte.
  for (size_t bit : {0u, 77u, 8u * 39u + 3u}) {
    Bytes b = file;
    b[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
    rows.push_back({"flipped ciphertext bit", b, kSavedGameKey});
  }
  Bytes crc = file;
  // 0x40 flips one bit in the CRC's top byte.
  crc.back() ^= 0x40;
  rows.push_back({"flipped CRC byte", crc, kSavedGameKey});
  // Lengths below 4, the CRC alone, partial blocks, whole blocks with the wrong CRC, and one byte
  // short.
  for (size_t n : {0u, 3u, 4u, 11u, 20u, 43u}) rows.push_back({"truncated", Bytes(file.begin(), file.begin() + n), kSavedGameKey});
  rows.push_back({"four zero bytes", Bytes(4, 0), kSavedGameKey});
  rows.push_back({"eleven zero bytes", Bytes(11, 0), kSavedGameKey});
  Bytes extra = file;
  extra.push_back(0);
  rows.push_back({"one trailing byte", extra, kSavedGameKey});
  // The real count is 39 % 8 = 7; 8, 9 and 0xFF lie outside 0 to 7.
  rows.push_back({"count byte 9", withCount(9), kSavedGameKey});
  rows.push_back({"count byte 8", withCount(8), kSavedGameKey});
  rows.push_back({"count byte -1", withCount(0xFF), kSavedGameKey});

  for (const Row& r : rows) {
    WriteBytes(Path("bad.dat"), r.data);
    // Each failed load must leave the caller's string unchanged.
    std::string t = "caller's text";
    EXPECT_FALSE(LoadEncryptedFile(Path("bad.dat").c_str(), &t, r.key)) << r.name << " " << r.data.size();
    EXPECT_EQ("caller's text", t) << r.name;
  }
  // The same block re-enciphered with its own count (7) is a good file again,
  // so the rows above fail for the reason they name.
  WriteBytes(Path("c7.dat"), withCount(7));
  std::string t = "same";
  EXPECT_TRUE(LoadEncryptedFile(Path("c7.dat").c_str(), &t, kSavedGameKey));
  EXPECT_EQ(text, t);
  std::string missing = "kept";
  EXPECT_FALSE(LoadEncryptedFile(Path("nothing-here.dat").c_str(), &missing, kSavedGameKey));
  EXPECT_EQ("kept", missing);
}

TEST_F(EncryptedFile, FailedSaveKeepsTheOldFile) {
  // Folders on the path do not exist, so nothing can be created.
  EXPECT_FALSE(SaveEncryptedFile(Path("no/such/folder/x.dat").c_str(), "abc", kOptionsKey));
  // A folder in the way of the file: the save fails and the folder stays.
  std::filesystem::create_directories(Path("busy/inner"));
  EXPECT_FALSE(SaveEncryptedFile(Path("busy").c_str(), "abc", kOptionsKey));
  EXPECT_TRUE(std::filesystem::is_directory(Path("busy/inner")));
  // Nothing but the folder is left behind.
  size_t count = 0;
  for (auto& e : std::filesystem::directory_iterator(dir_)) {
    (void)e;
    ++count;
  }
  // Only the busy folder remains: no temporary file was left.
  EXPECT_EQ(1u, count);
}

// A disk that fills up half way through the save: the write fails, the
// result says so, and the old file is still whole.
TEST_F(EncryptedFile, FailedWriteKeepsTheOldFile) {
  const std::string path = Path("options.dat");
  ASSERT_TRUE(SaveEncryptedFile(path.c_str(), "volume=5\n", kOptionsKey));
  const Bytes before = ReadBytes(path);

  struct sigaction ignore = {}, old = {};
  // A write beyond RLIMIT_FSIZE raises SIGXFSZ, which would end the process; ignored, the write
  // fails instead.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = 64;  // bytes any file of this process may reach
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  // 500 bytes become 504 of ciphertext plus the CRC, far above the 64-byte limit.
  const bool saved_ok = SaveEncryptedFile(path.c_str(), Text(500), kOptionsKey);
  // Limit and handler are restored before the checks, so later file writes are not cut short.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);

  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(before, ReadBytes(path));
  std::string t;
  ASSERT_TRUE(LoadEncryptedFile(path.c_str(), &t, kOptionsKey));
  EXPECT_EQ("volume=5\n", t);
  size_t count = 0;
  for (auto& e : std::filesystem::directory_iterator(dir_)) {
    (void)e;
    ++count;
  }
  EXPECT_EQ(1u, count);  // no temporary file left behind
}

TEST_F(EncryptedFile, FailedSaveIntoReadOnlyFolderKeepsTheOldFile) {
  const std::string path = Path("ro/top.dat");
  std::filesystem::create_directories(Path("ro"));
  ASSERT_TRUE(SaveEncryptedFile(path.c_str(), "old", kOptionsKey));
  // The superuser ignores permission bits, so the folder could not block the save.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  // Read and search only: no file can be created or replaced in the folder.
  std::filesystem::permissions(Path("ro"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_FALSE(SaveEncryptedFile(path.c_str(), "new", kOptionsKey));
  // Restored so the load below and TearDown can work in the folder.
  std::filesystem::permissions(Path("ro"), std::filesystem::perms::owner_all);
  std::string t;
  ASSERT_TRUE(LoadEncryptedFile(path.c_str(), &t, kOptionsKey));
  EXPECT_EQ("old", t);
}

TEST_F(EncryptedFile, SavingLeavesTheGameRandomSequenceAlone) {
  // Seeds the generators so their states can be compared before and after the save.
  OSeedRandom(99);
  const uint32_t before = GameRandom().State();
  const uint32_t cosmetic = CosmeticRandom().State();
  // Text(16) fills two blocks exactly, so the last block is seven filler bytes and a count of 0.
  ASSERT_TRUE(SaveEncryptedFile(Path("r.dat").c_str(), Text(16), kSavedGameKey));  // needs filler
  EXPECT_EQ(before, GameRandom().State());
  EXPECT_EQ(cosmetic, CosmeticRandom().State());
}

TEST_F(EncryptedFile, PathsResolveWithoutRegardToCase) {
  std::filesystem::create_directories(Path("Data"));
  ASSERT_TRUE(SaveEncryptedFile(Path("Data/Bubbles.cfg").c_str(), "x=1\n", kLevelConfigKey));
  std::string t;
  // Different case and a backslash separator must still reach the file saved as Data/Bubbles.cfg.
  EXPECT_TRUE(LoadEncryptedFile((dir_ + "/DATA\\bubbles.cfg").c_str(), &t, kLevelConfigKey));
  EXPECT_EQ("x=1\n", t);
}
