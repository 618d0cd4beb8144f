#pragma once

// CInstBusBase: what the bus group and the bus end share: the item names
// read from input 0 (parsed on first use and again when input 0 is
// triggered), a width of at least the symbol's width minus 2 with the
// outputs on its right edge, and the record of an item count and the width.

#include "model/Inst.h"

class CInstBusBase : public CInst {
public:
    CInstBusBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    // Drops a names change still waiting for the GUI thread (DrawnPinChange.h).
    ~CInstBusBase() override;

    RectF GetLabelRect(const PointF& position) override;
    // Every output gets its index and sits on the new right edge.
    void Resize(float width, float height) override;
    bool CanResize() override { return true; }

    const StringArray& GetItemNames();
    float GetWidth() const { return m_width; }

protected:
    // The item count (one byte) and, from file version 91, the width,
    // raised to the symbol's width minus 2.
    BYTE LoadCountAndWidth(CArchive& ar, WORD version);
    void SaveCountAndWidth(CArchive& ar, int count);
    void EnsureParsed();
    // Reads the names from input 0 with an id of its own.
    virtual void Parse();
    void PlaceOutputs();

    StringArray m_names;
    bool m_parsed = false;
    float m_width;

private:
    float MinimumWidth() const;
};
