// The Ruby component's record: a 16-bit file version, then the record as
// that version wrote it (code text, code area, pane heights, off flag,
// connector lists, saved Ruby state, markers). A record that loads is saved
// again. Its code runs as a loaded schematic's does, on the Ruby thread
// under the editor's time limit, and its state goes to doLoad.

#include "fuzz/FuzzSchematic.h"
#include "fuzz/FuzzTargets.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/TextException.h"
#include "ruby/InstRubyEdit.h"

namespace {

bool LoadRecord(CInstRubyEdit& component, const std::uint8_t* data, std::size_t size)
{
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
    try {
        CArchive ar(&file, CArchive::load, CArchive::kBufferSize);
        WORD version = 0;
        ar >> version;
        component.LoadData(ar, version);
        return true;
    } catch (const CArchiveException&) {
        return false;
    } catch (const CTextException&) {
        return false;
    }
}

} // namespace

void FuzzRubyRecord(const std::uint8_t* data, std::size_t size)
{
    CFuzzSchematic schematic;
    auto* component = schematic.Make<CInstRubyEdit>();
    if (LoadRecord(*component, data, size)) {
        CMemFile saved;
        CArchive ar(&saved, CArchive::store);
        component->SaveData(ar);
        ar.Close();
    }
    // The events the code scheduled go before the schematic does.
    schematic.engine.GetScheduler().DrainAll();
}
