/*
 * Compares each frame with the motion history held by the module's detector and splits the moving
 * regions into five parallel lists, one per output. Process reads the settings, empties the old
 * results, updates the detector and then fires outputs 1 to 6. Entry i of every list belongs to
 * the same region, so the lists must be filled and cleared together.
 */
#include "components/vision/InstMotionDetect.h"

#include "components/data/floats/FloatPulls.h"
#include "model/ComponentFactory.h"

#include <chrono>
#include <vector>

namespace {

// The most regions one frame reports; segmentation of a 640 x 480 frame
// gives far fewer of the size that counts.
constexpr int kRegionCapacity = 256;

// Seconds since the first call, in steps of a millisecond: 1234 ms gives 1.234. The start is
// shared by all components of this type, and the steady clock does not jump when the system time
// is set.
double ProcessSeconds()
{
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 1000.0;
}

} // namespace

bool CInstMotionDetect::R2L_GetBoolean(int, short index)
{
    return index == 1 && m_motion;
}

FloatArray* CInstMotionDetect::R2L_GetFloatArray(int, short index)
{
    // Output 2 gives list 0 and output 6 gives list 4; any other index gives null.
    return index >= 2 && index < 2 + kListCount ? &m_lists[index - 2] : nullptr;
}

bool CInstMotionDetect::Process(const CVideoFrame& in, CVideoFrame& out, int id)
{
    // Tests the link rather than the value, so a linked input that delivers 0 counts as 0 and not
    // as the default.
    const auto linkedOr = [&](int input, float fallback) {
        return HasLinks(*this, input) ? PullFloat(*this, input, id) : fallback;
    };
    QmMotionSettings settings{};
    settings.threshold = HasLinks(*this, 1) ? PullInt(*this, 1, id) : 30;
    settings.duration = linkedOr(2, 1.0f);
    settings.minDelta = linkedOr(3, 0.05f);
    settings.maxDelta = linkedOr(4, 0.5f);
    settings.timestamp = ProcessSeconds();
    for (FloatArray& list : m_lists)
        list.clear();
    m_motion = false;
    const QmVisionApi& api = *GetVisionApi();
    // Kept from frame to frame because the history lives in it. If it can't be made, the next
    // frame tries again.
    if (!m_detector)
        m_detector = CVisionHandle(api.createMotionDetector(), api.destroyMotionDetector);
    out.Create(in.Rows(), in.Cols(), CVideoFrame::kType8UC4);
    const QmImage source = ImageOf(in);
    QmImage shown = ImageOf(out);
    std::vector<QmMotionRegion> regions(kRegionCapacity);
    int count = 0;
    // Preset because createMotionDetector takes no error argument: when it fails, updateMotion is
    // skipped and this text is what gets reported.
    QmVisionError error{"out of memory"};
    if (!m_detector
        || !api.updateMotion(m_detector.Get(), &source, &shown, &settings, regions.data(), kRegionCapacity, &count,
                             &error)) {
        ReportVisionError(*this, error);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        m_lists[0].push_back(regions[i].centreX);
        m_lists[1].push_back(regions[i].centreY);
        m_lists[2].push_back(regions[i].width);
        m_lists[3].push_back(regions[i].height);
        m_lists[4].push_back(regions[i].angle);
    }
    m_motion = !m_lists[0].empty();
    // Fired once all the lists are complete, so a consumer triggered by the first output can
    // already pull the others for the same frame.
    for (int output = 1; output <= 1 + kListCount; ++output)
        Fire(*this, output, id);
    return true;
}

REGISTER_COMPONENT_CLASS(CInstMotionDetect, CreateComponentOf<CInstMotionDetect>);
