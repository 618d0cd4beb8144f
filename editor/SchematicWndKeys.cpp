// The schematic window's keys and selection commands. Every key press and
// release reaches the engine's computer keyboard (key components, the
// keyboard played as MIDI), in the plug-in too; in the editor a letter
// bound to a component type first places one, and the key table below
// navigates, zooms and edits.

#include "editor/SchematicWnd.h"

#include "editor/actions/ActionDropItems.h"
#include "editor/actions/ActionModuleToggles.h"
#include "editor/dialogs/TriggerLimitDlg.h"
#include "editor/export/ExportCommands.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "engine/SynthMidiDevices.h"
#include "model/ComponentFactory.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "platform/Cursor.h"
#include "platform/MessageBox.h"
#include "platform/WindowInput.h"

using namespace Gdiplus;

namespace {

bool Held(int virtualKey)
{
    return GetKeyState(virtualKey) < 0;
}

// Bit 14 of a key message's flags: the key was down already (auto-repeat).
constexpr UINT kRepeatFlag = 1u << 14;
constexpr int kFunctionKeys = 24; // F1 to F24

// What the editor asks before Ctrl+Shift+S forgets every synchronisation.
const char* const kClearSyncIdsQuestion = "Remove the synchronisation of every module in this schematic?\n"
                                          "Synchronised modules then no longer change together. This cannot be undone.";

} // namespace

// One row per key or run of keys (first to last), as the editor's key
// table lists them. A row's handler decides by the modifiers held.
struct CSchematicWnd::KeyRow {
    int first;
    int last;
    KeyEnd (CSchematicWnd::*handler)(UINT key);
};

const CSchematicWnd::KeyRow CSchematicWnd::kKeyTable[] = {
    {VK_TAB, VK_TAB, &CSchematicWnd::TabKey},
    {VK_RETURN, VK_RETURN, &CSchematicWnd::EnterKey},
    {VK_ESCAPE, VK_ESCAPE, &CSchematicWnd::EscapeKey},
    {VK_PRIOR, VK_NEXT, &CSchematicWnd::PageKey},
    {VK_HOME, VK_HOME, &CSchematicWnd::HomeKey},
    {VK_LEFT, VK_DOWN, &CSchematicWnd::ArrowKey},
    {VK_DELETE, VK_DELETE, &CSchematicWnd::DeleteKey},
    {'C', 'D', &CSchematicWnd::ImageKey},
    {'F', 'F', &CSchematicWnd::ImageKey},
    {'P', 'P', &CSchematicWnd::SyncPainterKey},
    {'S', 'S', &CSchematicWnd::SyncIdsKey},
    {'T', 'T', &CSchematicWnd::SelectionItemsOrTriggerLimitKey},
    {'X', 'X', &CSchematicWnd::HideOverlayKey},
    {VK_ADD, VK_ADD, &CSchematicWnd::ZoomKey},
    {VK_SUBTRACT, VK_SUBTRACT, &CSchematicWnd::ZoomKey},
    {VK_OEM_PLUS, VK_OEM_PLUS, &CSchematicWnd::ZoomKey},
    {VK_OEM_MINUS, VK_OEM_MINUS, &CSchematicWnd::ZoomKey},
    {'1', '9', &CSchematicWnd::HistoryKey},
    {VK_F1, VK_F1 + kFunctionKeys - 1, &CSchematicWnd::FunctionKey},
};

// ---- Key messages --------------------------------------------------------------------------

void CSchematicWnd::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    const bool tipShown = m_toolTip.IsShowing();
    m_toolTip.Hide();
    if (tipShown)
        UpdateWindow(); // the area under the tip is repainted before the key acts
    CSynth* synth = m_model.GetSynth();
    FollowLinkDragModifier(key);
    if (m_editing) {
        // A letter bound to a component type places one, and that is all.
        const bool plain = !Held(VK_SHIFT) && !Held(VK_CONTROL) && !Held(VK_MENU);
        if (plain && key >= 'A' && key <= 'Z' && !(synth && synth->GetMidiDevices().HasPcKeyboardOwner())) {
            const int type = FindTypeByShortcutLetter(static_cast<char>(key));
            if (type >= 0 && InsertByShortcut(type))
                return;
        }
        if (UndoKey(key)) {
            // Ctrl+Z, Ctrl+Y and Ctrl+S: the engine hears them still.
        } else if (EditorKeyDown(key) == KeyEnd::Stop) {
            return;
        }
    } else if (m_navigation) {
        EditorKeyDown(key);
    }
    if (synth)
        synth->GetMidiDevices().PcKeyDown(key, repeat, flags);
    if (!(flags & kRepeatFlag))
        RefreshHover();
}

void CSchematicWnd::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    m_panelArrowMove = false;
    FollowLinkDragModifier(key);
    if (CSynth* synth = m_model.GetSynth())
        synth->GetMidiDevices().PcKeyUp(key, repeat, flags);
    RefreshHover();
}

void CSchematicWnd::FollowLinkDragModifier(UINT key)
{
    // The band and its drop preview follow Ctrl and Shift as they change.
    if (m_mouseMode == kMouseLinkDrag && (key == VK_CONTROL || key == VK_SHIFT))
        TrackLinkDrag(PointF(static_cast<REAL>(m_prevMousePoint.x), static_cast<REAL>(m_prevMousePoint.y)),
                      PointF(static_cast<REAL>(m_mousePoint.x), static_cast<REAL>(m_mousePoint.y)));
}

CSchematicWnd::KeyEnd CSchematicWnd::EditorKeyDown(UINT key)
{
    const int k = static_cast<int>(key);
    for (const KeyRow& row : kKeyTable)
        if (k >= row.first && k <= row.last)
            return (this->*row.handler)(key);
    return KeyEnd::Forward;
}

void CSchematicWnd::RefreshHover()
{
    if (!m_hWnd || !m_editing)
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    const UINT keys = (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0) | (GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0);
    ProcessMouseMove(keys, cursor.x, cursor.y, false);
}

// ---- The key table's actions ---------------------------------------------------------------

CSchematicWnd::KeyEnd CSchematicWnd::TabKey(UINT /*key*/)
{
    if (!m_editing)
        return KeyEnd::Forward;
    // A selected wireless component steps through its partners first.
    if (m_model.StepWirelessPartnersByTab(!Held(VK_SHIFT)))
        RedrawSchematic();
    else if (Held(VK_SHIFT))
        m_model.SelectPreviousInTabOrder(CModuleRef());
    else
        m_model.SelectNextInTabOrder(CModuleRef());
    return KeyEnd::Forward;
}

CSchematicWnd::KeyEnd CSchematicWnd::EnterKey(UINT /*key*/)
{
    if (!m_editing)
        return KeyEnd::Forward;
    // The keyboard's owner gives it up, or the first MIDI input selector
    // takes it (the keyboard entry).
    if (CSynth* synth = m_model.GetSynth())
        synth->GetMidiDevices().RefreshPcKeyboardOwner();
    RedrawSchematic();
    RefreshPanelHost(false);
    return KeyEnd::Forward;
}

CSchematicWnd::KeyEnd CSchematicWnd::EscapeKey(UINT /*key*/)
{
    if (!m_editing)
        return KeyEnd::Forward;
    if (m_mouseMode == kMouseSyncPainter) {
        LeaveSyncPainter();
        return KeyEnd::Forward;
    }
    if (Held(VK_SHIFT)) {
        RedrawSchematic();
        RefreshPanelHost(false);
    } else if (!m_model.GetSelection().empty()) {
        m_model.ClearSelection(true);
        RedrawSchematic();
    }
    return KeyEnd::Forward;
}

CSchematicWnd::KeyEnd CSchematicWnd::SyncPainterKey(UINT /*key*/)
{
    // Ctrl+Shift+P: the one selected module becomes the painter's source.
    const std::vector<CModuleRef>& selection = m_model.GetSelection();
    if (!Held(VK_SHIFT) || !Held(VK_CONTROL) || Held(VK_MENU) || selection.size() != 1)
        return KeyEnd::Forward;
    if (EnterSyncPainter(selection.front()))
        RedrawSchematic();
    return KeyEnd::Forward;
}

CSchematicWnd::KeyEnd CSchematicWnd::PageKey(UINT key)
{
    const bool pageUpLeaves = CPreferences::Get().m_pgupOutOfModule == 0;
    if ((key == VK_PRIOR) == pageUpLeaves)
        LeaveModule();
    else
        EnterSelectedModuleOrForward();
    return KeyEnd::Forward;
}

CSchematicWnd::KeyEnd CSchematicWnd::HomeKey(UINT /*key*/)
{
    ResetView();
    return KeyEnd::Forward;
}

CSchematicWnd::KeyEnd CSchematicWnd::ArrowKey(UINT key)
{
    // The items of a panel being edited move first.
    const CModuleRef& viewed = m_guiEditState.GetViewedModule();
    if (m_editing && !m_guiEditState.GetSelection().empty() && IsPanelEditedModule(viewed)) {
        MoveGuiSelectionByKey(key);
        return KeyEnd::Forward;
    }
    // With nothing selected an arrow key does nothing at all, not even
    // reach the engine.
    if (m_editing && m_model.GetSelection().empty())
        return KeyEnd::Stop;
    if (m_editing)
        MoveSelectionByKey(key);
    return KeyEnd::Forward;
}

CSchematicWnd::KeyEnd CSchematicWnd::DeleteKey(UINT /*key*/)
{
    DeleteSelection();
    return KeyEnd::Forward;
}

CSchematicWnd::KeyEnd CSchematicWnd::SyncIdsKey(UINT /*key*/)
{
    if (!m_editing || !Held(VK_SHIFT) || !Held(VK_CONTROL))
        return KeyEnd::Forward;
    if (AfxMessageBox(kClearSyncIdsQuestion, MB_YESNO) != IDYES)
        return KeyEnd::Forward;
    const HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (CInstCustom* root = m_model.GetRootModule().GetModule())
        root->ClearSyncIds();
    RedrawSchematic();
    RefreshPanelHost(false);
    SetCursor(previous);
    return KeyEnd::Forward;
}

CSchematicWnd::KeyEnd CSchematicWnd::SelectionItemsOrTriggerLimitKey(UINT /*key*/)
{
    if (!m_editing || !Held(VK_SHIFT) || !Held(VK_CONTROL))
        return KeyEnd::Forward;
    if (!Held(VK_MENU)) {
        ToggleToolboxSelectionItems();
        return KeyEnd::Forward;
    }
    CTriggerLimitDlg dialog(this);
    dialog.m_synth = m_model.GetSynth();
    dialog.DoModal();
    return KeyEnd::Stop;
}

CSchematicWnd::KeyEnd CSchematicWnd::ImageKey(UINT /*key*/)
{
    // Shift with C, D, F or X: a picture of the selection (the key held
    // says which picture and where it goes).
    if (Held(VK_SHIFT))
        CopySelectionImage();
    return KeyEnd::Forward;
}

CSchematicWnd::KeyEnd CSchematicWnd::HideOverlayKey(UINT key)
{
    if (Held(VK_SHIFT))
        return ImageKey(key);
    if (m_editing) {
        // The panel editing overlay comes and goes; the panel stays edited.
        m_guiEditState.SetHidden(!m_guiEditState.IsHidden());
        RedrawSchematic();
    }
    return KeyEnd::Forward;
}

CSchematicWnd::KeyEnd CSchematicWnd::ZoomKey(UINT key)
{
    ZoomStep(key == VK_ADD || key == VK_OEM_PLUS ? 1 : -1);
    return KeyEnd::Forward;
}

CSchematicWnd::KeyEnd CSchematicWnd::HistoryKey(UINT key)
{
    // The digits go to the history unless a component plays notes from the keyboard.
    CSynth* synth = m_model.GetSynth();
    if (synth && !synth->GetMidiDevices().HasPcKeyboardOwner())
        m_model.GoToHistory(static_cast<int>(key) - '1');
    return KeyEnd::Forward;
}

CSchematicWnd::KeyEnd CSchematicWnd::FunctionKey(UINT key)
{
    if (Held(VK_SHIFT))
        m_model.AssignFunctionKey(static_cast<int>(key));
    else
        m_model.JumpToFunctionKey(static_cast<int>(key));
    return KeyEnd::Forward;
}

// ---- Shortcut insertion and selection commands ---------------------------------------------

bool CSchematicWnd::InsertByShortcut(int typeId)
{
    if (m_model.CanCreateType(typeId) == 0)
        return false;
    const float z = m_model.GetZoom();
    const std::vector<CModuleRef>& selection = m_model.GetSelection();
    PointF at;
    if (selection.size() == 1) {
        // One grid unit below the selected component; a module sits two
        // units in, module ports flush with it.
        const float f = typeId == 1 ? 2 * z : (typeId == 138 || typeId == 402 ? 0.0f : z);
        const RectF r = selection.front().GetViewRect(z);
        at = PointF(r.X + f, r.Y + r.Height + z);
    } else {
        at = ToSchematic(m_mousePoint);
    }
    const CModuleRef made = m_model.CreateComponentAt(at, typeId);
    if (made.IsEmpty())
        return false;
    DoAction(std::make_unique<CActionDropItems>(&m_model, std::vector<CModuleRef>{made}, 0.0f, 0.0f));
    m_model.ClearSelection();
    m_model.SetSelected(made, true);
    RedrawSchematic();
    return true;
}

bool CSchematicWnd::RenameSelected()
{
    if (!m_editing || m_model.GetSelection().empty())
        return false;
    m_labelEditTarget = m_model.GetSelection().front();
    m_labelEditConnector = -1;
    StartLabelEdit();
    return true;
}

bool CSchematicWnd::RunMenuCommand(UINT command)
{
    const std::vector<CModuleRef>& selection = m_model.GetSelection();
    const bool one = selection.size() == 1;
    switch (command) {
    case kCmdDeleteSelection: return DeleteSelection();
    case kCmdRenameSelected: return RenameSelected();
    case kCmdEnterSelectedModule: return one && selection.front().IsModule() && EnterSelectedModule();
    case kCmdMakeModule: return MakeModuleFromSelection();
    case kCmdToggleAutoPanelGui: return ToggleAutoPanelGui();
    case kCmdToggleAutoPropertiesGui: return ToggleAutoPropertiesGui();
    case kCmdMakeProperty: return MakeProperty();
    case kCmdToggleMinimize: return ToggleSelectedMinimize();
    case kCmdToggleShowInParent: return ToggleSelectedShowInParent();
    case kCmdExportSelectedModule: return ExportSelectedModule();
    default: return false;
    }
}

// ---- Selection commands --------------------------------------------------------------------

namespace {

// The one selected component; empty for any other selection.
CModuleRef OnlySelected(const CSchematicModifier& model)
{
    return model.GetSelection().size() == 1 ? model.GetSelection().front() : CModuleRef();
}

} // namespace

bool CSchematicWnd::RunSelectionStep(std::unique_ptr<CAction> action, bool selectionAreaOnly)
{
    DoAction(std::move(action));
    if (selectionAreaOnly)
        RedrawSelectionArea();
    else
        RedrawSchematic();
    RefreshPanelHost(false);
    return true;
}

bool CSchematicWnd::ToggleAutoPropertiesGui()
{
    const CModuleRef module = OnlySelected(m_model);
    if (!m_editing || !module.CanUseAutoProperties())
        return false;
    return RunSelectionStep(std::make_unique<CActionToggleAutoPGUI>(&m_model, module));
}

bool CSchematicWnd::ToggleAutoPanelGui()
{
    const CModuleRef module = OnlySelected(m_model);
    if (!m_editing || !module.CanUseAutoGui())
        return false;
    return RunSelectionStep(std::make_unique<CActionToggleAutoMGUI>(&m_model, module));
}

bool CSchematicWnd::MakeProperty()
{
    const CModuleRef component = OnlySelected(m_model);
    if (!m_editing || component.IsEmpty())
        return false;
    return RunSelectionStep(std::make_unique<CActionMakeProperty>(&m_model, component));
}

bool CSchematicWnd::ToggleSelectedMinimize()
{
    const std::vector<CModuleRef>& selection = m_model.GetSelection();
    if (!m_editing || selection.empty() || !selection.front().HasFrontPanelGuis() || m_model.IsSinglePropertiesShown())
        return false;
    return RunSelectionStep(std::make_unique<CActionToggleMinimize>(&m_model, selection.front()));
}

bool CSchematicWnd::ToggleSelectedShowInParent()
{
    const std::vector<CModuleRef>& selection = m_model.GetSelection();
    const bool any =
        std::any_of(selection.begin(), selection.end(), [](const CModuleRef& m) { return m.HasFrontPanelGuis(); });
    if (!m_editing || !any)
        return false;
    return RunSelectionStep(std::make_unique<CActionToggleShowInParent>(&m_model, selection), true);
}

bool CSchematicWnd::ExportSelectedModule()
{
    CInstCustom* module = OnlySelected(m_model).GetModule();
    return module && ExportModuleAsExecutable(*module, m_hWnd);
}

void CSchematicWnd::PressPropertiesButton(const CModuleRef& module, bool ctrl)
{
    if (!m_editing || !module.HasPropertiesGui())
        return;
    RebuildBackBuffers();
    if (!ctrl) {
        m_model.ToggleSelectedProperties();
    } else if (!module.IsShowingProperties()) {
        m_model.ToggleSelectedProperties();
        m_model.SetPropertiesPinned(true);
    } else {
        m_model.SetPropertiesPinned(!module.GetPropertiesHold());
    }
    RedrawSchematic();
    RefreshPanelHost(false);
}
