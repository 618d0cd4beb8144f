/*
 * Keeps a table of shared symbol records and builds a component's connectors from the pins of its
 * record. A record is made by CreatePrimitiveSymbol, given its geometry and then its pins; the
 * geometry has to come before the output pins, whose column is worked out from the width at the
 * time they are added. MakePin turns a connector type id into its record, and the pin functions
 * all go through it.
 */
#include "model/PrimitiveSymbol.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/Inst.h"
#include "platform/TextException.h"

#include <algorithm>
#include <array>

namespace {

std::array<std::unique_ptr<CPrimitiveSymbol>, kPrimitiveSymbolSlots>& SymbolTable()
{
    // Built on the first call, so the table is ready however early a symbol is registered. Its
    // slots start out null.
    static std::array<std::unique_ptr<CPrimitiveSymbol>, kPrimitiveSymbolSlots> table;
    return table;
}

CSymbolPin MakePin(float column, float y, int type, const CString& label, const CString& hint)
{
    const CConnectorType* record = GetConnectorType(static_cast<unsigned int>(type));
    if (!record) {
        CString text;
        text.Format("Symbol pin: connector type %d does not exist", type);
        // Throwing here is what lets HasPinOfType and the connector builders use pin.type without
        // a null test.
        throw CTextException(text);
    }
    return {record, label, hint, column, y};
}

// An empty hint takes the label, which is then left empty.
void MoveLabelToHint(CString& label, CString& hint)
{
    if (hint.IsEmpty()) {
        hint = label;
        label.Empty();
    }
}

} // namespace

void CPrimitiveSymbol::SetGeometry(float x, float y, float width, float height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
}

void CPrimitiveSymbol::AddInputConnectorSymbol(float y, int type, const CString& label, const CString& hint)
{
    m_inputPins.push_back(MakePin(0.0f, y, type, label, hint));
}

void CPrimitiveSymbol::AddOutputConnectorSymbol(float y, int type, const CString& label, const CString& hint)
{
    // A width of 10 puts the pin at column 8. A later SetGeometry does not move pins already
    // added.
    m_outputPins.push_back(MakePin(m_width - 2.0f, y, type, label, hint));
}

void CPrimitiveSymbol::AddInputPin(int row, int type, const CString& label, const CString& hint)
{
    CString pinLabel = label, pinHint = hint;
    MoveLabelToHint(pinLabel, pinHint);
    // Row 1 lands at y = 3, row 2 at y = 5.
    AddInputConnectorSymbol(2.0f * row + 1.0f, type, pinLabel, pinHint);
}

void CPrimitiveSymbol::AddOutputPin(int row, int type, const CString& label, const CString& hint)
{
    CString pinLabel = label, pinHint = hint;
    MoveLabelToHint(pinLabel, pinHint);
    AddOutputConnectorSymbol(2.0f * row + 1.0f, type, pinLabel, pinHint);
}

bool CPrimitiveSymbol::HasPinOfType(int type) const
{
    const auto isType = [type](const CSymbolPin& pin) { return pin.type->GetId() == type; };
    return std::any_of(m_inputPins.begin(), m_inputPins.end(), isType) ||
           std::any_of(m_outputPins.begin(), m_outputPins.end(), isType);
}

void CPrimitiveSymbol::CreateInputConnectors(CInst& component) const
{
    for (std::size_t i = 0; i < m_inputPins.size(); ++i) {
        const CSymbolPin& pin = m_inputPins[i];
        // The pin's place in the list becomes the connector's index, so the order of adding pins
        // is the order of the inputs. The casts drop fractions: a row of 3.5 becomes 3.
        auto input = std::make_unique<CConnectorIn>(&component, static_cast<int>(i), static_cast<short>(pin.column),
                                                    static_cast<short>(pin.row));
        input->SetType(pin.type->GetId());
        component.AddInput(std::move(input));
    }
}

void CPrimitiveSymbol::CreateOutputConnectors(CInst& component) const
{
    for (std::size_t i = 0; i < m_outputPins.size(); ++i) {
        const CSymbolPin& pin = m_outputPins[i];
        auto output = std::make_unique<CConnectorOut>(&component, static_cast<int>(i),
                                                      static_cast<short>(pin.column), static_cast<short>(pin.row));
        output->SetType(pin.type->GetId());
        component.AddOutput(std::move(output));
    }
}

CPrimitiveSymbol* GetPrimitiveSymbol(unsigned int typeId)
{
    // Slot 0 can be filled by CreatePrimitiveSymbol but is not handed out here.
    if (typeId < 1 || typeId >= static_cast<unsigned int>(kPrimitiveSymbolSlots))
        return nullptr;
    return SymbolTable()[typeId].get();
}

CPrimitiveSymbol& CreatePrimitiveSymbol(int typeId)
{
    if (typeId < 0 || typeId >= kPrimitiveSymbolSlots)
        throw CTextException("Symbols array is too small");
    // The old record is destroyed here, so pointers and references to it must not be kept across
    // this call.
    SymbolTable()[typeId] = std::make_unique<CPrimitiveSymbol>(typeId);
    return *SymbolTable()[typeId];
}
