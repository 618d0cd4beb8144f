#include "model/symbols/SymbolPictures.h"
#include "platform/ThreadLocal.h"

#include "drawing/DrawingGeometry.h"
#include "drawing/GraphicsObj.h"
#include "drawing/PixelMemo.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>

using namespace Gdiplus;

namespace {

constexpr std::size_t kMaxBytes = 32u << 20;
constexpr int kLargestSide = 1024;    // pixels of a picture
constexpr double kFarthest = 1 << 24; // surface pixels at which a picture is remembered
// Room around the elements' rectangles for pens, round caps, text that
// reaches past its box and the shadow's offset.
constexpr float kRoom = 1.0f;

struct Key {
    const CPrimitiveSymbol* symbol;
    float zoom;
    float phaseX, phaseY;
    bool shadowPass;
    int smoothing, textHint;

    auto Tie() const { return std::tie(symbol, zoom, phaseX, phaseY, shadowPass, smoothing, textHint); }
    bool operator<(const Key& other) const { return Tie() < other.Tie(); }
};

struct Picture {
    std::unique_ptr<Bitmap> bitmap; // null: nothing to draw
    int left = 0, top = 0;          // pixels from the symbol's point, floored, to the picture's corner
    std::size_t bytes = 0;
    std::list<Key>::iterator use;
};

class PictureCache {
public:
    Picture* Find(const Key& key)
    {
        const auto found = m_pictures.find(key);
        if (found == m_pictures.end())
            return nullptr;
        m_uses.splice(m_uses.begin(), m_uses, found->second.use);
        return &found->second;
    }

    Picture& Add(const Key& key, Picture picture)
    {
        m_uses.push_front(key);
        picture.use = m_uses.begin();
        m_bytes += picture.bytes;
        Picture& added = m_pictures[key] = std::move(picture);
        while (m_bytes > kMaxBytes && m_uses.size() > 1)
            Drop(m_uses.back());
        return added;
    }

    void Clear()
    {
        m_pictures.clear();
        m_uses.clear();
        m_bytes = 0;
    }

    std::size_t Count() const { return m_pictures.size(); }
    std::size_t Bytes() const { return m_bytes; }

private:
    void Drop(const Key key)
    {
        const auto found = m_pictures.find(key);
        m_bytes -= found->second.bytes;
        m_uses.erase(found->second.use);
        m_pictures.erase(found);
    }

    std::map<Key, Picture> m_pictures;
    std::list<Key> m_uses; // most recent first
    std::size_t m_bytes = 0;
};

CThreadLocal<PictureCache> g_cache;

PictureCache& Cache()
{
    return g_cache.Get();
}

// The elements' extent in grid units relative to the symbol's point.
bool ElementBounds(const CPrimitiveSymbol& symbol, RectF& bounds)
{
    bool any = false;
    for (const auto& [flags, element] : symbol.GetElements()) {
        // Lines keep a start and an offset that may be negative.
        RectF r = NormalizeRectF(element->GetRect());
        const float shadow = element->GetShadowOffset();
        r.Width += std::max(0.0f, shadow);
        r.Height += std::max(0.0f, shadow);
        if (!any)
            bounds = r;
        else
            RectF::Union(bounds, bounds, r);
        any = true;
    }
    bounds.Inflate(kRoom, kRoom);
    return any;
}

Picture MakePicture(const CPrimitiveSymbol& symbol, float zoom, float phaseX, float phaseY, bool shadowPass,
                    const Graphics& like, const RectF& bounds)
{
    Picture picture;
    // Pixels of the picture from the symbol's point (at phase within its
    // pixel): from the floored left edge of the bounds to its right edge.
    picture.left = static_cast<int>(std::floor(phaseX + bounds.X * zoom));
    picture.top = static_cast<int>(std::floor(phaseY + bounds.Y * zoom));
    const int right = static_cast<int>(std::ceil(phaseX + bounds.GetRight() * zoom));
    const int bottom = static_cast<int>(std::ceil(phaseY + bounds.GetBottom() * zoom));
    auto bitmap = std::make_unique<Bitmap>(right - picture.left, bottom - picture.top, PixelFormat32bppPARGB);
    Graphics g(bitmap.get());
    g.SetSmoothingMode(like.GetSmoothingMode());
    g.SetTextRenderingHint(like.GetTextRenderingHint());
    g.TranslateTransform(phaseX - static_cast<float>(picture.left), phaseY - static_cast<float>(picture.top));
    symbol.DrawElements(g, zoom, 0.0f, 0.0f, shadowPass);
    picture.bytes = static_cast<std::size_t>(bitmap->GetWidth()) * bitmap->GetHeight() * 4 + sizeof(Picture);
    picture.bitmap = std::move(bitmap);
    return picture;
}

} // namespace

bool GetSymbolDrawingBounds(const CPrimitiveSymbol& symbol, RectF& bounds)
{
    return ElementBounds(symbol, bounds);
}

void DrawSymbolPicture(Graphics& g, const CPrimitiveSymbol& symbol, float zoom, float x, float y, bool shadowPass)
{
    Matrix world;
    g.GetTransform(&world);
    REAL m[6];
    world.GetElements(m);
    RectF bounds;
    if (symbol.GetElements().empty() || !ElementBounds(symbol, bounds))
        return;
    const bool translationOnly = m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1;
    if (!translationOnly || zoom <= 0 || bounds.Width * zoom > kLargestSide || bounds.Height * zoom > kLargestSide) {
        symbol.DrawElements(g, zoom, x, y, shadowPass);
        return;
    }
    // Where the symbol's point falls on the surface: its pixel and the
    // fraction within it. The fraction is kept exactly: the text library
    // rounds glyph positions to whole pixels, so a picture made a hair
    // apart could place a glyph a pixel apart.
    const double px = static_cast<double>(x) * zoom + m[4], py = static_cast<double>(y) * zoom + m[5];
    const double baseX = std::floor(px), baseY = std::floor(py);
    const auto phaseX = static_cast<float>(px - baseX), phaseY = static_cast<float>(py - baseY);
    const Key key{&symbol, zoom, phaseX, phaseY, shadowPass, g.GetSmoothingMode(), g.GetTextRenderingHint()};
    Picture* picture = Cache().Find(key);
    if (!picture)
        picture = &Cache().Add(key, MakePicture(symbol, zoom, phaseX, phaseY, shadowPass, g, bounds));
    if (!picture->bitmap)
        return;
    // The picture's corner in world coordinates: a whole pixel of the surface.
    Bitmap* bitmap = picture->bitmap.get();
    const auto cornerX = static_cast<REAL>(baseX + picture->left - m[4]);
    const auto cornerY = static_cast<REAL>(baseY + picture->top - m[5]);
    const auto draw = [&] { g.DrawImage(bitmap, cornerX, cornerY); };
    // Remembered as the picture at the surface's whole pixel of the world
    // origin, moved to its corner: the same picture over the same pixels
    // elsewhere is copied in. Only a corner on a whole pixel of the surface
    // is remembered, where the picture's pixels are painted as they are.
    double dx = 0, dy = 0;
    if (!g.GetDeviceTranslation(dx, dy)) {
        draw();
        return;
    }
    const double x0 = cornerX + dx, y0 = cornerY + dy;
    if (x0 != std::floor(x0) || y0 != std::floor(y0) || std::fabs(x0) > kFarthest || std::fabs(y0) > kFarthest) {
        draw();
        return;
    }
    // The picture's key, laid out without padding and without an
    // allocation (a repaint describes some two thousand pictures).
    char description[sizeof "symbol picture" - 1 + sizeof(&symbol) + 3 * sizeof(float) + sizeof(bool)];
    char* at = std::copy_n("symbol picture", sizeof "symbol picture" - 1, description);
    const auto describe = [&at](const auto& value) {
        at = std::copy_n(reinterpret_cast<const char*>(&value), sizeof value, at);
    };
    describe(&symbol);
    describe(zoom);
    describe(phaseX);
    describe(phaseY);
    describe(shadowPass);
    const double originX = std::floor(dx), originY = std::floor(dy);
    DrawCopyRemembered(
        g, std::string_view(description, sizeof description), static_cast<int>(x0 - originX),
        static_cast<int>(y0 - originY),
        [&] {
            return RectF(static_cast<REAL>(originX - dx), static_cast<REAL>(originY - dy),
                         static_cast<REAL>(bitmap->GetWidth()), static_cast<REAL>(bitmap->GetHeight()));
        },
        draw);
}

std::size_t GetSymbolPictureCount()
{
    return Cache().Count();
}

std::size_t GetSymbolPictureBytes()
{
    return Cache().Bytes();
}

void ClearSymbolPictures()
{
    Cache().Clear();
}
