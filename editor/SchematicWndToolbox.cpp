// The schematic window and the toolbox: entries inserted or dragged from
// the toolbox, components placed by id or from a module file, the
// selection dropped on the toolbox, and the toolbox's entries made from
// the selection.

#include "editor/SchematicWnd.h"

#include "editor/actions/ActionDropItems.h"
#include "editor/actions/WirelessUpkeep.h"
#include "editor/library/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxItem.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/Inst.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "ruby/InstRubyEdit.h"

#include <algorithm>

using namespace Gdiplus;

namespace {

// Connector types (their ids) that placement ids name.
constexpr int kPolyType = 5;
constexpr int kMonoType = 6;
constexpr int kViewType = 7;
constexpr int kTriggerType = 9;
constexpr int kBitmapType = 16;
constexpr int kStreamType = 39;
constexpr int kValueType = 51;
// Below this a placement id is a module output port for the type -id - this.
constexpr int kPortPlacementBase = -2000;

// The library module that shows a connector type's values; null for a type without one.
const char* ReadoutModuleName(int connectorType)
{
    switch (connectorType) {
    case kMonoType:
    case kStreamType: return "Mono Readout";
    case kPolyType: return "Poly Readout";
    case kTriggerType: return "Trigger Counter";
    case kBitmapType: return "Display Window";
    default: return nullptr;
    }
}

// The types placed by id level with the point; the others two grid units higher.
bool PlacedLevel(int typeId)
{
    return typeId == 11 || typeId == 29 || typeId == 88 || typeId == 236 || typeId == 406;
}

// Whether component lies in module or in a module below it. The run
// state remembers plain pointers; a component deleted since is in none.
bool LiesIn(CInstCustom* module, const CInst* component)
{
    CModuleContents& contents = module->GetContents();
    if (contents.Contains(component))
        return true;
    for (int i = 0; i < contents.GetComponentCount(); ++i) {
        CInst* child = contents.GetComponent(i);
        if (child && child->IsCustom() && LiesIn(static_cast<CInstCustom*>(child), component))
            return true;
    }
    return false;
}

} // namespace

void CSchematicWnd::ShowRefusedItem(const CGOToolboxItem& item)
{
    const CString why =
        m_model.CanCreateToolboxItem(item) == 0 ? m_model.GetCreateRefusal(item.GetTypeId()) : CString();
    if (why.IsEmpty())
        return;
    m_noticeTitle = item.GetName() + " not placed";
    m_noticeHint = why;
    SendHelpText(m_noticeHint, m_noticeTitle);
}

void CSchematicWnd::SetToolbox(CToolbox* toolbox)
{
    if (toolbox == m_toolbox)
        return;
    m_toolbox = toolbox;
    if (toolbox)
        toolbox->AttachSchematicWnd(this);
}

void CSchematicWnd::DropToolboxItems(const std::vector<CGOToolboxItem*>& items)
{
    if (!m_editing || items.empty())
        return;
    // No recovery copy while the new components are not yet a step.
    const bool wasClean = m_recoveryClean;
    m_recoveryClean = true;
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    const CRect clientRect(client);
    std::vector<CModuleRef> created;
    for (const CGOToolboxItem* item : items) {
        CModuleRef handle = m_model.InsertFromToolbox(clientRect, item);
        if (handle.IsEmpty())
            continue;
        // Initialised as while loading, so that nothing redraws half made.
        InitialiseQuietly(handle);
        created.push_back(handle);
    }
    if (created.empty())
        m_recoveryClean = wasClean; // nothing changed
    CommitPlacedItems(created);
}

void CSchematicWnd::DropToolboxItemsAt(const std::vector<CGOToolboxItem*>& items, CPoint point)
{
    if (!m_editing || items.empty())
        return;
    m_model.SetInsertPointAt(PointF(static_cast<float>(point.x), static_cast<float>(point.y)));
    DropToolboxItems(items);
}

void CSchematicWnd::CommitPlacedItems(const std::vector<CModuleRef>& items)
{
    if (items.empty())
        return;
    DoAction(std::make_unique<CActionDropItems>(&m_model, items, 0.0f, 0.0f));
    m_model.AddToSelection(items, false);
    if (m_toolbox)
        for (const CModuleRef& item : items)
            if (!item.IsModule())
                m_toolbox->AddTypeToRecent(item.GetTypeId());
    RedrawSchematic();
    if (m_toolbox)
        m_toolbox->GetListPanel().Redraw();
}

CModuleRef CSchematicWnd::PlaceComponent(PointF point, int placementId, CInstCustom* module)
{
    CInstCustom* target = module ? module : m_model.GetShownModule();
    if (!target)
        return CModuleRef();
    const float z = m_model.GetZoom();
    if (placementId > 0) {
        const float offset = PlacedLevel(placementId) ? 0.0f : 2 * z;
        const PointF at(point.X, offset > point.Y ? 0.0f : point.Y - offset);
        return m_model.CreateComponentAt(at, placementId, target);
    }
    if (placementId == -kViewType || placementId == -kValueType) {
        const CModuleRef ruby = m_model.CreateComponentAt(point, CInstRubyEdit::kTypeId, target);
        // Connector 0: its first input, or its first output without inputs.
        if (!ruby.IsEmpty() && ruby.GetConnectorCount() > 0)
            ruby.SetConnectorType(0, -placementId);
        return ruby;
    }
    if (placementId < kPortPlacementBase) {
        // Ports belong to a module below the top one.
        CSynth* synth = m_model.GetSynth();
        if (!synth || target == synth->GetRootModule())
            return CModuleRef();
        const CModuleRef port = m_model.CreateComponentAt(point, CInstAllOut::kTypeId, target);
        if (!port.IsEmpty())
            port.SetConnectorType(0, kPortPlacementBase - placementId);
        return port;
    }
    const char* name = placementId < 0 ? ReadoutModuleName(-placementId) : nullptr;
    CGOToolboxItem* readout = m_toolbox && name ? m_toolbox->FindSystemModuleByName(name) : nullptr;
    if (!readout)
        return CModuleRef();
    return m_model.CreateFromToolboxItem(PointF(point.X + z, point.Y - z), readout, target);
}

CModuleRef CSchematicWnd::PlaceModuleFile(PointF point, const CString& path, CInstCustom* module)
{
    CModule entry;
    WORD version = 0;
    if (!entry.LoadFromFile(path, false, version))
        return CModuleRef();
    CModuleRef made = m_model.CreateModuleFromFile(point, &entry, module);
    if (!made.IsEmpty())
        InitialiseQuietly(made);
    return made;
}

bool CSchematicWnd::DropSelectionOnToolbox(CPoint point)
{
    if (!m_toolbox || !m_hWnd || !m_toolbox->GetListPanel().GetSafeHwnd() || !m_model.AnySelectedIsModule())
        return false;
    POINT screen{point.x, point.y};
    ClientToScreen(&screen);
    RECT list{};
    m_toolbox->GetListPanel().GetWindowRect(&list);
    if (!CRect(list).PtInRect(CPoint(screen.x, screen.y)))
        return false;
    const std::size_t before = m_toolbox->GetLibrary().size();
    m_toolbox->AddModulesToLibrary(m_model.GetSelection());
    return m_toolbox->GetLibrary().size() > before;
}

void CSchematicWnd::ToggleToolboxSelectionItems()
{
    CSynth* synth = m_model.GetSynth();
    if (!synth)
        return;
    CSynthRunState& state = synth->GetRunState();
    // The components whose entries were made last; collecting the
    // selection's replaces them.
    std::vector<CModuleRef> remembered;
    for (CInst* component : state.m_selectionComponents)
        if (synth->GetRootModule() && LiesIn(synth->GetRootModule(), component))
            remembered.emplace_back(component);
    auto show = [&](const std::vector<CModuleRef>& components) {
        if (m_toolbox)
            m_toolbox->ShowSelectionItems(components);
        state.m_editorByte = components.empty() ? 0 : 1; // the run state's shown-in-the-toolbox flag
    };
    bool shown = false;
    if (!m_model.GetSelection().empty()) {
        const std::vector<CModuleRef> fresh = m_model.CollectDistinctComponents(m_model.GetSelection());
        const bool same = remembered.size() == fresh.size()
                          && std::all_of(remembered.begin(), remembered.end(), [&fresh](const CModuleRef& old) {
                                 return std::any_of(fresh.begin(), fresh.end(), [&old](const CModuleRef& now) {
                                     return now == old || (!now.IsModule() && now.GetTypeId() == old.GetTypeId())
                                            || now.CanSyncWith(old);
                                 });
                             });
        if (!same) {
            show(fresh);
            shown = true;
        }
    }
    if (!shown) {
        if (m_toolbox && m_toolbox->IsShowingSelectionItems()) {
            m_toolbox->ClearSelectionItems();
            state.m_editorByte = 0;
        } else if (!remembered.empty()) {
            show(remembered);
        }
    }
    if (m_toolbox)
        m_toolbox->UpdateSelectionMode();
}

void CSchematicWnd::FeedToolboxSelectionItems()
{
    CSynth* synth = m_model.GetSynth();
    if (!m_toolbox || !synth)
        return;
    CSynthRunState& state = synth->GetRunState();
    if (state.m_editorByte != 0) {
        // The engine's entries, less the components deleted since.
        std::vector<CModuleRef> shown;
        for (CInst* component : state.m_selectionComponents)
            if (synth->GetRootModule() && LiesIn(synth->GetRootModule(), component))
                shown.emplace_back(component);
        m_toolbox->ShowSelectionItems(shown);
    } else if (m_toolbox->IsShowingSelectionItems()) {
        m_toolbox->ClearSelectionItems();
    } else {
        return; // the library shows, as it should: its search and scroll stay
    }
    m_toolbox->UpdateSelectionMode();
    m_toolbox->RefreshList(true);
    m_toolbox->GetListPanel().Redraw();
}
