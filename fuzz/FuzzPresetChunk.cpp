// A preset chunk as a host hands it back to the plug-in: the first byte
// says whether it is one program (odd) or the bank, the rest is the chunk,
// read by the manager of the preset schematic. A chunk the manager takes
// is written again, and that chunk must be taken too and written again
// byte for byte the same; otherwise the entry aborts.

#include "fuzz/FuzzPresetSchematic.h"
#include "fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

void FuzzPresetChunk(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const bool single = (data[0] & 1) != 0;
    CFuzzPresetSchematic schematic;
    if (!schematic.manager->SetChunk(data + 1, static_cast<int>(size - 1), single))
        return;
    const std::vector<BYTE> written = schematic.Chunk(single);
    if (!schematic.manager->SetChunk(written.data(), static_cast<int>(written.size()), single)) {
        std::fprintf(stderr, "the manager refuses the chunk it wrote\n");
        std::abort();
    }
    if (schematic.Chunk(single) != written) {
        std::fprintf(stderr, "a chunk read and written again differs\n");
        std::abort();
    }
}
