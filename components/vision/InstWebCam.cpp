/*
 * Drives one capture source from trigger inputs and keeps its newest frame as the output. A grab
 * goes through ProcessFrame, which replaces the output frame, and output 0 fires afterwards.
 * Wherever a capture is closed or replaced here, the output is cleared first, because the frame
 * may point into the capture's buffer.
 */
#include "components/vision/InstWebCam.h"

#include "components/data/floats/FloatPulls.h"
#include "components/vision/VisionModule.h"
#include "model/ComponentFactory.h"

#include <algorithm>

namespace {

constexpr int kAnyCamera = -1;
constexpr double kReopenWidth = 640, kReopenHeight = 480;

} // namespace

CInstWebCam::~CInstWebCam()
{
    // The output frame may look at the capture's buffer: it goes first.
    ClearOutput();
    m_capture.reset();
}

bool CInstWebCam::IsInputActive(int)
{
    return false;
}

void CInstWebCam::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case 1:
        if (!m_capture) {
            m_capture = OpenVideoCapture(PullInt(*this, 0, id));
            if (m_capture)
                m_capture->SetProperty(kCapturePropertyConvertRgb, 1.0);
        }
        break;
    case 2:
        ClearOutput();
        m_capture.reset();
        break;
    case 3:
        ProcessFrame(id);
        // A grab that fails has cleared the output frame, so it triggers nothing.
        if (m_outputFrame && m_capture)
            Fire(*this, 0, id);
        break;
    default: break;
    }
}

void CInstWebCam::ProcessFrame(int id)
{
    if (!m_capture || !CheckVisionModule())
        return;
    CVideoFrame frame = m_capture->Grab();
    if (frame.Empty()) {
        ClearOutput();
        // One reopen per grab. If it fails, m_capture is null and later grabs return at the top
        // until input 1 opens a camera again.
        m_capture = OpenVideoCapture(kAnyCamera);
        if (!m_capture)
            return;
        m_capture->SetProperty(kCapturePropertyConvertRgb, 1.0);
        m_capture->SetProperty(kCapturePropertyFrameWidth, kReopenWidth);
        m_capture->SetProperty(kCapturePropertyFrameHeight, kReopenHeight);
        frame = m_capture->Grab();
    }
    if (frame.Empty() || !GetEngine()) {
        ClearOutput();
        return;
    }
    if (PullBoolean(*this, 4, id))
        MirrorFrame(frame);
    if (!m_outputFrame)
        m_outputFrame = std::make_unique<CVideoFrame>();
    *m_outputFrame = frame;
    RefreshOutputBitmap();
}

void MirrorFrame(CVideoFrame& frame)
{
    const int channels = frame.Channels();
    for (int y = 0; y < frame.Rows(); ++y) {
        std::uint8_t* row = frame.Row(y);
        // Swaps whole pixels, so the channel order holds. With 5 columns, 0 trades with 4 and 1
        // with 3, and column 2 stays; at 3 channels, bytes 3 to 5 trade with 9 to 11.
        for (int left = 0, right = frame.Cols() - 1; left < right; ++left, --right)
            std::swap_ranges(row + left * channels, row + (left + 1) * channels, row + right * channels);
    }
}

REGISTER_COMPONENT_CLASS(CInstWebCam, CreateComponentOf<CInstWebCam>);
