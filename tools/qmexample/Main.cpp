// qmexample OUT.qms: writes the example plug-in schematic through the
// component model: a schematic module in an engine, saved as a plug-in
// stream with the example's plug-in header. qmexport turns it into a plug-in.

#include "engine/PluginHeader.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "platform/File.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: qmexample OUT.qms\n", stderr);
        return 2;
    }
    CSynth engine;
    CInstCustom root(0, &engine, nullptr, 0, 0);
    CInstCustom module(0, &engine, &root, 10, 10);
    module.SetLabel("Example");

    CPluginHeader header;
    header.uniqueId = "abcd";
    header.name = "Quillmere Example";
    header.vendor = "Ostrelworks";
    header.vendorVersion = 1;

    try {
        CFile file(argv[1], CFile::modeCreate | CFile::modeWrite);
        CMemFile stream;
        WritePluginStream(stream, header, module);
        const auto length = static_cast<UINT>(stream.GetLength());
        BYTE* bytes = stream.Detach();
        file.Write(bytes, length);
        std::free(bytes);
        file.Close();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qmexample: %s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
