// Processors without kernels of their own use the portable loop.
#include "platform/line_scan.h"

namespace platform {

BlockScan cpu_block_scan(ScanKernel) { return nullptr; }

}  // namespace platform
