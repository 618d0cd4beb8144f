#pragma once

// Primitive symbols: one shared record per component type id with the
// type's title, geometry (grid units, relative to the component's position),
// type flags and pins. A component builds one connector per pin.
//
// Minimal record: the pins, geometry, title and flags that components and
// connectors read. The symbol builders, drawing elements, named areas,
// keywords, tags and layout come with the symbol-record work.

#include "model/InstTypes.h"

#include <memory>
#include <vector>

class CConnectorType;

struct CSymbolPin {
    const CConnectorType* type; // never null
    CString label;
    CString hint;
    float column; // x offset in grid units
    float row;    // y offset in grid units
};

class CPrimitiveSymbol {
public:
    enum TypeFlags : DWORD { tfSuperseded = 8 };

    explicit CPrimitiveSymbol(int typeId) : m_typeId(typeId) {}
    virtual ~CPrimitiveSymbol() = default;

    int GetTypeId() const { return m_typeId; }
    CString GetTitle() const { return m_title; }
    void SetTitleText(const CString& title) { m_title = title; }
    void SetGeometry(float x, float y, float width, float height);
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    DWORD GetFlags() const { return m_flags; }
    void AddFlags(DWORD bits) { m_flags |= bits; }

    // Pins at an explicit y; an unknown connector type id is refused with a
    // CTextException (a pin's type is never null).
    void AddInputConnectorSymbol(float y, int type, const CString& label, const CString& hint);
    void AddOutputConnectorSymbol(float y, int type, const CString& label, const CString& hint);
    // Pins by row r (1, 2, ...) at y = 2r + 1; an empty hint takes the label.
    void AddInputPin(int row, int type, const CString& label, const CString& hint = CString());
    void AddOutputPin(int row, int type, const CString& label, const CString& hint = CString());

    const std::vector<CSymbolPin>& GetInputPins() const { return m_inputPins; }
    const std::vector<CSymbolPin>& GetOutputPins() const { return m_outputPins; }
    bool HasPinOfType(int type) const;

    // One connector per pin, offsets truncated towards zero, typed like the pin.
    void CreateInputConnectors(CInst& component) const;
    void CreateOutputConnectors(CInst& component) const;

private:
    int m_typeId;
    CString m_title;
    float m_x = 0.0f, m_y = 0.0f, m_width = 0.0f, m_height = 0.0f;
    DWORD m_flags = 0;
    std::vector<CSymbolPin> m_inputPins;
    std::vector<CSymbolPin> m_outputPins;
};

inline constexpr int kPrimitiveSymbolSlots = 1200;

// The record of a type id; null for 0, above 1199 or an empty slot.
CPrimitiveSymbol* GetPrimitiveSymbol(unsigned int typeId);
// A new empty record in the slot of typeId, replacing any record there;
// throws CTextException "Symbols array is too small" outside 0..1199.
CPrimitiveSymbol& CreatePrimitiveSymbol(int typeId);
