/*
 * Turns compile-time tables into one finished record per connector type, each holding a name, a
 * colour and an icon made of simple shapes. ConnectorTypeTable builds all the records on its first
 * call: every named row goes through BuildRecord, which looks up the frame colours, appends the
 * frame's elements and then the glyph's. The look-ups by id read that one shared table, so a
 * pointer they return stays good until the process ends. Changing an icon or a type is therefore
 * mostly a matter of editing table rows. The emphasised colour, the menu order and the sort order
 * need no table and are worked out by themselves.
 */
#include "model/ConnectorType.h"

#include "drawing/Colour.h"

#include <algorithm>
#include <cstdint>

namespace {

// The enumerators of this enum, FrameColours and IconShape are all brought into scope by using
// enum, so a new name must not clash across the three. Glyph names are reached through G:: and may
// repeat them.
enum class IconFrame : BYTE { NoFrame, Circle, Array, D, Block, DoubleBlock };
// NoColours has no row in kFrameColours; BuildRecord then leaves fill and outline at 0, which
// suits frames drawn only in black and grey and types without a frame.
enum class FrameColours : BYTE { Data, Gui, Midi, Poly, Mono, Stream, Bus, Rule, Value, Plain, NoColours };
// Each value selects the rows of kGlyphParts that carry it. None has no rows, so a type with it,
// such as Template, shows its frame alone.
enum class IconGlyph : BYTE {
    None,
    S,
    F,
    I,
    M,
    Wave,
    Dot,
    FourDots,
    TwoDots,
    BigDot,
    V,
    SmallV,
    A,
    Trigger,
    Mouse,
    C,
    Nib,
    SquareWave,
    Square,
    LowerF,
    SF,
    B,
    P,
    Bars,
};

constexpr DWORD kWhite = 0xFFFFFFFF;

// One row per connector type slot; a null name is a slot without a type.
struct ConnectorTypeRow {
    // Must equal the row's index, because look-ups go by position; RowsAreInSlotOrder checks it at
    // compile time.
    int id;
    LPCSTR name;
    // ARGB colour of the type itself, handed to the record for GetColour. It plays no part in the
    // icon, which is coloured from the colours and glyphColour columns.
    DWORD colour;
    IconFrame frame;
    FrameColours colours;
    IconGlyph glyph;
    DWORD glyphColour;
};

using enum IconFrame;
using enum FrameColours;
using G = IconGlyph;

// Names are not unique: "Float" stands at 2 and 49, "Boolean" at 15 and 50, so a name cannot serve
// as a key. Row 0 has an empty name rather than a null one and so still gets a record, without any
// icon elements.
constexpr ConnectorTypeRow kConnectorTypes[kConnectorTypeSlots] = {
    {0, "", 0x00000000, NoFrame, NoColours, G::None, kWhite},
    {1, "String", 0x8000C000, Circle, Data, G::S, kWhite},
    {2, "Float", 0x8000C000, Circle, Data, G::F, kWhite},
    {3, "Int", 0x8000C000, Circle, Data, G::I, kWhite},
    {4, "Midi", 0x80FF0000, Circle, Midi, G::M, kWhite},
    {5, "Poly", 0x80FFFFFF, Circle, Poly, G::Wave, kWhite},
    {6, "Mono", 0x800000FF, Circle, Mono, G::Dot, kWhite},
    {7, "View", 0x80FFFF80, Circle, Gui, G::V, kWhite},
    {8, "Area", 0x80FFFF80, Circle, Gui, G::A, kWhite},
    {9, "Trigger", 0x8000C000, Circle, Data, G::Trigger, kWhite},
    {10, nullptr, 0, NoFrame, NoColours, G::None, 0},
    {11, nullptr, 0, NoFrame, NoColours, G::None, 0},
    {12, "Mouse", 0x80FFFF80, Circle, Gui, G::Mouse, kWhite},
    {13, "Colour", 0x80FFFF80, Circle, Gui, G::C, kWhite},
    {14, "Pen", 0x80FFFF80, Circle, Gui, G::Nib, kWhite},
    {15, "Boolean", 0x8000C000, Circle, Data, G::SquareWave, kWhite},
    {16, "Bitmap", 0x80FFFF80, Circle, Gui, G::Square, kWhite},
    {17, "Font", 0x80FFFF80, Circle, Gui, G::LowerF, kWhite},
    {18, "StringFormat", 0x80FFFF80, Circle, Gui, G::SF, kWhite},
    {19, nullptr, 0, NoFrame, NoColours, G::None, 0},
    {20, "Template", 0xFF404040, Circle, Stream, G::None, kWhite},
    {21, "Bus", 0x80000000, Circle, Bus, G::B, 0xFFD2D2D2},
    {22, nullptr, 0, NoFrame, NoColours, G::None, 0},
    {23, "FloatArray", 0x8000C000, Array, Data, G::F, kWhite},
    {24, "IntArray", 0x8000C000, Array, Data, G::I, kWhite},
    {25, "PolyBoolean", 0x80FFFFFF, Circle, Poly, G::SquareWave, kWhite},
    {26, nullptr, 0, NoFrame, NoColours, G::None, 0},
    {27, "Preset", 0x8000C000, Circle, Data, G::P, kWhite},
    {28, "Mono4", 0x800000FF, Circle, Mono, G::FourDots, kWhite},
    {29, "PointArray", 0x80FFFF80, Array, Gui, G::BigDot, kWhite},
    {30, "Rule", 0x80400000, Circle, Rule, G::None, kWhite},
    {31, "MonoBoolean", 0x800000FF, Circle, Mono, G::SquareWave, kWhite},
    {32, "BitmapArray", 0x80FFFF80, Array, Gui, G::Square, kWhite},
    {33, "StringArray", 0x8000C000, Array, Data, G::S, kWhite},
    {34, "MonoInt", 0x800000FF, Circle, Mono, G::I, kWhite},
    {35, "Mem", 0x80000000, Block, NoColours, G::None, kWhite},
    {36, "MemArray", 0x80000000, DoubleBlock, NoColours, G::None, kWhite},
    {37, "MemStereo", 0x80000000, Block, NoColours, G::TwoDots, kWhite},
    {38, "MemMono", 0x80000000, Block, NoColours, G::Dot, kWhite},
    {39, "Stream", 0x80000000, Circle, Stream, G::Wave, 0xFF747474},
    {40, nullptr, 0, NoFrame, NoColours, G::None, 0},
    {41, "Invisible", 0x00000000, NoFrame, NoColours, G::None, kWhite},
    {42, "Voices", 0x80FF0000, Circle, Midi, G::SmallV, kWhite},
    {43, "ColourMatrix", 0x80FFFF80, Circle, Gui, G::Bars, kWhite},
    {44, "StreamBoolean", 0x80000000, Circle, Stream, G::SquareWave, 0xFF747474},
    {45, "StreamDouble", 0x80000000, D, Stream, G::Wave, 0xFF747474},
    {46, "PolyDouble", 0x80FFFFFF, D, Poly, G::Wave, kWhite},
    {47, "MonoDouble", 0x800000FF, D, Mono, G::Dot, kWhite},
    {48, "Mono4Double", 0x800000FF, D, Mono, G::FourDots, kWhite},
    {49, "Float", 0x8000C000, Circle, Plain, G::None, kWhite},
    {50, "Boolean", 0x8000C000, Circle, Plain, G::None, kWhite},
    {51, "Value", 0x80400000, Circle, Value, G::V, 0xFF400000},
};

// The fill and outline shared by all types of one colour set. Each set should have a single row,
// as BuildRecord scans to the end and the last match would win.
struct FrameColourRow {
    FrameColours set;
    DWORD fill;
    DWORD outline;
};

constexpr FrameColourRow kFrameColours[] = {
    {Data, 0xFF004000, 0xFF80C080},  {Gui, 0xFF004000, 0xFFFFFF00},  {Midi, 0xFF600000, 0xFFFF8080},
    {Poly, 0xFF606060, 0xFFFFFFFF},  {Mono, 0xFF000080, 0xFF8080FF}, {Stream, 0xFF404040, 0xFF787878},
    {Bus, 0xFF000000, 0xFFFFFFFF},   {Rule, 0xFFFFFFFF, 0xFF400000}, {Value, 0xFFFFFFFF, 0xFF602020},
    {Plain, 0xFF606060, 0xC8A0A0A0},
};

// Where a frame element takes its colour from.
enum class Ink : BYTE { Fill, Outline, Black, Grey };

// One element of a frame, picked by frame. It has no angles because no frame uses a plain arc; the
// D shapes bring their own curve.
struct FramePart {
    IconFrame frame;
    IconShape shape;
    // In icon units. An outline reaches half its pen beyond this box: the circle's edge at 0.9
    // with a pen of 0.3 ends at 1.05, slightly outside the unit square.
    float x, y, w, h;
    float penWidth;
    // The rows' order matters as well as their ink: the Array frame ends with a filled disc that
    // covers the inner parts of the four outlines drawn before it.
    Ink ink;
};

using enum IconShape;

// Frame elements in drawing order (line parts: start x, y and extent dx, dy).
constexpr FramePart kFrameParts[] = {
    {Circle, EllipseFilled, -0.9f, -0.9f, 1.8f, 1.8f, 0.0f, Ink::Fill},
    {Circle, Ellipse, -0.9f, -0.9f, 1.8f, 1.8f, 0.3f, Ink::Outline},

    {Array, EllipseFilled, -1.0f, -1.0f, 1.0f, 1.0f, 0.0f, Ink::Fill},
    {Array, EllipseFilled, 0.0f, -1.0f, 1.0f, 1.0f, 0.0f, Ink::Fill},
    {Array, EllipseFilled, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, Ink::Fill},
    {Array, EllipseFilled, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f, Ink::Fill},
    {Array, Ellipse, -1.0f, -1.0f, 1.0f, 1.0f, 0.3f, Ink::Outline},
    {Array, Ellipse, 0.0f, -1.0f, 1.0f, 1.0f, 0.3f, Ink::Outline},
    {Array, Ellipse, 0.0f, 0.0f, 1.0f, 1.0f, 0.3f, Ink::Outline},
    {Array, Ellipse, -1.0f, 0.0f, 1.0f, 1.0f, 0.3f, Ink::Outline},
    {Array, EllipseFilled, -0.7f, -0.7f, 1.4f, 1.4f, 0.0f, Ink::Fill},

    {D, DFrameFilled, -0.9f, -0.9f, 1.8f, 1.8f, 0.0f, Ink::Fill},
    {D, DFrameOutline, -0.9f, -0.9f, 1.8f, 1.8f, 0.3f, Ink::Outline},

    {Block, RectFilled, -0.9f, -0.5f, 1.8f, 1.0f, 0.0f, Ink::Black},
    {Block, Line, -0.9f, -0.5f, 1.8f, 0.0f, 0.3f, Ink::Grey},
    {Block, Line, -0.9f, 0.5f, 1.8f, 0.0f, 0.3f, Ink::Grey},
    {Block, Line, -0.9f, -0.5f, 0.0f, 1.0f, 0.3f, Ink::Grey},
    {Block, Line, 0.9f, -0.5f, 0.0f, 1.0f, 0.3f, Ink::Grey},

    {DoubleBlock, RectFilled, -0.9f, -0.5f, 1.4f, 0.8f, 0.0f, Ink::Black},
    {DoubleBlock, RectFilled, -0.5f, -0.1f, 1.4f, 0.8f, 0.0f, Ink::Black},
    {DoubleBlock, Line, -0.9f, -0.5f, 1.4f, 0.0f, 0.3f, Ink::Grey},
    {DoubleBlock, Line, -0.9f, -0.5f, 0.0f, 0.8f, 0.3f, Ink::Grey},
    {DoubleBlock, Line, -0.5f, -0.1f, 1.4f, 0.0f, 0.3f, Ink::Grey},
    {DoubleBlock, Line, -0.5f, 0.7f, 1.4f, 0.0f, 0.3f, Ink::Grey},
    {DoubleBlock, Line, -0.5f, -0.1f, 0.0f, 0.8f, 0.3f, Ink::Grey},
    {DoubleBlock, Line, 0.9f, -0.1f, 0.0f, 0.8f, 0.3f, Ink::Grey},
};

// One stroke or dot of a glyph. It carries neither pen nor colour: AppendGlyph supplies the pen,
// and the type's row the colour.
struct GlyphPart {
    IconGlyph glyph;
    IconShape shape;
    // A box for arcs and dots, but start and extent for lines, where a negative extent runs left
    // or up: (0.4, -0.4, -0.4, 0.8) goes from (0.4, -0.4) to (0, 0.4).
    float x, y, w, h;
    // Degrees, clockwise from +x with y pointing down. The upper arc of S starts at 90, the bottom
    // of its circle, and sweeps 240 over the left and top to 330; the lower arc starts at -90, the
    // top of its own circle, so the two join at (0, 0).
    float startAngle = 0.0f, sweepAngle = 0.0f;
};

// Glyph elements in drawing order; lines and arcs use pen 0.2.
constexpr GlyphPart kGlyphParts[] = {
    {G::S, Arc, -0.2f, -0.4f, 0.4f, 0.4f, 90, 240},
    {G::S, Arc, -0.2f, 0.0f, 0.4f, 0.4f, -90, 240},
    {G::F, Line, -0.1f, -0.5f, 0.0f, 1.0f},
    {G::F, Line, -0.1f, -0.5f, 0.4f, 0.0f},
    {G::F, Line, -0.1f, 0.0f, 0.3f, 0.0f},
    {G::I, Line, 0.0f, -0.5f, 0.0f, 1.0f},
    {G::I, Line, -0.2f, -0.5f, 0.4f, 0.0f},
    {G::I, Line, -0.2f, 0.5f, 0.4f, 0.0f},
    {G::M, Line, -0.3f, -0.3f, 0.0f, 0.6f},
    {G::M, Line, -0.3f, -0.3f, 0.3f, 0.3f},
    {G::M, Line, 0.0f, 0.0f, 0.3f, -0.3f},
    {G::M, Line, 0.3f, -0.3f, 0.0f, 0.6f},
    {G::Wave, Arc, -0.6f, -0.3f, 0.6f, 0.6f, 180, 180},
    {G::Wave, Arc, 0.0f, -0.3f, 0.5f, 0.5f, 0, 180},
    {G::Dot, EllipseFilled, -0.2f, -0.2f, 0.4f, 0.4f},
    {G::FourDots, EllipseFilled, -0.45f, -0.45f, 0.4f, 0.4f},
    {G::FourDots, EllipseFilled, 0.05f, -0.45f, 0.4f, 0.4f},
    {G::FourDots, EllipseFilled, -0.45f, 0.05f, 0.4f, 0.4f},
    {G::FourDots, EllipseFilled, 0.05f, 0.05f, 0.4f, 0.4f},
    {G::TwoDots, EllipseFilled, -0.5f, -0.2f, 0.4f, 0.4f},
    {G::TwoDots, EllipseFilled, 0.1f, -0.2f, 0.4f, 0.4f},
    {G::BigDot, EllipseFilled, -0.3f, -0.3f, 0.6f, 0.6f},
    {G::V, Line, -0.4f, -0.4f, 0.4f, 0.8f},
    {G::V, Line, 0.4f, -0.4f, -0.4f, 0.8f},
    {G::SmallV, Line, -0.3f, -0.3f, 0.3f, 0.6f},
    {G::SmallV, Line, 0.3f, -0.3f, -0.3f, 0.6f},
    {G::A, Line, 0.0f, -0.5f, -0.3f, 0.7f},
    {G::A, Line, 0.0f, -0.5f, 0.3f, 0.7f},
    {G::A, Line, -0.1f, 0.0f, 0.3f, 0.0f},
    {G::Trigger, Line, -0.5f, 0.3f, 1.0f, 0.0f},
    {G::Trigger, Line, 0.0f, 0.3f, 0.0f, -0.6f},
    {G::Mouse, Line, -0.5f, 0.3f, 1.0f, 0.0f},
    {G::Mouse, Arc, -0.5f, -0.5f, 1.0f, 1.5f, -180, 180},
    {G::C, Arc, -0.4f, -0.4f, 0.8f, 0.8f, 45, 270},
    {G::Nib, Line, -0.2f, -0.5f, 0.0f, 0.8f},
    {G::Nib, Line, 0.2f, -0.5f, 0.0f, 0.8f},
    {G::Nib, Line, -0.2f, -0.5f, 0.4f, 0.0f},
    {G::Nib, Line, -0.2f, 0.3f, 0.2f, 0.2f},
    {G::Nib, Line, 0.2f, 0.3f, -0.2f, 0.2f},
    {G::SquareWave, Line, -0.5f, 0.3f, 0.3f, 0.0f},
    {G::SquareWave, Line, -0.2f, 0.3f, 0.0f, -0.6f},
    {G::SquareWave, Line, -0.2f, -0.3f, 0.4f, 0.0f},
    {G::SquareWave, Line, 0.2f, -0.3f, 0.0f, 0.6f},
    {G::SquareWave, Line, 0.2f, 0.3f, 0.3f, 0.0f},
    {G::Square, Line, -0.4f, -0.4f, 0.8f, 0.0f},
    {G::Square, Line, -0.4f, -0.4f, 0.0f, 0.8f},
    {G::Square, Line, 0.4f, 0.4f, 0.0f, -0.8f},
    {G::Square, Line, 0.4f, 0.4f, -0.8f, 0.0f},
    {G::LowerF, Line, -0.2f, 0.4f, 0.4f, 0.0f},
    {G::LowerF, Line, -0.2f, -0.1f, 0.4f, 0.0f},
    {G::LowerF, Line, 0.0f, -0.4f, 0.0f, 0.8f},
    {G::LowerF, Arc, 0.0f, -0.5f, 0.3f, 0.3f, 180, 180},
    {G::SF, Arc, -0.4f, -0.4f, 0.3f, 0.4f, 90, 240},
    {G::SF, Arc, -0.4f, 0.0f, 0.3f, 0.4f, -90, 240},
    {G::SF, Line, 0.2f, -0.4f, 0.0f, 0.8f},
    {G::SF, Line, 0.2f, -0.4f, 0.2f, 0.0f},
    {G::SF, Line, 0.2f, 0.0f, 0.1f, 0.0f},
    {G::B, Line, -0.2f, -0.4f, 0.0f, 0.8f},
    {G::B, Arc, -0.2f, -0.4f, 0.4f, 0.4f, -90, 180},
    {G::B, Arc, -0.2f, 0.0f, 0.4f, 0.4f, -90, 180},
    {G::P, Line, -0.1f, -0.5f, 0.0f, 1.0f},
    {G::P, Arc, -0.4f, -0.5f, 0.6f, 0.6f, -90, 180},
    {G::Bars, Line, -0.35f, -0.3f, 0.0f, 0.6f},
    {G::Bars, Line, 0.35f, -0.3f, 0.0f, 0.6f},
};

constexpr float kGlyphPen = 0.2f;

// The order here is what the user sees and is independent of the ids. A type added to
// kConnectorTypes is not offered until it is listed here too.
constexpr int kMenuOrder[] = {
    ctTemplate, ctTrigger,       ctBoolean,     ctFloat,        ctInt,          ctString,     ctFloatArray,
    ctIntArray, ctStringArray,   ctValue,       ctMem,          ctMemArray,     ctStream,     ctPoly,
    ctMono,     ctStreamBoolean, ctPolyBoolean, ctMonoBoolean,  ctStreamDouble, ctPolyDouble, ctMonoDouble,
    ctMono4,    ctMono4Double,   ctMidi,        ctVoices,       ctPreset,       ctBus,        ctView,
    ctArea,     ctMouse,         ctColour,      ctColourMatrix, ctPen,          ctFont,       ctStringFormat,
    ctBitmap,   ctBitmapArray,   ctPointArray,  ctRule,
};
// Guards the count only; a type listed twice in place of another would still compile. Adding an
// entry means raising this number.
static_assert(std::size(kMenuOrder) == 39);

// Evaluated by the compiler to prove that row i describes id i. It also catches a table that is
// too short, since the rows left out are zero-filled and carry id 0 instead of their index.
constexpr bool RowsAreInSlotOrder()
{
    for (int id = 0; id < kConnectorTypeSlots; ++id)
        if (kConnectorTypes[id].id != id)
            return false;
    return true;
}
static_assert(RowsAreInSlotOrder());

// Appends the rows of one frame in table order, which becomes the drawing order. Black and Grey
// ignore the colours passed in. A frame without rows, such as NoFrame, adds nothing.
void AppendFrame(CConnectorType& type, IconFrame frame, DWORD fill, DWORD outline)
{
    for (const FramePart& part : kFrameParts) {
        if (part.frame != frame)
            continue;
        DWORD colour = 0;
        switch (part.ink) {
        case Ink::Fill: colour = fill; break;
        case Ink::Outline: colour = outline; break;
        case Ink::Black: colour = 0xFF000000; break;
        case Ink::Grey: colour = 0xFF808080; break;
        }
        // The two zeros are the unused arc angles. The final true marks the element as part of the
        // frame, so it casts the shadow in a shadow pass.
        type.AddIconElement({part.shape, part.x, part.y, part.w, part.h, 0.0f, 0.0f, part.penWidth, colour, true});
    }
}

// Appends the strokes of one glyph in a single colour, flagged false for shadow so that a shadow
// pass paints them as they are.
void AppendGlyph(CConnectorType& type, IconGlyph glyph, DWORD colour)
{
    for (const GlyphPart& part : kGlyphParts) {
        if (part.glyph != glyph)
            continue;
        // EllipseFilled is the only filled shape among the glyph rows. Its pen must be 0 because
        // drawing widens an element's bounds by half the pen; another filled shape added to the
        // table would need the same exception.
        const float pen = part.shape == EllipseFilled ? 0.0f : kGlyphPen;
        type.AddIconElement(
            {part.shape, part.x, part.y, part.w, part.h, part.startAngle, part.sweepAngle, pen, colour, false});
    }
}

// Makes the complete record for a named row. The name must not be null, which ConnectorTypeTable
// ensures by skipping such rows. The result is const, so no elements can be added once it is in
// the table.
std::unique_ptr<const CConnectorType> BuildRecord(const ConnectorTypeRow& row)
{
    auto type = std::make_unique<CConnectorType>(row.id, row.name, row.colour);
    DWORD fill = 0, outline = 0;
    for (const FrameColourRow& set : kFrameColours) {
        if (set.set == row.colours) {
            fill = set.fill;
            outline = set.outline;
        }
    }
    // Circle, Array and D go through the public builders, while both block frames call AppendFrame
    // directly and have no builder of their own.
    switch (row.frame) {
    case NoFrame: break;
    case Circle: AddConnectorTypeFrameIcon(*type, fill, outline); break;
    case Array: AddConnectorTypeArrayFrameIcon(*type, fill, outline); break;
    case D: AddConnectorTypePathIcon(*type, fill, outline); break;
    case Block:
    case DoubleBlock: AppendFrame(*type, row.frame, fill, outline); break;
    }
    // Must follow the frame: later elements draw over earlier ones, so a glyph added first would
    // vanish under the frame's fill.
    AppendGlyph(*type, row.glyph, row.glyphColour);
    return type;
}

} // namespace

DWORD CConnectorType::GetColour(float intensity) const
{
    // Written as a negation so that a NaN intensity also gives the plain colour.
    if (!(intensity > 0.0f))
        return m_colour;
    // Intensities above 1 count as 1, so 2.5 gives the same colour as 1.
    const float t = std::min(intensity, 1.0f);
    const DWORD red = (m_colour >> 16) & 0xFF, green = (m_colour >> 8) & 0xFF, blue = m_colour & 0xFF;
    // Matches the white and pale yellow rows, 0xFFFFFF and 0xFFFF80, whatever their alpha. A new
    // light colour with other components would be darkened unless it is added to this test.
    const bool light = red == 255 && green == 255 && (blue == 255 || blue == 128);
    // Dark types go at most three quarters of the way, so full intensity does not end in plain
    // black: intensity 0.4 blends 0.3 towards black, but 0.4 towards white for a light type.
    return (light ? BlendColor(m_colour, 0xFFFFFFFF, t) : BlendColor(m_colour, 0xFF000000, 0.75f * t)).GetValue();
}

// Like the two builders below, it appends to whatever the icon already holds, so it has to run
// before the glyph is added, and a second call would draw the frame twice.
void AddConnectorTypeFrameIcon(CConnectorType& type, DWORD fill, DWORD outline)
{
    AppendFrame(type, Circle, fill, outline);
}

void AddConnectorTypeArrayFrameIcon(CConnectorType& type, DWORD fill, DWORD outline)
{
    AppendFrame(type, Array, fill, outline);
}

void AddConnectorTypePathIcon(CConnectorType& type, DWORD fill, DWORD outline)
{
    AppendFrame(type, D, fill, outline);
}

const ConnectorTypeSlots& ConnectorTypeTable()
{
    // A function-local static: the first caller builds it, concurrent first
    // callers wait, and it is destroyed at process exit.
    static const ConnectorTypeSlots table = [] {
        // Every slot starts as a null pointer, and slots whose row has no name stay that way.
        ConnectorTypeSlots slots;
        for (const ConnectorTypeRow& row : kConnectorTypes)
            if (row.name)
                slots[row.id] = BuildRecord(row);
        // Moving the array would move only its pointers; the records stay at their heap addresses,
        // and these are what callers hold.
        return slots;
    }();
    return table;
}

// Gives null both for an id out of range and for an empty slot, so callers have to test the
// result. A negative int passed in wraps to a huge unsigned value, -1 to 4294967295, and is caught
// by the same bound. The range test comes first, so such an id does not build the table.
const CConnectorType* GetConnectorType(unsigned int id)
{
    if (id >= static_cast<unsigned int>(kConnectorTypeSlots))
        return nullptr;
    return ConnectorTypeTable()[id].get();
}

// An empty result does not prove the id unused, because type 0 has an empty name too;
// GetConnectorType tells the two apart.
CString GetConnectorTypeName(unsigned int id)
{
    const CConnectorType* type = GetConnectorType(id);
    return type ? type->GetName() : CString();
}

// Returns a fresh vector on each call, so the caller may reorder or trim it without affecting
// others.
std::vector<int> BuildConnectorTypeMenuOrder()
{
    return std::vector<int>(std::begin(kMenuOrder), std::end(kMenuOrder));
}

// A strict ordering fit for std::sort: equal ids give false both ways. The list 5, 20, 3, 0 sorts
// to 0, 20, 3, 5.
bool ConnectorTypeLess(int a, int b)
{
    const bool aFirst = a == ctNone || a == ctTemplate;
    const bool bFirst = b == ctNone || b == ctTemplate;
    // Decides only when exactly one of the two is 0 or 20. If both are, or neither is, plain
    // number order applies, which puts 0 before 20.
    if (aFirst != bFirst)
        return aFirst;
    return a < b;
}
