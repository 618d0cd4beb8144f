/*
 * Builds and paints the owner-drawn title and separator items of a pop-up menu. AddTitle and
 * AddSeparator append items whose data tells the two apart; MeasureItem reads that data to give
 * each its size, and DrawItem then recognises the kind by the height of the rectangle it gets. The
 * two methods therefore depend on each other's numbers. The title's text is kept in the menu
 * object, not in the item, and is read again at each measuring and drawing.
 */
#include "ruby/TitleMenu.h"

#include "platform/DC.h"
#include "platform/Gdiplus.h"
#include "platform/Utf16.h"

#include <cmath>

namespace {

// What marks the title item among the owner-drawn ones: any value but 0
// (a separator).
const char kTitleMark[] = "a";

// A font 13 pixels high: the cell (ascent and descent) of a sans face is
// about 1.2 em.
constexpr float kTitleCellPixels = 13.0f;
// The em size passed to the font is 13 / 1.2, about 10.8 pixels.
constexpr float kCellPerEm = 1.2f;

// The DWORD holds red in its lowest byte, so 0x000000FF becomes pure red; the bytes cannot be
// passed on as an ARGB value.
Gdiplus::Color ColourOf(DWORD colour)
{
    return Gdiplus::Color(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

void FillRows(Gdiplus::Graphics& g, const RECT& r, int top, int bottom, DWORD colour)
{
    Gdiplus::SolidBrush brush(ColourOf(colour));
    g.FillRectangle(&brush, RectF(static_cast<float>(r.left), static_cast<float>(top),
                                  static_cast<float>(r.right - r.left), static_cast<float>(bottom - top)));
}

// The text's size in the font, in whole pixels.
SIZE TextExtent(const CString& text, const Gdiplus::Font& font)
{
    // Measuring needs a Graphics but no window, so a bitmap of one pixel supplies it. The very
    // wide layout box keeps the text from wrapping.
    Gdiplus::Bitmap surface(1, 1);
    Gdiplus::Graphics g(&surface);
    const std::u16string wide = Cp1252ToUtf16(text);
    RectF box;
    g.MeasureString(wide.c_str(), static_cast<Gdiplus::INT>(wide.size()), &font, RectF(0, 0, 100000.0f, 1000.0f),
                    nullptr, &box);
    // Rounded up so that the last partial pixel is not lost: a width of 40.2 gives 41.
    return SIZE{static_cast<LONG>(std::ceil(box.Width)), static_cast<LONG>(std::ceil(box.Height))};
}

} // namespace

CTitleMenu::CTitleMenu()
    : m_titleFont(std::make_unique<Gdiplus::Font>(u"Tahoma", kTitleCellPixels / kCellPerEm, Gdiplus::FontStyleBold,
                                                  Gdiplus::UnitPixel))
{}

CTitleMenu::~CTitleMenu() = default;

void CTitleMenu::AddTitle(const CString& text)
{
    m_title = text;
    AppendOwnerDrawn(MF_OWNERDRAW | MF_DISABLED, 0, reinterpret_cast<UINT_PTR>(kTitleMark));
}

void CTitleMenu::AddSeparator()
{
    AppendOwnerDrawn(MF_OWNERDRAW | MF_DISABLED, 0, 0);
}

void CTitleMenu::MeasureItem(MEASUREITEMSTRUCT& measure) const
{
    if (measure.itemData == 0) {
        measure.itemWidth = 30;
        measure.itemHeight = 12;
        return;
    }
    const SIZE size = TextExtent(m_title, *m_titleFont);
    measure.itemWidth = static_cast<UINT>(size.cx);
    measure.itemHeight = static_cast<UINT>(size.cy + 12);
}

void CTitleMenu::DrawItem(const DRAWITEMSTRUCT& draw) const
{
    if (!draw.graphics)
        return;
    Gdiplus::Graphics& g = *draw.graphics;
    RECT r = draw.rcItem;
    r.bottom -= 4;
    FillRows(g, r, r.top, r.bottom, GetSysColor(COLOR_BTNFACE));
    // The height tells the items apart. A separator measured at 12 has 8 pixels left after the
    // bottom 4 are taken off, so it falls below 13; a title with text 14 high is measured at 26
    // and has 22 left. A change to the heights in MeasureItem must keep the two on their sides of
    // this limit.
    if (r.bottom - r.top >= 13) {
        // The title: one line from 8 pixels in, centred from top to bottom.
        const std::u16string wide = Cp1252ToUtf16(m_title);
        Gdiplus::StringFormat format;
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
        Gdiplus::SolidBrush ink(ColourOf(m_textColour));
        const RectF box(static_cast<float>(r.left + 8), static_cast<float>(r.top),
                        static_cast<float>(r.right - r.left - 8), static_cast<float>(r.bottom - r.top));
        g.DrawString(wide.c_str(), static_cast<Gdiplus::INT>(wide.size()), m_titleFont.get(), box, &format, &ink);
        return;
    }
    // The separator: an etched line of two rows.
    FillRows(g, r, r.top + 5, r.top + 7, GetSysColor(COLOR_BTNHIGHLIGHT));
    // Painted over the upper of the two highlight rows, so the order matters: row 5 ends in the
    // light colour and row 6 in the highlight.
    FillRows(g, r, r.top + 5, r.top + 6, GetSysColor(COLOR_3DLIGHT));
}
