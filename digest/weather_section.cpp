/*
 * Condenses the weather part of a log into one text, with a block for each region kept. Four
 * states follow one another in a cycle: the first passes over lines until a region row comes, and
 * each of the others takes exactly one line. The end marker and the usage time are looked for
 * before the state matters, so the section can end in the middle of a block.
 */
#include "digest/digest.h"
#include "digest/texts.h"

namespace digest {

namespace {

// Reads the next word as "%s" does; empty when none is left.
std::string_view next_word(std::string_view text, size_t& pos) {
  while (pos < text.size() && is_c_space(text[pos])) ++pos;
  size_t start = pos;
  while (pos < text.size() && !is_c_space(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

bool is_region_row(std::string_view text) {
  std::string_view suffix = texts::kRegionSuffix;
  // The length test comes first because substr(4) throws on a line shorter than four bytes.
  return text.size() >= 10 && text.substr(4, suffix.size()) == suffix;
}

}  // namespace

void scan_weather_section(textscan::TextReader& log, DigestTexts& texts) {
  std::string& out = texts.weather_text;
  out.clear();
  texts.weather_left_out = false;
  bool keep = true;  // the forecast of this region is kept
  int block_state = 0;  // 0 region row, 1 forecast, 2 skipped row, 3 precipitation
  textscan::TextLine line;
  while (log.next_line(kWeatherBuffer, line)) {
    std::string_view text = line.text();
    if (line_begins(text, texts::kGoAnywhere)) return;
    take_usage_time(text, texts);
    size_t pos = 0;
    if (block_state == 0) {
      if (line_begins_exact(text, texts::kNationwide) || !is_region_row(text)) continue;
      std::string_view region = next_word(text, pos);
      std::string_view word = next_word(text, pos);
      // A region row without a second word ends the section; the text gathered so far stays.
      if (word.empty()) return;
      // A region's forecast is kept whole or not at all.
      keep = !texts.weather_left_out && out.size() < texts.weather_bound;
      // Once one region is left out, all later ones are too. The size is tested before a block is
      // added: with a bound of 100 and 99 bytes gathered, the next block still goes in whole and
      // passes the bound.
      texts.weather_left_out = !keep;
      if (keep) out.append(region).append(" ").append(word).append(" - ");
      block_state = 1;
    } else if (block_state == 1) {
      std::string_view w1 = next_word(text, pos);
      std::string_view w2 = next_word(text, pos);
      std::string_view w3 = next_word(text, pos);
      if (keep) out.append(w1).append(":").append(w2).append(" ").append(w3).push_back('\n');
      block_state = 2;
    } else if (block_state == 2) {
      block_state = 3;
    } else {
      while (pos < text.size() && text[pos] == ' ') ++pos;
      if (keep) out.append(texts::kRainLabel).append(text.substr(pos)).push_back('\n');
      block_state = 0;
    }
  }
}

}  // namespace digest
