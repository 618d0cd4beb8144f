// Motion regions from a motion-history image: the silhouette of what
// changed between the newest grey frame and the one three frames before it
// stamps the history, whose gradient gives each region's direction.

#include "modules/vision/VisionOperations.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/optflow/motempl.hpp>

#include <array>

namespace qmvision {
namespace {

struct MotionDetector {
    static constexpr int kRingSize = 4;
    std::array<cv::Mat, kRingSize> ring; // grey frames, the newest at last
    int last = 0;
    cv::Mat history;     // 32-bit float, the time of the latest motion per pixel
    cv::Mat orientation; // 32-bit float
    cv::Mat mask;        // 8-bit, the history scaled to 0..255
    cv::Mat segments;    // 32-bit float
};

// Regions smaller than this (width plus height) are noise.
constexpr int kMinimumRegionSpan = 100;
// A region counts when this share of its pixels changed.
constexpr double kMinimumMovingShare = 0.05;

} // namespace

void* CreateMotionDetector()
{
    return new (std::nothrow) MotionDetector;
}

void DestroyMotionDetector(void* detector)
{
    delete static_cast<MotionDetector*>(detector);
}

bool UpdateMotion(void* handle, const QmImage* in, QmImage* out, const QmMotionSettings* settings,
                  QmMotionRegion* regions, int capacity, int* count, QmVisionError* error)
{
    *count = 0;
    if (!handle || !settings || !CheckImage(in, error) || !CheckImage(out, error))
        return false;
    auto& d = *static_cast<MotionDetector*>(handle);
    return Guarded(error, [&] {
        const cv::Mat frame = MatOf(*in);
        const cv::Size size = frame.size();
        if (d.history.empty() || d.history.size() != size) {
            for (cv::Mat& entry : d.ring)
                entry = cv::Mat::zeros(size, CV_8UC1);
            d.history = cv::Mat::zeros(size, CV_32FC1);
            d.orientation.create(size, CV_32FC1);
            d.segments.create(size, CV_32FC1);
            d.mask.create(size, CV_8UC1);
        }
        const int previous = d.last;
        AsGrey(frame).copyTo(d.ring[d.last]);
        d.last = (d.last + 1) % MotionDetector::kRingSize;
        cv::Mat silhouette;
        cv::absdiff(d.ring[previous], d.ring[d.last], silhouette);
        cv::threshold(silhouette, silhouette, settings->threshold, 1, cv::THRESH_BINARY);

        const double now = settings->timestamp;
        const double duration = settings->duration;
        cv::motempl::updateMotionHistory(silhouette, d.history, now, duration);
        // Recent motion bright, motion older than the duration black. A
        // duration of 0 keeps no history: the mask stays black.
        if (duration > 0) {
            d.history.convertTo(d.mask, CV_8UC1, 255.0 / duration, (duration - now) * 255.0 / duration);
            // Pixels that never moved stay black, also while the process is
            // younger than the duration (the shift alone would light them).
            d.mask.setTo(0, d.history == 0);
        } else {
            d.mask.setTo(0);
        }

        cv::Mat shown = MatOf(*out);
        shown.setTo(cv::Scalar::all(0));
        cv::Mat planes[4];
        cv::split(shown, planes);
        d.mask.copyTo(planes[0]);
        cv::merge(planes, static_cast<size_t>(shown.channels()), shown);
        CV_Assert(shown.data == out->data);

        cv::motempl::calcMotionGradient(d.history, d.mask, d.orientation, settings->maxDelta, settings->minDelta, 3);
        std::vector<cv::Rect> rects;
        cv::motempl::segmentMotion(d.history, d.segments, rects, now, settings->maxDelta);
        for (const cv::Rect& rect : rects) {
            if (rect.width + rect.height < kMinimumRegionSpan)
                continue;
            const double orientation =
                cv::motempl::calcGlobalOrientation(d.orientation(rect), d.mask(rect), d.history(rect), now, duration);
            const double moving = cv::norm(silhouette(rect), cv::NORM_L1);
            if (moving < rect.width * rect.height * kMinimumMovingShare)
                continue;
            if (*count >= capacity)
                break;
            regions[(*count)++] = {static_cast<float>(rect.x + rect.width / 2),
                                   static_cast<float>(rect.y + rect.height / 2), static_cast<float>(rect.width),
                                   static_cast<float>(rect.height), static_cast<float>(360.0 - orientation)};
        }
        return true;
    });
}

} // namespace qmvision
