#pragma once

// The components that hand out video frames on their Bitmap outputs, beside
// or instead of bitmaps. A consumer asks the source at the far end of its
// input's first link; frames do not cross module boundaries (a module's
// port is no frame source), so there the consumer takes the bitmap.

#include "model/VideoFrame.h"

class CConnectorIn;

class IVideoFrameSource {
public:
    // The frame on that output, or null; it stays the source's.
    virtual CVideoFrame* GetVideoFrame(int id, short output) = 0;

protected:
    ~IVideoFrameSource() = default;
};

// The frame that the input's first link brings, or null.
CVideoFrame* PullVideoFrame(CConnectorIn* input, int id);
