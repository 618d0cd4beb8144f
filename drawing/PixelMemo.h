#pragma once

// Drawings remembered by the pixels they found and the pixels they left.
//
// A connector icon, a label badge or a wire draws the same pixels whenever
// it is drawn with the same description over the same pixels: what it
// leaves in each pixel depends only on what was there and on its own shapes.
// A memo keeps, per description, the pixels of the drawing's box before and
// after it was drawn; when the same description is drawn again over the same
// pixels, the pixels it left are copied in instead of drawing the shapes.
// The result is byte for byte what drawing the shapes gives (unlike a
// picture of the drawing composited in place, which rounds its edges
// differently), so that repainting an unchanged schematic costs copies.
//
// The description names everything the drawing depends on besides the
// pixels: its shapes, colours and places in world coordinates. A drawing
// made relative to a whole-pixel origin (CWholePixelOrigin) describes its
// places from there, so that the same icon at another place over the same
// pixels is copied in too. The memo adds
// the graphics' smoothing and text modes, the surface's pixel layout and the
// fraction of a pixel at which world coordinates fall; the whole pixels of
// the world-to-surface offset may change (a scrolled view), since shifting a
// drawing by whole pixels shifts its pixels.
//
// A memo is used through a scope on a graphics, like the drawing reach, so
// that only the code that owns the surface decides to keep one; drawing
// without a scope draws the shapes. Memos and scopes belong to the thread
// that draws.
//
// A frame (CPixelMemoFrame) is a surface that the owner has just filled
// from a description of its own, as a window's layer repainted whole: the
// memo keeps the order of the drawings remembered in it. When the next
// frame starts from the same description and repeats those drawings, each
// with the same description at the same place, and nothing else is drawn
// on the surface in between, each finds exactly the pixels it found the
// time before, and is copied in without comparing them.

#include "platform/Gdiplus.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CPixelMemo {
public:
    static constexpr std::size_t kDefaultBytes = 48u << 20;
    // Drawings whose drawable part (their box within the surface and the
    // clip) holds more pixels are always drawn: a quarter of a large
    // window, so that a long wire across it is copied in too.
    static constexpr int kLargestBox = 512 * 512;

    explicit CPixelMemo(std::size_t maxBytes = kDefaultBytes);
    ~CPixelMemo();
    CPixelMemo(const CPixelMemo&) = delete;
    CPixelMemo& operator=(const CPixelMemo&) = delete;

    // What the memo keeps, and how often a drawing was copied in since the
    // last Clear.
    std::size_t GetBytes() const { return m_bytes; }
    std::size_t GetCount() const { return m_count; }
    std::size_t GetHits() const { return m_hits; }
    // Of the hits, those copied in as the frame before drew them, without
    // a compare.
    std::size_t GetRepeated() const { return m_repeated; }
    void Clear();

private:
    friend void DrawRemembered(Gdiplus::Graphics&, std::string_view, const std::function<RectF()>&,
                               const std::function<void()>&);
    friend void DrawCopyRemembered(Gdiplus::Graphics&, std::string_view, int, int, const std::function<RectF()>&,
                                   const std::function<void()>&);
    friend class CPixelMemoFrame;
    struct Variant;
    struct Entry;
    struct Journals;
    using Entries = std::unordered_map<std::string, Entry>;
    using Variants = std::list<Variant>;

    // cheap: remembered only in a frame that repeats the one before (DrawCopyRemembered).
    void Draw(Gdiplus::Graphics& g, std::string_view description, int shiftX, int shiftY, bool cheap,
              const std::function<RectF()>& bounds, const std::function<void()>& draw);
    Entries::iterator FindOrAdd(const std::function<RectF()>& bounds, double fractionX, double fractionY);
    void DropOldest();
    // The frame's drawings: repeating the frame before, and noting each.
    bool Repeat(Gdiplus::Graphics& g, int wholeX, int wholeY);
    void Note(Gdiplus::Graphics& g, Variants::iterator variant, int wholeX, int wholeY);
    void NoteDrawn(Gdiplus::Graphics& g, int wholeX, int wholeY, const Gdiplus::Rect& part);
    bool SameStep(std::size_t at, Variants::iterator variant, const std::string& key, int wholeX, int wholeY,
                  const Gdiplus::Rect& part) const;
    std::uint64_t StartFrame(Gdiplus::Graphics& g, std::string description);
    void EndFrame(std::uint64_t serial);

    std::size_t m_maxBytes;
    std::size_t m_bytes = 0, m_count = 0, m_hits = 0, m_repeated = 0;
    bool m_drawing = false; // within a drawing being remembered
    std::unique_ptr<Entries> m_entries;
    // Every entry's pixels, most recently used first: a description drawn
    // over many backgrounds (an icon shared by many places) keeps each of
    // them for as long as they are used.
    std::unique_ptr<Variants> m_variants;
    std::unique_ptr<Journals> m_journals; // of the frame being drawn and the one before
    std::string m_key;                    // reused for each look-up
};

// For its lifetime, moves g's world origin by the whole pixels of a point
// (in world coordinates, taken as pixels) and gives what is left of the
// point within its pixel. A drawing made relative to the rest draws the
// same pixels wherever the point falls on the same fraction of a pixel, so
// that it can be remembered once for all such places; it is drawn the same
// way with or without a memo.
class CWholePixelOrigin {
public:
    CWholePixelOrigin(Gdiplus::Graphics& g, const PointF& point);
    ~CWholePixelOrigin();
    CWholePixelOrigin(const CWholePixelOrigin&) = delete;
    CWholePixelOrigin& operator=(const CWholePixelOrigin&) = delete;

    const PointF& GetRest() const { return m_rest; }

private:
    Gdiplus::Graphics& m_graphics; // borrowed for the lifetime
    Gdiplus::Matrix m_kept;
    PointF m_rest;
};

class CPixelMemoScope {
public:
    // memo: borrowed for the scope; null keeps no memo for g.
    CPixelMemoScope(const Gdiplus::Graphics& g, CPixelMemo* memo);
    ~CPixelMemoScope();
    CPixelMemoScope(const CPixelMemoScope&) = delete;
    CPixelMemoScope& operator=(const CPixelMemoScope&) = delete;

    // The memo of g's innermost scope; null without one.
    static CPixelMemo* MemoOf(const Gdiplus::Graphics& g);

private:
    const Gdiplus::Graphics* m_graphics; // borrowed for the scope
    CPixelMemo* m_memo;
    const CPixelMemoScope* m_outer;
};

// For its lifetime, the frame of g's surface: the owner has just filled
// every pixel that g can draw on, and what it filled them with depends on
// description alone (and on g's modes, transform and clip, which the memo
// adds). The remembered drawings made with g in the frame repeat the frame
// before where they can (see above). memo: borrowed for the scope; null
// keeps no frame.
class CPixelMemoFrame {
public:
    CPixelMemoFrame(Gdiplus::Graphics& g, CPixelMemo* memo, std::string_view description);
    ~CPixelMemoFrame();
    CPixelMemoFrame(const CPixelMemoFrame&) = delete;
    CPixelMemoFrame& operator=(const CPixelMemoFrame&) = delete;

private:
    CPixelMemo* m_memo;
    std::uint64_t m_serial = 0;
};

// Draws with g what draw draws, through the memo of g's innermost scope when
// there is one. description names everything draw depends on besides g's
// pixels, modes and the whole-pixel part of its world offset; bounds gives
// (in world coordinates) a rectangle that holds every pixel draw can change,
// asked for only when the description is new to the memo.
void DrawRemembered(Gdiplus::Graphics& g, std::string_view description, const std::function<RectF()>& bounds,
                    const std::function<void()>& draw);
// The same for a drawing that is itself little more than a copy (an image
// painted at its own size) placed by whole pixels: draw draws what
// description names moved by (shiftX, shiftY) surface pixels, and bounds
// holds its pixels before the move. It is remembered only in a frame that
// repeats the one before, where the memo copies it in without a compare;
// elsewhere it is drawn, which costs no more than finding it would.
void DrawCopyRemembered(Gdiplus::Graphics& g, std::string_view description, int shiftX, int shiftY,
                        const std::function<RectF()>& bounds, const std::function<void()>& draw);

// Appends a value's bytes to a description.
template <typename T>
void DescribeValue(std::string& description, const T& value)
{
    description.append(reinterpret_cast<const char*>(&value), sizeof value);
}
