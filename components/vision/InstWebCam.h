#pragma once

// Type 648: frames from a camera (VideoCaptureSource.h) on output 0. In 0
// the camera index, in 1 opens it (an open camera is kept), in 2 closes it,
// in 3 grabs a frame and then triggers output 0, in 4 mirrors the frame left
// to right. A camera that stops delivering is reopened as any camera at
// 640 x 480 on the next grab. The output frame is a view of the camera's
// buffer, valid until the next grab; a failed grab leaves no output.

#include "components/vision/InstOpenCVProcessor.h"
#include "components/vision/VideoCaptureSource.h"

class CInstWebCam : public CInstOpenCVProcessor {
public:
    static constexpr short kTypeId = 648;
    using CInstOpenCVProcessor::CInstOpenCVProcessor;
    ~CInstWebCam() override;
    CString GetName() override { return "Web Cam"; }
    CString GetDescription() override { return "Grabs frames from a camera"; }
    bool IsInputActive(int index) override;
    void L2R_TriggerId(int id, short index) override;
    void ProcessFrame(int id) override;
    bool ProcessesOnPull() override { return false; }

    bool IsOpen() const { return m_capture != nullptr; }

private:
    std::unique_ptr<IVideoCaptureSource> m_capture;
};

// Mirrors the frame's pixels left to right, in place.
void MirrorFrame(CVideoFrame& frame);
