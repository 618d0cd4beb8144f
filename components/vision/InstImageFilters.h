#pragma once

// The frame filters: edges (type 650), blur (595) and a delay line of
// frames (602). Fetching frames, the output and its bitmap and the trigger
// of output 0 are the processor base's.
//
// Edges: in 1 lower and in 2 upper threshold, in 3 the aperture choice
// (0 or less: 3, 1: 5, 2 or more: 7); a grey frame with 255 on edges.
// Blur: in 1 and in 2 the kernel width and height (made odd, at least 1),
// in 3 and in 4 the sigmas (negative taken as 0: derived from the kernel).
// Delay: in 1 the length n; the output is the frame received n - 1 steps
// before (0 or less: the input itself, the queue kept); only triggers
// advance it.

#include "components/vision/InstOpenCVProcessor.h"

#include <deque>

class CInstCannyEdge : public CInstOpenCVProcessor {
public:
    static constexpr short kTypeId = 650;
    using CInstOpenCVProcessor::CInstOpenCVProcessor;
    CString GetName() override { return "Canny Edge"; }
    CString GetDescription() override { return "Finds the edges in a video frame"; }
    bool Process(const CVideoFrame& in, CVideoFrame& out, int id) override;

    static int ApertureOf(int choice) { return choice <= 0 ? 3 : choice == 1 ? 5 : 7; }
};

class CInstGaussianBlur : public CInstOpenCVProcessor {
public:
    static constexpr short kTypeId = 595;
    using CInstOpenCVProcessor::CInstOpenCVProcessor;
    CString GetName() override { return "Gaussian Blur"; }
    CString GetDescription() override { return "Blurs a video frame"; }
    bool Process(const CVideoFrame& in, CVideoFrame& out, int id) override;

    // Negative sizes become 0, even ones the next odd size.
    static int KernelSizeOf(int size)
    {
        size = size < 0 ? 0 : size;
        return size % 2 == 0 ? size + 1 : size;
    }
};

class CInstVideoDelay : public CInstOpenCVProcessor {
public:
    static constexpr short kTypeId = 602;
    using CInstOpenCVProcessor::CInstOpenCVProcessor;
    CString GetName() override { return "Video Delay"; }
    CString GetDescription() override { return "Delays video frames by a number of steps"; }
    bool ProcessesOnPull() override { return false; }
    bool Process(const CVideoFrame& in, CVideoFrame& out, int id) override;

    std::size_t GetQueuedCount() const { return m_frames.size(); }

private:
    std::deque<CVideoFrame> m_frames; // copies with pixels of their own, oldest first
};
