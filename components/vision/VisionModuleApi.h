#pragma once

// The calls of the vision module (libqm_vision.so, modules/vision/): the
// image operations of the vision components, written against OpenCV in a
// library of their own so that neither the core nor the plug-in links
// OpenCV. The module is loaded on first use (VisionModule.h) and answers
// one table of plain C functions; nothing but these types crosses between
// the two, and no exception leaves the module: a call that fails answers
// false with the reason in its QmVisionError.
//
// Images are views: the caller keeps the pixels. An output image is laid
// out by the caller beforehand (rows, columns, type and step as the call
// says) and filled by the call. Handles (cascades, trackers, detectors,
// captures, writers) belong to the caller, who destroys them with the
// matching call.

#include <cstdint>

extern "C" {

inline constexpr int kQmVisionApiVersion = 1;

// Rows of 8-bit pixels; type is CVideoFrame's element type code.
struct QmImage {
    int rows;
    int cols;
    int type;
    int step;
    std::uint8_t* data;
};

struct QmVisionError {
    char text[256];
};

struct QmRect {
    int x, y, width, height;
};

// The outcome of a colour detection.
struct QmColourRegions {
    int count;      // regions left after the area filter
    QmRect largest; // bounding box of the largest by area (count > 0)
    float centreX;  // mean of the largest region's outer contour points
    float centreY;
};

// The rotated box that one tracking step answers.
struct QmTrackedBox {
    float centreX, centreY, width, height, angle;
};

// One moving region of a motion update.
struct QmMotionRegion {
    float centreX, centreY, width, height, angle;
};

struct QmMotionSettings {
    int threshold;
    double timestamp; // seconds
    double duration;
    double minDelta;
    double maxDelta;
};

struct QmVisionApi {
    int version;

    // Edges of a 1-, 3- or 4-channel image into a 1-channel image of its size.
    bool (*canny)(const QmImage* in, QmImage* out, double threshold1, double threshold2, int aperture,
                  QmVisionError* error);
    // out has the input's size and type. Kernel sizes are odd and positive.
    bool (*gaussianBlur)(const QmImage* in, QmImage* out, int kernelWidth, int kernelHeight, double sigmaX,
                         double sigmaY, QmVisionError* error);
    // The regions whose HSV colour lies within the bounds (hue in degrees,
    // upper bounds inclusive), drawn white on the 4-channel out of the
    // input's size, which is cleared first.
    bool (*detectColour)(const QmImage* in, const float lower[3], const float upper[3], int minimumArea, QmImage* out,
                         QmColourRegions* regions, QmVisionError* error);

    void* (*createMotionDetector)();
    void (*destroyMotionDetector)(void* detector);
    // Draws the motion history into the first channel of the 4-channel out
    // (the input's size) and lists at most capacity moving regions.
    bool (*updateMotion)(void* detector, const QmImage* in, QmImage* out, const QmMotionSettings* settings,
                         QmMotionRegion* regions, int capacity, int* count, QmVisionError* error);

    // Null with the reason when the file holds no cascade.
    void* (*loadCascade)(const char* path, QmVisionError* error);
    void (*destroyCascade)(void* cascade);
    bool (*detectObjects)(void* cascade, const QmImage* in, int flags, int minimumSize, int* count, QmRect* first,
                          QmVisionError* error);

    void* (*createTracker)();
    void (*destroyTracker)(void* tracker);
    bool (*startTracking)(void* tracker, const QmImage* in, int minimumSaturation, int minimumValue,
                          const QmRect* region, QmVisionError* error);
    bool (*track)(void* tracker, const QmImage* in, int minimumSaturation, int minimumValue, QmTrackedBox* box,
                  QmVisionError* error);

    // A camera by index (-1: any), or a video file when path is not null.
    void* (*openCapture)(int index, const char* path, QmVisionError* error);
    void (*releaseCapture)(void* capture);
    bool (*setCaptureProperty)(void* capture, int property, double value);
    // The next frame as a view of the capture's own buffer, valid until the
    // next grab or the release.
    bool (*grabFrame)(void* capture, QmImage* frame, QmVisionError* error);

    // An AVI writer of 3-channel frames of that size.
    void* (*openWriter)(const char* path, int fourcc, double rate, int width, int height, QmVisionError* error);
    // Closes the file.
    void (*releaseWriter)(void* writer);
    // 1-, 3- and 4-channel frames of the writer's size.
    bool (*writeFrame)(void* writer, const QmImage* frame, QmVisionError* error);

    // Shows the image in the library's own window of that name.
    bool (*showImage)(const char* windowName, const QmImage* image, QmVisionError* error);
};

// The module's one export: the table, or null for another version.
using QmVisionGetApiFunction = const QmVisionApi* (*)(int version);
inline constexpr const char* kQmVisionGetApiName = "QmVisionGetApi";
}
