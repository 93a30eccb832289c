// What DOS does not have: no mapping of files (every file is read), no
// second thread (the work is done in the caller's), no other program that
// could shorten a file while it is read.
#include "platform/helper_thread.h"
#include "platform/mapped_file.h"

namespace platform {

std::unique_ptr<MappedFile> map_file(std::FILE*) { return nullptr; }
int64_t regular_file_size(std::FILE*) { return -1; }
std::unique_ptr<HelperThread> make_helper_thread() { return nullptr; }

}  // namespace platform
