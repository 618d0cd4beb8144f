// Creating components in a module, which component types a module may
// still receive, the commands of the selection's command bar, and the
// copies of an action for a module's synchronised copies.

#include "editor/SchematicModifier.h"

#include "editor/actions/Action.h"
#include "editor/library/Module.h"
#include "editor/toolbox/ToolboxItem.h"
#include "engine/PluginExport.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Component types named by the creation rules.
enum : int {
    // CanCreateType limits each of these: the MIDI, ASIO, DirectSound and goal-progress types to
    // one per engine, the help, preset, delay and plug-in info types to one per sub-module.
    kVstMidiInput = 6,
    kAsioInput = 158,
    kAsioOutput = 160,
    kDirectSoundOutput = 169,
    kModuleHelp = 170,
    kPresetManager = 190,
    kDelayCompensation = 453,
    kDirectSoundInput = 552,
    kPluginInfo = 607,
    kGoalProgress = 1072,
};

// The module port components: the plain input and output ports and the
// typed ports of older files.
bool IsModulePortType(int type)
{
    // A type listed here can be created only inside a sub-module, in any number; CanCreateType
    // tests this before its switch.
    static constexpr int kPorts[] = {
        CInstAllIn::kTypeId,  2, 3, 23, 60, 73, 75, 80, 82, 91, 112, 114, 122, 135, // inputs
        CInstAllOut::kTypeId, 4, 5, 24, 61, 74, 76, 81, 83, 92, 113, 115, 123, 136, // outputs
    };
    return std::find(std::begin(kPorts), std::end(kPorts), type) != std::end(kPorts);
}

bool IsWirelessType(int type)
{
    return type == CInstWirelessOut::kTypeId || type == CInstWirelessOut::kUpwardTypeId
           || type == CInstWirelessIn::kTypeId;
}

// A component of the type among the module's own components (not below them).
bool HoldsType(CInstCustom* module, int type)
{
    CModuleContents& contents = module->GetContents();
    for (int i = 0; i < contents.GetComponentCount(); ++i)
        if (CInst* c = contents.GetComponent(i); c && c->GetTypeId() == type)
            return true;
    return false;
}

// The command kind is the index into this table, so the order of the entries must follow the
// values of the kinds. An entry added or moved alone would give the later commands wrong names and
// text ids.
const struct {
    const char* name;
    int textId;
} kCommandTexts[] = {
    {"Delete", 17053},
    {"Set Name", 17060},
    {"Move Into Module", 17057},
    {"Make Module", 17056},
    {"Link Selected", 17052},
    {"Add to Toolbox", 17051},
    {"Properties", 17036},
    {"Property", 17044},
    {"Toggle Front Panel", 17040},
    {"Toggle Minimize", 17039},
    {"Toggle Show in Parent", 17046},
    {"Toggle Edit Panel", 17038},
    {"Create VST/VSTi", 17035},
    {"Create Standalone", 17034},
    {"Focus Mode", 17074},
};

bool IsCommandKind(int kind)
{
    // Guards the table lookups: GetCommandAt returns -1 for no command, and that must not be used
    // as an index.
    return kind >= 0 && kind < static_cast<int>(std::size(kCommandTexts));
}

// The modules below top (top included, its inside not when it is target)
// that share target's sync id, depth first in module order.
void CollectSyncedCopies(CInst* top, const CModuleRef& target, int id, std::vector<CModuleRef>& copies)
{
    const CModuleRef handle(top);
    CInstCustom* module = handle.GetModule();
    // The walk stops at the target itself, so neither it nor a module nested in it is collected as
    // a copy.
    if (!module || handle == target)
        return;
    // A match is added before its contents are walked, so an outer copy comes ahead of copies
    // nested inside it.
    if (module->GetSyncId() == id)
        copies.push_back(handle);
    CModuleContents& contents = module->GetContents();
    for (int i = 0; i < contents.GetComponentCount(); ++i)
        CollectSyncedCopies(contents.GetComponent(i), target, id, copies);
}

} // namespace

// ---- Creating ------------------------------------------------------------------------------

PointF CSchematicModifier::LimitCreationPoint(const PointF& point, float lowestX) const
{
    // The area's far edge at the shown module's zoom.
    const float limit = kGridLimit * GetZoom();
    // The lower bounds are applied last and win over the limit. Only the point is limited here;
    // the size of the component is not known until it exists, so KeepInsideArea corrects the far
    // edges afterwards.
    return PointF(std::max(std::min(point.X, limit), lowestX), std::max(std::min(point.Y, limit), 0.0f));
}

void CSchematicModifier::KeepInsideArea(CModuleRef& created, CInstCustom* target) const
{
    target->SortPorts();
    const RectF r = created.GetGridRect();
    // Only the right and bottom edges are tested, in whole grid units. A right edge 3 units past
    // the limit gives dx = -3, a move to the left; a component that fits gets 0 and stays.
    const int right = static_cast<int>(r.X + r.Width), bottom = static_cast<int>(r.Y + r.Height);
    const int dx = right > kGridLimit ? kGridLimit - right : 0;
    const int dy = bottom > kGridLimit ? kGridLimit - bottom : 0;
    if (dx != 0 || dy != 0)
        created.MoveBy(dx, dy, 0);
}

CModuleRef CSchematicModifier::CreateComponentAt(const PointF& point, int typeId, CInstCustom* target)
{
    // Without a target the component goes into the shown module; with neither, the caller gets an
    // empty handle.
    if (!target)
        target = GetShownModule();
    if (!target)
        return CModuleRef();
    const float z = target->GetZoom();
    // The lowest x is one grid unit at the target's zoom, which keeps the component off the left
    // edge; y may go down to 0.
    const PointF p = LimitCreationPoint(point, z);
    CModuleRef created(target->CreateComponentAt(std::trunc(p.X), std::trunc(p.Y), static_cast<short>(typeId), z));
    if (created.IsEmpty())
        return created;
    // A wireless component starts with the label and connector type held in m_wirelessLabel and
    // m_wirelessType. Both are set before KeepInsideArea measures the component.
    if (IsWirelessType(typeId)) {
        CInst* c = created.GetComponent();
        c->SetLabel(m_wirelessLabel);
        // Connector 0: a transmitter's input, a receiver's output.
        if (c->GetInputCount() > 0)
            c->SetInputType(0, m_wirelessType);
        else if (c->GetOutputCount() > 0)
            c->SetOutputType(0, m_wirelessType);
    }
    KeepInsideArea(created, target);
    return created;
}

CModuleRef CSchematicModifier::CreateModuleFromFile(const PointF& point, CModule* item, CInstCustom* target)
{
    if (!target)
        target = GetShownModule();
    if (!item || !target)
        return CModuleRef();
    const float z = target->GetZoom();
    // Same path as CreateComponentAt, but a module keeps two grid units free at the left instead
    // of one, and its position is not truncated here.
    const PointF p = LimitCreationPoint(point, 2 * z);
    CModuleRef created(item->CreateInstance(target, p.X, p.Y, z));
    if (!created.IsEmpty())
        KeepInsideArea(created, target);
    return created;
}

CModuleRef CSchematicModifier::CreateFromToolboxItem(const PointF& point, const CGOToolboxItem* item,
                                                     CInstCustom* target)
{
    if (!item)
        return CModuleRef();
    // A module entry takes precedence: the item's type id is read only when there is none.
    if (CModule* entry = item->GetModuleEntry())
        return CreateModuleFromFile(point, entry, target);
    return CreateComponentAt(point, item->GetTypeId(), target);
}

CModuleRef CSchematicModifier::InsertFromToolbox(const CRect& clientRect, const CGOToolboxItem* item,
                                                 CInstCustom* target)
{
    const float z = GetZoom();
    const PointF o = GetViewOffset();
    const RectF visible(clientRect.left + o.X, clientRect.top + o.Y, static_cast<float>(clientRect.Width()),
                        static_cast<float>(clientRect.Height()));
    // m_insertPoint is kept in grid units, so it stays valid when the zoom changes; here it
    // becomes pixels, to compare with the visible part of the schematic.
    PointF p(m_insertPoint.X * z, m_insertPoint.Y * z);
    if (!visible.Contains(p)) {
        // A point off either side starts a new row, 6 units in from the left and 10 units down. At
        // zoom 10 in a view of 400 by 300 pixels at the origin, (450, 50) becomes (60, 150).
        if (p.X < visible.X || p.X >= visible.GetRight()) {
            p.X = visible.X + 6 * z;
            p.Y += 10 * z;
        }
        // This test must follow the one for x, because a new row may itself fall below the view:
        // (450, 250) first becomes (60, 350), then (60, 60).
        if (p.Y < visible.Y || p.Y >= visible.GetBottom())
            p.Y = visible.Y + 6 * z;
    }
    CModuleRef created = CreateFromToolboxItem(p, item, target);
    // The next insertion goes to the right of this component with a gap of 4 units: at zoom 10, x
    // = 60 and a width of 8 units give (60 + 80 + 40) / 10 = 18. After a failed creation the point
    // stays as it was.
    if (!created.IsEmpty())
        m_insertPoint = PointF((p.X + created.GetGridRect().Width * z + 4 * z) / z, p.Y / z);
    return created;
}

// ---- Where types may be created ----------------------------------------------------------

int CSchematicModifier::CanCreateType(int typeId) const
{
    // The result is how many more of the type may be created: -1 for no limit, 0 for none, 1 for a
    // single one.
    if (!m_synth)
        return 0;
    CInstCustom* shown = GetShownModule();
    // Null when the root module is shown, so every rule that tests inSubModule answers 0 there.
    CInstCustom* inSubModule = shown && shown != m_synth->GetRootModule() ? shown : nullptr;
    if (IsModulePortType(typeId) || typeId == CInstWirelessOut::kUpwardTypeId)
        return inSubModule ? -1 : 0;
    switch (typeId) {
    case kVstMidiInput: return m_synth->HasVstMidiInput() ? 0 : 1;
    case kAsioInput: return m_synth->GetAsioInput() ? 0 : 1;
    case kAsioOutput: return m_synth->GetAsioOutput() ? 0 : 1;
    case kDirectSoundOutput: return m_synth->GetDirectSoundOutput() ? 0 : 1;
    case kDirectSoundInput: return m_synth->GetDirectSoundInput() ? 0 : 1;
    // One per engine, as the other engine-wide components: the engine keeps
    // one goal-progress registration.
    case kGoalProgress: return m_synth->GetTeachingGoals().GetProgress() ? 0 : 1;
    case kModuleHelp: return inSubModule && !inSubModule->FindHelpComponent() ? 1 : 0;
    case kPresetManager:
    case kDelayCompensation:
    // HoldsType looks only at the module's direct components, so one in a nested module does not
    // use up this module's place.
    case kPluginInfo: return inSubModule && !HoldsType(inSubModule, typeId) ? 1 : 0;
    case CInstModuleGui::kFrontPanelTypeId:
        // A module that already has a front panel may still receive this type while its GUI ports
        // are active; the properties panel below follows the same pattern.
        return inSubModule && (!inSubModule->HasFrontPanelGui() || inSubModule->IsGuiPortsActive()) ? 1 : 0;
    case CInstModuleGui::kPropertiesTypeId:
        return inSubModule && (!inSubModule->HasPropertiesGui() || inSubModule->IsPropertiesPortsActive()) ? 1 : 0;
    default: return -1;
    }
}

int CSchematicModifier::CanCreateToolboxItem(const CGOToolboxItem& item) const
{
    // Module entries have no limit, and this answer does not depend on an engine being set.
    return item.GetModuleEntry() ? -1 : CanCreateType(item.GetTypeId());
}

bool CSchematicModifier::IsTypeAllowed(int typeId) const
{
    const int more = CanCreateType(typeId);
    // -1 means unlimited, so a plain test for more than 0 would refuse the ordinary types.
    return more == -1 || more > 0;
}

// ---- Commands of the selection ---------------------------------------------------------------

std::vector<int> CSchematicModifier::GetCommands() const
{
    const std::size_t count = m_selection.size();
    const bool one = count == 1;
    // With no selection or several items this is an empty handle, and the tests below rely on its
    // module being null.
    const CModuleRef it = one ? m_selection.front() : CModuleRef();
    CInstCustom* module = it.GetModule();
    const auto anyModule = [&](auto test) {
        return std::any_of(m_selection.begin(), m_selection.end(),
                           [&](const CModuleRef& h) { return h.IsModule() && test(h); });
    };
    // The order in which kinds are added is the order of the buttons, since GetCommandAt and
    // GetCommandRect work by position in this list. Delete comes first whatever is selected.
    std::vector<int> kinds{Delete};
    const auto add = [&](bool when, int kind) {
        // The condition is evaluated before the call, so the callers below test module first in
        // the same expression.
        if (when)
            kinds.push_back(kind);
    };
    add(one, SetName);
    add(module != nullptr, MoveIntoModule);
    add(count >= 1, MakeModuleCommand);
    add(count >= 2, LinkSelected);
    add(AnySelectedIsModule(), AddToToolbox);
    // A module offers its properties where it can show a properties panel:
    // its own, or the one its hidden port set makes.
    if (module && module->WantsPropertiesPorts())
        kinds.push_back(Properties);
    else if (one && it.IsProperty())
        kinds.push_back(Property);
    add(module && module->WantsGuiPorts(), ToggleFrontPanel);
    add(module && it.HasFrontPanelGuis(), ToggleMinimize);
    // This command and the next need just one fitting module among the selected items, while the
    // other panel commands need a module selected alone.
    add(anyModule([](const CModuleRef& h) { return h.HasFrontPanelGuis(); }), ToggleShowInParentCommand);
    add(anyModule([](const CModuleRef& h) { return h.HasGuiComponent(); }), ToggleEditPanel);
    add(module && it.IsStreamOnlyModule(), CreatePlugin);
    add(module != nullptr, CreateStandalone);
    add(module && it.HasFrontPanelGuis(), FocusMode);
    return kinds;
}

int CSchematicModifier::GetCommandAt(int index) const
{
    const std::vector<int> kinds = GetCommands();
    return index >= 0 && index < static_cast<int>(kinds.size()) ? kinds[index] : -1;
}

CString CSchematicModifier::GetCommandName(int kind)
{
    return IsCommandKind(kind) ? CString(kCommandTexts[kind].name) : CString();
}

int CSchematicModifier::GetCommandTextId(int kind)
{
    return IsCommandKind(kind) ? kCommandTexts[kind].textId : 0;
}

RectF CSchematicModifier::GetCommandRect(int index) const
{
    const RectF b = GetSelectionBounds(true, false);
    const float z = GetZoom();
    // At zoom 10, with bounds at (100, 50) and 40 high, button 2 starts at x = 100 + 5 + 40 = 145
    // and y = 91 and is 20 pixels square.
    return RectF(b.X + z * 0.5f + index * 2 * z, b.Y + b.Height + 1, 2 * z, 2 * z);
}

int CSchematicModifier::HitTestCommandBar(const PointF& point) const
{
    const RectF b = GetSelectionBounds(true, false);
    // Bounds without an area mean there is no bar to hit.
    if (b.Width <= FLT_EPSILON || b.Height <= FLT_EPSILON)
        return -1;
    const int count = static_cast<int>(GetCommands().size());
    for (int i = 0; i < count; ++i) {
        const RectF r = GetCommandRect(i);
        // The right and bottom edges are excluded, so a point on the border of two buttons belongs
        // to the right one alone: with buttons at 105 and 125, x = 125 hits the second.
        if (point.X >= r.X && point.X < r.X + r.Width && point.Y >= r.Y && point.Y < r.Y + r.Height)
            return i;
    }
    return -1;
}

bool CSchematicModifier::ExportSelectedAsVst(VstExportFormat format, IExportDialogs& dialogs) const
{
    // Anything but a single selected module gives null, and the answer is then false without a
    // call to ExportVst.
    CInstCustom* module = m_selection.size() == 1 ? m_selection.front().GetModule() : nullptr;
    return module && ExportVst(*module, format, dialogs);
}

std::vector<CModuleRef> CSchematicModifier::CollectDistinctComponents(const std::vector<CModuleRef>& components) const
{
    // Although the method is const, it changes the engine's run state: the shared list is emptied
    // on every call and then filled in step with the returned handles, so both hold the same
    // components in the same order.
    InstList* shared = m_synth ? &m_synth->GetRunState().m_selectionComponents : nullptr;
    if (shared)
        shared->clear();
    std::vector<CModuleRef> candidates = components;
    // A module selected alone is replaced by the components that CollectFlattened gathers from it;
    // in a larger selection a module stands for itself.
    if (components.size() == 1 && components.front().IsModule()) {
        InstList inside;
        components.front().GetModule()->CollectFlattened(inside);
        candidates = std::vector<CModuleRef>(inside.begin(), inside.end());
    }
    std::vector<CModuleRef> kept;
    for (const CModuleRef& candidate : candidates) {
        if (candidate.IsEmpty())
            continue;
        const short type = candidate.GetTypeId();
        // The first of each sort is kept. Modules all share one type id, so they count as the same
        // only when they can sync: two components of type 23 and two modules that cannot sync
        // leave three entries.
        const bool known = std::any_of(kept.begin(), kept.end(), [&](const CModuleRef& k) {
            return k == candidate || (type != CInstCustom::kTypeId && k.GetTypeId() == type)
                   || (k.IsModule() && candidate.IsModule() && k.CanSyncWith(candidate));
        });
        if (known)
            continue;
        kept.push_back(candidate);
        if (shared)
            shared->push_back(candidate.GetComponent());
    }
    return kept;
}

// ---- Synchronised copies ----------------------------------------------------------------------

std::vector<std::unique_ptr<CAction>> CSchematicModifier::BuildSyncedClones(const CAction& action,
                                                                            const CModuleRef& target) const
{
    std::vector<std::unique_ptr<CAction>> clones;
    // Id 0 marks a module without synchronised copies, so there is nothing to clone.
    const int id = target.GetSyncId();
    if (id == 0)
        return clones;
    std::vector<CModuleRef> copies;
    // The search starts at the root module, so copies are found wherever they are nested, not just
    // beside the target.
    CollectSyncedCopies(GetRootModule().GetComponent(), target, id, copies);
    for (const CModuleRef& copy : copies) {
        // A copy changed by an action that had no clone for it is no copy any more.
        if (!target.CanSyncWith(copy))
            continue;
        // A null result means the action has no clone for this copy, which is then left out, so
        // the list can be shorter than the number of copies. The caller owns the clones returned.
        if (std::unique_ptr<CAction> clone = action.CloneFor(target, copy)) {
            clone->SetFlag(true);
            clones.push_back(std::move(clone));
        }
    }
    return clones;
}
