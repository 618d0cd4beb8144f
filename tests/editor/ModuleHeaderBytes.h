#pragma once

// The header of a module file of the current form, as a file of the given
// version holds it, for tests that read module files without a schematic.

#include "../support/ArchiveBytes.h"

#include "platform/Archive.h"
#include "platform/CString.h"

#include <vector>

namespace qmtest {

// A header of the current form as a file of the version holds it.
struct Header {
    short version = 160;
    const char* name = "Osc";
    std::vector<int> types{2, 6};
    const char* category = "";
    std::vector<const char*> tags{"Audio"};
    float width = 5, height = 6;
};

inline std::vector<BYTE> HeaderBytes(const Header& h)
{
    return SavedBytes([&](CArchive& ar) {
        ar << h.version << CString(h.name) << 2 << BYTE{7} << BYTE{7}; // two bytes of a reserved block
        ar << static_cast<int>(h.types.size());
        for (int type : h.types)
            ar << type;
        ar << BYTE{1};
        if (h.version < 156)
            ar << BYTE{0} << BYTE{0};
        ar << CString("help");
        if (h.version >= 91)
            ar << CString(h.category);
        if (h.version >= 115)
            ar << short{0};
        else if (h.version >= 100)
            ar << BYTE{0};
        if (h.version >= 122)
            ar << BYTE{1};
        if (h.version >= 123)
            ar << h.width << h.height;
        if (h.version >= 130) {
            ar << static_cast<int>(h.tags.size());
            for (const char* tag : h.tags)
                ar << CString(tag);
        }
    });
}

} // namespace qmtest
