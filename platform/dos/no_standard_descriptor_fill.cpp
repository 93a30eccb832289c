// DOS opens handles 0 to 4 for every program and no shell of it closes them.
#include "platform/standard_descriptors.h"

namespace platform {

int fill_closed_standard_descriptors() { return 0; }

}  // namespace platform
