#pragma once

// The recipes by which the three symbol builders describe the symbols of
// their id ranges, each a short straight sequence of record operations:
// titled boxes (title, pins, extra shapes, flags, then the layout that sizes
// the box around its labels), converter boxes, maths glyphs, operators, edit
// boxes and tags. Shaped symbols are written out with the record operations
// themselves.
//
// Texts of titles, pin labels and hints are the program's own; a pin given
// a label and a hint shows the label beside the pin, one given only a label
// keeps it as its hint, one given neither is bare.

#include "model/ConnectorTypeId.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "model/symbols/SymbolPinRows.h"

namespace symbols {

inline constexpr DWORD kToolbox = CPrimitiveSymbol::tfToolbox;
inline constexpr DWORD kSuperseded = CPrimitiveSymbol::tfSuperseded;
inline constexpr DWORD kExperimental = CPrimitiveSymbol::tfExperimental;
inline constexpr DWORD kHidden = 0; // offered nowhere

// Colours the builders pass themselves.
inline constexpr DWORD kModuleBody = 0x80000000;
inline constexpr DWORD kDarkRed = 0xFF400000;
inline constexpr DWORD kWhite = 0xFFFFFFFF;
inline constexpr DWORD kGreen = 0xFF006000;
inline constexpr DWORD kBlue = 0xFF0000FF;
inline constexpr DWORD kGrey = 0xFF606060;
inline constexpr DWORD kButtonShadow = 0x60000000;
inline constexpr DWORD kButtonFace = 0xFFC8461E;

inline constexpr float kTextSize = 1.375f;
inline constexpr float kSmallTextSize = 1.1f;
inline constexpr int kCentred = 1;

// A titled box: the record with its title, plain or with the "32" badge.
// Pins, group labels and extra shapes follow; Finish ends it.
CPrimitiveSymbol& Box(PrimitiveSymbolTable& table, int id, const CString& title);
CPrimitiveSymbol& BadgedBox(PrimitiveSymbolTable& table, int id, const CString& title);
// The flags, then the layout with the measuring context.
void Finish(CPrimitiveSymbol& symbol, Gdiplus::Graphics* context, DWORD flags);
// A titled box whose pins its component's own code adds to this builder.
void TitledBox(PrimitiveSymbolTable& table, Gdiplus::Graphics* context, int id, const CString& title, DWORD flags);
// A titled box with its pins on rows 1, 2, ... in connector order.
void PinBox(PrimitiveSymbolTable& table, Gdiplus::Graphics* context, int id, const CString& title,
            const std::vector<SymbolPinRow>& inputs, const std::vector<SymbolPinRow>& outputs, DWORD flags);

// count labelled pins on rows first, first + 1, ... of one type; the labels
// are labelFormat with the pin's number, from firstNumber on, and every pin
// has the hint.
void AddInputRows(CPrimitiveSymbol& symbol, int first, int count, int type, const char* labelFormat, int firstNumber,
                  const CString& hint, float extraWidth = 0.0f);
void AddOutputRows(CPrimitiveSymbol& symbol, int first, int count, int type, const char* labelFormat, int firstNumber,
                   const CString& hint, float extraWidth = 0.0f);

// A converter box (width 7 or 8), its title drawn in the box.
void Converter(PrimitiveSymbolTable& table, int id, int inputType, int outputType, const CString& title, DWORD flags,
               float width = 7.0f);
// Maths glyphs: of the data flow, white on green; of streams, blue on white.
void DataGlyph(PrimitiveSymbolTable& table, int id, int first, int second, int output, const CString& glyph,
               DWORD flags);
void StreamGlyph(PrimitiveSymbolTable& table, int id, int first, int second, int output, const CString& glyph,
                 DWORD flags);
void Operator(PrimitiveSymbolTable& table, int id, int inputType, int outputType, const CString& title, DWORD flags);
void SmallOperator(PrimitiveSymbolTable& table, int id, int inputType, int outputType, const CString& title,
                   DWORD flags);
// A small operator two units higher, with a String output below the first.
void SmallOperatorWithText(PrimitiveSymbolTable& table, int id, int inputType, int outputType, const CString& title,
                           DWORD flags);
void EditBox(PrimitiveSymbolTable& table, int id, int inputType, int outputType, const CString& title, float width,
             DWORD flags);
// A parser-rule box 4 units wide and height high, white, its title in dark
// red along the top; its pins and flags follow.
CPrimitiveSymbol& RuleBox(PrimitiveSymbolTable& table, int id, const CString& title, float height);
void InputTag(PrimitiveSymbolTable& table, int id, int type, const CString& title, DWORD flags);
void OutputTag(PrimitiveSymbolTable& table, int id, int type, const CString& title, DWORD flags);

} // namespace symbols
