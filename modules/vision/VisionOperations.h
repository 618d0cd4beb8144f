/*
 * Declares image and video operations that answer false or null on failure and can leave a reason
 * in the error record they are given. Trackers, cascades, captures and writers live behind void*
 * handles: a create, load or open call makes one, the working calls take it back, and the matching
 * destroy or release call ends it. The caller owns the handle in between and must pair the kinds
 * itself, since a void* carries no type to check.
 */
#pragma once

// The operations of the vision module, one per entry of QmVisionApi; the
// table itself is in VisionApi.cpp.

#include "modules/vision/VisionSupport.h"

namespace qmvision {

bool Canny(const QmImage* in, QmImage* out, double threshold1, double threshold2, int aperture, QmVisionError* error);
bool GaussianBlur(const QmImage* in, QmImage* out, int kernelWidth, int kernelHeight, double sigmaX, double sigmaY,
                  QmVisionError* error);
bool DetectColour(const QmImage* in, const float lower[3], const float upper[3], int minimumArea, QmImage* out,
                  QmColourRegions* regions, QmVisionError* error);

void* CreateMotionDetector();
void DestroyMotionDetector(void* detector);
bool UpdateMotion(void* detector, const QmImage* in, QmImage* out, const QmMotionSettings* settings,
                  QmMotionRegion* regions, int capacity, int* count, QmVisionError* error);

void* LoadCascade(const char* path, QmVisionError* error);
void DestroyCascade(void* cascade);
bool DetectObjects(void* cascade, const QmImage* in, int flags, int minimumSize, int* count, QmRect* first,
                   QmVisionError* error);

void* CreateTracker();
void DestroyTracker(void* tracker);
bool StartTracking(void* tracker, const QmImage* in, int minimumSaturation, int minimumValue, const QmRect* region,
                   QmVisionError* error);
// Needs an earlier successful StartTracking on the same handle, and frames of the size used there.
bool Track(void* tracker, const QmImage* in, int minimumSaturation, int minimumValue, QmTrackedBox* box,
           QmVisionError* error);

void* OpenCapture(int index, const char* path, QmVisionError* error);
void ReleaseCapture(void* capture);
bool SetCaptureProperty(void* capture, int property, double value);
// The frame's pixels belong to the capture and hold until its next grab or release.
bool GrabFrame(void* capture, QmImage* frame, QmVisionError* error);

void* OpenWriter(const char* path, int fourcc, double rate, int width, int height, QmVisionError* error);
void ReleaseWriter(void* writer);
bool WriteFrame(void* writer, const QmImage* frame, QmVisionError* error);

bool ShowImage(const char* windowName, const QmImage* image, QmVisionError* error);

} // namespace qmvision
