#pragma once

// Type 649: shows the frames arriving on in 0 in the vision library's own
// window, named by in 1, and passes them on: output 0 answers frame pulls
// only (no bitmap). A plain bitmap source shows nothing. The window opens
// at the first frame and stays; another name opens another window.

#include "model/Inst.h"
#include "model/VideoFrame.h"

#include <memory>

class CInstImShow : public CInst {
public:
    static constexpr short kTypeId = 649;
    using CInst::CInst;
    CString GetName() override { return "Im Show"; }
    CString GetDescription() override { return "Shows video frames in a window of their own"; }
    DWORD GetRequiredDlls() override { return rdOpenCv; }
    bool IsInputActive(int index) override;
    CVideoFrame* R2L_GetMat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    std::unique_ptr<CVideoFrame> m_frame; // shares the last shown frame's pixels
    bool m_shown = false;
};
