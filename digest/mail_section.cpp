#include <algorithm>

#include "digest/digest.h"
#include "digest/texts.h"

namespace digest {

namespace {

// State of one mail section; starts afresh at every entry to the mail system.
struct MailSection {
  bool list_mode = false;    // the lines are rows of a mail list
  bool reading = false;      // a mail is expected or being shown
  bool header_seen = false;  // its header row has been read
  bool via_gateway = false;  // its sender field names the gateway
  std::string sender;        // sender of the current mail
  std::string subject;       // subject of the current mail, or the last one read
};

constexpr std::string_view kGateway = "INET GATE";
constexpr std::string_view kFrom = "From: ";

void append_mail_line(DigestTexts& texts, std::string_view prefix, std::string_view subject,
                      std::string_view sender) {
  constexpr std::string_view kBy = " --from ";
  std::string& out = texts.mail_text;
  const size_t size = out.size() + prefix.size() + subject.size() + kBy.size() + sender.size() + 1;
  // Once one line is left out, every later one is too: the lines kept are
  // the first ones, in the order of the log.
  if (texts.mail_left_out || size > texts.mail_bound) {
    texts.mail_left_out = true;
    return;
  }
  // Grown as usual, but never past the bound.
  if (size > out.capacity() && texts.mail_bound != SIZE_MAX)
    out.reserve(std::min(texts.mail_bound, std::max(size, 2 * out.capacity())));
  out.append(prefix).append(subject).append(kBy).append(sender).push_back('\n');
  texts.mail_seen = true;
  if (texts.mail_out && out.size() >= texts.mail_out_part) {
    texts.mail_out(out);
    out.clear();
  }
}

std::string_view bytes_between(std::string_view text, size_t from, size_t to) {
  if (from >= text.size()) return {};
  return text.substr(from, to - from);
}

void take_list_row(std::string_view text, DigestTexts& texts) {
  if (!begins_with_number(text) || text.size() <= 29 || text[29] != 'B') return;
  std::string_view sender = bytes_between(text, 6, 16);
  std::string_view subject = bytes_between(text, 31, 31 + 39);
  while (!subject.empty() && subject.back() == ' ') subject.remove_suffix(1);
  append_mail_line(texts, "B:", subject, sender);
}

void take_header_row(std::string_view text, MailSection& s) {
  if (!begins_with_number(text)) return;
  s.header_seen = true;
  s.sender.assign(bytes_between(text, 4, 14));
  s.via_gateway = s.sender.starts_with(kGateway);
}

// A gateway mail's real sender: a quoted name loses its quotes and what follows.
std::string gateway_sender(std::string_view value) {
  if (!value.empty() && value.front() == '"') value.remove_prefix(1);
  size_t quote = value.find('"');
  if (quote != std::string_view::npos) value = value.substr(0, quote);
  return std::string(value);
}

void take_mail_row(std::string_view text, MailSection& s, DigestTexts& texts) {
  if (s.via_gateway && line_begins_exact(text, kFrom)) {
    s.sender = gateway_sender(text.substr(kFrom.size()));
    append_mail_line(texts, "", s.subject, s.sender);
    s.reading = s.header_seen = false;
    return;
  }
  std::string_view subject_key = texts::kSubjectRow;
  if (!line_begins_exact(text, subject_key)) return;
  s.subject.assign(text.substr(subject_key.size()));
  if (s.via_gateway) return;  // the digest line waits for the "From: " row
  append_mail_line(texts, "", s.subject, s.sender);
  s.reading = s.header_seen = false;
}

}  // namespace

void scan_mail_section(textscan::TextReader& log, DigestTexts& texts) {
  MailSection s;
  textscan::TextLine line;
  while (log.next_line(kMailBuffer, line)) {
    std::string_view text = line.text();
    if (line_is(text, "/post")) {
      if (!log.next_line(kMailBuffer, line)) return;
    } else if (line_begins(text, "MAIL>go")) {
      if (line_is(text, "MAIL>go wurban")) scan_weather_section(log, texts);
      return;
    } else if (take_usage_time(text, texts)) {
    } else if (line_begins(text, "MAIL>read new") || line_begins_exact(text, "action:")) {
      s.reading = true;
      s.header_seen = false;
    } else if (line_is(text, "MAIL>list")) {
      s.list_mode = true;
    } else if (line_begins(text, "MAIL>down")) {
      s.list_mode = false;
    } else if (s.list_mode) {
      take_list_row(text, texts);
    } else if (s.reading && !s.header_seen) {
      take_header_row(text, s);
    } else if (s.reading) {
      take_mail_row(text, s, texts);
    }
  }
}

}  // namespace digest
