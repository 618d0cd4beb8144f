#pragma once

// CDLLWarningDlg: tells the user that a component of the schematic needs a
// library from outside the program, with a link to where it comes from and
// a "do not show this again" box. The caller picks the template of the
// library kind (7500 to 7508) and reads m_doNotShowAgain after DoModal (a
// value above 0: ticked).
//
// Threads: the window layer's thread.

#include "editor/dialogs/Dialog.h"
#include "editor/dialogs/StaticLink.h"

class CDLLWarningDlg : public CDialog {
public:
    static constexpr int kFirstTemplate = 7500;
    static constexpr int kLastTemplate = 7508;
    static constexpr int kDoNotShowAgainBox = 7509;
    static constexpr int kLinkControl = 7510;

    // templateId outside 7500 to 7508 shows the first kind's text.
    CDLLWarningDlg(int templateId, CWnd* parent);

    CStaticLink m_link;
    int m_doNotShowAgain = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
};
