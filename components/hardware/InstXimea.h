#pragma once

// CInstXimea (type 1024): single frames from a Ximea industrial camera,
// one per trigger, offered as a bitmap over the library's frame buffer.
// Camera settings go to the camera when their linked inputs fire and,
// all of them, after every open.
//
// Inputs: 0 device index, 1 open, 2 close, 3 take a frame, 4 width, 5
// height, 6 image data format (a change reopens the camera), 7 frame rate,
// 8 exposure, 9 gain (Float), 10 downsampling. Output 0: the last frame.
//
// Threads: everything runs on the GUI thread; a frame may block it for up
// to the library's time-out of one second.

#include "model/Inst.h"
#include "platform/Gdiplus.h"

#include <memory>

class CInstXimea : public CInst {
public:
    static constexpr short kTypeId = 1024;
    static constexpr DWORD kFrameTimeoutMs = 1000;

    CInstXimea(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstXimea() override;

    CString GetName() override { return "Ximea Camera"; }
    CString GetDescription() override { return "Takes frames from a Ximea camera"; }
    DWORD GetRequiredDlls() override { return rdXimea; }
    bool IsInputActive(int index) override;
    Gdiplus::Bitmap* R2L_GetBitmap(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    virtual void CaptureFrame();

private:
    void Open(int id);
    void CloseCamera();
    void ReleaseBitmap();
    void SendSetting(int input, int id);

    void* m_device = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
};
