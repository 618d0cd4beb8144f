#include "platform/ExecutableMemory.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>

bool AllocateExecutableBuffer(BYTE*& buffer, DWORD& capacity, DWORD size)
{
    if (size == 0) {
        FreeExecutableBuffer(buffer, capacity);
        return true;
    }
    // Anonymous pages come zeroed. They are mapped writable first and then
    // given execute rights, the way systems that watch mappings expect.
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    if (mprotect(memory, size, PROT_READ | PROT_WRITE | PROT_EXEC) != 0) {
        munmap(memory, size);
        return false;
    }
    if (buffer)
        std::memcpy(memory, buffer, std::min(size, capacity));
    FreeExecutableBuffer(buffer, capacity);
    buffer = static_cast<BYTE*>(memory);
    capacity = size;
    return true;
}

void FreeExecutableBuffer(BYTE*& buffer, DWORD& capacity)
{
    if (buffer)
        munmap(buffer, capacity);
    buffer = nullptr;
    capacity = 0;
}
