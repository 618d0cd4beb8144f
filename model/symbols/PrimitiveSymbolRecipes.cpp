/*
 * Turns single calls into filled symbol records. Each recipe that takes an id starts with a new
 * record in that slot, discarding any earlier one, and fills it in place. Titled boxes start in
 * Box or BadgedBox and end in Finish, because the layout needs the title elements first and the
 * pins already present; the other recipes use fixed designs and need no layout. The table owns the
 * records, so a returned reference is good only until its slot is cleared or refilled.
 */
#include "model/symbols/PrimitiveSymbolRecipes.h"

namespace symbols {

namespace {

// The format must hold a single int conversion, since it goes to a printf-style call: "In %d" with
// 3 gives "In 3".
CString Numbered(const char* format, int number)
{
    CString text;
    text.Format(format, number);
    return text;
}

} // namespace

CPrimitiveSymbol& Box(PrimitiveSymbolTable& table, int id, const CString& title)
{
    CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(table, id);
    symbol.SetTitle(title, true);
    return symbol;
}

CPrimitiveSymbol& BadgedBox(PrimitiveSymbolTable& table, int id, const CString& title)
{
    CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(table, id);
    symbol.SetTitle(title, false);
    return symbol;
}

// Call this after the last pin, because labels added later are neither measured nor aligned.
// SetFlags only adds bits, so passing kHidden leaves earlier flags in place. With a null context
// the layout does nothing.
void Finish(CPrimitiveSymbol& symbol, Gdiplus::Graphics* context, DWORD flags)
{
    symbol.SetFlags(flags);
    symbol.Layout(context);
}

// The layout runs before any pin exists, so the box is sized from its title alone.
void TitledBox(PrimitiveSymbolTable& table, Gdiplus::Graphics* context, int id, const CString& title, DWORD flags)
{
    Finish(Box(table, id, title), context, flags);
}

void PinBox(PrimitiveSymbolTable& table, Gdiplus::Graphics* context, int id, const CString& title,
            const std::vector<SymbolPinRow>& inputs, const std::vector<SymbolPinRow>& outputs, DWORD flags)
{
    CPrimitiveSymbol& symbol = Box(table, id, title);
    AddPinRows(symbol, inputs, outputs);
    Finish(symbol, context, flags);
}

// Row and label number advance together but start independently: first 3, count 2, firstNumber 1
// and "In %d" put "In 1" on row 3 (y = 7) and "In 2" on row 4 (y = 9). A count of 0 adds nothing.
void AddInputRows(CPrimitiveSymbol& symbol, int first, int count, int type, const char* labelFormat, int firstNumber,
                  const CString& hint, float extraWidth)
{
    for (int i = 0; i < count; ++i)
        symbol.AddInputPin(first + i, type, Numbered(labelFormat, firstNumber + i), hint, extraWidth);
}

void AddOutputRows(CPrimitiveSymbol& symbol, int first, int count, int type, const char* labelFormat, int firstNumber,
                   const CString& hint, float extraWidth)
{
    for (int i = 0; i < count; ++i)
        symbol.AddOutputPin(first + i, type, Numbered(labelFormat, firstNumber + i), hint, extraWidth);
}

void Converter(PrimitiveSymbolTable& table, int id, int inputType, int outputType, const CString& title, DWORD flags,
               float width)
{
    CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(table, id);
    symbol.InitBoolTrigger(inputType, outputType, title, width);
    symbol.SetFlags(flags);
}

// Returns the record so that the caller can add pins and flags. It must not go through Finish,
// whose layout expects the body and title elements that SetTitle makes; the size is fixed here
// instead.
CPrimitiveSymbol& RuleBox(PrimitiveSymbolTable& table, int id, const CString& title, float height)
{
    CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(table, id);
    symbol.SetTitleText(title);
    symbol.SetGeometry(-1.0f, 0.0f, 6.0f, height);
    symbol.AddFilledRect(RectF(0.0f, 0.0f, 4.0f, height), kWhite);
    symbol.AddText(RectF(0.0f, 0.1f, 4.0f, 2.0f), symbol.GetTitle(), kTextSize, kDarkRed, kCentred);
    return symbol;
}

void DataGlyph(PrimitiveSymbolTable& table, int id, int first, int second, int output, const CString& glyph,
               DWORD flags)
{
    CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(table, id);
    symbol.InitMathsGlyph(first, second, output, kGreen, kWhite, glyph);
    symbol.SetFlags(flags);
}

void StreamGlyph(PrimitiveSymbolTable& table, int id, int first, int second, int output, const CString& glyph,
                 DWORD flags)
{
    CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(table, id);
    symbol.InitMathsGlyph(first, second, output, kWhite, kBlue, glyph);
    symbol.SetFlags(flags);
}

void Operator(PrimitiveSymbolTable& table, int id, int inputType, int outputType, const CString& title, DWORD flags)
{
    CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(table, id);
    symbol.InitOperator(inputType, outputType, title);
    symbol.SetFlags(flags);
}

void SmallOperator(PrimitiveSymbolTable& table, int id, int inputType, int outputType, const CString& title,
                   DWORD flags)
{
    CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(table, id);
    symbol.InitSmallOperator(inputType, outputType, title);
    symbol.SetFlags(flags);
}

void SmallOperatorWithText(PrimitiveSymbolTable& table, int id, int inputType, int outputType, const CString& title,
                           DWORD flags)
{
    CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(table, id);
    symbol.InitSmallOperator(inputType, outputType, title);
    // InitSmallOperator leaves the height at 2, which ends above the extra pin at y = 3; adding 2
    // makes it 4 and takes the pin in. The body itself keeps its size.
    symbol.SetGeometry(symbol.GetX(), symbol.GetY(), symbol.GetWidth(), symbol.GetHeight() + 2.0f);
    symbol.AddOutputConnectorSymbol(3.0f, ctString, CString(), CString());
    symbol.SetFlags(flags);
}

void EditBox(PrimitiveSymbolTable& table, int id, int inputType, int outputType, const CString& title, float width,
             DWORD flags)
{
    CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(table, id);
    symbol.InitEditBox(inputType, outputType, kGreen, title, width);
    symbol.SetFlags(flags);
}

void InputTag(PrimitiveSymbolTable& table, int id, int type, const CString& title, DWORD flags)
{
    CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(table, id);
    symbol.InitInputTag(type, title);
    symbol.SetFlags(flags);
}

void OutputTag(PrimitiveSymbolTable& table, int id, int type, const CString& title, DWORD flags)
{
    CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(table, id);
    symbol.InitOutputTag(type, title);
    symbol.SetFlags(flags);
}

} // namespace symbols
