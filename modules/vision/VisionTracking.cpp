// Following an object by its hue (CamShift over the back projection of the
// hue histogram learnt from its region) and finding objects with a Haar
// cascade.

#include "modules/vision/VisionOperations.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>

namespace qmvision {
namespace {

// What is learnt at the start (histogram, frame size) and what moves on with each frame (window),
// plus image buffers kept here so that they are reused from frame to frame.
struct Tracker {
    static constexpr int kBins = 30;
    static constexpr float kHueRange[2] = {0, 180}; // the 8-bit hue range
    static constexpr int kMaximumValue = 256;
    cv::Mat hsv, hue, mask, backProject;
    cv::Mat histogram;
    cv::Rect window;
    cv::Size size; // of the frames the buffers were made for

    // Fills hue and mask from the frame. StartTracking and Track both go through here, so the
    // histogram is learnt and looked up on the same kind of hue image.
    void UpdateHueImage(const cv::Mat& frame, int minimumSaturation, int minimumValue)
    {
        cv::cvtColor(AsBgr(frame), hsv, cv::COLOR_BGR2HSV);
        // inRange includes both ends and marks passing pixels 255, others 0. With minimums of 60
        // and 32, a pixel of saturation 59 is masked out and one of 60 with value 32 stays. The
        // upper limits of 256 lie above any 8-bit value, so only the minimums select.
        cv::inRange(hsv, cv::Scalar(0, minimumSaturation, std::min(minimumValue, kMaximumValue)),
                    cv::Scalar(180, 256, std::max(minimumValue, kMaximumValue)), mask);
        const int fromTo[] = {0, 0};
        // mixChannels writes into an existing matrix and does not allocate one, so hue needs its
        // size and type first.
        hue.create(hsv.size(), CV_8UC1);
        cv::mixChannels(&hsv, 1, &hue, 1, fromTo, 1);
    }
};

} // namespace

void* CreateTracker()
{
    return new (std::nothrow) Tracker;
}

void DestroyTracker(void* tracker)
{
    delete static_cast<Tracker*>(tracker);
}

// Learns the hue histogram of the region and makes the region the first search window. May be
// called again to follow something else.
bool StartTracking(void* handle, const QmImage* in, int minimumSaturation, int minimumValue, const QmRect* region,
                   QmVisionError* error)
{
    if (!handle || !region || !CheckImage(in, error))
        return false;
    auto& t = *static_cast<Tracker*>(handle);
    return Guarded(error, [&] {
        const cv::Mat frame = MatOf(*in);
        const cv::Rect rect(region->x, region->y, region->width, region->height);
        // Clipping to the frame must leave the region unchanged: in a frame 640 wide, x 600 with
        // width 50 clips to 40 and is refused. The hue(rect) and mask(rect) views below rely on
        // this.
        if (rect.width <= 0 || rect.height <= 0 || (rect & cv::Rect(0, 0, frame.cols, frame.rows)) != rect) {
            SetError(error, "the region does not lie inside the frame");
            return false;
        }
        t.UpdateHueImage(frame, minimumSaturation, minimumValue);
        const int channels[] = {0};
        const int bins[] = {Tracker::kBins};
        const float* ranges[] = {Tracker::kHueRange};
        const cv::Mat hueRoi = t.hue(rect), maskRoi = t.mask(rect);
        // 30 bins over 180 hues make 6 hues a bin, so hue 100 counts in bin 16. Masked-out pixels
        // do not count.
        cv::calcHist(&hueRoi, 1, channels, maskRoi, t.histogram, 1, bins, ranges);
        double maximum = 0;
        cv::minMaxLoc(t.histogram, nullptr, &maximum);
        // Scales the fullest bin to 255 so that the weights fit the 8-bit back projection: counts
        // of 40 and 10 become 255 and 63.75. When the mask left no pixel, the factor 0 avoids a
        // division by zero.
        t.histogram.convertTo(t.histogram, t.histogram.type(), maximum > 0 ? 255.0 / maximum : 0.0);
        t.window = rect;
        t.size = frame.size();
        return true;
    });
}

bool Track(void* handle, const QmImage* in, int minimumSaturation, int minimumValue, QmTrackedBox* box,
           QmVisionError* error)
{
    if (!handle || !CheckImage(in, error))
        return false;
    auto& t = *static_cast<Tracker*>(handle);
    return Guarded(error, [&] {
        const cv::Mat frame = MatOf(*in);
        // The window is in pixels of the earlier frames, so it means nothing in a frame of another
        // size.
        if (t.histogram.empty() || frame.size() != t.size) {
            SetError(error, "the frame's size differs from the one tracking started on");
            return false;
        }
        t.UpdateHueImage(frame, minimumSaturation, minimumValue);
        const int channels[] = {0};
        const float* ranges[] = {Tracker::kHueRange};
        cv::calcBackProject(&t.hue, 1, channels, t.histogram, t.backProject, ranges);
        // The back projection gives each pixel the weight of its hue's bin; pale or dark pixels,
        // whose hue is unreliable, are then cleared by the mask.
        t.backProject &= t.mask;
        // Stops after 10 rounds, or sooner once the window moves by less than one pixel.
        const cv::TermCriteria criteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 10, 1.0);
        // CamShift also updates t.window in place, which is where the next call starts searching.
        const cv::RotatedRect found = cv::CamShift(t.backProject, t.window, criteria);
        // A window that shrank to nothing cannot be searched again.
        if (t.window.width <= 0 || t.window.height <= 0)
            t.window = cv::Rect(0, 0, frame.cols, frame.rows);
        *box = {found.center.x, found.center.y, found.size.width, found.size.height, -found.angle};
        return true;
    });
}

void* LoadCascade(const char* path, QmVisionError* error)
{
    auto* cascade = new (std::nothrow) cv::CascadeClassifier;
    if (!cascade) {
        SetError(error, "out of memory");
        return nullptr;
    }
    // A false answer from load and an exception both arrive here as false, so the single delete
    // below covers both.
    const bool loaded = Guarded(error, [&] {
        if (cascade->load(path ? path : ""))
            return true;
        SetError(error, "the file holds no cascade");
        return false;
    });
    if (loaded)
        return cascade;
    delete cascade;
    return nullptr;
}

void DestroyCascade(void* cascade)
{
    delete static_cast<cv::CascadeClassifier*>(cascade);
}

// A true result with a count of 0 means that the search ran and found nothing; first is then left
// as it was.
bool DetectObjects(void* handle, const QmImage* in, int flags, int minimumSize, int* count, QmRect* first,
                   QmVisionError* error)
{
    *count = 0;
    if (!handle || !CheckImage(in, error))
        return false;
    return Guarded(error, [&] {
        std::vector<cv::Rect> found;
        const int side = std::max(minimumSize, 0);
        // The search window grows by 10 % per pass, and a hit needs at least 3 overlapping
        // neighbours to be kept.
        static_cast<cv::CascadeClassifier*>(handle)->detectMultiScale(AsGrey(MatOf(*in)), found, 1.1, 3, flags,
                                                                      cv::Size(side, side));
        *count = static_cast<int>(found.size());
        if (!found.empty())
            *first = {found[0].x, found[0].y, found[0].width, found[0].height};
        return true;
    });
}

} // namespace qmvision
