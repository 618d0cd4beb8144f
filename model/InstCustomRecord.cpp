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

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstAllIn.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/InstWirelessIn.h"
#include "model/ModelEngine.h"
#include "model/ModelPreferences.h"
#include "model/ModuleGuiPorts.h"
#include "model/ProgressCounter.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Resources.h"
#include "platform/TextException.h"

namespace {

constexpr WORD kInitialiseFlagVersion = 101;
constexpr BYTE kHasSyncId = 1;
constexpr BYTE kHasError = 2;
constexpr BYTE kNoPanelShown = 0;
constexpr BYTE kPropertiesShown = 1;
constexpr BYTE kPropertiesOverFrontPanel = 3;
constexpr BYTE kFrontPanelShown = 254;
constexpr short kInsertedOrderShift = 10000; // inserted receivers sort after the existing ones
constexpr BYTE kViewPinned = 1;
constexpr BYTE kViewExportExcluded = 2;
constexpr UINT kDuplicateGrowBytes = 1024;
constexpr UINT kArchiveBuffer = 4096;

// Each nested module record is read one call level deeper; a hostile file
// nested far beyond what any schematic needs would exhaust the stack.
constexpr LPCSTR kTooDeepText = "Schematic Load: modules nested deeper than %d levels";
thread_local int t_loadDepth = 0;

class LoadDepthScope {
public:
    LoadDepthScope()
    {
        if (t_loadDepth >= CInstCustom::kMaxLoadDepth) {
            CString text;
            text.Format(kTooDeepText, CInstCustom::kMaxLoadDepth);
            throw CTextException(text);
        }
        ++t_loadDepth;
    }
    ~LoadDepthScope() { --t_loadDepth; }
    LoadDepthScope(const LoadDepthScope&) = delete;
    LoadDepthScope& operator=(const LoadDepthScope&) = delete;
};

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
    if (!StepProgress(GetEngine(), true))
        return;
    // Classes derived from the module are written as plain modules.
    ar << kTypeId << m_zoom << m_viewX << m_viewY << m_label;
    SavePosition(ar, GetModelPreferences().savePositionsAsBytes);
    m_contents.Save(ar);
    ar << static_cast<int>(m_width) << static_cast<int>(m_height);
    ar << static_cast<BYTE>((m_syncId != 0 ? kHasSyncId : 0) | (m_hasError ? kHasError : 0));
    if (m_syncId != 0)
        ar << m_syncId;
    ar << GetGuiMode();
    SavePortSets(ar);
    ar << static_cast<BYTE>((m_propertiesPinned ? kViewPinned : 0) | (m_exportExcluded ? kViewExportExcluded : 0));
    if (IsShowingProperties())
        ar << m_propertiesShiftX << m_propertiesShiftY;
    bool initialise = IsShowingProperties();
    if (GetEngine())
        for (CInstAllIn* port : m_inPorts)
            initialise = initialise || port->IsPolyOrMonoStreamPort();
    ar << static_cast<BYTE>(initialise ? 1 : 0);
}

void CInstCustom::Load(CArchive& ar, WORD version)
{
    // A cancelled export ends the load where it stands; the exporter
    // discards what was read.
    if (!StepProgress(GetEngine(), true))
        return;
    const LoadDepthScope depth;
    ar >> m_zoom >> m_viewX >> m_viewY >> m_label;
    LoadPosition(ar, version);
    m_contents.Load(ar, version);
    if (IsProgressCancelled(GetEngine()))
        return;

    int width, height;
    BYTE flags;
    ar >> width >> height >> flags;
    m_width = width;
    m_height = height;
    if (flags & kHasSyncId)
        ar >> m_syncId;
    m_hasError = (flags & kHasError) != 0;

    BYTE guiMode;
    ar >> guiMode;
    LoadPortSets(ar, version);
    ApplyGuiMode(guiMode);

    BYTE viewFlags;
    ar >> viewFlags;
    m_propertiesPinned = (viewFlags & kViewPinned) != 0;
    m_exportExcluded = (viewFlags & kViewExportExcluded) != 0;
    if (IsShowingProperties())
        ar >> m_propertiesShiftX >> m_propertiesShiftY;

    SortPorts();
    {
        AdoptingTypesScope adopting(&CInstCustom::SetAdoptingTypes);
        UpdateInputTypes();
        UpdateOutputTypes();
    }
    Resize(static_cast<float>(GetGuiWidth()) + 2.0f, static_cast<float>(GetGuiHeight()));

    if (version >= kInitialiseFlagVersion) {
        BYTE initialise;
        ar >> initialise;
        if (initialise && GetEngine())
            QueueForInit();
    }
}

void CInstCustom::SavePortSets(CArchive& ar)
{
    const bool front = IsGuiPortsActive();
    ar << static_cast<BYTE>(front ? 1 : 0);
    if (front)
        m_guiPorts->Save(ar);
    const bool properties = IsPropertiesPortsActive();
    ar << static_cast<BYTE>(properties ? 1 : 0);
    if (properties)
        m_propertiesPorts->Save(ar);
}

void CInstCustom::LoadPortSets(CArchive& ar, WORD version)
{
    BYTE front;
    ar >> front;
    if (front) {
        ActivateGuiPorts();
        // A front-panel port inside keeps the set off, but its record is
        // still there to be read; the set waits until that port leaves.
        if (!m_guiPorts) {
            m_guiPorts = std::make_unique<CModuleGuiPorts>(this, false);
            m_guiPorts->MarkSuspended();
        }
        m_guiPorts->Load(ar, version);
        IModelEngine* engine = GetEngine();
        if (engine && !engine->IsLoading()) {
            CInstWirelessIn* receiver = m_guiPorts->GetWirelessIn();
            receiver->SetOrderIndex(static_cast<short>(receiver->GetOrderIndex() + kInsertedOrderShift));
        }
    }
    BYTE properties;
    ar >> properties;
    if (properties) {
        ActivatePropertiesPorts();
        if (!m_propertiesPorts) {
            m_propertiesPorts = std::make_unique<CModulePropertiesPorts>(this, false);
            m_propertiesPorts->MarkSuspended();
        }
        m_propertiesPorts->Load(ar, version);
    }
}

void CInstCustom::ApplyGuiMode(BYTE mode)
{
    m_frontPanelGui = nullptr;
    switch (mode) {
    case kNoPanelShown: m_currentGui = nullptr; break;
    case kPropertiesShown:
        m_currentGui = FindPropertiesGui();
        CreatePropertyGuis();
        break;
    case kPropertiesOverFrontPanel:
        m_currentGui = FindPropertiesGui();
        m_frontPanelGui = FindFrontPanelGui();
        CreatePropertyGuis();
        break;
    default:
        m_currentGui = FindFrontPanelGui();
        m_frontPanelGui = m_currentGui;
        break;
    }
}

BYTE CInstCustom::GetGuiMode() const
{
    if (!m_currentGui)
        return kNoPanelShown;
    if (m_currentGui->IsPropertiesPanel())
        return m_frontPanelGui ? kPropertiesOverFrontPanel : kPropertiesShown;
    return kFrontPanelShown;
}

CInst* CInstCustom::Duplicate(CInstCustom* target)
{
    IModelEngine* engine = target ? target->GetEngine() : nullptr;
    if (engine)
        engine->SuspendRedraws();
    struct ResumeRedraws {
        IModelEngine* engine;
        ~ResumeRedraws()
        {
            if (engine)
                engine->ResumeRedraws();
        }
    } resume{engine};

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
        auto created = std::make_unique<CInstCustom>(GetTypeId(), engine, target, m_x, m_y);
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
    // The copy shows what this module shows, with its own GUI ports.
    copy->m_frontPanelGui = m_frontPanelGui ? copy->FindFrontPanelGui() : nullptr;
    if (!m_currentGui)
        copy->m_currentGui = nullptr;
    else
        copy->m_currentGui = m_currentGui->IsPropertiesPanel() ? copy->FindPropertiesGui() : copy->FindFrontPanelGui();
    // Without a target nobody would own the copy: the caller takes it.
    return standalone ? standalone.release() : copy;
}

void CInstCustom::LoadModuleResource(int resourceId)
{
    IModelEngine* engine = GetEngine();
    const bool wasLoading = engine && engine->IsLoading();
    if (engine)
        engine->SetLoading(false);
    struct RestoreLoading {
        IModelEngine* engine;
        bool loading;
        ~RestoreLoading()
        {
            if (engine)
                engine->SetLoading(loading);
        }
    } restore{engine, wasLoading};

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
        // The module record itself, also for classes that read other
        // records through Load.
        CInstCustom::Load(ar, version);
    } catch (...) {
        // Nothing half-read stays in the module.
        m_guis.clear();
        m_currentGui = nullptr;
        m_frontPanelGui = nullptr;
        m_guiPorts.reset();
        m_propertiesPorts.reset();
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
