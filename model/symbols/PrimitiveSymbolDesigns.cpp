// The ready-made symbol designs: edit boxes, port and link tags, converter
// boxes, operators and maths glyphs. Geometry and rectangles are x, y,
// width, height in grid units; a line's rectangle is its start and offset.

#include "drawing/Colour.h"
#include "drawing/GraphicsObj.h"
#include "drawing/SymbolPieces.h"
#include "model/ConnectorTypeId.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <string_view>

namespace {

// Composes symbols of fixed design from literal coordinates, so nothing here is measured and the
// records are complete without Layout. Each design sets the geometry first and then adds pins and
// shapes to the same record; the order of those calls fixes the order of the pins and which shape
// is painted over which. Tags take their colour from a table keyed by connector type. Maths glyphs
// gather their strokes from a table keyed by name and fall back to showing the name as text.
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kBodyColour = 0xFF606060;
constexpr float kPen = 0.2f;
constexpr float kThinPen = 0.1f;
constexpr float kTagTextSize = 1.65f;
constexpr float kOperatorTextSize = 1.1f;
constexpr float kGlyphTextSize = 1.375f;
constexpr int kCentred = 1;

struct TagColourRow {
    int type;
    DWORD colour;
};

constexpr TagColourRow kTagColours[] = {
    {ctString, 0xFF006000}, {ctFloat, 0xFF006000},  {ctInt, 0xFF006000},    {ctTrigger, 0xFF006000},
    {ctMidi, 0xFF600000},   {ctPoly, 0xFF606060},   {ctMono, 0xFF404080},   {ctView, 0xFF606000},
    {ctArea, 0xFF606000},   {ctColour, 0xFF606000}, {ctBitmap, 0xFF606000}, {ctTemplate, 0xFF404040},
    {ctBus, 0xFF404040},
};
constexpr DWORD kOtherTagColour = 0xFF000000;

// Returns the colour of the first row with this type, for example 0xFF600000 for ctMidi. A type
// without a row gets kOtherTagColour, opaque black, so a new connector type needs a row only if
// its tag should look different.
DWORD TagColour(int type)
{
    for (const TagColourRow& row : kTagColours)
        if (row.type == type)
            return row.colour;
    return kOtherTagColour;
}

// Glyph parts in the glyph colour G, the circle colour C, or G blended 0.4
// of the way towards C.
enum class GlyphShape { Line, Ellipse, Arc };
enum class GlyphColour { Glyph, Circle, Blend };

// One stroke or shape of a glyph; a glyph is made of all the rows that share its name. For a line,
// w and h are the offset to the end point and may be negative; for an ellipse or arc they are the
// size. Ellipses ignore pen, and only arcs use start and sweep.
struct GlyphPart {
    std::string_view name;
    GlyphShape shape;
    float x, y, w, h;
    float pen;
    GlyphColour colour;
    float start = 0.0f, sweep = 0.0f;
};

// Coordinates are relative to the component and centre on (2, 2), the middle of the circle that
// InitMathsGlyph draws. Rows of one name are painted in table order, so their order matters: "Xor"
// fills a disc 1.2 wide in the glyph colour, covers it with one 0.8 wide in the circle colour to
// leave a ring 0.2 thick, and then draws the cross. With the two ellipses swapped the ring would
// become a solid disc.
constexpr GlyphPart kGlyphs[] = {
    {"Add", GlyphShape::Line, 1.6f, 2.0f, 0.8f, 0.0f, kPen, GlyphColour::Glyph},
    {"Add", GlyphShape::Line, 2.0f, 1.6f, 0.0f, 0.8f, kPen, GlyphColour::Glyph},
    {"Sub", GlyphShape::Line, 1.6f, 2.0f, 0.8f, 0.0f, kPen, GlyphColour::Glyph},
    {"Div", GlyphShape::Line, 1.6f, 2.4f, 0.8f, -0.8f, kPen, GlyphColour::Glyph},
    {"Mult", GlyphShape::Line, 1.6f, 1.6f, 0.8f, 0.8f, kPen, GlyphColour::Glyph},
    {"Mult", GlyphShape::Line, 1.6f, 2.4f, 0.8f, -0.8f, kPen, GlyphColour::Glyph},
    {"Mod", GlyphShape::Line, 1.6f, 2.4f, 0.8f, -0.8f, kPen, GlyphColour::Glyph},
    {"Mod", GlyphShape::Ellipse, 1.5f, 1.5f, 0.3f, 0.3f, 0.0f, GlyphColour::Glyph},
    {"Mod", GlyphShape::Ellipse, 2.2f, 2.2f, 0.3f, 0.3f, 0.0f, GlyphColour::Glyph},
    {"Pow", GlyphShape::Line, 1.6f, 2.4f, 0.4f, -0.8f, kPen, GlyphColour::Glyph},
    {"Pow", GlyphShape::Line, 2.4f, 2.4f, -0.4f, -0.8f, kPen, GlyphColour::Glyph},
    {"<", GlyphShape::Line, 1.8f, 2.0f, 0.4f, -0.3f, kThinPen, GlyphColour::Glyph},
    {"<", GlyphShape::Line, 1.8f, 2.0f, 0.4f, 0.3f, kThinPen, GlyphColour::Glyph},
    {"<<", GlyphShape::Line, 1.6f, 2.0f, 0.4f, -0.3f, kThinPen, GlyphColour::Glyph},
    {"<<", GlyphShape::Line, 2.0f, 2.0f, 0.4f, -0.3f, kThinPen, GlyphColour::Glyph},
    {"<<", GlyphShape::Line, 1.6f, 2.0f, 0.4f, 0.3f, kThinPen, GlyphColour::Glyph},
    {"<<", GlyphShape::Line, 2.0f, 2.0f, 0.4f, 0.3f, kThinPen, GlyphColour::Glyph},
    {"<=", GlyphShape::Line, 1.8f, 2.0f, 0.4f, -0.3f, kThinPen, GlyphColour::Glyph},
    {"<=", GlyphShape::Line, 1.8f, 2.0f, 0.4f, 0.3f, kThinPen, GlyphColour::Glyph},
    {"<=", GlyphShape::Line, 1.75f, 2.25f, 0.4f, 0.3f, kThinPen, GlyphColour::Glyph},
    {">", GlyphShape::Line, 1.8f, 1.7f, 0.4f, 0.3f, kThinPen, GlyphColour::Glyph},
    {">", GlyphShape::Line, 1.8f, 2.3f, 0.4f, -0.3f, kThinPen, GlyphColour::Glyph},
    {">>", GlyphShape::Line, 1.6f, 1.7f, 0.4f, 0.3f, kThinPen, GlyphColour::Glyph},
    {">>", GlyphShape::Line, 2.0f, 1.7f, 0.4f, 0.3f, kThinPen, GlyphColour::Glyph},
    {">>", GlyphShape::Line, 1.6f, 2.3f, 0.4f, -0.3f, kThinPen, GlyphColour::Glyph},
    {">>", GlyphShape::Line, 2.0f, 2.3f, 0.4f, -0.3f, kThinPen, GlyphColour::Glyph},
    {">=", GlyphShape::Line, 1.8f, 1.7f, 0.4f, 0.3f, kThinPen, GlyphColour::Glyph},
    {">=", GlyphShape::Line, 1.8f, 2.3f, 0.4f, -0.3f, kThinPen, GlyphColour::Glyph},
    {">=", GlyphShape::Line, 1.85f, 2.55f, 0.4f, -0.3f, kThinPen, GlyphColour::Glyph},
    {"Or", GlyphShape::Line, 1.8f, 1.6f, 0.0f, 0.8f, kPen, GlyphColour::Glyph},
    {"Or", GlyphShape::Line, 2.2f, 1.6f, 0.0f, 0.8f, kPen, GlyphColour::Glyph},
    {"Xor", GlyphShape::Ellipse, 1.4f, 1.4f, 1.2f, 1.2f, 0.0f, GlyphColour::Glyph},
    {"Xor", GlyphShape::Ellipse, 1.6f, 1.6f, 0.8f, 0.8f, 0.0f, GlyphColour::Circle},
    {"Xor", GlyphShape::Line, 1.6f, 2.0f, 0.8f, 0.0f, kPen, GlyphColour::Glyph},
    {"Xor", GlyphShape::Line, 2.0f, 1.6f, 0.0f, 0.8f, kPen, GlyphColour::Glyph},
    {"BitOr", GlyphShape::Line, 2.0f, 1.6f, 0.0f, 0.8f, kPen, GlyphColour::Glyph},
    {"Atan2", GlyphShape::Arc, 1.485f, 1.55f, 0.7f, 0.9f, kPen, GlyphColour::Glyph, 50.0f, 260.0f},
    {"Atan2", GlyphShape::Line, 2.1f, 1.7f, 0.45f, 0.6f, kPen, GlyphColour::Glyph},
    {"Atan2", GlyphShape::Line, 2.1f, 2.3f, 0.45f, -0.6f, kPen, GlyphColour::Glyph},
    {"Hypot", GlyphShape::Line, 1.55f, 2.3f, 0.8f, 0.0f, kThinPen, GlyphColour::Blend},
    {"Hypot", GlyphShape::Line, 2.35f, 2.3f, 0.0f, -0.75f, kThinPen, GlyphColour::Blend},
    {"Hypot", GlyphShape::Line, 1.5f, 2.25f, 0.8f, -0.7f, kPen, GlyphColour::Glyph},
};

// Borrows the string's buffer without copying, so the view must not outlive the CString or a
// change to it.
std::string_view View(const CString& text)
{
    return std::string_view(text.GetString(), text.GetLength());
}

} // namespace

// Width must be more than 4 to leave room for the white field, which is inset by 1 on both sides
// of the body. With width 10 the body runs from x = 0 to 8 and the field from 1 to 7. Both are
// centred on y = 1, the height of the two pins.
void CPrimitiveSymbol::InitEditBox(int inputType, int outputType, DWORD boxColour, const CString& title, float width)
{
    SetGeometry(-1.0f, -1.0f, width, 4.0f);
    SetTitleText(title);
    AddInputConnectorSymbol(1.0f, inputType, CString(), CString());
    AddOutputConnectorSymbol(1.0f, outputType, CString(), CString());
    AddFilledRect(RectF(0.0f, -0.4f, width - 2.0f, 2.8f), boxColour);
    AddFilledRect(RectF(1.0f, 0.0f, width - 4.0f, 2.0f), kWhite);
    // The same rectangle as the white field above; change both together, or the named area no
    // longer matches what is drawn.
    SetArea(RectF(1.0f, 0.0f, width - 4.0f, 2.0f), "editArea");
}

// The coloured bar runs from x = -1 to 6 while the geometry reaches 7, which leaves the last unit
// on the right free for the output pin.
void CPrimitiveSymbol::InitOutputTag(int type, const CString& title)
{
    SetGeometry(-1.0f, 0.0f, 8.0f, 2.0f);
    SetTitleText(title);
    AddFilledRect(RectF(-1.0f, 0.0f, 7.0f, 2.0f), TagColour(type));
    AddText(RectF(0.5f, 0.1f, 4.5f, 2.0f), title, kTagTextSize, kWhite, kCentred);
    AddOutputConnectorSymbol(1.0f, type, CString(), CString());
}

// Mirror image of InitOutputTag: the bar starts at x = 0 and ends at 7, so the free unit is on the
// left, at the input pin. The text box moves right by 1 with it.
void CPrimitiveSymbol::InitInputTag(int type, const CString& title)
{
    SetGeometry(-1.0f, 0.0f, 8.0f, 2.0f);
    SetTitleText(title);
    AddFilledRect(RectF(0.0f, 0.0f, 7.0f, 2.0f), TagColour(type));
    AddText(RectF(1.5f, 0.1f, 5.0f, 2.0f), title, kTagTextSize, kWhite, kCentred);
    AddInputConnectorSymbol(1.0f, type, CString(), CString());
}

// The title also selects the picture: exactly "B2T" draws a rising step, "B2F" a falling one, and
// other titles are written out as text. Renaming a converter can therefore change its drawing.
void CPrimitiveSymbol::InitBoolTrigger(int inputType, int outputType, const CString& title, float width)
{
    SetGeometry(-1.0f, 0.0f, width, 4.0f);
    SetTitleText(title);
    AddInputConnectorSymbol(2.0f, inputType, CString(), CString());
    AddOutputConnectorSymbol(2.0f, outputType, CString(), CString());
    AddFilledRect(RectF(0.0f, 1.0f, width - 2.0f, 1.6f), 0xFF808080);
    if (title == "B2T") {
        // Y grows downwards, so going from 2.0 to 1.4 is the rise. The step spans x = 1.7 to 3.3,
        // centred on 2.5, which is the middle of the body at width 7; these coordinates do not
        // follow the width.
        AddLine(RectF(1.7f, 2.0f, 0.8f, 0.0f), kWhite, kPen);
        AddLine(RectF(2.5f, 2.0f, 0.0f, -0.6f), kWhite, kPen);
        AddLine(RectF(2.5f, 1.4f, 0.8f, 0.0f), kWhite, kPen);
    } else if (title == "B2F") {
        AddLine(RectF(1.7f, 1.4f, 0.8f, 0.0f), kWhite, kPen);
        AddLine(RectF(2.5f, 1.4f, 0.0f, 0.6f), kWhite, kPen);
        AddLine(RectF(2.5f, 2.0f, 0.8f, 0.0f), kWhite, kPen);
    } else {
        AddText(RectF(0.0f, 1.1f, width - 2.0f, 1.6f), title, kOperatorTextSize, kWhite, kCentred);
    }
}

// The output of outputType is added before the String output, so it is the first output pin. The
// body covers only y = 0.4 to 1.6, around the upper pins, and the String pin at y = 3 sits below
// it.
void CPrimitiveSymbol::InitOperator(int inputType, int outputType, const CString& title)
{
    SetGeometry(-1.0f, 0.0f, 6.0f, 4.0f);
    SetTitleText(title);
    AddInputConnectorSymbol(1.0f, inputType, CString(), CString());
    AddOutputConnectorSymbol(1.0f, outputType, CString(), CString());
    AddOutputConnectorSymbol(3.0f, ctString, CString(), CString());
    AddFilledRect(RectF(0.0f, 0.4f, 4.0f, 1.2f), kBodyColour);
    AddText(RectF(0.125f, 0.55f, 4.0f, 1.2f), title, kOperatorTextSize, kWhite, kCentred);
}

// The title is stored in the record but no text element is made, so the body stays blank unless
// the caller adds shapes to it.
void CPrimitiveSymbol::InitSmallOperator(int inputType, int outputType, const CString& title)
{
    SetGeometry(-1.0f, 0.0f, 6.0f, 2.0f);
    SetTitleText(title);
    AddInputConnectorSymbol(1.0f, inputType, CString(), CString());
    AddOutputConnectorSymbol(1.0f, outputType, CString(), CString());
    AddFilledRoundRect(RectF(0.0f, 0.4f, 4.0f, 1.2f), kBodyColour);
}

// Here name only picks the picture; unlike the other designs, this one leaves the record's title
// untouched. The output pin at y = 2 lies midway between the inputs at 1 and 3, level with the
// centre of the circle.
void CPrimitiveSymbol::InitMathsGlyph(int firstType, int secondType, int outputType, DWORD circle, DWORD glyph,
                                      const CString& name)
{
    SetGeometry(-1.0f, 0.0f, 6.0f, 4.0f);
    AddInputConnectorSymbol(1.0f, firstType, CString(), CString());
    AddInputConnectorSymbol(3.0f, secondType, CString(), CString());
    AddOutputConnectorSymbol(2.0f, outputType, CString(), CString());
    AddFilledEllipse(RectF(1.0f, 1.0f, 2.0f, 2.0f), circle);

    bool drawn = false;
    for (const GlyphPart& part : kGlyphs) {
        // The whole name must match, so "<" does not pick up the rows of "<<". The scan goes on
        // after a match because a glyph usually has several rows.
        if (part.name != View(name))
            continue;
        drawn = true;
        const DWORD colour = part.colour == GlyphColour::Glyph    ? glyph
                             : part.colour == GlyphColour::Circle ? circle
                                                                  : BlendColor(glyph, circle, 0.4f).GetValue();
        const RectF rect(part.x, part.y, part.w, part.h);
        switch (part.shape) {
        case GlyphShape::Line: AddLine(rect, colour, part.pen); break;
        case GlyphShape::Ellipse: AddFilledEllipse(rect, colour); break;
        case GlyphShape::Arc:
            // The arc is flagged as a line so that the shadow pass paints it in the same way as
            // the strokes it joins.
            AddElement(sefLine, std::make_unique<CGOArc>(rect, colour, part.pen, part.start, part.sweep,
                                                         Gdiplus::DashStyleSolid));
            break;
        }
    }
    // A name without rows in kGlyphs, such as "Max", is written across the circle in the glyph
    // colour.
    if (!drawn)
        AddText(RectF(1.1f, 1.1f, 2.0f, 2.0f), name, kGlyphTextSize, glyph, kCentred);
}
