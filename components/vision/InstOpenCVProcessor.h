#pragma once

// The base of the vision components that turn the frame on input 0 into the
// frame on output 0. The component owns its output frame and a bitmap over
// the frame's pixels, which it hands to consumers that pull bitmaps; it
// processes when input 0 is triggered (and then triggers output 0 with the
// same id) and, while it has no output yet, when a consumer pulls one.
// A step whose input has no frame, or whose operation fails, leaves no
// output: consumers then pull null.

#include "components/vision/InstOpenCVBase.h"
#include "platform/GdiplusImage.h"

class CInstOpenCVProcessor : public CInstOpenCVBase {
public:
    using CInstOpenCVBase::CInstOpenCVBase;
    ~CInstOpenCVProcessor() override;

    Gdiplus::Bitmap* R2L_GetBitmap(int id, short index) override;
    CVideoFrame* R2L_GetMat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    virtual void ProcessFrame(int id);
    // False for components whose output may change on a trigger only.
    virtual bool ProcessesOnPull() { return true; }
    // The class's operation: lays out and fills out from in; pulls its
    // settings with id. False (the reason reported) leaves no output.
    virtual bool Process(const CVideoFrame& in, CVideoFrame& out, int id);

    // The output bitmap's pixel format for a frame of that many channels.
    static int BitmapFormatOf(int channels);

protected:
    // Makes the output bitmap anew over the output frame's pixels.
    void RefreshOutputBitmap();
    void ClearOutput();

    std::unique_ptr<CVideoFrame> m_outputFrame;      // null until a step finds a frame
    std::unique_ptr<Gdiplus::Bitmap> m_outputBitmap; // over m_outputFrame's pixels
};
