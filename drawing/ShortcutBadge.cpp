#include "drawing/ShortcutBadge.h"
#include "platform/ThreadLocal.h"

#include "drawing/DrawPaths.h"
#include "drawing/DrawText.h"
#include "drawing/PixelMemo.h"

#include <memory>
#include <string>

using namespace Gdiplus;

namespace {

// What the drawing below reuses on each thread.
CThreadLocal<std::string> g_badgeDescription;

constexpr ARGB kPlateTop = 0xC8D2D2D2;
constexpr ARGB kPlateBottom = 0xC8E6E6E6;
constexpr ARGB kPlateOutline = 0xFFC0C0C0;
constexpr ARGB kText = 0xFF404040;
constexpr float kTextSize = 1.1f;

} // namespace

namespace {

// The plate of a badge: from 0.3 text heights above the text, 1.4 text
// heights high, 0.3 text heights wider on each side; the text's own box.
struct BadgeLayout {
    RectF plate;
    RectF text;
};

bool LayOutBadge(Graphics* graphics, const CString& text, const Font* font, const PointF& position, float width,
                 float zoom, BadgeLayout& layout)
{
    const RectF measured = MeasureText(graphics, text, font, 100000.0f);
    if (measured.Width <= 0 || measured.Height <= 0)
        return false;
    float x = position.X * zoom;
    const float y = position.Y * zoom;
    if (measured.Width > width * zoom)
        x += (width * zoom - measured.Width) / 2;
    const float h = measured.Height;
    layout.plate = RectF(x - 0.3f * h, y - 0.3f * h, measured.Width + 0.6f * h, 1.4f * h);
    layout.text = RectF(x, y, measured.Width, h);
    return true;
}

std::unique_ptr<Font> BadgeFont(float zoom)
{
    return std::unique_ptr<Font>(CreateGdiplusFont("Arial", kTextSize * zoom, FontStyleRegular));
}

} // namespace

void DrawShortcutBadge(Graphics* graphics, const CString& text, const PointF& position, float width, float zoom)
{
    if (!graphics || text.IsEmpty() || zoom <= 0)
        return;
    // Drawn from the whole pixel of its corner and remembered where the
    // graphics keeps a memo: measuring and drawing the text is most of a
    // badge's cost, and the same label at the same fraction of a pixel over
    // the same background elsewhere is copied in.
    const CWholePixelOrigin origin(*graphics, PointF(position.X * zoom, position.Y * zoom));
    const PointF at(origin.GetRest().X / zoom, origin.GetRest().Y / zoom);
    std::string& description = g_badgeDescription.Get();
    description.assign("label badge");
    DescribeValue(description, at);
    DescribeValue(description, width);
    DescribeValue(description, zoom);
    description.append(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    DrawRemembered(
        *graphics, description, [&] { return ShortcutBadgeBounds(graphics, text, at, width, zoom); },
        [&] {
            const std::unique_ptr<Font> font = BadgeFont(zoom);
            BadgeLayout layout;
            if (!font || !LayOutBadge(graphics, text, font.get(), at, width, zoom, layout))
                return;
            const RectF& plate = layout.plate;
            const LinearGradientBrush shade(plate, kPlateTop, kPlateBottom, 90.0f);
            FillRoundRect(graphics, &shade, plate, 0.2f * plate.Height);
            const Pen outline(kPlateOutline, 0.05f * layout.text.Height);
            DrawRoundRect(graphics, &outline, plate, 0.2f * plate.Height);
            DrawTextInRect(graphics, layout.text, text, font.get(), kText, 0, 0, false);
        });
}

RectF ShortcutBadgeBounds(Graphics* graphics, const CString& text, const PointF& position, float width, float zoom)
{
    if (!graphics || text.IsEmpty() || zoom <= 0)
        return RectF();
    const std::unique_ptr<Font> font = BadgeFont(zoom);
    BadgeLayout layout;
    if (!font || !LayOutBadge(graphics, text, font.get(), position, width, zoom, layout))
        return RectF();
    // The outline's half width and a pixel of antialiasing around the plate.
    const float room = 0.025f * layout.text.Height + 1.0f;
    const RectF& p = layout.plate;
    return RectF(p.X - room, p.Y - room, p.Width + 2 * room, p.Height + 2 * room);
}
