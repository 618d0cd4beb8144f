#pragma once

// How the drawing layer lays out one string: a line box per line, placed in
// the layout rectangle by the format's two alignments, with a padding of a
// sixth of the em at the left and right of the text, as the system's text
// measurements assume. A layout rectangle with a width of zero aligns the
// text about its x (and a height of zero about its y); a width above zero
// wraps at word boundaries unless the format says no wrap; a rectangle with
// an area clips the text unless the format says no clip. Spaces at the ends
// of lines take no room unless the format measures trailing spaces; glyphs
// reaching out of a rectangle's width are moved back into it where they
// fit unless the format allows them to overhang (no fit black box); the
// format can keep other fonts from standing in for characters the font
// lacks (no font fallback), and show invisible format characters as boxes
// (display format control).
//
// Each thread has its own font map and a cache of laid-out strings, so that
// drawing on several threads takes no locks and repainting the same texts
// does not shape them again.

#include "platform/GdiplusFont.h"

#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

struct _PangoLayout;

namespace Gdiplus {

// The glyphs of one run of a laid-out string in one font, placed relative to
// the layout's top-left corner.
struct GlyphRun {
    cairo_scaled_font_t* font; // referenced
    std::vector<cairo_glyph_t> glyphs;
};

// A laid-out string as the thread's cache keeps it.
struct CachedText {
    _PangoLayout* layout = nullptr; // owned
    double inkX = 0, inkY = 0, inkWidth = 0, inkHeight = 0;
    double x = 0, y = 0, width = 0, height = 0; // the logical box
    // The runs, when drawing them glyph by glyph is the same as drawing the
    // layout (no underline or strikeout, no glyph the fonts lack).
    std::vector<GlyphRun> runs;
    bool glyphsOnly = false;
};

struct TextPlacement {
    const CachedText* text = nullptr; // borrowed from the thread's cache
    PointF origin;                    // where the layout's top-left corner goes
    RectF box;                        // the text's box including the padding
    RectF ink;                        // where the glyphs' pixels may fall
    bool clip = false;
    RectF clipRect;
};

// The families of the installed fonts, sorted by name.
const std::vector<std::string>& InstalledFamilyNames();
// The installed family that a name asks for (see GdiplusFont.h), or empty;
// remembered per thread.
const std::string& ResolvedFamilyName(const std::string& name);

// Lays the text out with the font (which must be available); false when the
// text library fails.
bool PlaceText(std::u16string_view text, const Font& font, const RectF& layoutRect, const StringFormat* format,
               bool antialias, TextPlacement& placement);

} // namespace Gdiplus
