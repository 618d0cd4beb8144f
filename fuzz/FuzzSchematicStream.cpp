// The schematic stream of an exported plug-in, zipped or plain, read as the
// plug-in object reads it: unpacked once, then the plug-in header, the
// bitmap table, the schematic module's record and the two component paths,
// on an engine of its own without a host.

#include "engine/PluginStream.h"
#include "engine/Synth.h"
#include "engine/Vst2Synth.h"
#include "fuzz/FuzzTargets.h"
#include "model/BitmapTable.h"
#include "model/InstCustom.h"
#include "platform/TextException.h"

namespace {

void ReadHeaderFields(CArchive& ar)
{
    // The fields WritePluginStream writes before the bitmap table.
    short programs, parameters, day, month, year, writerVersion;
    CString uniqueId, name, vendor;
    BYTE synth, reserved, noCacheFiles;
    float zoom, reservedZoom;
    int vendorVersion, codeSizeLimit, rubyTimeout, triggerLimitMode;
    ar >> programs >> parameters >> uniqueId >> synth >> zoom >> reservedZoom;
    ar >> name >> vendor >> vendorVersion >> reserved;
    ar >> day >> month >> year >> writerVersion;
    ar >> noCacheFiles >> codeSizeLimit >> rubyTimeout >> triggerLimitMode;
}

void ReadPath(CArchive& ar)
{
    int count = 0;
    ar >> count;
    for (int i = 0, index; i < count; ++i)
        ar >> index;
}

} // namespace

void FuzzSchematicStream(const std::uint8_t* data, std::size_t size)
{
    auto stream = std::make_unique<CMemFile>();
    stream->Write(data, static_cast<UINT>(size));
    try {
        std::unique_ptr<CMemFile> plain = UnpackPluginStream(std::move(stream));
        ReadPluginStream(*plain, [](CArchive& ar) {
            ReadHeaderFields(ar);
            CSynth engine;
            engine.SetLoading(true);
            CBitmapTable bitmaps;
            bitmaps.Load(ar);
            short typeId;
            ar >> typeId;
            CInstCustom module(CVst2Synth::kSchematicModuleTypeId, &engine, engine.GetRootModule(),
                               CVst2Synth::kSchematicModulePosition, CVst2Synth::kSchematicModulePosition);
            module.Load(ar, CVst2Synth::kHeaderFileVersion);
            ReadPath(ar);
            ReadPath(ar);
        });
    } catch (const CArchiveException&) {
    } catch (const CTextException&) {
    }
}
