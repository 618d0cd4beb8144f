#pragma once

// SVG documents parsed and drawn by librsvg, which is loaded with the
// dynamic loader on first use (a plug-in without SVG components never maps
// it). A document is parsed from bytes alone, with no base location, so it
// can reach no other file; its size is the intrinsic size in pixels at 96
// dots per inch.
//
// Threads: any, one document on one thread at a time.

#include "platform/WinTypes.h"

#include <cstddef>
#include <memory>

namespace Gdiplus {
class Bitmap;
}

class CSvgImage {
public:
    ~CSvgImage();
    CSvgImage(const CSvgImage&) = delete;
    CSvgImage& operator=(const CSvgImage&) = delete;

    // The document, or null when librsvg is missing, the bytes are no SVG,
    // elements nest deeper than kMaxNesting, or it has no size above 0.
    static std::unique_ptr<CSvgImage> Parse(const BYTE* bytes, std::size_t size);

    float Width() const { return m_width; }
    float Height() const { return m_height; }

    // Draws the document into the bitmap, each point (x, y) of it at
    // (x * sx + tx, y * sy + ty); strokes are drawn in the scaled space.
    // False, drawing nothing, for a bitmap CanRender refuses.
    bool Render(Gdiplus::Bitmap& target, float sx, float sy, float tx, float ty) const;

    // Whether a render into a bitmap of the size at the scales is within
    // the filter budget: librsvg cannot be stopped once it renders, and each
    // filter primitive (a blur, say) costs time and a surface of its region,
    // so the pixels (of the bitmap or of the scaled document, the larger)
    // times the document's filter passes (its "<fe" elements times the
    // references to a filter) must stay within kMaxFilterWork. A document
    // without filters renders at any size.
    bool CanRender(int width, int height, float sx, float sy) const;

    // Deeper nesting is refused before librsvg sees it: its parser and
    // renderer recurse once per level.
    static constexpr int kMaxNesting = 1000;
    // Pixel passes of filter primitives in one render: one blur over the
    // largest bitmap the SVG component makes (4096 x 4096).
    static constexpr long long kMaxFilterWork = 16LL * 1024 * 1024;

    // Whether librsvg could be loaded.
    static bool IsAvailable();

private:
    CSvgImage(void* handle, float width, float height, long long filterPasses)
        : m_handle(handle), m_width(width), m_height(height), m_filterPasses(filterPasses)
    {}

    void* m_handle; // the RsvgHandle, owned
    float m_width;
    float m_height;
    long long m_filterPasses;
};
