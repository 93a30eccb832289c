// Input files opened so that opening never waits and reading always ends: a
// name may stand for a FIFO without a writer, a terminal or a device that
// never runs dry.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/file_open.h"

namespace platform {

enum class InputFiles {
  regular,          // files on a disk only
  regular_or_pipe,  // also a pipe, read as it comes (a script's process substitution)
};

// The file at path opened for reading in binary mode, or nullptr when it
// cannot be opened or is not of the accepted kind (a device, a directory, a
// FIFO where only regular files are accepted). Opening never waits for a
// FIFO's writer; the stream returned reads a pipe as usual, and a file
// without waiting: a file of the kernel's that would wait for what it holds
// ends where it has nothing more. form: how the name's bytes are read (see
// file_open.h).
std::FILE* open_input_file(const std::string& path, InputFiles accepted, NameText form = NameText::kArgument);

// The open stream reads a file on a disk, which can be read again from its start.
bool is_regular_file(std::FILE* file);

// The most text read from a file that a program should hold at once beyond
// its fixed buffers, before it reads the file again instead: where memory is
// plentiful, megabytes; on DOS, where the image, its buffers and everything
// else share less than 640 KB, a few kilobytes.
size_t held_text_bound();

// What a name stands for: a folder, something else (a file, a device), or
// nothing at all. A folder may be written with or without a separator at
// its end, with "." and ".." in it.
enum class PathKind { kNothing, kFolder, kOther };
PathKind path_kind(const std::string& path, NameText form = NameText::kArgument);
// The folder a name stands in: all before its last separator ("." for a
// name without one; the separators and the drive as the platform has them).
std::string folder_of_name(const std::string& path);
// A file's name in a folder, with the platform's separator between them.
std::string name_in_folder(const std::string& folder, const std::string& name);

}  // namespace platform
