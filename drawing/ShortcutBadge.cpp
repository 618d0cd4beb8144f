#include "drawing/ShortcutBadge.h"

#include "drawing/DrawPaths.h"
#include "drawing/DrawText.h"

#include <memory>

using namespace Gdiplus;

namespace {

constexpr ARGB kPlateTop = 0xC8D2D2D2;
constexpr ARGB kPlateBottom = 0xC8E6E6E6;
constexpr ARGB kPlateOutline = 0xFFC0C0C0;
constexpr ARGB kText = 0xFF404040;
constexpr float kTextSize = 1.1f;

} // namespace

void DrawShortcutBadge(Graphics* graphics, const CString& text, const PointF& position, float width, float zoom)
{
    if (!graphics || text.IsEmpty() || zoom <= 0)
        return;
    const std::unique_ptr<Font> font(CreateGdiplusFont("Arial", kTextSize * zoom, FontStyleRegular));
    if (!font)
        return;
    const RectF measured = MeasureText(graphics, text, font.get(), 100000.0f);
    if (measured.Width <= 0 || measured.Height <= 0)
        return;
    float x = position.X * zoom;
    const float y = position.Y * zoom;
    if (measured.Width > width * zoom)
        x += (width * zoom - measured.Width) / 2;
    // The plate: from 0.3 text heights above the text, 1.4 text heights
    // high, 0.3 text heights wider on each side.
    const float h = measured.Height;
    const RectF plate(x - 0.3f * h, y - 0.3f * h, measured.Width + 0.6f * h, 1.4f * h);
    const LinearGradientBrush shade(plate, kPlateTop, kPlateBottom, 90.0f);
    FillRoundRect(graphics, &shade, plate, 0.2f * plate.Height);
    const Pen outline(kPlateOutline, 0.05f * h);
    DrawRoundRect(graphics, &outline, plate, 0.2f * plate.Height);
    DrawTextInRect(graphics, RectF(x, y, measured.Width, h), text, font.get(), kText, 0, 0, false);
}
