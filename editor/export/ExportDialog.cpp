/*
 * Keeps a dialog's controls as plain values and runs the dialog from its start to its result. User
 * input enters through SetEditText, LeaveEdit, Click and Choose, which check the control, store
 * any new value and then call the virtual notification, so a handler already sees the new state.
 * The Exchange helpers move values between controls and records without a notification, so a
 * handler may call UpdateData without setting itself off again. DoModal clears the old result, and
 * the first EndDialog after that fixes the new one.
 */
#include "editor/export/ExportDialog.h"

#include "editor/export/ExportDialogWnd.h"
#include "platform/NativeWindows.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

CExportDialog::Runner& InstalledRunner()
{
    // Built on first use, so SetRunner works even from another file's static initialiser.
    static CExportDialog::Runner runner;
    return runner;
}

} // namespace

CExportDialog::CExportDialog(int templateId, const char* caption, int width, int height)
    : m_caption(caption), m_templateId(templateId), m_width(width), m_height(height)
{}

CExportDialog::Runner CExportDialog::SetRunner(Runner runner)
{
    return std::exchange(InstalledRunner(), std::move(runner));
}

int CExportDialog::DoModal(HWND owner)
{
    m_ended = false;
    m_result = 0;
    if (!OnInitDialog())
        return 0;
    // The call goes through a copy, so a runner that installs another one does not destroy itself
    // while it runs. It comes before the display check and can therefore answer where there is no
    // display.
    if (const Runner runner = InstalledRunner())
        return runner(*this);
    if (!qm::GetNativeWindows())
        return IDCANCEL; // nobody is there to answer
    const bool shown = RunExportDialogWindow(*this, owner);
    return shown ? m_result : 0;
}

void CExportDialog::EndDialog(int result)
{
    if (m_ended)
        return;
    // Set before the handler runs: an EndDialog reached from inside the handler then returns at
    // once and cannot change the result.
    m_ended = true;
    m_result = result;
    if (m_onEnd)
        m_onEnd();
}

void CExportDialog::AddControls(const Layout* rows, int count)
{
    for (int i = 0; i < count; ++i) {
        const Layout& row = rows[i];
        Control control;
        control.id = row.id;
        control.kind = row.kind;
        control.rect = RECT{row.x, row.y, row.x + row.width, row.y + row.height};
        control.label = row.label ? row.label : "";
        m_controls.push_back(control);
    }
}

CExportDialog::Control* CExportDialog::FindControl(int id)
{
    // The first control with the id wins. The pointer returned leads into m_controls, so a later
    // AddControls may leave it dangling.
    const auto it = std::find_if(m_controls.begin(), m_controls.end(), [id](const Control& c) { return c.id == id; });
    return it == m_controls.end() ? nullptr : &*it;
}

const CExportDialog::Control* CExportDialog::FindControl(int id) const
{
    return const_cast<CExportDialog*>(this)->FindControl(id);
}

bool CExportDialog::IsEnabled(int id) const
{
    const Control* control = FindControl(id);
    return control && control->enabled && control->visible;
}

void CExportDialog::EnableControl(int id, bool enabled)
{
    if (Control* control = FindControl(id))
        control->enabled = enabled;
}

void CExportDialog::ShowControl(int id, bool shown)
{
    if (Control* control = FindControl(id))
        control->visible = shown;
}

void CExportDialog::SetEditText(int id, const CString& text)
{
    Control* control = FindControl(id);
    if (!control || control->kind != Kind::Edit || !control->enabled)
        return;
    control->text = text;
    OnEditChange(id);
}

void CExportDialog::LeaveEdit(int id)
{
    if (const Control* control = FindControl(id); control && control->kind == Kind::Edit)
        OnEditKillFocus(id);
}

void CExportDialog::Click(int id)
{
    Control* control = FindControl(id);
    if (!control || !control->enabled || !control->visible)
        return;
    if (control->kind == Kind::Check)
        control->checked = !control->checked;
    else if (control->kind != Kind::Button)
        return;
    OnClicked(id);
}

void CExportDialog::Choose(int id, int index)
{
    Control* control = FindControl(id);
    if (!control || !control->enabled || index < 0 || index >= static_cast<int>(control->items.size()))
        return;
    control->index = index;
    OnChosen(id);
}

void CExportDialog::OnClicked(int id)
{
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
}

void CExportDialog::ExchangeText(bool save, int id, CString& value)
{
    Control* control = FindControl(id);
    if (!control)
        return;
    if (save)
        value = control->text;
    else
        control->text = value;
}

void CExportDialog::ExchangeNumber(bool save, int id, int& value)
{
    Control* control = FindControl(id);
    if (!control)
        return;
    // atoi reads the leading digits only: "12 ms" gives 12, and an empty text gives 0.
    if (save)
        value = std::atoi(control->text.GetString());
    else
        control->text.Format("%d", value);
}

void CExportDialog::ExchangeCheck(bool save, int id, bool& value)
{
    Control* control = FindControl(id);
    if (!control)
        return;
    if (save)
        value = control->checked;
    else
        control->checked = value;
}

void CExportDialog::ExchangeIndex(bool save, int id, int& value)
{
    Control* control = FindControl(id);
    if (!control)
        return;
    // The items have to be filled in before the load. With three items a value of 4 is out of
    // range and becomes -1, and a later save writes that -1 into the record.
    if (save)
        value = control->index;
    else
        control->index = value >= 0 && value < static_cast<int>(control->items.size()) ? value : -1;
}
