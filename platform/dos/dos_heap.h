// The heap: the memory between the program's image and the end of the block
// DOS gave it.
#pragma once
#include <cstddef>

namespace dos_heap {

void* allocate(size_t size);
void release(void* p);
void* reallocate(void* p, size_t size);
// The end of the small blocks: what a child program can have lies past it,
// up to high, where the large blocks start (limit when there are none).
char* top();
char* high();
// The heap may not grow past limit (the memory block was shrunk or grown).
char* limit();
void set_limit(char* limit);

}  // namespace dos_heap
