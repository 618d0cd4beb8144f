/*
 * Strokes rounded outlines with a pen textured by a bitmap resource, which is decoded at its first
 * request on a thread and then served from that thread's map.
 */
#include "drawing/HatchFrame.h"
#include "platform/ThreadLocal.h"

#include "drawing/DrawPaths.h"
#include "platform/Resources.h"
#include "platform/Stream.h"

#include <map>
#include <memory>

using namespace Gdiplus;

namespace {
CThreadLocal<std::map<int, std::unique_ptr<Bitmap>>> g_decoded;
} // namespace

// The map keeps ownership, so callers must not delete the result.
Bitmap* GetBitmapResource(int id)
{
    // Decoded once per drawing thread; resources never change.
    std::map<int, std::unique_ptr<Bitmap>>& decoded = g_decoded.Get();
    const auto found = decoded.find(id);
    if (found != decoded.end())
        return found->second.get();
    std::unique_ptr<Bitmap> bitmap;
    if (HRSRC resource = FindResource(nullptr, id, "BITMAP")) {
        const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, resource)));
        if (IStream* stream = SHCreateMemStream(bytes, SizeofResource(nullptr, resource))) {
            bitmap.reset(Bitmap::FromStream(stream));
            stream->Release();
        }
        if (bitmap && !bitmap->Surface())
            bitmap.reset();
    }
    // A failed lookup is stored as null too, so a missing bitmap is not searched for again.
    return (decoded[id] = std::move(bitmap)).get();
}

void DrawHatchedRoundRect(Graphics* graphics, int bitmapId, const RectF& rect, float zoom, float cornerDiameter)
{
    Bitmap* hatch = GetBitmapResource(bitmapId);
    if (!hatch || zoom <= 0)
        return;
    TextureBrush texture(hatch);
    // At zoom 16 a texture pixel covers 2 pixels and the pen is 4 wide: the stroke spans two
    // texture pixels at every zoom.
    texture.ScaleTransform(zoom / 8.0f, zoom / 8.0f);
    const Pen pen(&texture, zoom / 4.0f);
    DrawRoundRect(graphics, &pen, rect, cornerDiameter);
}
