/*
 * Tests one log line by its bytes, so the scanners can choose what to do with it.
 */
#include <cstring>

#include "digest/digest.h"
#include "digest/texts.h"
#include "platform/ascii_compare.h"

namespace digest {

bool line_is(std::string_view text, std::string_view key) { return platform::same_any_case(text, key); }

bool line_begins(std::string_view text, std::string_view key) { return platform::begins_any_case(text, key); }

bool line_begins_exact(std::string_view text, std::string_view key) {
  return text.size() >= key.size() && std::memcmp(text.data(), key.data(), key.size()) == 0;
}

bool begins_with_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && is_c_space(text[i])) ++i;
  // At most one sign is skipped: " -5" passes, while "+-5" and a blank line do not.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

bool take_usage_time(std::string_view text, DigestTexts& texts) {
  std::string_view key = texts::kUsageTime;
  // A match proves text is at least as long as key, so substr below cannot throw.
  if (!line_begins_exact(text, key)) return false;
  // A plain byte count, as the service's 10-byte field was read.
  texts.access_time.assign(text.substr(key.size(), 10));
  return true;
}

}  // namespace digest
