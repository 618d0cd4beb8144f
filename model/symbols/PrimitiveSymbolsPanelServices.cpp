// The symbols of the panel components that reach beyond one view: the
// accumulating drags, the file drop, the message box, the file dialog, the
// SVG bitmap and the window, cursor and key components. One row per type
// id with its title, flags and pins in connector order.

#include "model/symbols/PrimitiveSymbolRecipes.h"

namespace symbols {
namespace {

// The title and the pin texts are plain pointers, so a row must be given string literals or other
// text that outlives the table; the two vectors own their pin rows.
struct PanelServiceRow {
    // Handed to PinBox as it stands. Nothing here sorts the rows or checks for a repeated id, so a
    // new row may go anywhere but needs an id of its own.
    int id;
    const char* title;
    DWORD flags;
    // An entry's place is its connector's place: in Message Box, Show comes first and Buttons
    // fifth, and a pin put between them would move those after it.
    std::vector<SymbolPinRow> inputs;
    std::vector<SymbolPinRow> outputs;
};

// Rows copy these shared pins, so an edit here reaches each row that names them. The two
// single-axis drags share the input pins whole; the XY drag takes only the mouse and cursor inputs
// from here and spells out its own ranges, sensitivities and values.
const SymbolPinRow kMouse{ctMouse, ""};
const SymbolPinRow kMin{ctFloat, "Min"};
const SymbolPinRow kMax{ctFloat, "Max"};
const SymbolPinRow kSens{ctFloat, "Sens", "Value change per grid unit dragged"};
const SymbolPinRow kValue{ctFloat, "Value", "Sets the value when triggered"};
// Mode 1 differs from the cursor pin of Mouse Drag in the views' table, where 1 hides the cursor
// and then restores it.
const SymbolPinRow kCursor{ctInt, "Cursor", "0 keep, 1 hide and wrap at the screen edge, 2 hide"};
// This pin and the three after it follow the value outputs in the same order in all three drags:
// outputs 2 to 5 with one axis, 3 to 6 with two.
const SymbolPinRow kStep{ctTrigger, "Step", "Before each change"};
const SymbolPinRow kChanged{ctTrigger, "Changed"};
const SymbolPinRow kEnd{ctTrigger, "End", "The drag ended"};
const SymbolPinRow kDragging{ctBoolean, "Drag"};

const std::vector<PanelServiceRow>& PanelServiceRows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls copy nothing.
    static const std::vector<PanelServiceRow> rows = {
        // clang-format off
        {110, "Mouse Drag Relative X", kToolbox, {kMouse, kMin, kMax, kSens, kValue, kCursor}, {{ctFloat, "Value"}, kStep, kChanged, kEnd, kDragging}},
        {108, "Mouse Drag Relative Y", kToolbox, {kMouse, kMin, kMax, kSens, kValue, kCursor}, {{ctFloat, "Value"}, kStep, kChanged, kEnd, kDragging}},
        {111, "Mouse Drag Relative XY", kToolbox, {kMouse, {ctFloat, "X Min"}, {ctFloat, "X Max"}, {ctFloat, "X Sens"}, {ctFloat, "X", "Sets x when triggered"}, {ctFloat, "Y Min"}, {ctFloat, "Y Max"}, {ctFloat, "Y Sens"}, {ctFloat, "Y", "Sets y when triggered"}, kCursor}, {{ctFloat, "X"}, {ctFloat, "Y"}, kStep, kChanged, kEnd, kDragging}},
        {662, "Mouse Drop Files", kToolbox, {{ctView, ""}, {ctArea, "Area"}, {ctString, "Filter", "Extensions, comma separated"}, {ctBoolean, "Folders", "Folders are accepted"}, {ctInt, "Max", "Most files taken"}}, {{ctStringArray, "Files"}, {ctFloat, "X"}, {ctFloat, "Y"}, {ctBoolean, "Over", "Accepted files are dragged over the area"}, {ctTrigger, "Drop"}}},
        {18, "Message Box", kToolbox, {{ctTrigger, "Show"}, {ctString, "Text"}, {ctString, "Caption"}, {ctInt, "Icon", "1 information, 2 question, 3 warning, 4 error"}, {ctInt, "Buttons", "1 OK and Cancel, 2 Yes and No, else OK"}}, {{ctBoolean, "OK", "The answer was OK or Yes"}}},
        {103, "File Dialog", kToolbox, {{ctTrigger, "Show"}, {ctString, "Filter", "Description | pattern pairs"}, {ctInt, "Open", "0 save, else open"}, {ctString, "Title"}, {ctString, "Folder", "Initial folder"}, {ctString, "File", "Initial file name"}, {ctString, "Ext", "Default extension"}}, {{ctString, "Path"}, {ctTrigger, "Chosen"}, {ctTrigger, "Cancel"}}},
        {1185, "Svg", kToolbox, {{ctString, "File"}, {ctFloat, "W", "Bitmap width in pixels"}, {ctFloat, "H", "Bitmap height in pixels"}, {ctString, "HMode", "fit, aspect or centre"}, {ctString, "VMode", "fit, aspect or centre"}, {ctTrigger, "Load"}}, {{ctBitmap, "Bitmap"}, {ctTrigger, "Loaded"}, {ctTrigger, "Missing", "The file does not exist"}}},
        {1055, "Exe Back Col", kToolbox, {{ctColour, "Colour", "Window background of an exported program"}}, {}},
        {557, "Exe Zoom", kToolbox, {{ctInt, "Zoom", "0 25%, 1 50%, 2 75%, 3 100%, 4 125%, 5 150%, 6 200%"}, {ctTrigger, "Apply"}}, {}},
        {1067, "Focus Mode", kToolbox, {{ctTrigger, "Close"}}, {}},
        {485, "Full Screen", kToolbox, {{ctTrigger, "Toggle"}}, {}},
        {329, "Show Cursor", kToolbox, {{ctBoolean, "Show"}, {ctBoolean, "Restore", "Put the cursor back where it was hidden"}}, {}},
        {253, "Is Key Pressed", kToolbox, {{ctString, "Key", "A letter, a key code, ctrl, shift or alt"}, {ctTrigger, ""}}, {{ctBoolean, "Pressed"}}},
        // clang-format on
    };
    return rows;
}

} // namespace
} // namespace symbols

void BuildPanelServiceSymbols(PrimitiveSymbolTable& table, Gdiplus::Graphics* context)
{
    using namespace symbols;
    // The row holds the flags before the pins, but PinBox takes them last.
    for (const PanelServiceRow& row : PanelServiceRows())
        PinBox(table, context, row.id, row.title, row.inputs, row.outputs, row.flags);
}
