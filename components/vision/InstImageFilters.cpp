/*
 * Three operations that plug into the processor base, which hands each the input frame and the
 * output frame to fill. Edge finding and blur depend on the current frame and settings alone. The
 * delay keeps a queue between steps, so the number and order of its calls matter.
 */
#include "components/vision/InstImageFilters.h"

#include "components/data/floats/FloatPulls.h"
#include "components/vision/VisionModule.h"
#include "model/ComponentFactory.h"

#include <algorithm>

bool CInstCannyEdge::Process(const CVideoFrame& in, CVideoFrame& out, int id)
{
    const double threshold1 = PullFloat(*this, 1, id), threshold2 = PullFloat(*this, 2, id);
    const int aperture = ApertureOf(PullInt(*this, 3, id));
    // Must come before ImageOf, which takes the size, step and pixel pointer as they are at that
    // moment.
    out.Create(in.Rows(), in.Cols(), CVideoFrame::kType8UC1);
    const QmImage source = ImageOf(in);
    QmImage edges = ImageOf(out);
    QmVisionError error{};
    if (GetVisionApi()->canny(&source, &edges, threshold1, threshold2, aperture, &error))
        return true;
    ReportVisionError(*this, error);
    return false;
}

bool CInstGaussianBlur::Process(const CVideoFrame& in, CVideoFrame& out, int id)
{
    // Sizes end up odd and positive: -3 gives 1, 4 gives 5, and 5 stays 5.
    const int width = KernelSizeOf(PullInt(*this, 1, id)), height = KernelSizeOf(PullInt(*this, 2, id));
    const double sigmaX = std::max(PullFloat(*this, 3, id), 0.0f), sigmaY = std::max(PullFloat(*this, 4, id), 0.0f);
    out.Create(in.Rows(), in.Cols(), in.Type());
    const QmImage source = ImageOf(in);
    QmImage blurred = ImageOf(out);
    QmVisionError error{};
    if (GetVisionApi()->gaussianBlur(&source, &blurred, width, height, sigmaX, sigmaY, &error))
        return true;
    ReportVisionError(*this, error);
    return false;
}

bool CInstVideoDelay::Process(const CVideoFrame& in, CVideoFrame& out, int id)
{
    const int length = PullInt(*this, 1, id);
    if (length <= 0) {
        out = in;
        return true;
    }
    // A copy of its own is needed because a processor upstream writes each step into the same
    // output frame, which would change the queued pictures.
    CVideoFrame copy = in.Clone();
    if (copy.Empty())
        return false;
    // Makes room before the push, so the queue holds at most length frames. With length 3 and
    // frames A, B, C, D the output is A, A, A, B: while the queue fills, the oldest frame repeats.
    // A shortened length drops the surplus at once.
    while (m_frames.size() >= static_cast<std::size_t>(length))
        m_frames.pop_front();
    m_frames.push_back(std::move(copy));
    out = m_frames.front();
    return true;
}

REGISTER_COMPONENT_CLASS(CInstCannyEdge, CreateComponentOf<CInstCannyEdge>);
REGISTER_COMPONENT_CLASS(CInstGaussianBlur, CreateComponentOf<CInstGaussianBlur>);
REGISTER_COMPONENT_CLASS(CInstVideoDelay, CreateComponentOf<CInstVideoDelay>);
