// Platforms without a helper of their own do the work in the caller's thread.
#include "platform/helper_thread.h"

namespace platform {

std::unique_ptr<HelperThread> make_helper_thread() { return nullptr; }

}  // namespace platform
