// The module's one export: the table of its operations.

#include "modules/vision/VisionOperations.h"

namespace {

// Filled by position, so the order must follow the members of QmVisionApi; two entries of the same
// signature could be swapped without a compile error.
const QmVisionApi kApi = {
    kQmVisionApiVersion,
    qmvision::Canny,
    qmvision::GaussianBlur,
    qmvision::DetectColour,
    qmvision::CreateMotionDetector,
    qmvision::DestroyMotionDetector,
    qmvision::UpdateMotion,
    qmvision::LoadCascade,
    qmvision::DestroyCascade,
    qmvision::DetectObjects,
    qmvision::CreateTracker,
    qmvision::DestroyTracker,
    qmvision::StartTracking,
    qmvision::Track,
    qmvision::OpenCapture,
    qmvision::ReleaseCapture,
    qmvision::SetCaptureProperty,
    qmvision::GrabFrame,
    qmvision::OpenWriter,
    qmvision::ReleaseWriter,
    qmvision::WriteFrame,
    qmvision::ShowImage,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const QmVisionApi* QmVisionGetApi(int version)
{
    // The match is exact: an older or newer version gets null instead of a table whose layout the
    // caller might misread.
    return version == kQmVisionApiVersion ? &kApi : nullptr;
}
