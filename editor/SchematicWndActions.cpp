// The schematic window's editing actions: each change runs through DoAction
// onto the undo stack; undo and redo move steps back and forth; after
// changes the recovery timer writes a recovery copy of the schematic
// through the recovery host.

#include "editor/SchematicWnd.h"

#include "editor/actions/Action.h"
#include "editor/actions/ActionAddConnector.h"
#include "editor/actions/ActionDeleteConnector.h"
#include "editor/actions/ActionDeleteSelected.h"
#include "editor/actions/ActionMakeModule.h"
#include "editor/actions/ActionStateChange.h"
#include "editor/export/ExportCommands.h"
#include "editor/actions/ConnectorActions.h"
#include "editor/toolbox/Toolbox.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "model/RunMode.h"
#include "platform/MainWindow.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"

#include <algorithm>

namespace {

const char* const kRecoveryFailedText =
    "The recovery copy of the schematic could not be written, so automatic recovery has been switched off.";

} // namespace

void CSchematicWnd::ChangeConnectorType(const CModuleRef& component, int connector, int type)
{
    if (m_editing && component.CanChangeConnectorType(connector) && component.GetConnectorType(connector) != type)
        DoAction(std::make_unique<CActionChangeConnectorType>(&m_model, component, connector, type));
}

void CSchematicWnd::DoAction(std::unique_ptr<CAction> action)
{
    if (m_discardActions || !action)
        return;             // a recovery copy is being written
    m_recoveryClean = true; // no copy in the middle of an action
    // What the step takes out may be a module held back from its copies.
    ResumeAllSyncUpdates();
    TakeOutsideChanges();
    std::vector<std::unique_ptr<CAction>> clones = BuildSyncedClones(*action);
    std::vector<CAction*> step{action.get()};
    m_undoStack.Push(std::move(action));
    for (std::unique_ptr<CAction>& clone : clones) {
        step.push_back(clone.get());
        m_undoStack.Push(std::move(clone));
    }
    AfterStep(step, true, false);
}

bool CSchematicWnd::OnConnectorCommand(const CModuleRef& component, int connector, const CString& command)
{
    const bool joined = command.Find('$') >= 0;
    std::unique_ptr<CAction> action;
    if (command.Find("*Delete") >= 0)
        action = std::make_unique<CActionDeleteConnector>(&m_model, component, connector, joined);
    else if (command.Find("*Add") >= 0)
        action = std::make_unique<CActionAddConnector>(&m_model, component, connector, joined);
    else if (command == "*Name") {
        if (connector < 0 || connector >= component.GetConnectorCount())
            return false;
        m_labelEditTarget = component;
        m_labelEditConnector = connector;
        StartLabelEdit();
        return true;
    } else if ((command == "*MoveUp" || command == "*MoveDn")
               && component.CanMoveConnector(connector, command == "*MoveUp"))
        action = std::make_unique<CActionMoveConnector>(&m_model, component, connector, command == "*MoveUp");
    else
        return false;
    DoAction(std::move(action));
    return true;
}

bool CSchematicWnd::DeleteSelection()
{
    if (!m_editing || m_model.GetSelection().empty())
        return false;
    m_syncSource = CModuleRef(); // the painter's source may be among them
    DoAction(std::make_unique<CActionDeleteSelected>(&m_model, m_model.GetSelection()));
    return true;
}

bool CSchematicWnd::OnCommandBarClick(int index)
{
    const int kind = m_model.GetCommandAt(index);
    if (kind < 0)
        return false;
    // The command changes the bar under the pointer (all but the proposals'
    // blinking and the panel switches that leave it as it is): its button
    // is no longer the hot one.
    if (m_linkProposals.empty() && kind != CSchematicModifier::ToggleShowInParentCommand
        && kind != CSchematicModifier::ToggleEditPanel) {
        m_hotCommand = -1;
        m_hotCommandRect = RectF();
    }
    // Without editing only the moves between modules and Focus Mode are left.
    if (!m_editing
        && !(m_navigation && (kind == CSchematicModifier::MoveIntoModule || kind == CSchematicModifier::FocusMode)))
        return false;
    switch (kind) {
    case CSchematicModifier::Delete: return DeleteSelection();
    case CSchematicModifier::SetName:
        // The edit box opens over the label; the click itself changed nothing.
        RedrawSchematic();
        RenameSelected();
        return false;
    case CSchematicModifier::AddToToolbox:
        if (!m_toolbox)
            return false;
        m_toolbox->AddModulesToLibrary(m_model.GetSelection());
        return true;
    case CSchematicModifier::MoveIntoModule: return EnterSelectedModule();
    case CSchematicModifier::MakeModuleCommand: return MakeModuleFromSelection();
    case CSchematicModifier::CreatePlugin: {
        CInstCustom* module = m_model.GetSelection().size() == 1 ? m_model.GetSelection().front().GetModule() : nullptr;
        return module && ExportModuleAsVst(*module, m_hWnd);
    }
    case CSchematicModifier::CreateStandalone: return ExportSelectedModule();
    case CSchematicModifier::LinkSelected: return AcceptProposalsNow();
    case CSchematicModifier::ToggleEditPanel: return ToggleSelectedEditPanels();
    case CSchematicModifier::Properties: return ToggleAutoPropertiesGui();
    case CSchematicModifier::Property: return MakeProperty();
    case CSchematicModifier::ToggleFrontPanel: return ToggleAutoPanelGui();
    case CSchematicModifier::ToggleMinimize: return ToggleSelectedMinimize();
    case CSchematicModifier::ToggleShowInParentCommand: return ToggleSelectedShowInParent();
    case CSchematicModifier::FocusMode:
        // The application's main window decides what Focus Mode shows.
        if (HWND main = AfxGetMainWnd()) {
            ::SendMessage(main, WM_COMMAND, kCmdFocusMode, 0);
            return true;
        }
        return false;
    default: return true; // a kind of no command: the click is taken all the same
    }
}

bool CSchematicWnd::MakeModuleFromSelection()
{
    if (!m_editing || m_model.GetSelection().empty())
        return false;
    m_syncSource = CModuleRef(); // the painter's source may be among them
    DoAction(std::make_unique<CActionMakeModule>(&m_model, m_model.GetSelection()));
    RedrawSchematic();
    return true;
}

void CSchematicWnd::RecordStateChange(CInst* component, std::unique_ptr<CStateData> state)
{
    if (!component || !state)
        return;
    if (!m_editing) {
        ISchematicView::RecordStateChange(component, std::move(state));
        return;
    }
    std::unique_ptr<CStateData> old(component->GetData());
    DoAction(std::make_unique<CActionStateChange>(&m_model, CModuleRef(component), std::move(old), std::move(state)));
}

std::vector<std::unique_ptr<CAction>> CSchematicWnd::BuildSyncedClones(const CAction& action) const
{
    std::vector<std::unique_ptr<CAction>> clones;
    if (!action.IsSynchronised())
        return clones;
    // The module whose copies get clones: for a change of front-panel items
    // the edited panel's nearest synchronised module, the one selected
    // component for an action on it, else the shown module's nearest
    // synchronised one.
    const std::vector<CModuleRef>& selection = m_model.GetSelection();
    CModuleRef target;
    if (action.TargetsGuiSelection())
        target = m_guiEditState.GetEditedModule().FindSyncedAncestor();
    else if (action.UsesSelectedModule() && selection.size() == 1)
        target = selection.front();
    else
        target = m_model.GetCurrentModule().FindSyncedAncestor();
    return m_model.BuildSyncedClones(action, target);
}

void CSchematicWnd::TakeOutsideChanges()
{
    // The engine marked a change that no action holds: no step leads back
    // to the saved state any more.
    if (m_model.IsModified() && !m_undoStack.IsModified())
        m_undoStack.MarkUnrecordedChange();
}

void CSchematicWnd::NoteUnrecordedChange()
{
    m_undoStack.MarkUnrecordedChange();
    m_model.SetModified(true);
}

bool CSchematicWnd::RecordMadeChange(const CModuleRef& component, std::unique_ptr<CStateData> before,
                                     std::unique_ptr<CStateData> after)
{
    if (!m_editing || component.IsEmpty() || !before || !after)
        return false;
    DoAction(std::make_unique<CActionStateChange>(&m_model, component, std::move(before), std::move(after)));
    return true;
}

void CSchematicWnd::MarkSaved()
{
    m_undoStack.MarkSaved();
    m_model.SetModified(false);
}

bool CSchematicWnd::UndoStep()
{
    ResumeAllSyncUpdates();
    TakeOutsideChanges();
    const std::vector<CAction*> step = m_undoStack.Undo();
    if (step.empty())
        return false;
    AfterStep(step, false, true);
    return true;
}

bool CSchematicWnd::RedoStep()
{
    ResumeAllSyncUpdates();
    TakeOutsideChanges();
    const std::vector<CAction*> step = m_undoStack.Redo();
    if (step.empty())
        return false;
    AfterStep(step, false, false);
    return true;
}

void CSchematicWnd::AfterStep(const std::vector<CAction*>& step, bool afterDo, bool afterUndo)
{
    const bool afterRedo = !afterDo && !afterUndo;
    // A step may move what it does not add or remove.
    m_model.InvalidateHitIndex();
    m_model.SetModified(m_undoStack.IsModified());
    for (CAction* action : step)
        action->UpdateTargets(afterDo, afterRedo, afterUndo);
    for (CAction* action : step)
        action->NotifyTargets(afterDo, afterRedo, afterUndo);
    if (CSynth* synth = m_model.GetSynth())
        synth->RefreshAll(step.front()->NeedsSoundRebuild(), false, true);
    RedrawSchematic();
    // The history's pictures show what the step changed.
    RefreshPanelHost(false);
    // A change the recovery copy does not hold yet.
    m_recoveryClean = false;
    if (!m_recoveryTimer && !m_recoveryOff)
        StartRecoveryTimer();
}

void CSchematicWnd::StartRecoveryTimer()
{
    m_recoveryClean = false;
    if (m_recoveryTimer || m_recoveryBusy || !m_hWnd)
        return;
    // At most a day: more seconds than that would wrap the milliseconds.
    const int seconds = std::clamp(CPreferences::Get().m_recoverySaveFrequency, 1, 86400);
    m_recoveryTimer = SetTimer(kRecoveryTimer, static_cast<UINT>(seconds) * 1000u, nullptr);
}

void CSchematicWnd::StopRecoveryTimer()
{
    if (m_recoveryTimer)
        KillTimer(kRecoveryTimer);
    m_recoveryTimer = 0;
}

void CSchematicWnd::OnRecoveryTimer()
{
    if (GetRunMode() != 0)
        return;
    m_recoveryOff = true;
    StopRecoveryTimer();
    CPreferences& preferences = CPreferences::Get();
    if (preferences.m_enableAutoRecovery && !m_recoveryClean) {
        m_discardActions = true;
        m_recoveryBusy = true;
        const bool saved = m_recoveryHost && m_recoveryHost->SaveRecoveryCopy();
        m_recoveryBusy = false;
        preferences.m_enableAutoRecovery = saved;
        m_discardActions = false;
        if (!saved)
            AfxMessageBox(kRecoveryFailedText, MB_OK);
    }
    if (preferences.m_enableAutoRecovery) {
        m_recoveryOff = false;
        if (::GetFocus() == m_hWnd) {
            StartRecoveryTimer();
            m_recoveryClean = true;
        }
        return;
    }
    if (m_recoveryHost)
        m_recoveryHost->OnRecoveryOff();
}

// ---- Modules held back from their synchronised copies --------------------------------------

void CSchematicWnd::SuspendSyncUpdates(const CModuleRef& module)
{
    if (!module.IsModule() || module.IsSyncSuspended())
        return;
    module.SuspendSyncUpdates();
    m_syncSuspended.push_back(module);
}

void CSchematicWnd::ResumeSyncUpdates(const CModuleRef& module)
{
    const auto at = std::find(m_syncSuspended.begin(), m_syncSuspended.end(), module);
    if (at == m_syncSuspended.end())
        return;
    module.ResumeSyncUpdates();
    m_syncSuspended.erase(at);
}

void CSchematicWnd::ResumeAllSyncUpdates()
{
    for (const CModuleRef& module : m_syncSuspended)
        module.ResumeSyncUpdates();
    m_syncSuspended.clear();
}
