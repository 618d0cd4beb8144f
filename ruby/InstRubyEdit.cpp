/*
 * Builds a schematic component around a piece of Ruby code, keeps its connectors, size and editor
 * state, and takes it down again. Nothing here enters Ruby directly: each change that concerns the
 * code ends in a posted item, either a plain rerun through PostRunCode or a full Restart.
 * Connector edits first patch the Ruby Arrays and then rerun the code without init, while new
 * code, and insertion into a schematic, take the Restart path. View requests that come from the
 * right are handed to the inputs of type ctView. Deletion cuts the links on the calling thread and
 * leaves the destruction itself to the clean-up item.
 */
#include "ruby/InstRubyEdit.h"

#include "engine/Preferences.h"
#include "model/RunMode.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "platform/Gdiplus.h"
#include "ruby/RubyHost.h"
#include "ruby/RubyWorkItems.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT_CLASS(CInstRubyEdit, CreateComponentOf<CInstRubyEdit>);

namespace {

// The types a Ruby component's connectors may take, in the order the
// editor offers them.
constexpr int kAllowedTypes[] = {ctFloat,   ctInt,     ctString, ctFloatArray,  ctIntArray, ctStringArray,
                                 ctTrigger, ctBoolean, ctValue,  ctView,        ctArea,     ctMouse,
                                 ctColour,  ctPen,     ctFont,   ctStringFormat};

} // namespace

CInstRubyEdit::CInstRubyEdit(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), m_anchor(std::make_shared<CRubyEditAnchor>())
{
    m_anchor->component = this;
    // A new component has one String input and one String output.
    if (m_inputs.empty() && m_outputs.empty()) {
        AddInputAt(0, ctString, CString());
        AddOutputAt(0, ctString, CString());
    }
    // With an engine the 44 x 27 body leaves a code area of 40 x 25, which puts the outputs at x =
    // 42. Without one the code area keeps its initial 18 x 18, and only the outputs' places are
    // set, at x = 20.
    if (engine)
        Resize(44.0f, 27.0f);
    else
        PlaceConnectors();
    if (GetRunMode() == 0)
        m_editorState.text = GetDefaultSnippetText();
    // The first component to find the interpreter stopped starts it. This has to come before
    // PostRunCode below, whose item needs it.
    CRubyHost* host = CRubyHost::GetInstance();
    if (!host->IsRunning())
        host->Start();
    m_childSignal.Hold();
    PostRunCode(true);
}

CInstRubyEdit::~CInstRubyEdit() = default;

// A destroying operator delete receives the object whole: no destructor has run, and none runs by
// itself afterwards. Whoever takes the component over must therefore both destroy it and free its
// memory.
void CInstRubyEdit::operator delete(CInstRubyEdit* component, std::destroying_delete_t)
{
    // Read while the component still belongs to this thread, and carried in the item.
    const bool closing = component->IsEngineClosing();
    component->CloseGuiControls();
    // The links go now, on the deleting thread, with what else ties the
    // connectors to the schematic. The connectors themselves go with the
    // component: an item of it still queued, or still running after its
    // poster stopped waiting, reads them on the Ruby thread.
    for (auto& input : component->m_inputs)
        input->Disconnect();
    for (auto& output : component->m_outputs)
        output->Disconnect();
    // The Ruby object is released and the component destroyed on the Ruby
    // thread, after any item for it that is still queued or running. Without
    // an interpreter the clean-up destroys the component at once.
    CRubyHost* host = CRubyHost::GetInstance();
    // The last use of component here: the clean-up may already have destroyed it when Post
    // returns.
    host->Post(std::make_unique<CTimedEventCleanupRuby>(component, closing));
}

CString CInstRubyEdit::GetName()
{
    return "Ruby";
}

CString CInstRubyEdit::GetDescription()
{
    return "Allows you to run Ruby code within a schematic. You can process input data and send out results.";
}

bool CInstRubyEdit::HasError()
{
    // Only the error text decides. A component switched off without a message therefore reports no
    // error.
    std::lock_guard lock(m_textMutex);
    return !m_errorText.IsEmpty();
}

std::vector<int> CInstRubyEdit::GetAllowedInputTypes(short /*index*/)
{
    return std::vector<int>(std::begin(kAllowedTypes), std::end(kAllowedTypes));
}

std::vector<int> CInstRubyEdit::GetAllowedOutputTypes(short /*index*/)
{
    return std::vector<int>(std::begin(kAllowedTypes), std::end(kAllowedTypes));
}

bool CInstRubyEdit::InSystemModule()
{
    return Synth() && m_parent && m_parent->GetLabel() == kSystemModuleName;
}

int CInstRubyEdit::GetEffectiveTimeLimit() const
{
    // Any negative limit selects the preference, not just kPreferenceTimeLimit; a limit of 0
    // counts as the component's own. The value is loaded once, so that the test and the result
    // agree even if the Ruby thread changes it in between.
    const int limit = m_timeLimit.load();
    return limit < 0 ? CPreferences::Get().m_rubyTimeout : limit;
}

bool CInstRubyEdit::HasHandler(RubyHandler handler) const
{
    // Relaxed order is enough for a lone flag. It says nothing about other data written by the
    // Ruby thread, so do not read any on the strength of it.
    return m_handlers[static_cast<std::size_t>(handler)].load(std::memory_order_relaxed);
}

// ---- Life in the schematic ------------------------------------------------------------

void CInstRubyEdit::OnRemoved()
{
    if (CSynth* synth = Synth()) {
        synth->CancelEventsOf(this, false);
        synth->ForgetDirtyModule(this);
    }
    if (m_parent)
        m_parent->UpdateErrorState();
}

void CInstRubyEdit::OnInserted()
{
    // An error text from before the insertion is shown on the new parent at once, before the
    // restart has had a chance to clear it.
    if (m_parent && HasError())
        m_parent->SetErrorState();
    Restart();
}

void CInstRubyEdit::Initialise()
{
    // Without a ready method the call would only cost a wait for the Ruby thread.
    if (HasHandler(RubyHandler::Ready))
        CallMethodSync("ready", 0, nullptr);
}

void CInstRubyEdit::MarkParentError()
{
    CSynth* synth = Synth();
    if (!m_parent || !synth || synth->IsClosing())
        return;
    // The two directions differ: an error here is enough to mark the parent, but the lack of one
    // is not enough to clear it, so the parent is asked to work out its state afresh.
    if (HasError()) {
        if (!m_parent->HasError())
            m_parent->SetErrorState();
    } else if (m_parent->HasError()) {
        m_parent->UpdateErrorState();
    }
}

// ---- Connectors -----------------------------------------------------------------------

CConnectorIn* CInstRubyEdit::AddInputAt(int index, int type, const CString& label)
{
    // Pins sit two grid units apart, starting at 1: index 0 gives y = 1, index 1 gives 3, index 2
    // gives 5.
    auto input = std::make_unique<CConnectorIn>(this, index, 0, static_cast<short>(2 * index + 1));
    input->SetType(type);
    input->SetName(label);
    return AddInput(std::move(input));
}

CConnectorOut* CInstRubyEdit::AddOutputAt(int index, int type, const CString& label)
{
    const auto x = static_cast<short>(static_cast<int>(m_codeWidth) + 2);
    auto output = std::make_unique<CConnectorOut>(this, index, x, static_cast<short>(2 * index + 1));
    output->SetType(type);
    output->SetName(label);
    return AddOutput(std::move(output));
}

void CInstRubyEdit::PlaceConnectors()
{
    // Only x follows the code width, 2 units beyond it; each output keeps its y. The indices are
    // renumbered to match the list order.
    const auto x = static_cast<short>(static_cast<int>(m_codeWidth) + 2);
    for (std::size_t i = 0; i < m_outputs.size(); ++i) {
        m_outputs[i]->SetIndex(static_cast<int>(i));
        m_outputs[i]->SetOffset(x, m_outputs[i]->GetYOffset());
    }
}

void CInstRubyEdit::Resize(float width, float height)
{
    // Each connector row needs 2 units, so the taller side sets the least height. With 3 inputs
    // and 1 output, Resize(3, 4) gives a width of max(-1, 1) = 1 and a height of max(2, 6) = 6.
    const auto rows = static_cast<float>(2 * std::max(GetInputCount(), GetOutputCount()));
    m_codeWidth = std::max(width - 4.0f, 1.0f);
    m_codeHeight = std::max(height - 2.0f, rows);
    PlaceConnectors();
}

void CInstRubyEdit::SetInputType(short index, int type)
{
    CInst::SetInputType(index, type);
    // For most types a trigger with a new id is enough to make the input take its value again. A
    // ctValue or ctMidi input gets an empty value as an event instead, at the engine time, or at 0
    // without an engine.
    if (type != ctValue && type != ctMidi) {
        L2R_TriggerId(NewTriggerId(), index);
        return;
    }
    CSynth* synth = Synth();
    PostInputEvent(index, CTypedValue(), synth ? synth->GetEngineTime() : 0.0);
}

void CInstRubyEdit::SetOutputType(short index, int type)
{
    CInst::SetOutputType(index, type);
}

// The Ruby Arrays follow the connector lists: the globals are bound to this
// component first, so that only its Arrays change; then the code runs again.
void CInstRubyEdit::PostConnectorEdit(const CString& text)
{
    // Before the Arrays exist there is nothing to patch.
    if (!m_arraysCreated)
        return;
    PostRubyEvent(std::make_unique<CTimedEventSetupGlobalAndInputVars>(this));
    CString code;
    // instance_eval makes @ins and @outs in the text mean those of the object in $intern_this,
    // which is why the item that sets the globals is posted first.
    code.Format("$intern_this.instance_eval do \n %s \n end", text.GetString());
    PostRubyEvent(std::make_unique<CTimedEventRunRubyCode>(code));
    PostRunCode(false);
}

void CInstRubyEdit::OnInputInserted(short index)
{
    CString edit;
    // For index 1 the text is "@ins.insert 1,nil", which turns [a, b] into [a, nil, b], so that
    // later values stay with their connectors.
    edit.Format("@ins.insert %d,nil", index);
    PostConnectorEdit(edit);
}

void CInstRubyEdit::OnInputRemoved(short index)
{
    CString edit;
    // delete_at closes the gap: the entries after index each move down by one, as the connectors
    // do.
    edit.Format("@ins.delete_at %d", index);
    PostConnectorEdit(edit);
}

void CInstRubyEdit::OnInputMoved(short from, short to)
{
    CString edit;
    // Ruby evaluates the whole right side before it assigns, so the two entries change places
    // without a temporary. The entries between them stay where they are.
    edit.Format("@ins[%d],@ins[%d] = @ins[%d],@ins[%d]", from, to, to, from);
    PostConnectorEdit(edit);
}

void CInstRubyEdit::OnOutputInserted(short index)
{
    CString edit;
    edit.Format("@outs.insert %d,nil", index);
    PostConnectorEdit(edit);
}

void CInstRubyEdit::OnOutputRemoved(short index)
{
    CString edit;
    edit.Format("@outs.delete_at %d", index);
    PostConnectorEdit(edit);
}

void CInstRubyEdit::OnOutputMoved(short from, short to)
{
    CString edit;
    edit.Format("@outs[%d],@outs[%d] = @outs[%d],@outs[%d]", from, to, to, from);
    PostConnectorEdit(edit);
}

// ---- Editor state ---------------------------------------------------------------------

void CInstRubyEdit::SetData(CStateData* data)
{
    // The pane's heights arrive through the same call as the code's state. They are handled first
    // and return early, so a divider step never touches the code or restarts it.
    if (const auto* pane = dynamic_cast<const CRubyPaneStateData*>(data)) {
        m_statusPaneHeight = pane->height;
        m_altStatusPaneHeight = pane->alternate;
        // When the pane is tall enough for all its text, an old scroll offset would push the text
        // out of place.
        if (GetStatusPaneHeight() >= m_contentHeight)
            m_scrollPosition = 0.0f;
        if (CSynth* synth = Synth())
            synth->InvalidateView(this);
        return;
    }
    auto* state = dynamic_cast<CMultiLineStateData*>(data);
    if (!state)
        return;
    // A state from outside with other code (an undo or redo of an edit)
    // runs that code, as the edit did.
    const bool newCode = state != &m_editorState && state->text != m_editorState.text;
    // The caller may pass m_editorState itself, in which case there is nothing to copy. For a
    // state from outside, newCode had to be worked out above, since after this copy the two texts
    // are equal.
    if (state != &m_editorState) {
        m_editorState.text = state->text;
        m_editorState.markers = state->markers;
        m_editorState.topLine = state->topLine;
        // The kept start of an edit belongs to the replaced text and must not serve as its undo
        // state.
        m_editStart.reset();
    }
    m_displayRefreshed = false;
    // An open live editor holds its own copy of the text and would go on showing the old one.
    if (IsEditing()) {
        m_live.SetState(m_editorState);
        m_live.Reparse();
    }
    if (newCode)
        OnCodeChanged();
    RedrawStatusPane();
}

CStateData* CInstRubyEdit::GetData()
{
    // A new copy on each call, owned by the caller; later edits do not reach it.
    return new CMultiLineStateData(m_editorState);
}

void CInstRubyEdit::OnCodeChanged()
{
    // Raised before Restart posts the run, so that the run already meets the new revision.
    ++m_codeRevision;
    Restart();
    RefreshEditorView();
    RedrawStatusPane();
}

void CInstRubyEdit::RedrawStatusPane()
{
    CSynth* synth = Synth();
    // A pane of 0.5 units or less, such as the initial alternate height, counts as closed and
    // needs no redraw.
    if (synth && IsInViewedModule() && m_statusPaneHeight > 0.5f)
        synth->AddDirtyRect(this, RectF(), true);
}

void CInstRubyEdit::RefreshEditorView()
{
    // The line markers follow the error line; the component is redrawn.
    if (CSynth* synth = Synth(); synth && IsInViewedModule())
        synth->AddDirtyRect(this, RectF(), true);
}

// ---- Views ----------------------------------------------------------------------------

void CInstRubyEdit::R2L_SetCapture(int id, CLink* /*link*/, short /*index*/)
{
    // Every View input gets the call, whichever output it came from; the output's index plays no
    // part.
    for (auto& input : m_inputs)
        if (input->GetType() == ctView)
            input->SetCapture(id);
}

void CInstRubyEdit::R2L_ReleaseCapture(int id, short /*index*/)
{
    for (auto& input : m_inputs)
        if (input->GetType() == ctView)
            input->ReleaseCapture(id);
}

void CInstRubyEdit::R2L_Redraw(int id, short /*index*/)
{
    for (auto& input : m_inputs)
        if (input->GetType() == ctView)
            input->Redraw(id);
}

void CInstRubyEdit::R2L_RedrawArea(int id, const RectF& area, short /*index*/)
{
    for (auto& input : m_inputs)
        if (input->GetType() == ctView)
            input->RedrawArea(id, area);
}

CWndArea* CInstRubyEdit::R2L_GetWndArea(int id, const RectF& area, float scale, short /*index*/)
{
    // The first View input's answer is final, even a null one: later View inputs are not asked.
    for (auto& input : m_inputs)
        if (input->GetType() == ctView)
            return input->GetWndArea(id, area, scale);
    return nullptr;
}

RectF* CInstRubyEdit::R2L_GetViewArea(int id, short /*index*/)
{
    for (auto& input : m_inputs)
        if (input->GetType() == ctView)
            return input->GetViewArea(id);
    return nullptr;
}

CInstModuleGui* CInstRubyEdit::R2L_GetModuleGui(int id, short /*index*/)
{
    for (auto& input : m_inputs)
        if (input->GetType() == ctView)
            return input->GetModuleGui(id);
    return nullptr;
}
