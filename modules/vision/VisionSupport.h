#pragma once

// What the vision module's operations share: images as OpenCV matrices over
// the caller's pixels, and the guard that turns every error into a false
// answer with its reason, so that no exception leaves the module.

#include "components/vision/VisionModuleApi.h"

#include <opencv2/core.hpp>

#include <cstdio>
#include <exception>

namespace qmvision {

// A matrix header over the image's pixels (no copy).
inline cv::Mat MatOf(const QmImage& image)
{
    return cv::Mat(image.rows, image.cols, image.type, image.data, static_cast<size_t>(image.step));
}

inline void SetError(QmVisionError* error, const char* text)
{
    if (error)
        std::snprintf(error->text, sizeof error->text, "%s", text);
}

// Whether the image can be looked at: pixels, a positive size, an 8-bit
// type of 1 to 4 channels and a step that holds a row.
inline bool CheckImage(const QmImage* image, QmVisionError* error)
{
    if (!image || !image->data || image->rows <= 0 || image->cols <= 0) {
        SetError(error, "the frame is empty");
        return false;
    }
    const int channels = (image->type >> 3) + 1;
    if ((image->type & 7) != 0 || channels > 4) {
        SetError(error, "the frame is not of 8-bit pixels with 1 to 4 channels");
        return false;
    }
    if (image->step < image->cols * channels) {
        SetError(error, "the frame's row step is shorter than a row");
        return false;
    }
    return true;
}

// Runs the operation; an error it raises becomes false with its reason.
template <class Operation>
bool Guarded(QmVisionError* error, Operation&& operation)
{
    try {
        return operation();
    } catch (const cv::Exception& e) {
        SetError(error, e.err.empty() ? e.what() : e.err.c_str());
    } catch (const std::exception& e) {
        SetError(error, e.what());
    } catch (...) {
        SetError(error, "unknown error");
    }
    return false;
}

// The input as 3-channel BGR: shared when it is, converted otherwise.
cv::Mat AsBgr(const cv::Mat& in);
// The input as one grey channel: shared when it is, converted otherwise.
cv::Mat AsGrey(const cv::Mat& in);

} // namespace qmvision
