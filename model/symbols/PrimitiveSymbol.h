#pragma once

// Primitive symbols: one shared record per component type id with the
// type's title, geometry (grid units, relative to the component's position),
// drawing elements, pins, named areas, keywords, tags and type flags. A
// component builds one connector per pin.
//
// The records live in a process-wide table of 1200 slots, filled on first
// use by the symbol builders (PrimitiveSymbols1-3.cpp, written in the
// recipes of PrimitiveSymbolRecipes.h). Drawing elements are made only in
// the editor (run mode 0); elsewhere a record carries everything but its
// elements, and Layout does nothing.

#include "model/InstTypes.h"

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CConnectorType;
class CGraphicsObj;

struct CSymbolPin {
    const CConnectorType* type; // never null
    CString label;
    CString hint;
    float column; // x offset in grid units
    float row;    // y offset in grid units
};

// Bits of an element's flags word.
enum SymbolElementFlags : DWORD {
    sefShape = 0, // filled shape; casts a shadow
    sefLine = 1,  // lines, texts and labels: painted in the shadow pass too
    sefBackground = 2,
    sefTitle = 4,
    sefInputLabel = 8,
    sefOutputLabel = 16,
    sefInputGroupLabel = 32,
    sefOutputGroupLabel = 64,
};

// Byte-wise, case-sensitive order of area names.
struct CStringByteLess {
    bool operator()(const CString& a, const CString& b) const;
};

class CPrimitiveSymbol {
public:
    enum TypeFlags : DWORD { tfToolbox = 1, tfSuperseded = 8, tfExperimental = 16 };
    using Element = std::pair<DWORD, std::unique_ptr<CGraphicsObj>>;

    explicit CPrimitiveSymbol(int typeId);
    virtual ~CPrimitiveSymbol();
    CPrimitiveSymbol(const CPrimitiveSymbol&) = delete;
    CPrimitiveSymbol& operator=(const CPrimitiveSymbol&) = delete;

    int GetTypeId() const { return m_typeId; }
    CString GetTitle() const { return m_title; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    DWORD GetFlags() const { return m_flags; }

    // ---- Describing the record (the builders) ---------------------------------
    // Geometry (-1, 0, 0, 2) and the title; in the editor also the body and
    // title elements, which Layout expects first.
    void SetTitle(const CString& title, bool compact);
    void SetTitleText(const CString& title) { m_title = title; }
    void SetGeometry(float x, float y, float width, float height);
    // Pins at an explicit y. An unknown connector type throws
    // "Symbol %d: input symbol %d not found" (output: "output symbol").
    void AddInputConnectorSymbol(float y, int type, const CString& label, const CString& hint);
    void AddOutputConnectorSymbol(float y, int type, const CString& label, const CString& hint);
    // Pins by row r (1, 2, ...) at y = 2r + 1. An empty hint takes the label,
    // which is then left empty; a remaining label gets a label element.
    void AddInputPin(int row, int type, const CString& label, const CString& hint = CString(), float gap = 0.0f);
    void AddOutputPin(int row, int type, const CString& label, const CString& hint = CString(), float gap = 0.0f);
    void AddInputGroupLabel(int firstRow, int count, const CString& text);
    void AddOutputGroupLabel(int firstRow, int count, const CString& text);
    void AddFilledEllipse(const RectF& rect, DWORD colour);
    void AddFilledRect(const RectF& rect, DWORD colour);
    void AddFilledRoundRect(const RectF& rect, DWORD colour);
    // rect: start point and offset to the end point.
    void AddLine(const RectF& rect, DWORD colour, float penWidth);
    void AddText(const RectF& rect, const CString& text, float size, DWORD colour, int alignment);
    void SetArea(const RectF& rect, const CString& name);
    void AddKeyword(const CString& keyword);
    void AddTag(const CString& tag) { m_tags.push_back(tag); }
    void SetTags(std::vector<CString> tags) { m_tags = std::move(tags); }
    void AddFlags(DWORD bits) { m_flags |= bits; }
    void SetFlags(DWORD bits) { m_flags |= bits; }
    // Sizes the body to its title and labels, measured with the context, and
    // moves the output pins to the right edge; throws the int 42 when the
    // first two elements are not the body and the title. Nothing without a
    // context or outside the editor.
    void Layout(Gdiplus::Graphics* context);

    // Ready-made designs (geometry, title text, pins, shapes).
    void InitEditBox(int inputType, int outputType, DWORD boxColour, const CString& title, float width);
    void InitOutputTag(int type, const CString& title);
    void InitInputTag(int type, const CString& title);
    void InitBoolTrigger(int inputType, int outputType, const CString& title, float width);
    void InitOperator(int inputType, int outputType, const CString& title);
    void InitSmallOperator(int inputType, int outputType, const CString& title);
    void InitMathsGlyph(int firstType, int secondType, int outputType, DWORD circle, DWORD glyph, const CString& name);

    // ---- Using the record -------------------------------------------------------
    const std::vector<CSymbolPin>& GetInputPins() const { return m_inputPins; }
    const std::vector<CSymbolPin>& GetOutputPins() const { return m_outputPins; }
    const std::vector<Element>& GetElements() const { return m_elements; }
    const std::vector<CString>& GetKeywords() const { return m_keywords; }
    const std::vector<CString>& GetTags() const { return m_tags; }
    bool HasPinOfType(int type) const;
    bool HasTag(const CString& tag) const;
    // The area stored under name, or null.
    const RectF* GetArea(const CString& name) const;

    // One connector per pin, offsets truncated towards zero, typed like the pin.
    void CreateInputConnectors(CInst& component) const;
    void CreateOutputConnectors(CInst& component) const;
    // Every element in list order at (x, y); a shadow pass paints lines,
    // texts and labels and draws only the shadow of the other elements.
    void DrawElements(Gdiplus::Graphics& g, float zoom, float x, float y, bool shadowPass) const;

private:
    void AddElement(DWORD flags, std::unique_ptr<CGraphicsObj> element);
    CSymbolPin MakePin(float column, float y, int type, const CString& label, const CString& hint, LPCSTR side) const;

    int m_typeId;
    CString m_title;
    float m_x = 0.0f, m_y = 0.0f, m_width = 0.0f, m_height = 0.0f;
    std::map<CString, RectF, CStringByteLess> m_areas;
    std::vector<Element> m_elements;
    std::vector<CSymbolPin> m_inputPins;
    std::vector<CSymbolPin> m_outputPins;
    std::vector<CString> m_keywords;
    std::vector<CString> m_tags;
    DWORD m_flags = 0;
};

inline constexpr int kPrimitiveSymbolSlots = 1200;
using PrimitiveSymbolTable = std::array<std::unique_ptr<CPrimitiveSymbol>, kPrimitiveSymbolSlots>;

// The record of a type id; null for 0, above 1199 or an empty slot. The
// first call builds the table.
CPrimitiveSymbol* GetPrimitiveSymbol(unsigned int typeId);
// Clears the slots and runs the three builders with a measuring context (a
// graphics on a small bitmap) in the editor, none elsewhere.
void BuildPrimitiveSymbolTable(PrimitiveSymbolTable& table);
// A new empty record in the slot of typeId, replacing any record there;
// throws CTextException "Symbols array is too small" outside 0..1199.
CPrimitiveSymbol& CreatePrimitiveSymbol(PrimitiveSymbolTable& table, int typeId);
// The same in the process-wide table, built first when it is not yet.
CPrimitiveSymbol& CreatePrimitiveSymbol(int typeId);

// The builders, one per id range (1-295, 303-663,
// 1000-1199), run in that order. Each is given the table and the measuring
// context (null outside the editor), which it uses only for Layout.
void BuildPrimitiveSymbols1(PrimitiveSymbolTable& table, Gdiplus::Graphics* context);
void BuildPrimitiveSymbols2(PrimitiveSymbolTable& table, Gdiplus::Graphics* context);
void BuildPrimitiveSymbols3(PrimitiveSymbolTable& table, Gdiplus::Graphics* context);
// The view, drawing and mouse components (PrimitiveSymbolsViews.cpp).
void BuildViewSymbols(PrimitiveSymbolTable& table, Gdiplus::Graphics* context);
void BuildDrawingValueSymbols(PrimitiveSymbolTable& table, Gdiplus::Graphics* context);
// Drags, drops, dialogs and window-level components (PrimitiveSymbolsPanelServices.cpp).
void BuildPanelServiceSymbols(PrimitiveSymbolTable& table, Gdiplus::Graphics* context);
// The Phidgets components (PrimitiveSymbolsPhidgets.cpp).
void BuildPhidgetsSymbols(PrimitiveSymbolTable& table, Gdiplus::Graphics* context);
