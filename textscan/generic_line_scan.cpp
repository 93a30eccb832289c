// Processors without kernels of their own use the portable loop.
#include "textscan/line_scan.h"

namespace textscan {

BlockScan cpu_block_scan(ScanKernel) { return nullptr; }

}  // namespace textscan
