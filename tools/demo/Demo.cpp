// Demo of the core until the plug-in can render: stores a few values and a
// string through an archive into a memory file and reads them back.
#include "platform/Archive.h"

#include <cstdio>

int main()
{
    try {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar << WORD(160) << 44100 << 0.5f << CString("Quillmere");
            ar.Close();
        }
        const auto stored = static_cast<unsigned>(file.GetLength());

        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        WORD version;
        int rate;
        float gain;
        CString name;
        ar >> version >> rate >> gain >> name;

        std::printf("Quillmere core, 32-bit x86 build (pointer size %u bytes)\n", static_cast<unsigned>(sizeof(void*)));
        std::printf("archive of %u bytes: version %u, rate %d, gain %.2f, name \"%s\"\n", stored,
                    static_cast<unsigned>(version), rate, static_cast<double>(gain), name.GetString());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo failed: %s\n", e.what());
        return 1;
    }
}
