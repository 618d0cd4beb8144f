// Moving the view between modules: entering and leaving, the module
// history, function-key bookmarks, Tab through edit components and the
// cycle through a module's synchronised copies.

#include "editor/SchematicModifier.h"

#include "editor/SchematicWnd.h"
#include "editor/history/ModuleHistoryPanel.h"
#include "editor/history/NavigatorWnd.h"
#include "engine/Synth.h"
#include "engine/SynthMidiDevices.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"

#include <algorithm>

namespace {

// The module that holds module in its contents; null at the top (a loaded
// schematic's top module has a parent pointer that holds nothing).
CInstCustom* HoldingModule(CInstCustom* module)
{
    // GoToParent and the climb in RebuildHistory both end on this null. A null module gives null
    // as well, so neither has to test its argument first.
    CInstCustom* parent = module ? module->GetParent() : nullptr;
    return parent && parent->GetContents().Contains(module) ? parent : nullptr;
}

// The modules of the tree below top (top included) with the sync id, not
// looking inside those found.
void CollectSyncCopies(CInst* top, int id, std::vector<CModuleRef>& copies)
{
    // A component with no module behind it ends the branch here; only modules are counted or
    // searched further.
    CInstCustom* m = CModuleRef(top).GetModule();
    if (!m)
        return;
    // The walk goes depth first in component order, so the list keeps its order while the tree is
    // unchanged. StepSyncCopies rebuilds the list on every step and relies on that order to find
    // its place again.
    if (m->GetSyncId() == id) {
        copies.emplace_back(m);
        return;
    }
    CModuleContents& contents = m->GetContents();
    for (int i = 0; i < contents.GetComponentCount(); ++i)
        CollectSyncCopies(contents.GetComponent(i), id, copies);
}

} // namespace

// ---- Entering and leaving ------------------------------------------------------------------

void CSchematicModifier::StartFreshSelection()
{
    // The list is emptied directly, not through ClearSelection, so no properties panel is switched
    // back while the view is changing.
    m_selection.clear();
    if (m_wnd)
        m_wnd->GetGuiEditState().Reset();
}

// Adds to the selection without clearing it, so callers that want a single marked component clear
// first. An empty handle is ignored by SetSelected.
void CSchematicModifier::Select(const CModuleRef& component)
{
    SetSelected(component, true);
}

// Returns false with nothing changed if there is no synth or the handle holds no module. After the
// focus has moved, the history either steps forward along its known path or is cut and extended.
bool CSchematicModifier::EnterModule(const CModuleRef& module)
{
    CInstCustom* inner = module.GetModule();
    if (!m_synth || !inner)
        return false;
    m_synth->FocusModule(inner);
    StartFreshSelection();
    SetViewOffset(inner->GetViewOffset());
    const CModuleRef shown(inner);
    if (m_history.empty()) {
        m_history.push_back({shown, nullptr});
        m_historyIndex = 0;
    } else {
        // With a history of A, B, C and A shown (index 0), entering B finds it in slot 1 and only
        // moves the index, so C can still be reached. Entering D instead cuts the list to A and
        // appends D, which gives A, D with index 1.
        const std::size_t next = static_cast<std::size_t>(m_historyIndex) + 1;
        if (next < m_history.size() && m_history[next].module == shown) {
            // Forward along the path walked before.
            m_historyIndex = static_cast<int>(next);
        } else {
            // The index lies inside the list, so next is at most the size and this only shortens.
            // What remains ends with the entry being left, which is why back() below addresses
            // that entry and not the new one.
            m_history.resize(next);
            m_history.back().cached.reset();
            m_history.push_back({shown, nullptr});
            m_historyIndex = static_cast<int>(next);
        }
    }
    ShowHistoryInPanel(true, true);
    if (m_navigator)
        m_navigator->SetZoom(GetZoom());
    // The module that leads further along the path is marked for the user. A newly appended entry
    // is the last one, so after a cut there is nothing to mark and the selection stays empty.
    if (CanGoForward())
        Select(m_history[static_cast<std::size_t>(m_historyIndex) + 1].module);
    return true;
}

// Climbs by the module tree, not by the history. At the top it returns false and leaves view,
// selection and history as they were.
bool CSchematicModifier::GoToParent()
{
    CInstCustom* shown = GetShownModule();
    CInstCustom* parent = HoldingModule(shown);
    if (!parent)
        return false;
    m_synth->FocusModule(parent);
    StartFreshSelection();
    // The user sees where they came from.
    Select(CModuleRef(shown));
    // The entries behind the index are kept, so EnterModule can recognise the way back down: with
    // A, B, C at index 2, going up gives index 1 and leaves C in place.
    if (m_historyIndex > 0)
        --m_historyIndex;
    // No entry was added or removed, so the panel only scrolls and is not laid out again.
    ShowHistoryInPanel(false, true);
    if (m_navigator)
        m_navigator->SetZoom(GetZoom());
    return true;
}

// Jumps to a module wherever it lies in the tree. If it is already shown nothing happens, and the
// selection is not cleared either, so callers that need a certain selection set it themselves
// afterwards.
void CSchematicModifier::ShowModule(const CModuleRef& module)
{
    CInstCustom* target = module.GetModule();
    if (!m_synth || !target || target == GetShownModule())
        return;
    m_synth->FocusModule(target);
    const auto entry = std::find_if(m_history.begin(), m_history.end(),
                                    [&](const ModuleHistoryEntry& e) { return e.module == module; });
    // A module found in the history only moves the index, and both ends of the path survive. One
    // outside it gets a new path from the top, because the old entries do not lead to it.
    if (entry == m_history.end())
        RebuildHistory();
    else {
        m_historyIndex = static_cast<int>(entry - m_history.begin());
        ShowHistoryInPanel(false, true);
    }
    m_selection.clear();
    if (m_wnd)
        m_wnd->RedrawSchematic();
}

// ---- History -------------------------------------------------------------------------------

void CSchematicModifier::RebuildHistory()
{
    // Each holding module is put in front of the one before, so C inside B inside A ends up as A,
    // B, C with index 2.
    m_history.clear();
    for (CInstCustom* m = GetShownModule(); m; m = HoldingModule(m))
        m_history.insert(m_history.begin(), ModuleHistoryEntry{CModuleRef(m), nullptr});
    // Without this case an empty history would leave the index at -1.
    m_historyIndex = m_history.size() < 2 ? 0 : static_cast<int>(m_history.size()) - 1;
    ShowHistoryInPanel(true, false);
    RefreshPanelHost(false);
}

// Scrolls to m_historyIndex, so callers set the index first. The layout is renewed before the
// scroll so that it works with the present entries.
void CSchematicModifier::ShowHistoryInPanel(bool layout, bool animate)
{
    if (!m_panelHost)
        return;
    if (layout)
        m_panelHost->Layout();
    m_panelHost->EnsureVisible(m_historyIndex, animate);
}

// Moves along the history without changing its entries, so the user can go on in both directions.
// A bad index or an entry without a module returns false before anything has changed.
bool CSchematicModifier::GoToHistory(int index)
{
    if (!m_synth || index < 0 || index >= static_cast<int>(m_history.size()))
        return false;
    CInstCustom* target = m_history[static_cast<std::size_t>(index)].module.GetModule();
    if (!target)
        return false;
    m_synth->FocusModule(target);
    ClearSelection();
    // The next entry is the module through which the path goes down, marked here much as
    // GoToParent marks the one just left.
    if (index + 1 < static_cast<int>(m_history.size()))
        Select(m_history[static_cast<std::size_t>(index) + 1].module);
    if (IsPartnerNavigationActive()) {
        // The cycle's component or partner stays marked where the user goes.
        const CEditorNavigationState& state = m_synth->GetEditorNavigation();
        ClearSelection();
        CModuleContents& contents = target->GetContents();
        const auto inShown = [&](const CModuleRef& c) { return contents.Contains(c.GetComponent()); };
        // Gives the module around an upward transmitter if that module lies in the target,
        // otherwise an empty handle, which the loop below skips.
        const auto upwardParent = [&](const CModuleRef& c) {
            return c.IsUpwardTransmitter() && inShown(c.GetParent()) ? c.GetParent() : CModuleRef();
        };
        // The order decides: the anchor, the partner, then the modules standing for the partner
        // and the anchor. The first one lying in the target is marked; if none does, the selection
        // stays empty, since the mark on the next entry was cleared above.
        for (const CModuleRef& candidate :
             {state.m_wirelessAnchor, state.m_wirelessPartner, upwardParent(state.m_wirelessPartner),
              upwardParent(state.m_wirelessAnchor)})
            if (!candidate.IsEmpty() && inShown(candidate)) {
                Select(candidate);
                break;
            }
    }
    m_historyIndex = index;
    if (m_wnd)
        m_wnd->RedrawSchematic();
    ShowHistoryInPanel(true, true);
    if (m_navigator)
        m_navigator->SetZoom(GetZoom());
    return true;
}

// The entries after the module go with it, because the path to them leads through it. With A, B,
// C, D and C forgotten, A, B remain and an index of 3 becomes 1. The inner max keeps the upper
// bound at 0 for an emptied list, as std::clamp needs bounds in order.
void CSchematicModifier::ForgetModuleInHistory(const CModuleRef& module)
{
    const auto entry = std::find_if(m_history.begin(), m_history.end(),
                                    [&](const ModuleHistoryEntry& e) { return e.module == module; });
    if (entry == m_history.end())
        return;
    m_history.erase(entry, m_history.end());
    // The shown entry may have gone with them: the index stays inside the history.
    m_historyIndex = std::clamp(m_historyIndex, 0, std::max(static_cast<int>(m_history.size()) - 1, 0));
    if (m_panelHost)
        m_panelHost->Layout();
    RefreshPanelHost(false);
}

std::vector<CModuleRef> CSchematicModifier::GetHistory() const
{
    std::vector<CModuleRef> modules;
    for (const ModuleHistoryEntry& entry : m_history)
        modules.push_back(entry.module);
    return modules;
}

CString CSchematicModifier::GetHistoryKeyText(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_history.size()))
        return CString();
    const CModuleRef& module = m_history[static_cast<std::size_t>(index)].module;
    CInstCustom* m = module.GetModule();
    // A module with no components gets no key text here, even when a key is assigned to it.
    if (!m || m->GetContents().GetComponentCount() == 0)
        return CString();
    return GetFunctionKeyText(module);
}

// ---- Bookmarks -------------------------------------------------------------------------------

void CSchematicModifier::AssignFunctionKey(int key)
{
    if (!m_synth)
        return;
    const CModuleRef shown = ShownHandle();
    // Keeps one module per key and one key per module: the key is freed first, then another key
    // that still holds the shown module. Giving F5 to a module held by F3 therefore moves it and
    // leaves F3 free.
    m_functionKeys.erase(key);
    const auto held = std::find_if(m_functionKeys.begin(), m_functionKeys.end(),
                                   [&](const auto& entry) { return entry.second == shown; });
    if (held != m_functionKeys.end())
        m_functionKeys.erase(held);
    m_functionKeys[key] = shown;
    RefreshPanelHost(false);
}

void CSchematicModifier::JumpToFunctionKey(int key)
{
    const auto entry = m_functionKeys.find(key);
    if (!m_synth || entry == m_functionKeys.end())
        return;
    // With A shown and the key holding B, the first press shows B and remembers A. The second
    // finds B already shown, returns to A and remembers B; the third goes to B again.
    CModuleRef target = entry->second;
    // The same key again goes back to where the jump came from.
    if (target == ShownHandle() && !m_previousModule.IsEmpty())
        target = m_previousModule;
    // Has to be recorded before ShowModule changes what is shown. The target was copied before
    // this, so overwriting the member does not lose it.
    m_previousModule = ShownHandle();
    ShowModule(target);
}

CString CSchematicModifier::GetFunctionKeyText(const CModuleRef& module) const
{
    // AssignFunctionKey leaves a module on one key at most, so the first match settles it.
    for (const auto& [key, held] : m_functionKeys)
        if (held == module) {
            CString text;
            // Key code 112 gives F1 and 123 gives F12.
            text.Format("F%d", key - 111);
            return text;
        }
    return CString();
}

void CSchematicModifier::ForgetBookmarksOf(const CModuleRef& module)
{
    if (module.IsEmpty())
        return;
    // A bookmark goes if it names the component itself or something anywhere inside it, since both
    // leave the schematic together. For a component that is no module only the exact match counts.
    CInstCustom* removed = module.GetModule();
    std::erase_if(m_functionKeys, [&](const auto& entry) {
        CInst* held = entry.second.GetComponent();
        return held == module.GetComponent() || (held && removed && held->IsDescendantOf(removed));
    });
}

// ---- Tab order -------------------------------------------------------------------------------

CModuleRef CSchematicModifier::GetNextInTabOrder(const CModuleRef& component) const
{
    CInstCustom* shown = GetShownModule();
    CInst* next = shown ? shown->GetContents().FindNext(component.GetComponent(), false) : nullptr;
    // A search that comes back to its start has found no other component, and the caller gets an
    // empty handle for it.
    return next == component.GetComponent() ? CModuleRef() : CModuleRef(next);
}

CModuleRef CSchematicModifier::GetPreviousInTabOrder(const CModuleRef& component) const
{
    CInstCustom* shown = GetShownModule();
    CInst* previous = shown ? shown->GetContents().FindPrevious(component.GetComponent(), false) : nullptr;
    return previous == component.GetComponent() ? CModuleRef() : CModuleRef(previous);
}

void CSchematicModifier::StepTabOrder(const CModuleRef& from, bool forward)
{
    CInstCustom* shown = GetShownModule();
    if (!m_synth || !shown)
        return;
    // One selected module with synchronised copies takes the step for itself, and the edits are
    // not looked at. StepSyncCopies relies on the checks made up to here: it reads the front of
    // the selection and the synth without testing them.
    if (from.IsEmpty() && m_selection.size() == 1 && m_selection.front().IsModule()
        && m_selection.front().HasSyncedCopies()) {
        StepSyncCopies(forward);
        return;
    }
    CModuleContents& contents = shown->GetContents();
    CModuleRef target;
    if (!from.IsEmpty()) {
        target = CModuleRef(forward ? contents.FindNext(from.GetComponent(), true)
                                    : contents.FindPrevious(from.GetComponent(), true));
    } else {
        // With no edit to leave, a selected edit is the target itself, not the one after it. Only
        // without one does the search start from null.
        const auto edit =
            std::find_if(m_selection.begin(), m_selection.end(), [](const CModuleRef& c) { return c.IsEditBase(); });
        target = edit != m_selection.end() ? *edit : CModuleRef(contents.FindNext(nullptr, true));
    }
    if (target == from) {
        RedrawViews(nullptr);
        return;
    }
    if (target.IsEmpty())
        return;
    // A target that is already selected keeps the whole selection, so stepping through several
    // selected edits does not reduce it to one.
    if (!IsSelected(target)) {
        ClearSelection();
        Select(target);
    }
    if (from.IsEmpty())
        RedrawViews(nullptr);
    target.ApplyEdit();
}

// ---- Synchronised copies ---------------------------------------------------------------------

bool CSchematicModifier::StepSyncCopies(bool forward)
{
    const CModuleRef selected = m_selection.front();
    std::vector<CModuleRef> copies;
    CollectSyncCopies(GetRootModule().GetComponent(), selected.GetSyncId(), copies);
    // CollectSyncCopies does not look inside a copy it has found, so a copy nested in another of
    // the same id is missing here. The step then returns false before any state is written.
    const auto at = std::find(copies.begin(), copies.end(), selected);
    if (at == copies.end())
        return false;
    CEditorNavigationState& state = m_synth->GetEditorNavigation();
    const int size = static_cast<int>(copies.size());
    // Set once per cycle and kept until ClearPartnerState empties it, so each copy is compared
    // with the one the cycle started from, not with the one before it.
    if (state.m_syncOrigin.IsEmpty())
        state.m_syncOrigin = selected;
    // The counter counts the steps since the cycle started, round the list.
    if (state.m_syncShown.IsEmpty())
        state.m_syncIndex = 1;
    else
        state.m_syncIndex = forward ? (state.m_syncIndex + 1) % size : (state.m_syncIndex - 1 + size) % size;
    const int position = static_cast<int>(at - copies.begin());
    // The place comes from the selected copy, not from the counter. With 4 copies, a step back
    // from position 0 gives (0 + 3) % 4 = 3; adding size - 1 keeps the operand from going
    // negative.
    const CModuleRef next = copies[static_cast<std::size_t>((position + (forward ? 1 : size - 1)) % size)];
    state.m_syncShown = next;
    state.m_syncCount = size;
    state.m_syncOutOfSync = !next.CanSyncWith(state.m_syncOrigin);
    // ShowModule does nothing when the next copy lies in the module already shown, so the
    // selection has to be cleared separately below.
    ShowModule(next.GetParent());
    ClearSelection();
    Select(next);
    RedrawViews(nullptr);
    return true;
}

void CSchematicModifier::ClearPartnerState()
{
    if (!m_synth)
        return;
    // The sync index and count need no reset: with m_syncShown empty the next step starts the
    // index at 1, and the count is written on every step.
    CEditorNavigationState& state = m_synth->GetEditorNavigation();
    state.m_syncOrigin = CModuleRef();
    state.m_syncShown = CModuleRef();
    state.m_wirelessAnchor = CModuleRef();
    state.m_wirelessPartner = CModuleRef();
}

// ---- Wireless partners -----------------------------------------------------------------------

bool CSchematicModifier::IsPartnerNavigationActive() const
{
    if (!m_synth)
        return false;
    const CEditorNavigationState& state = m_synth->GetEditorNavigation();
    return !state.m_wirelessAnchor.IsEmpty() && !state.m_wirelessPartner.IsEmpty();
}

int CSchematicModifier::GetPartnerIndex(int& count, bool& anchorIsInput) const
{
    // Both outputs are set before the early return, so a caller that gets -1 reads 0 and false.
    count = 0;
    anchorIsInput = false;
    if (!IsPartnerNavigationActive())
        return -1;
    const CEditorNavigationState& state = m_synth->GetEditorNavigation();
    return state.m_wirelessAnchor.GetWirelessPartnerIndex(state.m_wirelessPartner, count, anchorIsInput);
}

bool CSchematicModifier::StepWirelessPartnersByTab(bool forward)
{
    // Stays empty while a cycle is running, which makes StepWirelessPartner go on from the stored
    // state. Otherwise the single selected wireless component starts a new cycle.
    CModuleRef from;
    if (!IsPartnerNavigationActive()) {
        if (m_selection.size() != 1 || !m_selection.front().IsWirelessComponent())
            return false;
        from = m_selection.front();
    }
    StepWirelessPartner(from, forward);
    return true;
}

void CSchematicModifier::StepWirelessPartner(const CModuleRef& component, bool forward)
{
    if (!m_synth)
        return;
    CEditorNavigationState& state = m_synth->GetEditorNavigation();
    // A wireless component starts the cycle over, as anchor and partner at once, so the first step
    // leads away from it. Other handles leave the stored pair in use.
    if (component.IsWirelessComponent()) {
        state.m_wirelessAnchor = component;
        state.m_wirelessPartner = component;
    }
    if (state.m_wirelessAnchor.IsEmpty() || state.m_wirelessPartner.IsEmpty())
        return;
    const CModuleRef next = forward ? state.m_wirelessAnchor.NextWirelessPartner(state.m_wirelessPartner)
                                    : state.m_wirelessAnchor.PreviousWirelessPartner(state.m_wirelessPartner);
    // With no further partner the current one is kept, and the view still goes to it.
    if (!next.IsEmpty())
        state.m_wirelessPartner = next;
    ClearSelection();
    const CModuleRef partner = state.m_wirelessPartner;
    // An upward transmitter serves the module around its own: that module stands for it there.
    const bool upward = partner.IsUpwardTransmitter();
    const CModuleRef shownAs = upward ? partner.GetParent() : partner;
    // For an upward transmitter this is one level above its own module, where that module is
    // visible as a component.
    ShowModule(shownAs.GetParent());
    if (!IsSelected(shownAs))
        Select(shownAs);
}

// The source window is left out of the redraw; null leaves none out. The panel host is refreshed
// in both cases.
void CSchematicModifier::RedrawViews(const CSchematicWnd* source)
{
    if (m_wnd && m_wnd != source)
        m_wnd->RedrawSchematic();
    RefreshPanelHost(false);
}
