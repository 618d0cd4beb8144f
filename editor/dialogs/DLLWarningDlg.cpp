/*
 * Builds a warning dialog from one row of a table: the template id picks the row, and its text and
 * link become two of the four controls in the layout handed to CDialog. Once the window is open,
 * m_link takes over the link text, so clicks there go to the link. OK copies the box into
 * m_doNotShowAgain, while Escape ends the dialog without saving and leaves that member as it was.
 */
#include "editor/dialogs/DLLWarningDlg.h"

#include <iterator>

namespace {

// One row per template: the library the kind needs and where it comes from.
struct LibraryKind {
    int templateId;
    const char* text;
    const char* link;
};
constexpr LibraryKind kLibraryKinds[] = {
    {7500, "This schematic uses a LabJack component, which needs the LabJack UD library.", "https://labjack.com/"},
    {7501, "This schematic uses a Measurement Computing component, which needs the Universal Library.",
     "https://www.mccdaq.com/"},
    {7502, "This schematic uses a Phidgets component, which needs the Phidgets library.", "https://www.phidgets.com/"},
    {7503, "This schematic uses an FTDI component, which needs the FTDI D2XX library.", "https://ftdichip.com/"},
    {7504, "This schematic uses a Ximea camera component, which needs the Ximea camera library.",
     "https://www.ximea.com/"},
    {7505, "This schematic uses a Netvox component, which needs the ZigBee device library.",
     "https://www.netvox.com.tw/"},
    {7506, "This schematic uses the OWL bridge component, which needs the bridge library.", "libtheowl.so"},
    {7507, "This schematic uses a video component, which needs the VLC media library.", "https://www.videolan.org/"},
    {7508, "This schematic uses a Wii remote component, which needs the xwiimote library.",
     "https://github.com/xwiimote/xwiimote"},
};

// Searches the table row by row: 7503 stops at the FTDI row, while 9000 matches nothing and gets
// row 0. The reference stays valid because the table is static.
const LibraryKind& KindOf(int templateId)
{
    for (const LibraryKind& kind : kLibraryKinds)
        if (kind.templateId == templateId)
            return kind;
    return kLibraryKinds[0];
}

DialogTemplate Layout(int templateId)
{
    const LibraryKind& kind = KindOf(templateId);
    // The id is taken from the row, not from the argument, so a dialog asked for with 9000 reports
    // 7500 from GetTemplateId.
    return DialogTemplate{
        kind.templateId,
        "Library Needed",
        420,
        150,
        {
            {DialogControl::Text, 0, kind.text, {12, 10, 408, 42}},
            {DialogControl::Text, CDLLWarningDlg::kLinkControl, kind.link, {12, 46, 408, 62}},
            {DialogControl::CheckBox, CDLLWarningDlg::kDoNotShowAgainBox, "Do not show this again", {12, 74, 300, 92}},
            {DialogControl::Button, IDOK, "OK", {333, 98, 408, 120}},
        },
    };
}

} // namespace

CDLLWarningDlg::CDLLWarningDlg(int templateId, CWnd* parent) : CDialog(Layout(templateId), parent) {}

BOOL CDLLWarningDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // From here the link draws the text and takes its clicks. Without this call the link would be
    // a plain text that ControlAt skips.
    m_link.SubclassDlgItem(kLinkControl, this);
    return TRUE;
}

void CDLLWarningDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, kDoNotShowAgainBox, m_doNotShowAgain);
}

void CDLLWarningDlg::OnOK()
{
    // Saving has to come before EndDialog, since the caller reads m_doNotShowAgain as soon as
    // DoModal returns.
    UpdateData(TRUE);
    EndDialog(IDOK);
}
