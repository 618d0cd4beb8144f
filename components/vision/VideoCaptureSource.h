#pragma once

// Where the camera component's frames come from: a camera opened through
// the vision module, or whatever the opener that tests install gives (a
// generated clip, a video file). The camera component only opens, grabs
// and sets properties; which device or file answers is decided here.

#include "model/VideoFrame.h"
#include "platform/CString.h"

#include <functional>
#include <memory>

class IVideoCaptureSource {
public:
    virtual ~IVideoCaptureSource() = default;
    // The next frame, empty when the source has none. It may be a view of
    // the source's own buffer: valid until the next grab or the source's end.
    virtual CVideoFrame Grab() = 0;
    // The capture property numbers of the vision library (16 convert to
    // RGB, 3 frame width, 4 frame height).
    virtual void SetProperty(int property, double value) = 0;
};

// Capture property numbers the camera component sets.
inline constexpr int kCapturePropertyFrameWidth = 3;
inline constexpr int kCapturePropertyFrameHeight = 4;
inline constexpr int kCapturePropertyConvertRgb = 16;

// Camera index (-1: any camera) -> a source, null when none opens.
using VideoCaptureOpener = std::function<std::unique_ptr<IVideoCaptureSource>(int index)>;

// Opens through the installed opener, or the module's cameras by default.
std::unique_ptr<IVideoCaptureSource> OpenVideoCapture(int index);
// Installs an opener in place of the cameras; an empty one restores them.
void SetVideoCaptureOpener(VideoCaptureOpener opener);

// The module reading a video file frame by frame; null when it cannot be
// opened (the reason in the debugger output).
std::unique_ptr<IVideoCaptureSource> OpenVideoFileCapture(const CString& path);
