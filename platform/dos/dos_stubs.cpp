// What DOS does not have: no mapping of files (every file is read), no
// second thread (the work is done in the caller's).
#include "platform/helper_thread.h"
#include "platform/mapped_file.h"

namespace platform {

std::unique_ptr<MappedFile> map_file(std::FILE*) { return nullptr; }
std::unique_ptr<HelperThread> make_helper_thread() { return nullptr; }

}  // namespace platform
