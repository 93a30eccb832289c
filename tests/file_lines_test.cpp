// The menu reader's lines and the information box's are cut by one line
// reader: from a file read in chunks they are the lines of the same bytes
// held in memory, for every way a line can end and wherever a chunk of the
// file ends, and a line that never ends takes no more memory than a short one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "launcher/core/file_lines.h"
#include "launcher/state/line_reader.h"

namespace {

std::FILE* file_with(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// Each line, with "*" after it when the reader finds bytes above ASCII in it.
std::vector<std::string> file_lines(const std::string& bytes, size_t chunk, size_t max_piece) {
  std::FILE* f = file_with(bytes);
  karvel::FileLines lines(f, chunk, max_piece);
  std::vector<std::string> out;
  for (std::string_view line; lines.next(line);) out.push_back(std::string(line) + (lines.ascii() ? "" : "*"));
  std::fclose(f);
  return out;
}

bool is_ascii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The lines as a C library's fgets into a buffer of max_piece + 1 bytes reads
// them from a file opened in text mode (a carriage return before a line feed
// is part of the line end), each cut at its first NUL.
std::vector<std::string> reference_lines(const std::string& bytes, size_t max_piece) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < bytes.size()) {
    std::string piece;
    bool ended = false;
    while (pos < bytes.size() && piece.size() < max_piece) {
      if (bytes[pos] == '\n') {
        ended = true;
        ++pos;
        break;
      }
      if (bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') {
        ended = true;
        pos += 2;
        break;
      }
      piece.push_back(bytes[pos++]);
    }
    (void)ended;
    const std::string text = piece.substr(0, piece.find('\0'));
    out.push_back(text + (is_ascii(text) ? "" : "*"));
  }
  return out;
}

std::vector<std::string> memory_lines(const std::string& bytes, size_t max_piece) {
  karvel::LineReader reader(max_piece);
  reader.set_bytes(bytes.data(), bytes.size(), false);
  std::vector<std::string> out;
  for (std::string_view line; reader.next(line) == karvel::LineReader::Step::line;)
    out.push_back(std::string(line) + (reader.ascii() ? "" : "*"));
  return out;
}

using namespace std::string_literals;

const std::string kCases[] = {
    "",
    "\n",
    "one\ntwo\n",
    "crlf\r\nends\r\n",
    "no final line end",
    "final cr kept\r",
    "lone\rcr\n",
    "\r\n\r\n\n",
    "nul\0cut\nnext\n"s,
    "\0\r\n\0\0\nafter\0"s,
    "caf\xc3\xa9\r\nplain\nshift\x82\xa0jis",
    "ascii\0\xe3 after the NUL\n\xe3\0\n"s,
    "twenty-three bytes long\n" + std::string(300, 'x') + "\r\n" + std::string(17, 'y'),
    // Around the piece length of the tests below (16): 15, 16 and 17 bytes,
    // with either line end, and a carriage return cut from its line feed.
    std::string(15, 'a') + "\n" + std::string(15, 'b') + "\r\n" + std::string(16, 'c') + "\n" +
        std::string(16, 'd') + "\r\n" + std::string(17, 'e') + "\n" + std::string(15, 'f') + "\r" +
        std::string(40, 'g'),
};

TEST(FileLines, SameLinesFromChunksAsFromMemoryAsFgetsReadsThem) {
  for (size_t max_piece : {size_t{16}, size_t{253}, karvel::FileLines::kMaxPiece})
    for (const std::string& bytes : kCases) {
      const auto want = reference_lines(bytes, max_piece);
      EXPECT_EQ(memory_lines(bytes, max_piece), want) << "piece " << max_piece << " input " << bytes;
      for (size_t chunk : {1, 2, 3, 7, 8, 9, 64, 1 << 16})
        EXPECT_EQ(file_lines(bytes, chunk, max_piece), want)
            << "chunk " << chunk << " piece " << max_piece << " input " << bytes;
    }
}

TEST(FileLines, ALineLongerThanAPieceIsReadInPiecesEachALine) {
  const size_t piece = karvel::FileLines::kMaxPiece;
  const std::string bytes = std::string(2 * piece + 5, 'x') + "\nafter\n";
  const auto lines = file_lines(bytes, karvel::FileLines::kChunk, piece);
  const std::vector<std::string> want = {std::string(piece, 'x'), std::string(piece, 'x'), "xxxxx", "after"};
  EXPECT_EQ(lines, want);
}

TEST(FileLines, BytesAfterANulStayInTheRawLine) {
  std::FILE* f = file_with("info=a\0b.txt\r\nnext\n"s);
  karvel::FileLines lines(f);
  std::string_view line;
  ASSERT_TRUE(lines.next(line));
  EXPECT_EQ(line, "info=a");
  EXPECT_EQ(lines.raw(), "info=a\0b.txt"s);
  std::fclose(f);
}

}  // namespace
