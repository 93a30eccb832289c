// Fixtures read best in UTF-8; the programs see them as CP932 bytes.
#pragma once
#include <string>
#include <string_view>

std::string sjis(std::string_view utf8);
// Lines joined with CR LF after each, as the original files were written.
std::string crlf_lines(std::initializer_list<std::string_view> utf8_lines);
// A file under the test's own temporary folder, written with the bytes.
std::string write_temp_file(const std::string& name, std::string_view bytes);
std::string read_file_bytes(const std::string& path);
std::string temp_dir();
// CP932 bytes shown as UTF-8, for readable failures.
std::string utf8(std::string_view cp932);
// s n times over: a key pressed n times, a run of lines.
std::string repeat(const std::string& s, int n);
// The caption of the i-th item of a long generated menu: "Item 007".
std::string item_caption(int i);
