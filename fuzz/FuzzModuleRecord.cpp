// A module record in the form of the built-in MODULE resources: an int32
// length, the 16-bit file version to read it with, the type id, then the
// record with every component and link in it. A record that loads is saved
// again.

#include "engine/Synth.h"
#include "fuzz/FuzzTargets.h"
#include "model/InstCustom.h"
#include "platform/Archive.h"
#include "platform/TextException.h"

void FuzzModuleRecord(const std::uint8_t* data, std::size_t size)
{
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
    CSynth engine;
    engine.SetLoading(true);
    CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
    try {
        CArchive ar(&file, CArchive::load, CArchive::kBufferSize);
        int length;
        WORD version;
        short typeId;
        ar >> length >> version >> typeId;
        module.Load(ar, version);
    } catch (const CArchiveException&) {
        return;
    } catch (const CTextException&) {
        return;
    }
    try {
        CMemFile saved;
        CArchive ar(&saved, CArchive::store);
        module.Save(ar);
        ar.Close();
    } catch (const CTextException&) {
        // "Schematic Save: ..." for what a record cannot hold
    }
}
