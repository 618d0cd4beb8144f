// Cameras and video files read, AVI files written, frames shown in the
// library's own window.

#include "modules/vision/VisionOperations.h"

#include <opencv2/highgui.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cstdlib>

namespace qmvision {
namespace {

// Owns the pixels that GrabFrame hands out, so the struct has to outlive every use of that view.
struct Capture {
    cv::VideoCapture source;
    cv::Mat frame; // the last grabbed frame; handed out as a view
};

// Keeps the size given at opening, against which WriteFrame checks each frame.
struct Writer {
    cv::VideoWriter file;
    cv::Size size;
    cv::Mat bgr; // the frame converted to 3 channels when it is not
};

} // namespace

// A path takes precedence: the camera index is used only when path is null. The returned handle is
// the caller's until ReleaseCapture.
void* OpenCapture(int index, const char* path, QmVisionError* error)
{
    auto* capture = new (std::nothrow) Capture;
    if (!capture) {
        SetError(error, "out of memory");
        return nullptr;
    }
    const bool opened = Guarded(error, [&] {
        const bool ok = path ? capture->source.open(path) : capture->source.open(index);
        if (!ok || !capture->source.isOpened()) {
            SetError(error, path ? "the video file cannot be opened" : "the camera cannot be opened");
            return false;
        }
        return true;
    });
    if (opened)
        return capture;
    delete capture;
    return nullptr;
}

void ReleaseCapture(void* capture)
{
    delete static_cast<Capture*>(capture);
}

// Takes no error record, so a property the source refuses and an exception look the same to the
// caller: false.
bool SetCaptureProperty(void* capture, int property, double value)
{
    if (!capture)
        return false;
    return Guarded(nullptr, [&] { return static_cast<Capture*>(capture)->source.set(property, value); });
}

// The result is cleared before grabbing, so after a failed grab the caller holds an empty image
// and not a view of an older frame. On success it points into capture.frame, which the next call
// overwrites or replaces; a caller that needs the pixels longer must copy them.
bool GrabFrame(void* handle, QmImage* frame, QmVisionError* error)
{
    if (!handle || !frame)
        return false;
    auto& capture = *static_cast<Capture*>(handle);
    *frame = QmImage{};
    return Guarded(error, [&] {
        // grab() moves to the next frame and retrieve() decodes it. The end of a file shows up as
        // a failure here, with the same text as a camera that stops.
        if (!capture.source.grab() || !capture.source.retrieve(capture.frame, 0) || capture.frame.empty()) {
            SetError(error, "no frame: the source has ended or stopped delivering");
            return false;
        }
        // Lets through only the pixel kinds that CheckImage accepts, so a grabbed frame can be
        // passed on to the other operations.
        if (capture.frame.depth() != CV_8U || capture.frame.channels() > 4) {
            SetError(error, "the source delivers frames of a kind other than 8-bit pixels");
            return false;
        }
        *frame = QmImage{capture.frame.rows, capture.frame.cols, capture.frame.type(),
                         static_cast<int>(capture.frame.step[0]), capture.frame.data};
        return true;
    });
}

void* OpenWriter(const char* path, int fourcc, double rate, int width, int height, QmVisionError* error)
{
    if (!path || width <= 0 || height <= 0) {
        SetError(error, "no path or an empty frame size");
        return nullptr;
    }
    auto* writer = new (std::nothrow) Writer;
    if (!writer) {
        SetError(error, "out of memory");
        return nullptr;
    }
    writer->size = cv::Size(width, height);
    const bool opened = Guarded(error, [&] {
        // The final true opens a colour file, which is why WriteFrame converts everything to 3
        // channels.
        if (writer->file.open(path, cv::CAP_FFMPEG, fourcc, rate, writer->size, true) && writer->file.isOpened())
            return true;
        SetError(error, "the video file cannot be written with this codec");
        return false;
    });
    if (opened)
        return writer;
    delete writer;
    return nullptr;
}

void ReleaseWriter(void* writer)
{
    // Destroying the VideoWriter closes the file, so the recording is complete only after this
    // call.
    delete static_cast<Writer*>(writer);
}

bool WriteFrame(void* handle, const QmImage* frame, QmVisionError* error)
{
    if (!handle || !CheckImage(frame, error))
        return false;
    auto& writer = *static_cast<Writer*>(handle);
    return Guarded(error, [&] {
        const cv::Mat image = MatOf(*frame);
        // write() returns nothing, so a frame of the wrong size has to be caught here for the
        // caller to hear of it.
        if (image.size() != writer.size) {
            SetError(error, "the frame's size differs from the recording's");
            return false;
        }
        // The file takes 3-channel frames; processors hand out 1 and 4.
        writer.file.write(image.channels() == 3 ? image : (writer.bgr = AsBgr(image)));
        return true;
    });
}

bool ShowImage(const char* windowName, const QmImage* image, QmVisionError* error)
{
    if (!CheckImage(image, error))
        return false;
    // The library's window toolkit ends the process when it finds no display.
    const char* display = std::getenv("DISPLAY");
    // A variable that is set but empty counts as no display too.
    if (!display || !*display) {
        SetError(error, "no display to show the frame on");
        return false;
    }
    return Guarded(error, [&] {
        const cv::String name = windowName ? windowName : "";
        // Does nothing when a window of this name exists already, so repeated calls update the
        // same window.
        cv::namedWindow(name, cv::WINDOW_AUTOSIZE);
        cv::imshow(name, MatOf(*image));
        // The library's windows repaint only while it handles their events.
        cv::waitKey(1);
        return true;
    });
}

} // namespace qmvision
