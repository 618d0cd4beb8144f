/*
 * Drives one processing step for the components that turn a frame into a frame: fetch the input,
 * let the subclass's Process fill the output, then wrap the result in a bitmap. Triggers and pulls
 * both lead to ProcessFrame, but a pull does so only while there is no output. The bitmap lies
 * over the output frame's memory, so it has to be made anew after each change to that frame.
 */
#include "components/vision/InstOpenCVProcessor.h"

#include "components/vision/VisionModule.h"
#include "model/ConnectorOut.h"
#include "platform/GdiplusScanBitmap.h"

CInstOpenCVProcessor::~CInstOpenCVProcessor() = default;

Gdiplus::Bitmap* CInstOpenCVProcessor::R2L_GetBitmap(int id, short)
{
    // A failed step leaves no frame, so the next pull tries again instead of repeating the null.
    if (!m_outputFrame && ProcessesOnPull())
        ProcessFrame(id);
    return m_outputBitmap.get();
}

CVideoFrame* CInstOpenCVProcessor::R2L_GetMat(int id, short)
{
    if (!m_outputFrame && ProcessesOnPull())
        ProcessFrame(id);
    return m_outputFrame.get();
}

void CInstOpenCVProcessor::L2R_TriggerId(int id, short index)
{
    if (index != 0)
        return;
    // Output 0 is triggered whatever the step's outcome, also when it left no frame.
    ProcessFrame(id);
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(id);
}

void CInstOpenCVProcessor::ProcessFrame(int id)
{
    // Without the module the step ends here, and an output from before is left as it was.
    if (!CheckVisionModule())
        return;
    CInputFrame input = GetInputFrame(*this, id, 0);
    if (input.frame) {
        // The output is made once; each operation lays it out as it needs.
        if (!m_outputFrame && GetEngine())
            m_outputFrame =
                std::make_unique<CVideoFrame>(input.frame->Rows(), input.frame->Cols(), CVideoFrame::kType8UC4);
        // On failure the frame is dropped whole, so half-written pixels are not handed on; the
        // next step makes a new one.
        if (m_outputFrame && !Process(*input.frame, *m_outputFrame, id))
            m_outputFrame.reset();
    } else {
        m_outputFrame.reset();
    }
    // Runs on success and failure alike, because Process may have moved the pixels and a reset
    // frees them.
    RefreshOutputBitmap();
}

bool CInstOpenCVProcessor::Process(const CVideoFrame&, CVideoFrame&, int)
{
    return true;
}

int CInstOpenCVProcessor::BitmapFormatOf(int channels)
{
    // Matches the size of a pixel with 8-bit channels: 1 channel takes 8 bits, 2 take 16, 3 take
    // 24, and other counts are treated as 32.
    switch (channels) {
    case 1: return Gdiplus::PixelFormat8bppIndexed;
    case 2: return Gdiplus::PixelFormat16bppRGB555;
    case 3: return Gdiplus::PixelFormat24bppRGB;
    default: return Gdiplus::PixelFormat32bppRGB;
    }
}

void CInstOpenCVProcessor::RefreshOutputBitmap()
{
    m_outputBitmap.reset();
    if (!m_outputFrame || m_outputFrame->Empty())
        return;
    // The frame's own row step: a frame from a capture may have padded rows.
    m_outputBitmap = std::make_unique<Gdiplus::ScanBitmap>(
        m_outputFrame->Cols(), m_outputFrame->Rows(), static_cast<int>(m_outputFrame->Step()),
        BitmapFormatOf(m_outputFrame->Channels()), m_outputFrame->Data());
}

void CInstOpenCVProcessor::ClearOutput()
{
    m_outputFrame.reset();
    RefreshOutputBitmap();
}
