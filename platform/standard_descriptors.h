// Standard input, output and error that the caller left closed (`<&-`),
// each opened on the null device before the program opens anything of its
// own: otherwise the program's first file or pipe takes descriptor 0, 1 or
// 2, and is read as the answers or written with the messages.
#pragma once

namespace platform {

// Which of them were closed and now stand on the null device (bit n for
// descriptor n); -1 when one cannot be filled (no null device): the program
// must then end at once, since any file it opens would take its place.
int fill_closed_standard_descriptors();

}  // namespace platform
