#pragma once

// The base of the vision components. Frames travel on Bitmap connectors
// beside bitmaps: a consumer first pulls the frame (R2L_GetMat, over the
// input's first link; frames do not cross module boundaries) and falls
// back to the bitmap, which it copies into a new 3-channel frame (blue,
// green, red, as 24-bit bitmap pixels are laid out). A frame pulled from
// another vision component is used in place for one step, without a copy.
// The operations themselves are the vision module's (VisionModule.h),
// loaded when a component first needs it.
//
// Runs on the thread of the trigger or the pull (the GUI thread for panel,
// device and timer events); nothing here takes a lock.

#include "components/vision/VisionModuleApi.h"
#include "model/Inst.h"
#include "model/VideoFrame.h"

#include <memory>

// The frame on an input for one processing step.
struct CInputFrame {
    CVideoFrame* frame = nullptr;           // null when the input has neither frame nor bitmap
    std::unique_ptr<CVideoFrame> converted; // the frame made from a bitmap
};

class CInstOpenCVBase : public CInst {
public:
    using CInst::CInst;
    DWORD GetRequiredDlls() override { return rdOpenCv; }

    // The frame on the input: the source's frame, else its bitmap copied
    // into a new frame, else none. A bitmap without pixels gives none and a
    // line in the debugger output.
    static CInputFrame GetInputFrame(CInst& component, int id, int input);
};

// The module's view of a frame's pixels.
QmImage ImageOf(const CVideoFrame& frame);

// A failed module call in the debugger output: "<component>: <reason>".
void ReportVisionError(CInst& component, const QmVisionError& error);
void ReportVisionError(CInst& component, const CString& text);
