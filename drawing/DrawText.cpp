/*
 * Draws and measures CP1252 text through GDI+, converting each string to UTF-16 first. The drawing
 * functions funnel into Draw, which builds the format and brush for one call; the point forms pass
 * it a zero-sized rectangle, and the named-font forms first make a temporary font. Measuring runs
 * through MeasureText in the same way, with the family and face forms building their font
 * beforehand. Nothing is cached between calls.
 */
#include "drawing/DrawText.h"

#include "platform/Cp1252.h"
#include "platform/MemoryException.h"
#include "platform/Utf16.h"

#include <memory>
#include <new>

using namespace Gdiplus;

namespace {

// Turns an allocation failure in the conversion into CMemoryException, so callers have one
// exception type to handle for it.
std::u16string Wide(const CString& text)
{
    try {
        return Cp1252ToUtf16(text);
    } catch (const std::bad_alloc&) {
        throw CMemoryException();
    }
}

StringFormat Format(int hAlign, int vAlign, int flags)
{
    StringFormat format(flags, LANG_NEUTRAL);
    format.SetAlignment(static_cast<StringAlignment>(hAlign));
    format.SetLineAlignment(static_cast<StringAlignment>(vAlign));
    return format;
}

void Draw(Graphics* graphics, const RectF& layout, const CString& text, const Font* font, const Color& colour,
          int hAlign, int vAlign, int flags)
{
    // Checked before the conversion, so a null graphics costs nothing and cannot throw.
    if (!graphics)
        return;
    const StringFormat format = Format(hAlign, vAlign, flags);
    const SolidBrush brush(colour);
    const std::u16string wide = Wide(text);
    // Length -1 makes GDI+ read up to the terminating null, so a null character inside the text
    // ends the output there.
    graphics->DrawString(wide.c_str(), -1, font, layout, &format, &brush);
}

std::unique_ptr<Font> NamedFont(const WCHAR* face, float size, int style)
{
    const FontFamily family(face);
    // A missing family yields null rather than a substitute face; the named-font callers then draw
    // nothing.
    if (!family.IsAvailable())
        return nullptr;
    return std::make_unique<Font>(&family, size, style, UnitPixel);
}

} // namespace

void DrawTextAt(Graphics* graphics, const PointF& origin, const CString& text, const Font* font, const Color& colour,
                int hAlign, int vAlign)
{
    // A layout of zero width and height sets no bounds: the text neither wraps nor is clipped, and
    // the alignments act about the origin.
    Draw(graphics, RectF(origin.X, origin.Y, 0, 0), text, font, colour, hAlign, vAlign, 0);
}

void DrawTextAtNamedFont(Graphics* graphics, const PointF& origin, const CString& text, const CString& face, float size,
                         int style, const Color& colour, int hAlign, int vAlign)
{
    const std::u16string wideFace = Wide(face);
    DrawTextAtNamedFontW(graphics, origin, text, wideFace.c_str(), size, style, colour, hAlign, vAlign);
}

void DrawTextAtNamedFontW(Graphics* graphics, const PointF& origin, const CString& text, const WCHAR* face, float size,
                          int style, const Color& colour, int hAlign, int vAlign)
{
    const std::unique_ptr<Font> font = NamedFont(face, size, style);
    if (font)
        DrawTextAt(graphics, origin, text, font.get(), colour, hAlign, vAlign);
}

void DrawTextInRect(Graphics* graphics, const RectF& layout, const CString& text, const Font* font, const Color& colour,
                    int hAlign, int vAlign, bool wrap)
{
    Draw(graphics, layout, text, font, colour, hAlign, vAlign, wrap ? 0 : StringFormatFlagsNoWrap);
}

void DrawTextInRectNamedFontW(Graphics* graphics, const RectF& layout, const CString& text, const WCHAR* face,
                              float size, int style, const Color& colour, int hAlign, int vAlign, bool wrap)
{
    const std::unique_ptr<Font> font = NamedFont(face, size, style);
    if (font)
        DrawTextInRect(graphics, layout, text, font.get(), colour, hAlign, vAlign, wrap);
}

RectF MeasureText(Graphics* graphics, const CString& text, const Font* font, float layoutWidth)
{
    RectF box(0, 0, 0, 0);
    if (!graphics)
        return box;
    const std::u16string wide = Wide(text);
    // Kept apart from box so that a failed call still returns the zero rectangle.
    RectF measured;
    if (graphics->MeasureString(wide.c_str(), -1, font, RectF(0, 0, layoutWidth, 1000), nullptr, &measured) == Ok)
        box = measured;
    return box;
}

RectF MeasureTextWithFamily(Graphics* graphics, const CString& text, const FontFamily* family, float size, int style,
                            float layoutWidth)
{
    if (!family)
        return RectF(0, 0, 0, 0);
    const Font font(family, size, style, UnitPixel);
    return MeasureText(graphics, text, &font, layoutWidth);
}

RectF MeasureTextWithFace(Graphics* graphics, const CString& text, const WCHAR* face, float size, int style,
                          float layoutWidth)
{
    const FontFamily family(face);
    if (!family.IsAvailable())
        return RectF(0, 0, 0, 0);
    return MeasureTextWithFamily(graphics, text, &family, size, style, layoutWidth);
}

// Unlike NamedFont this does not test whether the family is available, so an uninstalled face
// still gives a non-null object. The nothrow form covers the font object only; converting the face
// name can still throw.
Font* CreateGdiplusFont(const CString& face, float size, int style)
{
    const std::u16string wideFace = Wide(face);
    const FontFamily family(wideFace.c_str());
    return new (std::nothrow) Font(&family, size, style, UnitPixel);
}

std::vector<CString> GetInstalledFontNames()
{
    const InstalledFontCollection installed;
    const INT count = installed.GetFamilyCount();
    std::vector<FontFamily> families(static_cast<std::size_t>(count));
    // Stays 0 when there are no families, so the loop below is skipped.
    INT found = 0;
    std::vector<CString> names;
    if (count > 0)
        installed.GetFamilies(count, families.data(), &found);
    for (INT i = 0; i < found; ++i) {
        // Family names fit in 32 characters including the null (LF_FACESIZE); a family whose name
        // cannot be read is left out.
        WCHAR name[32];
        if (families[i].GetFamilyName(name, LANG_NEUTRAL) == Ok)
            names.push_back(Utf16ToCp1252(name));
    }
    return names;
}
