// The symbols of the components that make the values drawing consumes:
// colours, colour matrices, pens, fonts, string formats, bitmaps and
// bitmap arrays, coordinates, pixels and text measures. One row per type
// id with its title and pins in connector order.

#include "model/RunMode.h"
#include "model/symbols/PrimitiveSymbolRecipes.h"

namespace symbols {
namespace {

// Registers toolbox symbols in a caller's PrimitiveSymbolTable from a constant list of rows, plus
// one symbol assembled by hand. The rows are built on the first request and then reused, and a
// loop passes each one to PinBox with the caller's graphics context. Symbol 403 takes the longer
// route of Box, AddPinRows, an optional SetGeometry and then Finish, because its height depends on
// the run mode. A plain new symbol therefore needs only a new row, while one with its own geometry
// needs steps like those for 403.
struct ValueSymbolRow {
    // Ids are neither sorted nor contiguous (223 comes before 64), so a row's position says
    // nothing about its id. Keep them unique here, and leave out 403, which is added separately.
    int id;
    // Points at a string literal, so the row owns nothing and the text lives as long as the
    // program.
    const char* title;
    // Position matters: in row 275 the bitmap is first, Factor second and the trigger third. A pin
    // inserted ahead of others moves them all along by one.
    std::vector<SymbolPinRow> inputs;
    // May be empty, as in Set Pixel (376), which has inputs only.
    std::vector<SymbolPinRow> outputs;
};

// The pins shared by several rows are copied into each row's lists, so a change to one of these
// constants reaches every symbol that uses it.
const SymbolPinRow kColour{ctColour, "Colour"};
const SymbolPinRow kBitmap{ctBitmap, "Bitmap"};
const SymbolPinRow kMatrix{ctColourMatrix, "Matrix"};
const SymbolPinRow kX{ctInt, "X", "In bitmap pixels"};
const SymbolPinRow kY{ctInt, "Y", "In bitmap pixels"};
// Has an empty title and serves on both sides: row 275 uses it as its last input and its last
// output.
const SymbolPinRow kTrigger{ctTrigger, ""};

const std::vector<ValueSymbolRow>& ValueSymbolRows()
{
    // A function-local static is initialised once, on the first call, even if threads race to it.
    // Values fill the struct by position, so its fields and these braces must keep the same order.
    // The outer braces of a pin list make the vector and the inner ones a pin: {{ctPen, "Pen"}} is
    // a list of one pin, as is {kColour}.
    static const std::vector<ValueSymbolRow> rows = {
        // clang-format off
        // Colours
        {223, "Color To Int", {kColour}, {{ctInt, "A"}, {ctInt, "R"}, {ctInt, "G"}, {ctInt, "B"}}},
        {64, "Int To Color", {{ctInt, "A"}, {ctInt, "R"}, {ctInt, "G"}, {ctInt, "B"}}, {kColour}},
        {1002, "Color To HSV", {kColour}, {{ctString, "HSV", "Hue, saturation, value"}, {ctInt, "H"}, {ctInt, "S"}, {ctInt, "V"}}},
        {171, "Color Dialog", {{ctTrigger, "Show"}, {ctInt, "A", "Alpha of the output"}, {ctColour, "Start", "The colour the dialog starts from"}}, {kColour, {ctTrigger, "OK"}, {ctTrigger, "Cancel"}}},
        {1003, "HSV To Color", {{ctString, "HSV", "Hue, saturation, value"}, {ctInt, "H"}, {ctInt, "S"}, {ctInt, "V"}}, {kColour}},
        // Pens, fonts and string formats
        {214, "Pen", {kColour, {ctFloat, "Width", "In grid units"}, {ctString, "Dash", "dash, dot, dashdot, dashdotdot"}}, {{ctPen, "Pen"}}},
        {215, "Font", {{ctString, "Face"}, {ctFloat, "Size", "In grid units"}, {ctString, "Style", "bold, italic, underline, strike"}, {ctString, "Fallback", "Faces to try, comma-separated"}}, {{ctFont, "Font"}}},
        {216, "String Format", {{ctString, "Flags", "righttoleft, vertical, nowrap"}, {ctString, "Align", "left, center, right"}, {ctString, "VAlign", "top, center, bottom"}}, {{ctStringFormat, "Format"}}},
        {382, "Pen Attributes", {{ctPen, "Pen"}}, {kColour, {ctFloat, "Width"}, {ctString, "Dash"}}},
        {381, "Font Attributes", {{ctFont, "Font"}}, {{ctString, "Face"}, {ctFloat, "Size"}, {ctString, "Style"}}},
        {383, "String Format Attributes", {{ctStringFormat, "Format"}}, {{ctString, "Flags"}, {ctString, "Align"}, {ctString, "VAlign"}}},
        // Bitmaps and bitmap arrays
        {105, "Bitmap File", {{ctString, "Path"}, {ctTrigger, "Load"}, {ctTrigger, "Paste"}, {ctTrigger, "Clear"}}, {kBitmap, {ctInt, "W"}, {ctInt, "H"}}},
        {281, "Bitmap SH", {kBitmap, {ctTrigger, "Take"}, {ctString, "Store", "png, jpeg, bmp, tiff, gif or none"}}, {kBitmap, kTrigger}},
        {282, "Bitmap Create", {{ctInt, "W", "Width in pixels"}, {ctInt, "H", "Height in pixels"}, {ctFloat, "Scale", "Pixels per grid unit"}, {ctTrigger, "Create"}, {ctTrigger, "Draw", "Draw the views again"}}, {kBitmap, {ctView, ""}, kTrigger}},
        {278, "Bitmap Draw To Bitmap", {kBitmap, {ctFloat, "Scale", "Pixels per grid unit (unlinked: 8)"}, kTrigger}, {kBitmap, {ctView, ""}, kTrigger}},
        {275, "Bitmap Resize", {kBitmap, {ctFloat, "Factor"}, kTrigger}, {kBitmap, kTrigger}},
        {274, "Bitmap Save", {kBitmap, {ctString, "Path"}, {ctTrigger, "Save"}, {ctString, "Format", "png, jpeg, bmp, tiff, gif"}}, {kTrigger}},
        {226, "Bitmap Size", {kBitmap}, {{ctInt, "W"}, {ctInt, "H"}}},
        {269, "Bitmap Array", {{ctString, "Path"}, {ctInt, "Index"}, {ctTrigger, "Load"}, {ctString, "Store", "png, jpeg, bmp, tiff, gif or none"}, {ctTrigger, "Clear"}}, {{ctBitmapArray, "Bitmaps"}, kTrigger}},
        {280, "Bitmap Array 2", {kBitmap, {ctInt, "Index"}, {ctTrigger, "Set"}, {ctString, "Store", "png, jpeg, bmp, tiff, gif or none"}, {ctTrigger, "Clear"}}, {{ctBitmapArray, "Bitmaps"}, kTrigger}},
        {270, "Bitmap Get At", {{ctBitmapArray, "Bitmaps"}, {ctInt, "Index"}, kTrigger}, {kBitmap, kTrigger}},
        // Colour matrices
        {373, "Color Matrix", {{ctString, "Text", "25 numbers"}, {ctTrigger, "Parse"}}, {kMatrix, {ctBoolean, "OK", "The last text parsed"}}},
        {374, "Color Matrix Set", {kMatrix, {ctInt, "Row"}, {ctInt, "Col"}, {ctFloat, "Value"}}, {kMatrix}},
        // Coordinates, point arrays, pixels and text measures
        {54, "Float To Area", {{ctFloat, "X"}, {ctFloat, "Y"}, {ctFloat, "W"}, {ctFloat, "H"}}, {{ctArea, "Area"}}},
        {242, "Graph To Points", {{ctFloatArray, "X"}, {ctFloatArray, "Y"}}, {{ctPointArray, "Points"}}},
        {375, "Get Pixel", {kBitmap, kX, kY, {ctTrigger, "Read"}}, {kColour}},
        {376, "Set Pixel", {kBitmap, kX, kY, kColour, {ctTrigger, "Write"}}, {}},
        {1015, "Measure Text", {{ctString, "Text"}, {ctArea, "Layout"}, {ctFont, "Font"}, {ctStringFormat, "Format"}}, {{ctArea, "Box"}}},
        // clang-format on
    };
    return rows;
}

} // namespace
} // namespace symbols

void BuildDrawingValueSymbols(PrimitiveSymbolTable& table, Gdiplus::Graphics* context)
{
    using namespace symbols;
    for (const ValueSymbolRow& row : ValueSymbolRows())
        PinBox(table, context, row.id, row.title, row.inputs, row.outputs, kToolbox);
    // The colour: in the editor six grid units high (the layout adds the
    // title's two to the body's four), room under its pins for the swatch
    // (rows 2 to 4) and the alpha slider (down to 5.75) it draws.
    CPrimitiveSymbol& colour = Box(table, 403, "Color");
    // The same constant goes in on both sides, giving one colour input and one colour output.
    AddPinRows(colour, {kColour}, {kColour});
    // Run mode 0 is the editor. In other modes the call is skipped and the symbol keeps the
    // geometry it already has. With the slider ending at 5.75 of six units, 0.25 is left below it,
    // so a smaller body height would cut into the drawing.
    if (GetRunMode() == 0)
        colour.SetGeometry(-1.0f, 0.0f, 0.0f, 4.0f);
    // Stands outside the condition, so it runs in every mode, and comes last so that the pins and
    // any editor geometry are already set.
    Finish(colour, context, kToolbox);
}
