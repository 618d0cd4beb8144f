/*
 * Turns a font id into a GDI+ font: a default face and style, overridden by a matching table row,
 * then a substitute family if the face is missing.
 */
#include "drawing/UiFont.h"

#include <new>

using namespace Gdiplus;

namespace {

struct UiFontRow {
    int first, last; // ids first..last
    const WCHAR* face;
    int style;
};

// Ids 0 to 28 not listed are Segoe UI regular; ids above 28 are Arial.
constexpr UiFontRow kUiFonts[] = {
    {1, 3, u"Segoe UI", FontStyleBold},
    {6, 6, u"Segoe UI Black", FontStyleRegular},
    {7, 7, u"Segoe UI", FontStyleItalic},
    {9, 9, u"Segoe UI", FontStyleBold},
    {10, 14, u"Arial", FontStyleRegular},
    {18, 19, u"Segoe UI Black", FontStyleRegular},
    {21, 21, u"Segoe UI Black", FontStyleRegular},
    {23, 23, u"Arial", FontStyleRegular},
    {25, 25, u"Arial", FontStyleRegular},
    {26, 26, u"Consolas", FontStyleRegular},
    {27, 27, u"Arial", FontStyleBold},
};

constexpr int kCodeFont = 26;

} // namespace

Font* CreateUiFont(int fontId, float emSize)
{
    const WCHAR* face = fontId >= 0 && fontId <= 28 ? u"Segoe UI" : u"Arial";
    int style = FontStyleRegular;
    // The id ranges do not overlap, so at most one row applies; with overlapping rows the last
    // would win.
    for (const UiFontRow& row : kUiFonts) {
        if (fontId >= row.first && fontId <= row.last) {
            face = row.face;
            style = row.style;
        }
    }
    FontFamily family(face);
    // Only the family changes: id 1 without Segoe UI becomes bold Arial.
    if (!family.IsAvailable())
        family = FontFamily(fontId == kCodeFont ? u"Times New Roman" : u"Arial");
    return new (std::nothrow) Font(&family, emSize, style, UnitPixel);
}
