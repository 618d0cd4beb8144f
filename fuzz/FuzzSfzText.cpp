// The text of an SFZ instrument. Its samples and includes are looked for in
// a folder that does not exist. Devices and FIFOs are refused by the parser
// as no regular files; a text that names a process or kernel file is
// skipped, since some of those look regular and wait for input.

#include "components/media/SfzParser.h"
#include "fuzz/FuzzTargets.h"

#include <string>

void FuzzSfzText(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* blocking : {"proc", "sys"})
        if (text.find(blocking) != std::string::npos)
            return;
    sfz::CSfzParser parser;
    parser.ParseString(CString(text.data(), static_cast<int>(text.size())), "/qm-fuzz-no-such-folder/");
    for (const sfz::SfzRegion& region : parser.GetRegions())
        (void)region.sample.GetLength();
}
