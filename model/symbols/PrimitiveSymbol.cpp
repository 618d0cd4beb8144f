/*
 * Holds the symbols of the component types: their pins, named areas, keywords and drawing pieces.
 * Builder functions fill one shared table on the first lookup, creating a symbol per type id and
 * describing it through the Set and Add calls. Pins are recorded in every run mode and later
 * turned into the connectors of a component, whereas drawing pieces are kept only in the editor
 * and painted by DrawElements. Geometry has to be set before output pins are added, because their
 * column is worked out from the width at that moment.
 */
#include "model/symbols/PrimitiveSymbol.h"

#include "drawing/SymbolPieces.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/Inst.h"
#include "model/RunMode.h"
#include "platform/Gdiplus.h"
#include "platform/TextException.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr int kTextFont = 14;

bool InEditor()
{
    return GetRunMode() == 0;
}

// An empty hint takes the label, which is then left empty.
void MoveLabelToHint(CString& label, CString& hint)
{
    if (hint.IsEmpty()) {
        hint = label;
        label.Empty();
    }
}

// Being local to the function, the table is constructed on first use, so it is ready even for a
// caller that runs during static initialisation.
PrimitiveSymbolTable& Table()
{
    static PrimitiveSymbolTable table;
    return table;
}

// Built once, by the first lookup. A function-local static is initialised
// by one thread while others wait, and a build that throws leaves it
// uninitialised, so the next lookup builds again.
void EnsureBuilt()
{
    // The builders run inside this initialiser, so they must work on the table passed to them. A
    // call from a builder to GetPrimitiveSymbol would enter the initialiser again, which is
    // undefined behaviour.
    static const bool built = [] {
        BuildPrimitiveSymbolTable(Table());
        return true;
    }();
    (void)built;
}

} // namespace

bool CStringByteLess::operator()(const CString& a, const CString& b) const
{
    // The explicit lengths make embedded zero bytes count. Order is by byte value, so "B" sorts
    // before "a", and a prefix sorts before the longer string.
    return std::string_view(a.GetString(), a.GetLength()) < std::string_view(b.GetString(), b.GetLength());
}

CPrimitiveSymbol::CPrimitiveSymbol(int typeId) : m_typeId(typeId) {}

CPrimitiveSymbol::~CPrimitiveSymbol() = default;

void CPrimitiveSymbol::AddElement(DWORD flags, std::unique_ptr<CGraphicsObj> element)
{
    // Outside the editor the piece is destroyed on return, since this function owns it.
    if (InEditor())
        m_elements.emplace_back(flags, std::move(element));
}

void CPrimitiveSymbol::SetTitle(const CString& title, bool compact)
{
    // Overwrites any geometry set earlier, leaving the width at 0, so a symbol with its own size
    // calls SetGeometry after this.
    SetGeometry(-1.0f, 0.0f, 0.0f, 2.0f);
    m_title = title;
    if (!InEditor())
        return;
    AddElement(sefBackground, std::make_unique<CGOStdPrimitiveBackground>(RectF(0.0f, 0.0f, 9.0f, 11.0f)));
    AddElement(sefTitle | sefLine,
               std::make_unique<CGOStdPrimitiveTitle>(RectF(0.0f, 0.0f, 9.0f, 0.0f), title, compact));
}

void CPrimitiveSymbol::SetGeometry(float x, float y, float width, float height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
}

CSymbolPin CPrimitiveSymbol::MakePin(float column, float y, int type, const CString& label, const CString& hint,
                                     LPCSTR side) const
{
    // The pin keeps the pointer to the type record, and later code reads it without a null test.
    // An unknown type therefore throws here, which also ends the table build in progress.
    const CConnectorType* record = GetConnectorType(static_cast<unsigned int>(type));
    if (!record) {
        CString text;
        text.Format("Symbol %d: %s symbol %d not found", m_typeId, side, type);
        throw CTextException(text);
    }
    return {record, label, hint, column, y};
}

void CPrimitiveSymbol::AddInputConnectorSymbol(float y, int type, const CString& label, const CString& hint)
{
    m_inputPins.push_back(MakePin(0.0f, y, type, label, hint, "input"));
}

void CPrimitiveSymbol::AddOutputConnectorSymbol(float y, int type, const CString& label, const CString& hint)
{
    // With a width of 9 the pin lands in column 7. A later change of width does not move it.
    m_outputPins.push_back(MakePin(m_width - 2.0f, y, type, label, hint, "output"));
}

void CPrimitiveSymbol::AddInputPin(int row, int type, const CString& label, const CString& hint, float gap)
{
    CString pinLabel = label, pinHint = hint;
    // A pin given only a label ends up with that text as its hint and gets no label piece.
    MoveLabelToHint(pinLabel, pinHint);
    // Rows count from 1: row 1 puts the pin at y = 3, row 2 at y = 5. The label piece counts from
    // 0, so a row of 0 would wrap to a huge unsigned number.
    AddInputConnectorSymbol(2.0f * row + 1.0f, type, pinLabel, pinHint);
    if (!pinLabel.IsEmpty())
        AddElement(sefInputLabel | sefLine,
                   std::make_unique<CGOStdPrimitiveInputLabel>(static_cast<unsigned int>(row - 1), pinLabel, gap));
}

void CPrimitiveSymbol::AddOutputPin(int row, int type, const CString& label, const CString& hint, float gap)
{
    CString pinLabel = label, pinHint = hint;
    MoveLabelToHint(pinLabel, pinHint);
    AddOutputConnectorSymbol(2.0f * row + 1.0f, type, pinLabel, pinHint);
    if (!pinLabel.IsEmpty())
        AddElement(sefOutputLabel | sefLine,
                   std::make_unique<CGOStdPrimitiveOutputLabel>(static_cast<unsigned int>(row - 1), pinLabel, gap));
}

void CPrimitiveSymbol::AddInputGroupLabel(int firstRow, int count, const CString& text)
{
    AddElement(sefInputGroupLabel | sefLine,
               std::make_unique<CGOStdPrimitiveInputGroupLabel>(static_cast<unsigned int>(firstRow - 1),
                                                                static_cast<unsigned int>(count), text));
}

void CPrimitiveSymbol::AddOutputGroupLabel(int firstRow, int count, const CString& text)
{
    AddElement(sefOutputGroupLabel | sefLine,
               std::make_unique<CGOStdPrimitiveOutputGroupLabel>(static_cast<unsigned int>(firstRow - 1),
                                                                 static_cast<unsigned int>(count), text));
}

void CPrimitiveSymbol::AddFilledEllipse(const RectF& rect, DWORD colour)
{
    AddElement(sefShape, std::make_unique<CGOEllipseFilled>(rect, colour));
}

void CPrimitiveSymbol::AddFilledRect(const RectF& rect, DWORD colour)
{
    AddElement(sefShape, std::make_unique<CGORectFilled>(rect, colour));
}

void CPrimitiveSymbol::AddFilledRoundRect(const RectF& rect, DWORD colour)
{
    AddElement(sefShape, std::make_unique<CGORoundRectFilled>(rect, colour));
}

void CPrimitiveSymbol::AddLine(const RectF& rect, DWORD colour, float penWidth)
{
    AddElement(sefLine, std::make_unique<CGOLine>(rect, colour, penWidth, Gdiplus::DashStyleSolid));
}

void CPrimitiveSymbol::AddText(const RectF& rect, const CString& text, float size, DWORD colour, int alignment)
{
    auto shape = std::make_unique<CGOSingleLineText>(rect, text, kTextFont, size, colour);
    shape->SetHAlign(alignment);
    AddElement(sefLine, std::move(shape));
}

void CPrimitiveSymbol::SetArea(const RectF& rect, const CString& name)
{
    m_areas[name] = rect;
}

void CPrimitiveSymbol::AddKeyword(const CString& keyword)
{
    if (!keyword.IsEmpty())
        m_keywords.push_back(keyword);
}

bool CPrimitiveSymbol::HasPinOfType(int type) const
{
    // No null test is needed, as MakePin refuses pins without a type record.
    const auto isType = [type](const CSymbolPin& pin) { return pin.type->GetId() == type; };
    return std::any_of(m_inputPins.begin(), m_inputPins.end(), isType)
           || std::any_of(m_outputPins.begin(), m_outputPins.end(), isType);
}

bool CPrimitiveSymbol::HasTag(const CString& tag) const
{
    return std::find(m_tags.begin(), m_tags.end(), tag) != m_tags.end();
}

const RectF* CPrimitiveSymbol::GetArea(const CString& name) const
{
    const auto found = m_areas.find(name);
    // Points at the stored rectangle, so a later SetArea with the same name changes what the
    // caller sees.
    return found == m_areas.end() ? nullptr : &found->second;
}

void CPrimitiveSymbol::CreateInputConnectors(CInst& component) const
{
    // The position in the list becomes the connector's index, so the order in which a builder adds
    // pins matters. Fractions of column and row are cut off by the casts.
    for (std::size_t i = 0; i < m_inputPins.size(); ++i) {
        const CSymbolPin& pin = m_inputPins[i];
        auto input = std::make_unique<CConnectorIn>(&component, static_cast<int>(i), static_cast<short>(pin.column),
                                                    static_cast<short>(pin.row));
        // The type is set before the move, after which this pointer is empty.
        input->SetType(pin.type->GetId());
        component.AddInput(std::move(input));
    }
}

void CPrimitiveSymbol::CreateOutputConnectors(CInst& component) const
{
    for (std::size_t i = 0; i < m_outputPins.size(); ++i) {
        const CSymbolPin& pin = m_outputPins[i];
        auto output = std::make_unique<CConnectorOut>(&component, static_cast<int>(i), static_cast<short>(pin.column),
                                                      static_cast<short>(pin.row));
        output->SetType(pin.type->GetId());
        component.AddOutput(std::move(output));
    }
}

void CPrimitiveSymbol::DrawElements(Gdiplus::Graphics& g, float zoom, float x, float y, bool shadowPass) const
{
    const PointF offset(x, y);
    // Pieces are drawn in the order they were added, so the background has to come before whatever
    // lies on it.
    for (const Element& element : m_elements) {
        // Pieces flagged sefLine, such as the title, are painted normally even in the shadow pass.
        if (shadowPass && !(element.first & sefLine))
            element.second->DrawShadow(&g, zoom, &offset);
        else
            element.second->Paint(&g, zoom, &offset);
    }
}

// ---- The table ------------------------------------------------------------------

CPrimitiveSymbol* GetPrimitiveSymbol(unsigned int typeId)
{
    // A negative id converted to unsigned becomes huge and fails the upper test. Bad ids return
    // before the table is built.
    if (typeId < 1 || typeId >= static_cast<unsigned int>(kPrimitiveSymbolSlots))
        return nullptr;
    EnsureBuilt();
    // Null when no builder filled the slot. The table keeps ownership.
    return Table()[typeId].get();
}

void BuildPrimitiveSymbolTable(PrimitiveSymbolTable& table)
{
    // Clears what a build that threw halfway may have left behind.
    for (auto& slot : table)
        slot.reset();
    // The measuring context: a graphics on a 10 x 10 pixel bitmap, made in
    // the editor only.
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    // Declared after the bitmap so that it is destroyed first, while the bitmap it draws on still
    // exists. Outside the editor the builders receive null.
    std::unique_ptr<Gdiplus::Graphics> context;
    if (InEditor()) {
        bitmap = std::make_unique<Gdiplus::Bitmap>(10, 10, Gdiplus::PixelFormat32bppPARGB);
        context = std::make_unique<Gdiplus::Graphics>(bitmap.get());
    }
    BuildPrimitiveSymbols1(table, context.get());
    BuildPrimitiveSymbols2(table, context.get());
    BuildPrimitiveSymbols3(table, context.get());
    BuildViewSymbols(table, context.get());
    BuildDrawingValueSymbols(table, context.get());
    BuildPanelServiceSymbols(table, context.get());
    BuildPhidgetsSymbols(table, context.get());
}

CPrimitiveSymbol& CreatePrimitiveSymbol(PrimitiveSymbolTable& table, int typeId)
{
    if (typeId < 0 || typeId >= kPrimitiveSymbolSlots)
        throw CTextException("Symbols array is too small");
    // Replaces and destroys any symbol already in the slot, so earlier pointers to it become
    // invalid.
    table[typeId] = std::make_unique<CPrimitiveSymbol>(typeId);
    return *table[typeId];
}

CPrimitiveSymbol& CreatePrimitiveSymbol(int typeId)
{
    // Building first matters: a build started afterwards would reset all slots and delete the new
    // symbol.
    EnsureBuilt();
    return CreatePrimitiveSymbol(Table(), typeId);
}
