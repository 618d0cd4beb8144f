#pragma once

// Type 600: records the frames arriving on in 0 into an AVI file. In 1 the
// path ("<name>" or "<name>.avi"; any other extension records nothing), in
// 2 the codec's four characters (IYUV when empty or shorter; "-1", which
// elsewhere asks the user for a codec, also takes IYUV: there is no codec
// dialog here), in 3 the frame rate (30 when 0 or less), in 4 starts a
// recording with the frame on in 0 as its first, in 5 stops it. Out 0:
// recording. Frames of another size than the first are left out (reported).

#include "components/vision/InstOpenCVBase.h"
#include "components/vision/VisionModule.h"

class CInstVideoSave : public CInstOpenCVBase {
public:
    static constexpr short kTypeId = 600;
    using CInstOpenCVBase::CInstOpenCVBase;
    CString GetName() override { return "Video Save"; }
    CString GetDescription() override { return "Records video frames into an AVI file"; }
    bool IsInputActive(int index) override;
    bool R2L_GetBoolean(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    static constexpr int kIyuv = 'I' | 'Y' << 8 | 'U' << 16 | 'V' << 24;
    // The four-character code of a codec text.
    static int FourCcOf(const CString& codec);

private:
    void WriteFrame(int id);
    void StartRecording(int id);

    CVisionHandle m_writer;
};
