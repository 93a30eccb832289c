// Platforms without a mapping of their own read every file.
#include "platform/mapped_file.h"

namespace platform {

std::unique_ptr<MappedFile> map_file(std::FILE*) { return nullptr; }

}  // namespace platform
