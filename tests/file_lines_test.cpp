// The menu reader's lines are the lines the text reader gives whole, for
// every way a line can end and wherever a chunk of the file ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "launcher/core/file_lines.h"
#include "textscan/text_reader.h"

namespace {

std::FILE* file_with(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// Each line, with "*" after it when the reader finds bytes above ASCII in it.
std::vector<std::string> file_lines(const std::string& bytes, size_t chunk) {
  std::FILE* f = file_with(bytes);
  karvel::FileLines lines(f, chunk);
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

std::vector<std::string> whole_lines(const std::string& bytes) {
  std::FILE* f = file_with(bytes);
  textscan::TextReader reader(f, textscan::TextReader::kSmallChunk);
  std::vector<std::string> out;
  for (std::string raw; reader.next_whole_line(raw);) {
    const std::string text(textscan::TextLine{raw}.text());
    out.push_back(text + (is_ascii(text) ? "" : "*"));
  }
  std::fclose(f);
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
};

TEST(FileLines, SameLinesAsTheWholeLineReaderAtEveryChunkSizeAndTheirBytesAboveAscii) {
  for (const std::string& bytes : kCases)
    for (size_t chunk : {1, 2, 3, 7, 8, 9, 64, 1 << 16})
      EXPECT_EQ(file_lines(bytes, chunk), whole_lines(bytes)) << "chunk " << chunk << " input " << bytes;
}

}  // namespace
