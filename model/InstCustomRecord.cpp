// The module record (little-endian), after the 16-bit type id that the
// creator of the module reads:
//   zoom, view x, view y       float32 each
//   label                      archive string
//   x, y                       bytes before file version 121, else 16 bits
//   contents                   the contents record (ModuleContentsRecord.cpp)
//   width, height              int32
//   flags                      BYTE: 1 a sync id follows, 2 error mark
//   sync id                    int16, when flags bit 0 is set
//   GUI mode                   BYTE: 0 box, 1 properties, 3 properties over
//                              the front panel, other values the front panel
//   front-panel ports          BYTE, then the port set's record when non-zero
//   properties ports           BYTE, then the port set's record when non-zero
//   view flags                 BYTE: 1 properties pinned, 2 left out of exports
//   properties shift x, y      BYTEs, only while a properties panel is shown
//   initialise after load      BYTE, from file version 101
//
// A built-in MODULE resource holds an int32 length, the 16-bit file version
// it is read with, the type id 1 and a module record.

#include "components/data/ports/InstAllIn.h"
#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/ModelPreferences.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Resources.h"
#include "platform/TextException.h"

namespace {

constexpr WORD kInitialiseFlagVersion = 101;
constexpr BYTE kHasSyncId = 1;
constexpr BYTE kHasError = 2;
constexpr BYTE kNoPanelShown = 0;
constexpr BYTE kViewPinned = 1;
constexpr BYTE kViewExportExcluded = 2;
constexpr UINT kDuplicateGrowBytes = 1024;
constexpr UINT kArchiveBuffer = 4096;

constexpr LPCSTR kPortSetsText =
    "Module load: module \"%s\" keeps a panel port set, which this version cannot read yet";
constexpr LPCSTR kResourceMissingText = "Built-in module %d not found";
constexpr LPCSTR kResourceDamagedText = "Built-in module %d cannot be loaded";

// Clears its flag whatever way the scope ends.
class AdoptingTypesScope {
public:
    explicit AdoptingTypesScope(void (*set)(bool)) : m_set(set) { m_set(true); }
    ~AdoptingTypesScope() { m_set(false); }

private:
    void (*m_set)(bool);
};

} // namespace

void CInstCustom::Save(CArchive& ar)
{
    // Classes derived from the module are written as plain modules.
    ar << kTypeId << m_zoom << m_viewX << m_viewY << m_label;
    SavePosition(ar, GetModelPreferences().savePositionsAsBytes);
    m_contents.Save(ar);
    ar << static_cast<int>(m_width) << static_cast<int>(m_height);
    ar << static_cast<BYTE>((m_syncId != 0 ? kHasSyncId : 0) | (m_hasError ? kHasError : 0));
    if (m_syncId != 0)
        ar << m_syncId;
    ar << kNoPanelShown;
    ar << BYTE{0} << BYTE{0}; // no port set is on
    ar << static_cast<BYTE>((m_propertiesPinned ? kViewPinned : 0) | (m_exportExcluded ? kViewExportExcluded : 0));
    bool initialise = false;
    if (GetSynth())
        for (CInstAllIn* port : m_inPorts)
            initialise = initialise || port->IsPolyOrMonoStreamPort();
    ar << static_cast<BYTE>(initialise ? 1 : 0);
}

void CInstCustom::Load(CArchive& ar, WORD version)
{
    ar >> m_zoom >> m_viewX >> m_viewY >> m_label;
    LoadPosition(ar, version);
    m_contents.Load(ar, version);

    int width, height;
    BYTE flags;
    ar >> width >> height >> flags;
    m_width = width;
    m_height = height;
    if (flags & kHasSyncId)
        ar >> m_syncId;
    m_hasError = (flags & kHasError) != 0;

    BYTE guiMode, frontPanelPorts, propertiesPorts;
    ar >> guiMode >> frontPanelPorts;
    if (frontPanelPorts == 0)
        ar >> propertiesPorts;
    if (frontPanelPorts != 0 || propertiesPorts != 0) {
        CString text;
        text.Format(kPortSetsText, m_label.GetString());
        throw CTextException(text);
    }
    // No module panel exists yet, so every GUI mode shows the box.
    (void)guiMode;

    BYTE viewFlags;
    ar >> viewFlags;
    m_propertiesPinned = (viewFlags & kViewPinned) != 0;
    m_exportExcluded = (viewFlags & kViewExportExcluded) != 0;

    SortPorts();
    {
        AdoptingTypesScope adopting(&CInstCustom::SetAdoptingTypes);
        UpdateInputTypes();
        UpdateOutputTypes();
    }
    Resize(static_cast<float>(m_width + 2), static_cast<float>(m_height));

    if (version >= kInitialiseFlagVersion) {
        BYTE initialise;
        ar >> initialise;
        if (initialise && GetSynth())
            QueueForInit();
    }
}

CInst* CInstCustom::Duplicate(CInstCustom* target)
{
    CSynth* synth = target ? target->GetSynth() : nullptr;
    if (synth)
        synth->SuspendRedraws();
    struct ResumeRedraws {
        CSynth* synth;
        ~ResumeRedraws()
        {
            if (synth)
                synth->ResumeRedraws();
        }
    } resume{synth};

    // The copy is read back as the current version, which holds 16-bit
    // positions whatever the byte-position preference asks of files.
    CMemFile file(kDuplicateGrowBytes);
    {
        const ModelPreferences preferences = GetModelPreferences();
        ModelPreferences wordPositions = preferences;
        wordPositions.savePositionsAsBytes = false;
        SetModelPreferences(wordPositions);
        struct RestorePreferences {
            ModelPreferences values;
            ~RestorePreferences() { SetModelPreferences(values); }
        } restore{preferences};
        CArchive store(&file, CArchive::store, kArchiveBuffer);
        Save(store);
        store.Close();
    }

    CInstCustom* copy;
    std::unique_ptr<CInstCustom> standalone;
    if (target) {
        auto created = std::make_unique<CInstCustom>(GetTypeId(), synth, target, m_x, m_y);
        copy = static_cast<CInstCustom*>(target->GetContents().AddComponent(std::move(created)));
    } else {
        standalone = std::make_unique<CInstCustom>(0, nullptr, nullptr, 0, 0);
        copy = standalone.get();
    }

    file.SeekToBegin();
    CArchive load(&file, CArchive::load, kArchiveBuffer);
    short typeId;
    load >> typeId;
    copy->Load(load, kCurrentFileVersion);
    copy->SetLabel(m_label);
    copy->Initialise();
    // Without a target nobody would own the copy: the caller takes it.
    return standalone ? standalone.release() : copy;
}

void CInstCustom::LoadModuleResource(int resourceId)
{
    CSynth* synth = GetSynth();
    const bool wasLoading = synth && synth->IsLoading();
    if (synth)
        synth->SetLoading(false);
    struct RestoreLoading {
        CSynth* synth;
        bool loading;
        ~RestoreLoading()
        {
            if (synth)
                synth->SetLoading(loading);
        }
    } restore{synth, wasLoading};

    HRSRC resource = FindResource(nullptr, resourceId, "MODULE");
    CString text;
    if (!resource) {
        text.Format(kResourceMissingText, resourceId);
        throw CTextException(text);
    }
    const void* bytes = LockResource(LoadResource(nullptr, resource));
    const DWORD size = SizeofResource(nullptr, resource);
    if (!bytes) {
        text.Format(kResourceDamagedText, resourceId);
        throw CTextException(text);
    }

    // Read only: the file has no growth and nothing writes to it.
    CMemFile file(static_cast<BYTE*>(const_cast<void*>(bytes)), size);
    CArchive ar(&file, CArchive::load, kArchiveBuffer);
    try {
        int length;
        WORD version;
        short typeId;
        ar >> length >> version >> typeId;
        Load(ar, version);
    } catch (...) {
        // Nothing half-read stays in the module.
        m_inPorts.clear();
        m_outPorts.clear();
        m_inputs.clear();
        m_outputs.clear();
        m_contents.Clear();
        throw;
    }
    m_syncId = 0;
    Initialise();
}
