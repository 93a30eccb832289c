// What the demo's screen may show, for the end-to-end tests in a terminal
// and in the console under wine alike.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "tests/sjis_helper.h"

// The UTF-8 characters of a text, one string each.
inline std::vector<std::string> utf8_characters(const std::string& utf8_text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < utf8_text.size();) {
    auto b = static_cast<unsigned char>(utf8_text[i]);
    size_t n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
    out.push_back(utf8_text.substr(i, n));
    i += n;
  }
  return out;
}

// Every character other than ASCII that the demo's screen may show: those
// of its menu file (pattern and captions), of its information file, and the
// frames and markers.
inline std::set<std::string> demo_characters(const std::string& source_dir) {
  std::string texts = utf8(read_file_bytes(source_dir + "/examples/karvel-demo.sh")) +
                      utf8(read_file_bytes(source_dir + "/examples/karvel-info.txt")) + "┌┐└┘─│├┤《》ν";
  std::set<std::string> chars;
  for (const auto& c : utf8_characters(texts))
    if (c.size() > 1) chars.insert(c);
  return chars;
}

// Row 0 of the demo as a user should see it, up to the clock: the pattern's
// row with the timer text ("Next Timer 10:03") at column cols - 35 over it.
// A character of the pattern that the timer text or the clock cuts shows
// its other half as a blank.
inline std::string demo_row0_before_clock(int cols, const std::string& timer) {
  const std::string pattern = sjis("karvel・・・・");
  std::string row;
  while (row.size() < static_cast<size_t>(cols)) row += pattern;
  row.resize(static_cast<size_t>(cols - 1));
  std::vector<char> over(row.size(), 0);
  for (size_t i = 0; i < timer.size(); ++i) {
    row[static_cast<size_t>(cols - 35) + i] = timer[i];
    over[static_cast<size_t>(cols - 35) + i] = 1;
  }
  const size_t clock = static_cast<size_t>(cols - 15);
  std::string shown;
  for (size_t i = 0; i < clock;) {
    const bool two = static_cast<unsigned char>(pattern[i % pattern.size()]) >= 0x81;
    if (!two) {
      shown += row[i++];
      continue;
    }
    const bool whole = i + 1 < clock && !over[i] && !over[i + 1];
    if (whole) {
      shown += utf8(row.substr(i, 2));
    } else {
      for (size_t j = i; j < i + 2 && j < clock; ++j) shown += over[j] ? row[j] : ' ';
    }
    i += 2;
  }
  return shown;
}
