// Edges, blur and colour regions.

#include "modules/vision/VisionOperations.h"

#include <opencv2/imgproc.hpp>

namespace qmvision {

// Three-channel input comes back as another header on the same pixels, so the result is for
// reading; writing to it would change the caller's frame. One- and four-channel inputs give a new
// buffer.
cv::Mat AsBgr(const cv::Mat& in)
{
    if (in.channels() == 3)
        return in;
    cv::Mat bgr;
    if (in.channels() == 1)
        cv::cvtColor(in, bgr, cv::COLOR_GRAY2BGR);
    else if (in.channels() == 4)
        cv::cvtColor(in, bgr, cv::COLOR_BGRA2BGR);
    else
        throw cv::Exception(cv::Error::StsBadArg, "a 2-channel frame has no colours", "AsBgr", __FILE__, __LINE__);
    return bgr;
}

// Shares pixels with a one-channel input in the same way, so a caller that keeps the result beyond
// the call has to copy it, as UpdateMotion does into its ring.
cv::Mat AsGrey(const cv::Mat& in)
{
    if (in.channels() == 1)
        return in;
    cv::Mat grey;
    if (in.channels() == 3)
        cv::cvtColor(in, grey, cv::COLOR_BGR2GRAY);
    else if (in.channels() == 4)
        cv::cvtColor(in, grey, cv::COLOR_BGRA2GRAY);
    else
        throw cv::Exception(cv::Error::StsBadArg, "a 2-channel frame has no grey", "AsGrey", __FILE__, __LINE__);
    return grey;
}

bool Canny(const QmImage* in, QmImage* out, double threshold1, double threshold2, int aperture, QmVisionError* error)
{
    if (!CheckImage(in, error) || !CheckImage(out, error))
        return false;
    return Guarded(error, [&] {
        // A header over the caller's buffer. OpenCV keeps that buffer only if it already has the
        // result's size and type, here the input's size with one 8-bit channel; otherwise it
        // allocates another and the assertion below throws.
        cv::Mat edges = MatOf(*out);
        // The final false selects the L1 gradient, |dx| + |dy|, so the thresholds are on that
        // scale.
        cv::Canny(AsGrey(MatOf(*in)), edges, threshold1, threshold2, aperture, false);
        // The output is laid out beforehand; a reallocation would lose the result.
        CV_Assert(edges.data == out->data);
        return true;
    });
}

bool GaussianBlur(const QmImage* in, QmImage* out, int kernelWidth, int kernelHeight, double sigmaX, double sigmaY,
                  QmVisionError* error)
{
    if (!CheckImage(in, error) || !CheckImage(out, error))
        return false;
    return Guarded(error, [&] {
        // Here the output must match the input in size, depth and channel count for the result to
        // stay in place.
        cv::Mat blurred = MatOf(*out);
        cv::GaussianBlur(MatOf(*in), blurred, cv::Size(kernelWidth, kernelHeight), sigmaX, sigmaY, cv::BORDER_DEFAULT);
        CV_Assert(blurred.data == out->data);
        return true;
    });
}

bool DetectColour(const QmImage* in, const float lower[3], const float upper[3], int minimumArea, QmImage* out,
                  QmColourRegions* regions, QmVisionError* error)
{
    *regions = QmColourRegions{};
    if (!CheckImage(in, error) || !CheckImage(out, error))
        return false;
    return Guarded(error, [&] {
        cv::Mat hsv;
        cv::cvtColor(AsBgr(MatOf(*in)), hsv, cv::COLOR_BGR2HSV);
        // Hue in degrees is halved to the 8-bit hue range; the library's
        // upper bounds are exclusive, ours inclusive.
        const cv::Scalar low(lower[0] * 0.5, lower[1], lower[2]);
        const cv::Scalar high(upper[0] * 0.5 + 1, upper[1] + 1, upper[2] + 1);
        cv::Mat mask;
        cv::inRange(hsv, low, high, mask);
        const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(11, 11), cv::Point(5, 5));
        // Bridges gaps of up to 10 pixels, so a colour patch cut by a thin line is labelled as one
        // region.
        cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, element);
        // A pixel ends up white only if at least 85 of the 169 in its 13 by 13 window are, which
        // removes small specks before they are labelled.
        cv::medianBlur(mask, mask, 13);

        cv::Mat labels, stats, centroids;
        const int labelCount = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
        cv::Mat shown = MatOf(*out);
        shown.setTo(cv::Scalar::all(0));
        int largest = -1;
        // Looked up by label. Entry 0 is the background and stays 0, as the loop starts at 1.
        std::vector<std::uint8_t> kept(static_cast<std::size_t>(labelCount), 0);
        for (int label = 1; label < labelCount; ++label) {
            const int area = stats.at<int>(label, cv::CC_STAT_AREA);
            if (area < minimumArea)
                continue;
            ++regions->count;
            kept[label] = 1;
            // Strictly greater, so of two equal areas the lower label wins.
            if (largest < 0 || area > stats.at<int>(largest, cv::CC_STAT_AREA))
                largest = label;
        }
        // Kept regions white (the fourth channel 0) on black, in one pass.
        const int channels = shown.channels();
        for (int y = 0; y < labels.rows; ++y) {
            const int* row = labels.ptr<int>(y);
            std::uint8_t* pixels = shown.ptr<std::uint8_t>(y);
            for (int x = 0; x < labels.cols; ++x)
                if (kept[row[x]])
                    for (int c = 0; c < channels && c < 3; ++c)
                        pixels[x * channels + c] = 255;
        }
        // Finding nothing is a success: the output is black, the count 0 and the other fields are
        // as cleared at the start.
        if (largest < 0)
            return true;
        regions->largest = {stats.at<int>(largest, cv::CC_STAT_LEFT), stats.at<int>(largest, cv::CC_STAT_TOP),
                            stats.at<int>(largest, cv::CC_STAT_WIDTH), stats.at<int>(largest, cv::CC_STAT_HEIGHT)};
        // The centre is the mean of the region's outer contour points, every
        // point of the border listed.
        std::vector<std::vector<cv::Point>> contours;
        // Only the outer border is listed, so holes do not shift the centre. For a 3 by 3 square
        // from (10, 10) to (12, 12), the eight border points sum to 88 in x, giving 11.
        cv::findContours(labels == largest, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
        double sumX = 0, sumY = 0;
        std::size_t points = 0;
        for (const auto& contour : contours)
            for (const cv::Point& point : contour) {
                sumX += point.x;
                sumY += point.y;
                ++points;
            }
        if (points) {
            regions->centreX = static_cast<float>(sumX / points);
            regions->centreY = static_cast<float>(sumY / points);
        }
        return true;
    });
}

} // namespace qmvision
