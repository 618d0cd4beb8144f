// qmexample OUT.qms: writes the example plug-in schematic through the
// component model: a schematic module with one mono input port wired to one
// mono output port, saved as a plug-in stream with the example's plug-in
// header. qmexport turns it into a plug-in with one audio input and output.

#include "engine/PluginHeader.h"
#include "components/data/ports/InstAllIn.h"
#include "components/data/ports/InstAllOut.h"
#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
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
    CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
    module.SetLabel("Example");
    auto* in = static_cast<CInstAllIn*>(
        module.GetContents().AddComponent(module.CreateComponent(CInstAllIn::kTypeId, &engine, 2, 10)));
    auto* out = static_cast<CInstAllOut*>(
        module.GetContents().AddComponent(module.CreateComponent(CInstAllOut::kTypeId, &engine, 40, 10)));
    in->SetLabel("In");
    out->SetLabel("Out");
    in->SetOutputType(0, ctMono);
    out->SetInputType(0, ctMono);
    module.CreateLink(in, out, 0, 0);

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
