// The symbols of the view, drawing, transform and mouse components: one
// row per type id with its title, flags and pins in connector order.

#include "model/symbols/PrimitiveSymbolRecipes.h"

namespace symbols {
namespace {

// Fields are filled by position, so the nested braces of each row must keep this order. The texts
// are not copied: the pointers must refer to literals or other lasting storage.
struct ViewSymbolRow {
    // Rows are grouped by purpose, not by number, and the id is what tells them apart: 225 and 499
    // are both titled Mouse Over, the first fed by a view and an area, the second by a mouse and
    // an area.
    int id;
    const char* title;
    // Not the same for all rows here: Mouse Capture has kSuperseded and Redraws Suspended has
    // kExperimental, while the others have kToolbox.
    DWORD flags;
    // Connector order, which differs between similar components: Draw Bitmap takes the area before
    // the bitmap, while Draw Graph Dots takes its values before the area.
    std::vector<SymbolPinRow> inputs;
    std::vector<SymbolPinRow> outputs;
};

// Serves as input and as output. Draw Line, for instance, has it on both sides, so its output can
// feed the view input of the next component; View Area and View Size take a view and give none
// back.
const SymbolPinRow kView{ctView, ""};
// With no hint of its own, the pin has its label as the hint. View Area is the row that yields
// this pin; the others that use it take it as input. Draw Bitmap Area needs two areas, so it
// spells out Src and Dest instead.
const SymbolPinRow kArea{ctArea, "Area"};
// The pen sets an outline row apart from its filled twin: View Draw Rect and View Fill Rect differ
// only in id, title and this pin, which is a colour in the second.
const SymbolPinRow kPen{ctPen, "Pen"};
const SymbolPinRow kColour{ctColour, "Colour"};
// Mouse Area turns a view and an area into this pin, and the mouse rows after it take it as their
// first input, except Mouse Over 225, which works from the view itself.
const SymbolPinRow kMouse{ctMouse, ""};
// X and Y are inputs of View Section and GUI Drop List, and results in the mouse rows.
const SymbolPinRow kX{ctFloat, "X"};
const SymbolPinRow kY{ctFloat, "Y"};
// No label and no hint, for places where the pin needs no name: it follows X and Y in the button
// rows and is an input of the two Draw Invalidate rows. A trigger that needs explaining gets its
// own pin, such as Clear on View Cache.
const SymbolPinRow kTrigger{ctTrigger, ""};

const std::vector<ViewSymbolRow>& ViewSymbolRows()
{
    // The language runs this initialiser once, on the first call, even if several threads arrive
    // together; the table then lasts to the end of the program, as the reference handed out
    // requires.
    static const std::vector<ViewSymbolRow> rows = {
        // clang-format off
        // View chain
        {420, "View Area", kToolbox, {kView}, {kArea}},
        {421, "View Size", kToolbox, {kView}, {{ctFloat, "W", "Width in grid units"}, {ctFloat, "H", "Height in grid units"}}},
        {1109, "View Scale", kToolbox, {kView, {ctFloat, "Factor"}}, {kView}},
        {84, "View Section", kToolbox, {kView, kX, kY, {ctFloat, "W", "Width limit"}, {ctFloat, "H", "Height limit"}}, {kView}},
        {609, "View Cache", kToolbox, {kView, {ctTrigger, "Clear", "Draw the views below again"}}, {kView}},
        // Primitives
        {219, "View Draw Rect", kToolbox, {kView, kArea, kPen}, {kView}},
        {218, "View Fill Rect", kToolbox, {kView, kArea, kColour}, {kView}},
        {221, "Draw Ellipse", kToolbox, {kView, kArea, kPen}, {kView}},
        {220, "Fill Ellipse", kToolbox, {kView, kArea, kColour}, {kView}},
        {109, "View Draw Arc", kToolbox, {kView, kArea, kPen, {ctFloat, "Start", "Start angle in degrees"}, {ctFloat, "Sweep", "Sweep angle in degrees"}}, {kView}},
        {62, "Draw Line", kToolbox, {kView, kArea, kPen}, {kView}},
        {98, "Round Rect", kToolbox, {kView, kArea, kPen, {ctFloat, "Corner"}}, {kView}},
        {53, "Fill Round Rect", kToolbox, {kView, kArea, kColour, {ctFloat, "Corner"}}, {kView}},
        {96, "Draw Text", kToolbox, {kView, kArea, kColour, {ctString, "Text"}, {ctFont, "Font"}, {ctStringFormat, "Format"}}, {kView}},
        {106, "Draw Bitmap", kToolbox, {kView, kArea, {ctBitmap, "Bitmap"}, {ctInt, "Alpha", "Opacity 0 to 255"}}, {kView}},
        {172, "Draw Bitmap Area", kToolbox, {kView, {ctBitmap, "Bitmap"}, {ctArea, "Src", "Source in bitmap pixels"}, {ctArea, "Dest", "Destination"}, {ctColourMatrix, "Matrix"}}, {kView}},
        {372, "Draw Bitmap RC", kToolbox, {kView, kArea, {ctBitmap, "Bitmap"}, {ctColourMatrix, "Matrix"}}, {kView}},
        {618, "Draw Graph Dots", kToolbox, {kView, {ctFloatArray, "Values"}, kArea, kColour, {ctFloat, "Size", "Dot size in grid units"}, {ctBoolean, "Bipolar"}}, {kView}},
        {230, "Draw Graph Lines", kToolbox, {kView, {ctFloatArray, "Values"}, kArea, kPen, {ctBoolean, "Bipolar"}, {ctBoolean, "Log"}, {ctBoolean, "Curve"}, {ctInt, "Fill", "1 solid, 2 gradient"}}, {kView}},
        {241, "Draw Point Lines", kToolbox, {kView, kArea, {ctPointArray, "Points"}, kPen, {ctBoolean, "Bipolar"}, {ctBoolean, "Curve"}}, {kView}},
        {446, "Fill Linear Grad Rect", kToolbox, {kView, kArea, {ctString, "Shape"}, {ctColour, "Start"}, {ctColour, "End"}, {ctFloat, "Angle"}}, {kView}},
        {447, "Fill Radial Grad Rect", kToolbox, {kView, kArea, {ctString, "Shape"}, {ctColour, "Centre"}, {ctColour, "Surround"}, {ctFloat, "CX"}, {ctFloat, "CY"}, {ctFloat, "FX", "Focus scale x"}, {ctFloat, "FY", "Focus scale y"}}, {kView}},
        // Transforms
        {428, "Draw Clip", kToolbox, {kView, kArea, {ctInt, "Mode", "1 union, 2 complement, 3 exclude, 4 xor, else intersect"}}, {kView}},
        {107, "Draw Rotate", kToolbox, {kView, {ctFloat, "CX"}, {ctFloat, "CY"}, {ctFloat, "Angle"}}, {kView}},
        {162, "Draw Scale", kToolbox, {kView, {ctFloat, "SX"}, {ctFloat, "SY"}}, {kView}},
        {116, "Draw Loop", kToolbox, {kView, {ctFloat, "Start"}, {ctFloat, "Step"}, {ctFloat, "End"}}, {kView, {ctFloat, "Value"}}},
        {224, "Smooth", kToolbox, {kView, {ctBoolean, "Smooth"}, {ctBoolean, "ClearType"}}, {kView}},
        // Mouse
        {65, "Mouse Area", kToolbox, {kView, kArea, {ctString, "Tooltip"}}, {kMouse}},
        {426, "Mouse Capture", kSuperseded, {kMouse, {ctTrigger, "Capture"}, {ctTrigger, "Release"}}, {kMouse}},
        {55, "Mouse Drag", kToolbox, {kMouse, {ctInt, "Cursor", "0 keep, 1 hide and restore, 2 hide"}}, {kX, kY, {ctBoolean, "Drag"}, kTrigger}},
        {102, "Mouse Drag Abs", kToolbox, {kMouse}, {kX, kY}},
        {89, "Mouse L Down", kToolbox, {kMouse}, {kX, kY, kTrigger}},
        {213, "Mouse L Up", kToolbox, {kMouse}, {kX, kY, kTrigger}},
        {334, "Mouse L Double Click", kToolbox, {kMouse}, {kX, kY, kTrigger}},
        {209, "Mouse R Down", kToolbox, {kMouse}, {kX, kY, kTrigger}},
        {333, "Mouse R Up", kToolbox, {kMouse}, {kX, kY, kTrigger}},
        {335, "Mouse R Double Click", kToolbox, {kMouse}, {kX, kY, kTrigger}},
        {222, "Mouse Move", kToolbox, {kMouse}, {kX, kY}},
        {225, "Mouse Over", kToolbox, {kView, kArea}, {{ctBoolean, "Over"}}},
        {499, "Mouse Over", kToolbox, {kMouse, kArea}, {{ctBoolean, "Over"}}},
        {1111, "Mouse Wheel", kToolbox, {kMouse}, {{ctFloat, "Steps", "Wheel notches"}}},
        // Repaints
        {132, "Draw Invalidate", kToolbox, {kView, kTrigger, {ctBoolean, "Now", "Immediate: also while the engine is busy or input arrives"}}, {kView}},
        {131, "Draw Invalidate Area", kToolbox, {kView, kArea, kTrigger, {ctBoolean, "Now", "Immediate: also while the engine is busy or input arrives"}}, {kView}},
        {477, "Redraws Suspended", kExperimental, {}, {{ctBoolean, "Held", "The engine holds repaints back"}}},
        {1189, "View Window", kToolbox, {{ctBoolean, "Show"}, {ctInt, "W", "Client width in pixels"}, {ctInt, "H", "Client height in pixels"}, {ctBoolean, "Resize", "Resizable frame"}, {ctString, "Title"}}, {kView, {ctBoolean, "Visible"}}},
        // Panel controls
        {193, "GUI Edit", kToolbox, {kView, kArea, {ctFont, "Font"}, {ctColour, "Text"}, {ctColour, "Back", "Background while editing"}, {ctString, "Set", "Sets the text when triggered"}, {ctBoolean, "End", "Fire only when editing ends"}, {ctTrigger, "Edit", "Opens the edit control"}, {ctBoolean, "Multi", "Multi-line"}, {ctBoolean, "Pwd", "Password"}}, {kView, {ctString, "Text"}, {ctBoolean, "Editing"}}},
        {194, "GUI Popup List", kToolbox, {kView, kArea, {ctFont, "Font"}, {ctColour, "Text"}, {ctColour, "Back"}, {ctString, "Items", "Comma separated"}, {ctInt, "Rows", "Rows shown when open"}, {ctInt, "Select", "Selects this index when triggered"}}, {kView, {ctString, "Text"}, {ctInt, "Index"}}},
        {237, "GUI Drop List", kToolbox, {kView, kX, kY, {ctString, "Items"}, {ctTrigger, "Show"}, {ctInt, "Index"}, {ctString, "Cols", "Scroll, AutoCol or items per column"}}, {{ctString, "Text"}, {ctInt, "Index"}, {ctInt, "Count"}, {ctTrigger, "Cancel"}}},
        // clang-format on
    };
    return rows;
}

} // namespace
} // namespace symbols

void BuildViewSymbols(PrimitiveSymbolTable& table, Gdiplus::Graphics* context)
{
    using namespace symbols;
    // Bound by reference, since a copy of a row would also copy both pin vectors. Rows reach
    // PinBox in written order, each with the same table and context.
    for (const ViewSymbolRow& row : ViewSymbolRows())
        PinBox(table, context, row.id, row.title, row.inputs, row.outputs, row.flags);
}
