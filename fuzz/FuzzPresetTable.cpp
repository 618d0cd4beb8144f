// The preset table text as the preset text component reads it, for the
// bank and for one program, into the preset schematic. A table the reader
// takes is written again, and that text must be taken too and written
// again the same; otherwise the entry aborts.

#include "fuzz/FuzzPresetSchematic.h"
#include "fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

CString Written(CFuzzPresetSchematic& schematic, bool single)
{
    CString text;
    CStringVector names;
    schematic.manager->WritePresetTable(text, names, single);
    return text;
}

} // namespace

void FuzzPresetTable(const std::uint8_t* data, std::size_t size)
{
    const CString table(std::string(reinterpret_cast<const char*>(data), size));
    for (const bool single : {false, true}) {
        CFuzzPresetSchematic schematic;
        CStringVector names;
        if (!schematic.manager->ReadPresetTable(table, names, single))
            continue;
        const CString written = Written(schematic, single);
        if (!schematic.manager->ReadPresetTable(written, names, single)) {
            std::fprintf(stderr, "the reader refuses the table it wrote:\n%s\n", written.GetString());
            std::abort();
        }
        if (Written(schematic, single) != written) {
            std::fprintf(stderr, "a table read and written again differs:\n%s\n", written.GetString());
            std::abort();
        }
    }
}
