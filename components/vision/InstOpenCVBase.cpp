/*
 * Gives the vision components their input frame in one form, whether the source delivers a frame
 * or a bitmap, and passes module errors to the debugger output. GetInputFrame borrows a source's
 * frame or builds one from the bitmap's pixels; ImageOf then describes such a frame to the module
 * without copying it.
 */
#include "components/vision/InstOpenCVBase.h"

#include "model/ConnectorIn.h"
#include "platform/DebugOutput.h"
#include "platform/GdiplusImage.h"

#include <string>

CInputFrame CInstOpenCVBase::GetInputFrame(CInst& component, int id, int input)
{
    CInputFrame result;
    CConnectorIn* connector = component.GetInput(input);
    if (!connector)
        return result;
    // An empty frame counts as none, and the bitmap is tried instead.
    if (CVideoFrame* frame = connector->GetMat(id); frame && !frame->Empty()) {
        result.frame = frame;
        return result;
    }
    Gdiplus::Bitmap* bitmap = connector->GetBitmap(id);
    if (!bitmap)
        return result;
    const int width = static_cast<int>(bitmap->GetWidth()), height = static_cast<int>(bitmap->GetHeight());
    Gdiplus::BitmapData locked;
    const Gdiplus::Rect whole(0, 0, width, height);
    // The drawing layer locks 32-bit pixels; their first three bytes are the
    // blue, green and red of a 24-bit pixel.
    if (width <= 0 || height <= 0
        || bitmap->LockBits(&whole, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppRGB, &locked) != Gdiplus::Ok) {
        ReportVisionError(component, "the bitmap on the frame input has no pixels");
        return result;
    }
    auto frame = std::make_unique<CVideoFrame>(height, width, CVideoFrame::kType8UC3);
    if (!frame->Empty()) {
        for (int y = 0; y < height; ++y) {
            // Stride is the distance in bytes from one row to the next, so rows are found with it
            // and not with the width.
            const auto* src =
                static_cast<const std::uint8_t*>(locked.Scan0) + static_cast<std::size_t>(y) * locked.Stride;
            std::uint8_t* dst = frame->Row(y);
            for (int x = 0; x < width; ++x) {
                // Four source bytes become three: pixel 2 is read from bytes 8 to 10 and written
                // to 6 to 8, and byte 11 is dropped.
                dst[3 * x] = src[4 * x];
                dst[3 * x + 1] = src[4 * x + 1];
                dst[3 * x + 2] = src[4 * x + 2];
            }
        }
        // converted owns the frame and frame points at it. Moving the CInputFrame moves only the
        // ownership, so the pointer stays valid as long as the result lives.
        result.converted = std::move(frame);
        result.frame = result.converted.get();
    }
    // Also reached when the new frame came out empty, since every successful LockBits needs its
    // unlock.
    bitmap->UnlockBits(&locked);
    return result;
}

QmImage ImageOf(const CVideoFrame& frame)
{
    // A view, not a copy: the module reads and writes the frame's own pixels through it, so it
    // must not outlive them or a new layout.
    return QmImage{frame.Rows(), frame.Cols(), frame.Type(), static_cast<int>(frame.Step()), frame.Data()};
}

void ReportVisionError(CInst& component, const QmVisionError& error)
{
    ReportVisionError(component, CString(error.text));
}

void ReportVisionError(CInst& component, const CString& text)
{
    OutputDebugStringA((component.GetName() + ": " + text + "\n").GetString());
}
