/*
 * Draws text and bitmaps into a view's device rectangle. Each Paint pulls its inputs, leaves
 * without drawing when one it can't do without is missing, and ends in a single GDI+ draw call.
 * The two whole-bitmap primitives fall back to the bitmap's natural size when no area is given,
 * while text and bitmap parts need one. Opacity and colour matrices reach the draw as image
 * attributes built for that one call.
 */
#include "components/gui/InstDrawTextAndBitmaps.h"

#include "components/gui/ViewGeometry.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "platform/GdiplusGraphics.h"
#include "platform/Utf16.h"

#include <cmath>

REGISTER_COMPONENT_CLASS(CInstDrawText, CreateComponentOf<CInstDrawText>);
REGISTER_COMPONENT_CLASS(CInstDrawBitmap, CreateComponentOf<CInstDrawBitmap>);
REGISTER_COMPONENT_CLASS(CInstDrawBitmapArea, CreateComponentOf<CInstDrawBitmapArea>);
REGISTER_COMPONENT_CLASS(CInstDrawBitmapRC, CreateComponentOf<CInstDrawBitmapRC>);

namespace {

// The bitmap's natural size placed at the view's origin.
RectF NaturalPlace(Gdiplus::Bitmap& bitmap, float x, float y, float zoom)
{
    // The view offset is subtracted after scaling, so a 100 by 50 bitmap at zoom 16 becomes 200 by
    // 100 device pixels starting at (-x, -y).
    return RectF(-x, -y, bitmap.GetWidth() * zoom / 8, bitmap.GetHeight() * zoom / 8);
}

void DrawWhole(Gdiplus::Graphics& g, Gdiplus::Bitmap& bitmap, const RectF& to,
               const Gdiplus::ImageAttributes* attributes)
{
    // The source is the full size in pixels, so the whole bitmap is stretched to the target. Null
    // attributes leave its colours as they are.
    g.DrawImage(&bitmap, to, 0, 0, static_cast<Gdiplus::REAL>(bitmap.GetWidth()),
                static_cast<Gdiplus::REAL>(bitmap.GetHeight()), Gdiplus::UnitPixel, attributes);
}

Gdiplus::ImageAttributes ThroughMatrix(const Gdiplus::ColorMatrix& matrix)
{
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeBitmap);
    return attributes;
}

} // namespace

void CInstDrawText::Paint(const DrawCall& call)
{
    const std::optional<RectF> rect = call.Device(*this, 1);
    if (!rect)
        return;
    const std::unique_ptr<Gdiplus::SolidBrush> brush = BrushOf(call, 2);
    if (!brush)
        return;
    const std::u16string text = Cp1252ToUtf16(GetInput(3)->GetString(call.id));
    std::unique_ptr<Gdiplus::Font> font;
    // The font is asked for at scale 1 and the zoom is applied here once: a size of 1.5 at zoom 8
    // gives 12, in the font's own unit.
    if (const Gdiplus::Font* asked = GetInput(4)->GetFont(NewTriggerId(), 1.0f)) {
        Gdiplus::FontFamily family;
        asked->GetFamily(&family);
        font =
            std::make_unique<Gdiplus::Font>(&family, asked->GetSize() * call.zoom, asked->GetStyle(), asked->GetUnit());
    } else {
        // Without a font the em size is the zoom in pixels, which is one grid unit.
        font =
            std::make_unique<Gdiplus::Font>(u"Arial Black", call.zoom, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        // Where that family is not installed, the plain one in bold draws the text.
        if (!font->IsAvailable())
            font = std::make_unique<Gdiplus::Font>(u"Arial", call.zoom, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    }
    const Gdiplus::StringFormat* format = GetInput(5)->GetStringFormat(NewTriggerId());
    // Declared outside the branch because format may point to it until DrawString has run.
    Gdiplus::StringFormat centred;
    if (!format) {
        centred.SetAlignment(Gdiplus::StringAlignmentCenter);
        centred.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format = &centred;
    }
    call.g.DrawString(text.c_str(), static_cast<Gdiplus::INT>(text.size()), font.get(), *rect, format, brush.get());
}

void CInstDrawBitmap::Paint(const DrawCall& call)
{
    Gdiplus::Bitmap* bitmap = GetInput(2)->GetBitmap(NewTriggerId());
    if (!bitmap)
        return;
    // NaturalPlace is evaluated even when an area exists, so the null test on the bitmap has to
    // come first.
    const RectF to = call.Device(*this, 1).value_or(NaturalPlace(*bitmap, call.x, call.y, call.zoom));
    CConnectorIn* alpha = GetInput(3);
    // An unlinked input means opaque, whatever number it would give.
    const int opacity = alpha->HasLinks() ? alpha->GetInt(NewTriggerId()) : 255;
    if (opacity == 255) {
        DrawWhole(call.g, *bitmap, to, nullptr);
        return;
    }
    Gdiplus::ColorMatrix matrix{};
    for (int i = 0; i < 5; ++i)
        matrix.m[i][i] = 1.0f;
    // The identity matrix keeps red, green and blue, and only alpha is scaled: an opacity of 51
    // gives 0.2.
    matrix.m[3][3] = static_cast<float>(opacity) / 255.0f;
    const Gdiplus::ImageAttributes attributes = ThroughMatrix(matrix);
    DrawWhole(call.g, *bitmap, to, &attributes);
}

void CInstDrawBitmapRC::Paint(const DrawCall& call)
{
    Gdiplus::Bitmap* bitmap = GetInput(2)->GetBitmap(NewTriggerId());
    if (!bitmap)
        return;
    const RectF to = call.Device(*this, 1).value_or(NaturalPlace(*bitmap, call.x, call.y, call.zoom));
    if (const Gdiplus::ColorMatrix* matrix = GetInput(3)->GetColorMatrix(NewTriggerId())) {
        const Gdiplus::ImageAttributes attributes = ThroughMatrix(*matrix);
        DrawWhole(call.g, *bitmap, to, &attributes);
    } else
        DrawWhole(call.g, *bitmap, to, nullptr);
}

void CInstDrawBitmapArea::Paint(const DrawCall& call)
{
    Gdiplus::Bitmap* bitmap = GetInput(1)->GetBitmap(NewTriggerId());
    const RectF* source = GetInput(2)->GetArea(call.id);
    const std::optional<RectF> to = call.Device(*this, 3);
    // The source is checked here because it goes to GDI+ as bitmap pixels, without passing through
    // the conversion to device units.
    if (!bitmap || !source || !to || !gui::IsFinite(*source))
        return;
    const Gdiplus::ColorMatrix* matrix = GetInput(4)->GetColorMatrix(NewTriggerId());
    const Gdiplus::ImageAttributes attributes = matrix ? ThroughMatrix(*matrix) : Gdiplus::ImageAttributes();
    // The source part is stretched to the target, so 10 by 10 pixels drawn into 40 by 20 become
    // four times as wide and twice as high.
    call.g.DrawImage(bitmap, *to, source->X, source->Y, source->Width, source->Height, Gdiplus::UnitPixel,
                     matrix ? &attributes : nullptr);
}
