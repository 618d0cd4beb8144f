// A host that loads a plug-in library, makes and opens its effect, renders
// one block and unloads the library, CYCLES times, closing the effect first
// or (with "skip-close") never: as plug-in scanners do. It then lives on,
// as a scanner does, until it has no more threads than before the first
// load (for at most 10 s): a thread of the library left running in its
// unmapped code crashes it meanwhile. It prints how many threads are left.
// With MAX_GROWTH_KB it fails (exit 5) when, from the tenth cycle to the
// last, the memory its allocator hands out or its mapped address space grew
// by more than that. Both are the program's own as it sees them, under an
// emulator too; resident memory is not there: qemu's user-mode emulator
// keeps the code it translated from each load in the process, some 10 MB a
// cycle for a while, where the program's own memory stays flat.
//
// unload_host PLUGIN CYCLES close|skip-close [MAX_GROWTH_KB]

#include "platform/vst/AEffect.h"

#include <dirent.h>
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

intptr_t Host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The bytes the allocator has handed out and not had back, in kB.
long AllocatedKb()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

// The size of every mapping of the process's address space, in kB.
long MappedKb()
{
    unsigned long long bytes = 0;
    if (FILE* maps = std::fopen("/proc/self/maps", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, maps)) {
            unsigned long long from = 0, to = 0;
            if (std::sscanf(line, "%llx-%llx", &from, &to) == 2)
                bytes += to - from;
            // A line longer than the buffer: the rest is no new mapping.
            while (!std::strchr(line, '\n') && std::fgets(line, sizeof line, maps)) {
            }
        }
        std::fclose(maps);
    }
    return static_cast<long>(bytes / 1024);
}

int ThreadCount()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return 2;
    const long maxGrowthKb = argc == 5 ? std::atol(argv[4]) : -1;
    long allocatedAtTen = 0, mappedAtTen = 0;
    const int cycles = std::atoi(argv[2]);
    const bool close = std::strcmp(argv[3], "close") == 0;
    const int before = ThreadCount();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "%s\n", dlerror());
            return 3;
        }
        auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain"));
        AEffect* effect = entry ? entry(Host) : nullptr;
        if (!effect) {
            std::fprintf(stderr, "no effect in cycle %d\n", cycle);
            return 4;
        }
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        effect->dispatcher(effect, effSetBlockSize, 0, 64, nullptr, 0.0f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        std::vector<std::vector<float>> buffers(static_cast<std::size_t>(effect->numInputs + effect->numOutputs),
                                                std::vector<float>(64, 0.25f));
        std::vector<float*> pointers;
        for (std::vector<float>& buffer : buffers)
            pointers.push_back(buffer.data());
        effect->processReplacing(effect, pointers.data(), pointers.data() + effect->numInputs, 64);
        if (close) {
            effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        }
        dlclose(library);
        if (cycle == 9) {
            allocatedAtTen = AllocatedKb();
            mappedAtTen = MappedKb();
        }
    }
    for (int wait = 0; wait < 1000 && ThreadCount() > before; ++wait)
        usleep(10000);
    std::printf("threads left %d\n", ThreadCount() - before);
    const long allocated = AllocatedKb() - allocatedAtTen, mapped = MappedKb() - mappedAtTen;
    if (maxGrowthKb >= 0 && (allocated > maxGrowthKb || mapped > maxGrowthKb)) {
        std::fprintf(stderr, "after the tenth cycle the allocated memory grew by %ld kB, the mapped by %ld kB\n",
                     allocated, mapped);
        return 5;
    }
    return 0;
}
