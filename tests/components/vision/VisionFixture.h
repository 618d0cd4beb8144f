#pragma once

// A schematic for the vision components: frame sources whose output answers
// frame pulls, bitmap pulls or both, sinks that record triggers, and frames
// made and compared with OpenCV directly (the expected values of these
// tests are OpenCV's own results on the same pixels).

#include "../data/adaptive/AdaptiveFixture.h"
#include "components/vision/InstOpenCVProcessor.h"
#include "model/VideoFrame.h"
#include "platform/GdiplusImage.h"

#include <opencv2/core.hpp>

#include <memory>

namespace qmtest {

inline constexpr short kFrameSourceType = 962; // one Bitmap output

class CFrameSource : public CInst {
public:
    using CInst::CInst;
    CVideoFrame* R2L_GetMat(int, short) override { return ++framePulls, frame ? frame.get() : nullptr; }
    Gdiplus::Bitmap* R2L_GetBitmap(int, short) override { return ++bitmapPulls, bitmap.get(); }

    std::unique_ptr<CVideoFrame> frame;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    int framePulls = 0;
    int bitmapPulls = 0;
};

// A frame with its own copy of the matrix's pixels.
inline CVideoFrame FrameOf(const cv::Mat& mat)
{
    CVideoFrame frame(mat.rows, mat.cols, mat.type());
    for (int y = 0; y < mat.rows; ++y)
        std::memcpy(frame.Row(y), mat.ptr(y), frame.Step());
    return frame;
}

// A matrix header over the frame's pixels.
inline cv::Mat MatOf(const CVideoFrame& frame)
{
    return cv::Mat(frame.Rows(), frame.Cols(), frame.Type(), frame.Data(), frame.Step());
}

// The number of pixels in which the two differ (0: equal, also in size and type).
inline int DifferingPixels(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return -1;
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    return cv::countNonZero(difference.reshape(1));
}

class VisionFixture : public AdaptiveFixture {
protected:
    VisionFixture()
    {
        static const bool built = [] {
            CPrimitiveSymbol& source = CreatePrimitiveSymbol(kFrameSourceType);
            source.SetGeometry(-1.0f, 0.0f, 6.0f, 2.0f);
            source.AddOutputPin(1, ctBitmap, "frame");
            RegisterComponentCreator(kFrameSourceType, CreateComponentOf<CFrameSource>);
            return true;
        }();
        (void)built;
    }
    // A source offering the frame, linked to the component's input.
    CFrameSource* Frames(CInst* to, const cv::Mat& mat, int input = 0)
    {
        auto* source = Add<CFrameSource>(kFrameSourceType);
        source->frame = std::make_unique<CVideoFrame>(FrameOf(mat));
        Link(source, 0, to, input);
        return source;
    }
    CSource* Number(CInst* c, int input, int value)
    {
        CSource* source = Source(ctInt);
        source->i = value;
        Link(source, 0, c, input);
        return source;
    }
    CSource* Real(CInst* c, int input, float value)
    {
        CSource* source = Source(ctFloat);
        source->f = value;
        Link(source, 0, c, input);
        return source;
    }
    CSource* Text(CInst* c, int input, const std::string& text)
    {
        CSource* source = Source(ctString);
        source->s = text.c_str();
        Link(source, 0, c, input);
        return source;
    }
    CSource* Flag(CInst* c, int input, bool value)
    {
        CSource* source = Source(ctBoolean);
        source->b = value;
        Link(source, 0, c, input);
        return source;
    }
    // The frame on the component's output (null: none).
    CVideoFrame* FrameOn(CInst* c, int output = 0) { return c->R2L_GetMat(Id(), static_cast<short>(output)); }
    // The component's output frame after a trigger on its frame input.
    cv::Mat Run(CInst* c)
    {
        c->L2R_TriggerId(Id(), 0);
        CVideoFrame* out = FrameOn(c);
        return out ? MatOf(*out).clone() : cv::Mat();
    }
};

// Noise with a fixed seed, so that every run sees the same pixels.
inline cv::Mat Noise(int rows, int cols, int type, int seed = 7)
{
    cv::Mat mat(rows, cols, type);
    cv::RNG rng(seed);
    rng.fill(mat, cv::RNG::UNIFORM, 0, 256);
    return mat;
}

} // namespace qmtest
