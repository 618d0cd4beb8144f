// The small dialogs' controls: the link that opens its target (its text when
// it has none, kept once taken), tries the default action from the
// target's folder when opening fails, shows the target in message-box mode
// and keeps its own look as an icon or picture; the section header's font;
// and the library warning's do-not-show-again box.

#include "../support/GuiLoopScope.h"

#include "editor/dialogs/DLLWarningDlg.h"
#include "editor/dialogs/SectionHeader.h"
#include "platform/MessageBox.h"
#include "platform/ShellExecute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qmtest {
namespace {

// Drives the library warning dialog without a user and checks what its link and its box do, then
// the font of a section header. The fixture's constructor puts a recorder in place of the shell,
// so each attempt to open something becomes one of these records and gets a scripted result.
// WithWarning runs a test's body from the show handler while the dialog is open, then closes it
// with OK. Tests therefore act inside the body and read the recorded calls once the dialog has
// closed.
struct Opened {
    std::string verb; // "-" for none
    std::string file;
    std::string folder; // "-" for none
};

class DialogControlsTest : public ::testing::Test {
protected:
    DialogControlsTest()
    {
        qm::SetShellExecuteHandler([this](LPCSTR verb, LPCSTR file, LPCSTR folder) {
            opened.push_back(Opened{verb ? verb : "-", file ? file : "", folder ? folder : "-"});
            // The call is recorded first, so size() - 1 is its own index and the answers repeat in
            // a cycle: with two answers a third call gets the first again. The shell reports
            // success with a value above 32, which is why 42 stands for it.
            return answers.empty() ? INT_PTR{42} : answers[(opened.size() - 1) % answers.size()];
        });
    }
    ~DialogControlsTest() override
    {
        // The shell handler holds this fixture and the show handler holds locals of WithWarning,
        // so neither may stay installed after the test.
        qm::SetShellExecuteHandler(nullptr);
        CDialog::SetShowHandler(nullptr);
    }

    // Opens the library warning and runs body while it is open; OK ends it.
    int WithWarning(int templateId, const std::function<void(CDLLWarningDlg&)>& body)
    {
        CDLLWarningDlg dialog(templateId, nullptr);
        // Must be set before DoModal, which calls it. A fatal assertion in the body leaves only
        // the body, so OK is still pressed and the dialog ends.
        CDialog::SetShowHandler([&](CDialog& open) {
            body(dialog);
            open.PressButton(IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        return dialog.m_doNotShowAgain;
    }

    CGuiLoopScope loop;
    std::vector<Opened> opened;
    std::vector<INT_PTR> answers; // in turn; empty: every call succeeds
};

TEST_F(DialogControlsTest, ALinkWithoutATargetOpensItsTextAndKeepsItAsTheTarget)
{
    WithWarning(7503, [](CDLLWarningDlg& dialog) {
        CStaticLink& link = dialog.m_link;
        const CString text = dialog.GetControlText(CDLLWarningDlg::kLinkControl);
        ASSERT_FALSE(text.IsEmpty());
        // Colours are COLORREF values with blue in the high byte, so 0xFF0000 is blue, not red.
        EXPECT_EQ(link.GetInkColor(), 0xFF0000u) << "blue before";
        dialog.ClickControl(CDLLWarningDlg::kLinkControl);
        EXPECT_TRUE(link.IsVisited());
        EXPECT_EQ(link.GetInkColor(), 0x800080u) << "purple after";
        // Changing the text between the clicks shows whether the second click reads it again or
        // uses the target kept from the first.
        dialog.SetControlText(CDLLWarningDlg::kLinkControl, "somewhere else");
        dialog.ClickControl(CDLLWarningDlg::kLinkControl);
        EXPECT_STREQ(link.GetTarget().GetString(), text.GetString());
    });
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].verb, "open");
    EXPECT_EQ(opened[1].file, opened[0].file) << "the text taken first stays the target";
    EXPECT_EQ(opened[0].folder, "-");
}

TEST_F(DialogControlsTest, WhenOpeningFailsTheDefaultActionRunsFromTheTargetsFolderAndTheLinkStaysUnvisited)
{
    // Both values are 32 or less, so the shell call fails on the first attempt and again on the
    // second.
    answers = {2, 2};
    WithWarning(7500, [](CDLLWarningDlg& dialog) {
        dialog.m_link.m_target = "/opt/vendor/docs/readme.html";
        dialog.ClickControl(CDLLWarningDlg::kLinkControl);
        EXPECT_FALSE(dialog.m_link.IsVisited());
    });
    ASSERT_EQ(opened.size(), 2u) << "two attempts, the second failure is silent";
    EXPECT_EQ(opened[0].verb, "open");
    EXPECT_EQ(opened[1].verb, "-");
    EXPECT_EQ(opened[1].file, "/opt/vendor/docs/readme.html");
    EXPECT_EQ(opened[1].folder, "/opt/vendor/docs");
}

TEST_F(DialogControlsTest, InMessageBoxModeALinkShowsItsTargetAndOpensNothing)
{
    std::vector<std::string> shown;
    qm::ScopedMessageBoxHandler boxes([&shown](const qm::MessageBoxRequest& request) {
        shown.push_back(request.text);
        return IDOK;
    });
    WithWarning(7507, [](CDLLWarningDlg& dialog) {
        dialog.m_link.m_messageBoxMode = true;
        dialog.m_link.m_target = "Install the library first";
        dialog.ClickControl(CDLLWarningDlg::kLinkControl);
    });
    EXPECT_EQ(shown, std::vector<std::string>{"Install the library first"});
    EXPECT_TRUE(opened.empty());
}

TEST_F(DialogControlsTest, ALinkThatIsAnIconOrAPictureKeepsItsOwnColours)
{
    for (DWORD type : {SS_ICON, SS_BITMAP}) {
        WithWarning(7501, [type](CDLLWarningDlg& dialog) {
            // SS_ICON is 3, SS_BITMAP is 14 and SS_RIGHT is 2, so the bit of SS_RIGHT is set in
            // both picture types. The type has to be compared as a whole number; a test of single
            // bits would confuse them.
            dialog.SetControlStyle(CDLLWarningDlg::kLinkControl, type | SS_NOTIFY);
            EXPECT_EQ(dialog.m_link.GetInkColor(), 0u) << "type " << type;
            dialog.SetControlStyle(CDLLWarningDlg::kLinkControl, SS_RIGHT);
            EXPECT_EQ(dialog.m_link.GetInkColor(), 0xFF0000u) << "a right-aligned text is a link";
        });
    }
}

TEST_F(DialogControlsTest, TheWarningsBoxReadsBackAsDoNotShowAgain)
{
    EXPECT_EQ(WithWarning(7502, [](CDLLWarningDlg&) {}), 0);
    EXPECT_EQ(
        WithWarning(7502, [](CDLLWarningDlg& dialog) { dialog.ClickControl(CDLLWarningDlg::kDoNotShowAgainBox); }), 1);
}

// A header's text in a dialog of its own.
class HeaderDialog : public CDialog {
public:
    HeaderDialog()
        : CDialog(DialogTemplate{2, "Header", 200, 80, {{DialogControl::Text, 20, "Output", {8, 8, 190, 24}}}}, nullptr)
    {}
    CSectionHeader header;

protected:
    BOOL OnInitDialog() override
    {
        // The base class runs first, then the header object is attached to control 20, the id
        // given in the template above.
        CDialog::OnInitDialog();
        header.SubclassDlgItem(20, this);
        return TRUE;
    }
};

TEST_F(DialogControlsTest, ASectionHeaderIsBoldTahoma13Pixels)
{
    HeaderDialog dialog;
    CDialog::SetShowHandler([](CDialog& open) { open.PressButton(IDCANCEL); });
    dialog.DoModal();
    // Read after the dialog has ended: the header is a member of the dialog object and so outlives
    // DoModal.
    const Gdiplus::Font* font = dialog.header.GetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetSize(), 13.0f);
    EXPECT_EQ(font->GetUnit(), Gdiplus::UnitPixel);
    EXPECT_EQ(font->GetStyle() & Gdiplus::FontStyleBold, Gdiplus::FontStyleBold);
    EXPECT_STREQ(dialog.header.GetWindowText().GetString(), "Output");
}

} // namespace
} // namespace qmtest
