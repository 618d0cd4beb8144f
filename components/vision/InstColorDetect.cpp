/*
 * Finds the parts of a frame whose colour lies between two bounds and keeps the count, the largest
 * region's box and its centre. Process clears the results, runs the module's detection into the
 * output frame and, when that succeeds, fires outputs 1 to 4, whose getters read the members just
 * set. Output 0 is left to the processor base.
 */
#include "components/vision/InstColorDetect.h"

#include "components/data/floats/FloatPulls.h"
#include "components/vision/VisionModule.h"
#include "model/ComponentFactory.h"

int CInstColorDetect::R2L_GetInt(int, short index)
{
    switch (index) {
    case 2: return m_count;
    case 3: return m_centreX;
    case 4: return m_centreY;
    default: return 0;
    }
}

RectF* CInstColorDetect::R2L_GetArea(int, short)
{
    // The count decides, not the box: a step without a range leaves an earlier box in m_box, and
    // the count of 0 hides it.
    return m_count > 0 ? &m_box : nullptr;
}

bool CInstColorDetect::Process(const CVideoFrame& in, CVideoFrame& out, int id)
{
    const FloatArray* lower = PullFloatArray(*this, 1, id);
    const FloatArray* upper = PullFloatArray(*this, 2, id);
    const int minimumArea = PullInt(*this, 3, id);
    // Cleared before the exits below, so a missing range or a failed detection reads as nothing
    // found.
    m_count = m_centreX = m_centreY = 0;
    out.Create(in.Rows(), in.Cols(), CVideoFrame::kType8UC4);
    if (!lower || !upper || lower->size() < 3 || upper->size() < 3) {
        // No range: nothing found, and the output shows nothing (not the
        // pixels of a frame made for it and never written).
        std::fill(out.Data(), out.Data() + out.Step() * out.Rows(), std::uint8_t(0));
        // True makes the base keep the blank frame as output; false would make it drop the frame.
        return true;
    }
    const QmImage source = ImageOf(in);
    QmImage shown = ImageOf(out);
    QmColourRegions regions{};
    QmVisionError error{};
    if (!GetVisionApi()->detectColour(&source, lower->data(), upper->data(), minimumArea, &shown, &regions, &error)) {
        ReportVisionError(*this, error);
        m_box = RectF();
        return false;
    }
    m_count = regions.count;
    if (m_count > 0) {
        m_box = RectF(static_cast<float>(regions.largest.x), static_cast<float>(regions.largest.y),
                      static_cast<float>(regions.largest.width), static_cast<float>(regions.largest.height));
        // Fractions are cut off: a centre of 12.8 reads as 12.
        m_centreX = static_cast<int>(regions.centreX);
        m_centreY = static_cast<int>(regions.centreY);
    } else {
        m_box = RectF();
    }
    for (int output = 1; output <= 4; ++output)
        Fire(*this, output, id);
    return true;
}

REGISTER_COMPONENT_CLASS(CInstColorDetect, CreateComponentOf<CInstColorDetect>);
