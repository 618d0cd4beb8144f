// The GUI controls that a Ruby component's code opens (createEdit,
// createDropList, messageBox): opened on the GUI thread when the timed
// event that Ruby queued fires, and their answers reported to the code's
// handlers editChanged, editFinished, dropListFinished, dropListCanceled and
// messageBoxFinished, each only when the code defines it.
//
// The edit box and the drop list share one open-control id: the id of the
// request shown last, as the handlers receive it. Every control answers
// later, on the GUI thread; a component deleted meanwhile is not told.

#include "components/gui/DropListItems.h"
#include "components/gui/InstGuiDropList.h"
#include "components/gui/InstGuiEditBox.h"
#include "components/gui/KvGuiEdit.h"
#include "components/gui/PanelControls.h"
#include "engine/SchematicView.h"
#include "model/ConnectorIn.h"
#include "model/InstCustom.h"
#include "model/RunMode.h"
#include "model/SchematicControlArea.h"
#include "platform/Gdiplus.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyMessageBoxes.h"

namespace {

// The number in this text has to match kOpenMessageBoxLimit; the static_assert in ShowMessageBox
// stops the build when only one of them is changed.
constexpr const char* kTooManyMessageBoxesMessage = "Switched off: the Ruby code opened more than 16 message boxes "
                                                    "that nobody has answered yet";

CInstCustom* ViewedModule(CSynth& synth)
{
    return synth.GetViewedModule();
}

} // namespace

// The answer of OpenInPlaceEdit is dropped, so a request that cannot be shown ends without a call
// to any handler.
void CInstRubyEdit::ShowInPlaceEdit(const CTimedEventCreateEdit& event)
{
    OpenInPlaceEdit(event);
}

bool CInstRubyEdit::OpenInPlaceEdit(const CTimedEventCreateEdit& event)
{
    CSynth* synth = Synth();
    // The event fires later than the code asked, so its input number is checked against the inputs
    // present now.
    if (!synth || event.m_input < 0 || event.m_input >= GetInputCount())
        return false;
    m_openControlId = event.m_id;
    CWndArea* place = GetInput(event.m_input)->GetWndArea(NewTriggerId(), event.m_area, 1.0f);
    if (!place || !place->GetWindow() || m_edit)
        return false;
    // OnEditChanged ignores reports while this is false, so filling the box below does not reach
    // the code as editChanged.
    m_editActive = false;
    const RectF r = place->GetRect();
    // The edges are rounded to whole pixels and drawn in by one: an area with X 10 and Width 50
    // gives left 11 and right 59.
    const RECT rect{static_cast<LONG>(r.X + 1.5f), static_cast<LONG>(r.Y + 1.5f),
                    static_cast<LONG>(r.X + r.Width - 0.5f), static_cast<LONG>(r.Y + r.Height - 0.5f)};
    // The box can outlive the component, so both callbacks lock this pointer before they touch a
    // member; CloseGuiControls makes the lock fail.
    std::weak_ptr<bool> alive = m_guiAlive;
    auto edit = std::make_unique<CKvGuiEdit>(
        [this, alive] {
            if (alive.lock())
                OnEditChanged();
        },
        [this, alive] {
            if (alive.lock())
                OnEditFinished();
        });
    // Until Create succeeds the unique_ptr owns the box, so a failure here frees it and leaves
    // m_edit null for the next request.
    if (!edit->Create(CInstGuiEdit::ControlStyle(event.m_multiLine, event.m_password), rect, place->GetWindow(),
                      CInstGuiEdit::kControlId))
        return false;
    m_edit = edit.release(); // it frees itself once its window has gone
    if (const Gdiplus::Font* font = event.m_font.get()) {
        CInstCustom* shown = ViewedModule(*synth);
        const float moduleZoom = shown ? shown->GetZoom() : 1.0f;
        // The text follows the zoom of the module on view: size 12 at module zoom 2 and scale 1
        // gives 24.5.
        m_edit->SetTextFont(gui::FaceOf(font), gui::StyleOf(font),
                            (font->GetSize() + 0.25f) * moduleZoom * place->GetScale());
    } else {
        m_edit->SetTextFont(CString("Arial"), 0, 0.0f);
    }
    m_edit->SetColors(gui::ArgbToColorRef(event.m_textColour), gui::ArgbToColorRef(event.m_backColour));
    m_edit->SetWindowText(event.m_text);
    m_edit->SetFocus();
    // Selects the whole text, so that the first typed character replaces it.
    m_edit->SetSel(0, -1);
    m_edit->ShowWindow(SW_SHOW);
    m_editActive = true;
    return true;
}

void CInstRubyEdit::OnEditChanged()
{
    if (!m_edit || !m_editActive || !HasHandler(RubyHandler::EditChanged))
        return;
    const CTypedValue arguments[] = {CTypedValue::Int(m_openControlId), CTypedValue::String(m_edit->GetWindowText())};
    CallMethodSync("editChanged", 2, arguments);
}

void CInstRubyEdit::OnEditFinished()
{
    // The members are cleared before the handler runs, so a second report of the end returns early
    // and a new box may open; the local pointer still serves to read the final text.
    CKvGuiEdit* edit = m_edit;
    const bool active = m_editActive;
    // The box frees itself once its window has gone.
    m_edit = nullptr;
    m_editActive = false;
    if (!edit || !active)
        return;
    if (HasHandler(RubyHandler::EditFinished)) {
        const CTypedValue arguments[] = {CTypedValue::Int(m_openControlId), CTypedValue::String(edit->GetWindowText())};
        CallMethodSync("editFinished", 2, arguments);
    }
    if (CSynth* synth = Synth())
        synth->InvalidateView();
}

void CInstRubyEdit::ShowDropList(const CTimedEventCreateDropList& event)
{
    CSynth* synth = Synth();
    if (!synth || !synth->GetSchematicView() || event.m_input < 0 || event.m_input >= GetInputCount())
        return;
    m_openControlId = event.m_id;
    CWndArea* place = GetInput(event.m_input)->GetWndArea(NewTriggerId(), RectF(event.m_x, event.m_y, 1, 1), 1.0f);
    if (!place || !place->GetWindow())
        return;
    const CDropListItems items(event.m_items);
    // Kept until the answer comes, because the menu reports only a number and OnDropListResult
    // looks up the entry's text here.
    m_dropListItems = event.m_items;
    const int checked = items.FindItem(event.m_selected, true) ? event.m_selected : -1;
    std::shared_ptr<CMenu> menu = CInstGuiDropList::BuildMenu(
        items, CInstGuiDropList::ColumnLengthOf(event.m_style, items.GetCount()), checked, event.m_disabled);
    const RectF r = place->GetRect();
    POINT at{static_cast<LONG>(r.X + 0.5f), static_cast<LONG>(r.Y + 0.5f)};
    ClientToScreen(place->GetWindow(), &at);
    // The callback holds the menu until the tracker is done with it.
    std::weak_ptr<bool> alive = m_guiAlive;
    // The first command stands for index 0, the one two above it for index 2; a command below the
    // first gives a negative index, which OnDropListResult takes as cancelled.
    const bool shown = qm::TrackPopupMenuAsync(*menu, at, place->GetWindow(), [this, alive, menu](UINT command) {
        if (alive.lock())
            OnDropListResult(static_cast<int>(command) - static_cast<int>(CInstGuiDropList::kFirstCommand));
    });
    // A menu that could not be shown is reported as cancelled, so the code still gets an answer to
    // its request.
    if (!shown)
        OnDropListResult(-1);
}

void CInstRubyEdit::OnDropListResult(int index)
{
    if (index < 0) {
        if (HasHandler(RubyHandler::DropListCanceled)) {
            const CTypedValue argument = CTypedValue::Int(m_openControlId);
            CallMethodSync("dropListCanceled", 1, &argument);
        }
    } else if (HasHandler(RubyHandler::DropListFinished)) {
        const CDropListItems items(m_dropListItems);
        const CDropListItems::Entry* entry = items.FindItem(index, true);
        const CTypedValue arguments[] = {CTypedValue::Int(m_openControlId), CTypedValue::Int(index),
                                         CTypedValue::String(entry ? entry->text : CString())};
        CallMethodSync("dropListFinished", 3, arguments);
    }
    if (CSynth* synth = Synth()) {
        ISchematicView* view = synth->GetSchematicView();
        if (IsPluginRunMode() || !view)
            synth->InvalidateView();
        else
            view->RebuildBackBuffers();
    }
    m_dropListItems.Empty();
}

// The return value is 0 on every path and says nothing about the answer, which arrives later
// through messageBoxFinished.
int CInstRubyEdit::ShowMessageBox(int id, const CString& text, const CString& title, UINT flags)
{
    CSynth* synth = Synth();
    if (!synth)
        return 0;
    static_assert(kOpenMessageBoxLimit == 16, "the switched-off message names the limit");
    // With 16 boxes unanswered, the 17th request opens nothing and switches the component off.
    if (m_openMessageBoxes >= kOpenMessageBoxLimit) {
        SwitchOff(kTooManyMessageBoxesMessage);
        return 0;
    }
    ++m_openMessageBoxes;
    ISchematicView* view = synth->GetSchematicView();
    std::weak_ptr<bool> alive = m_guiAlive;
    qm::MessageBoxAsync({view ? view->GetSafeHwnd() : nullptr, text.GetString(), title.GetString(), flags},
                        [this, alive, id](int answer) {
                            if (!alive.lock())
                                return;
                            // Counted down before the handler is called, so the box just answered
                            // no longer takes up a place while messageBoxFinished runs.
                            --m_openMessageBoxes;
                            OnMessageBoxAnswer(id, answer);
                        });
    return 0;
}

// The id comes with the callback and not from m_openControlId, since several message boxes can be
// open at once.
void CInstRubyEdit::OnMessageBoxAnswer(int id, int answer)
{
    if (!HasHandler(RubyHandler::MessageBoxFinished))
        return;
    const CTypedValue arguments[] = {CTypedValue::Int(id), CTypedValue::String(qmruby::MessageBoxAnswerText(answer))};
    CallMethodSync("messageBoxFinished", 2, arguments);
}

void CInstRubyEdit::CloseGuiControls()
{
    // This goes first: destroying the live editor can report the end of its edit, and
    // OnEditorStateChange returns at once when m_guiAlive is empty.
    m_guiAlive.reset();
    DestroyLiveEditor();
    if (m_edit)
        m_edit->Abandon();
    m_edit = nullptr;
}
