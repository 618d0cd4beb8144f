#pragma once

// CInstCustomPrimitive: a module whose inside is a built-in module (a
// MODULE resource) and which looks and saves like a primitive: it draws
// its symbol, lays its connectors out as the symbol's pins, has no label
// of its own, and its record is a plain component record (the inside comes
// from the resource every time and is never saved). Built-in modules that
// show a front panel are not drawn by it; none of those it is made from
// has one.

#include "model/InstCustom.h"

class CInstCustomPrimitive : public CInstCustom {
public:
    // Throws a CTextException when the resource is missing or damaged.
    CInstCustomPrimitive(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, int resourceId);

    void Load(CArchive& ar, WORD version) override { CInst::Load(ar, version); }
    void Save(CArchive& ar) override { CInst::Save(ar); }
    CInst* Duplicate(CInstCustom* target) override { return CInst::Duplicate(target); }
    RectF GetRect(float zoom) override { return CInst::GetRect(zoom); }
    RectF GetLabelRect(const PointF& position) override { return CInst::GetLabelRect(position); }
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override
    {
        CInst::DrawAt(g, position, zoom, value);
    }
    bool CanResize() override { return false; }
    // The module's order of ports; then input i at (0, 2i + 3) and output i
    // at (symbol width - 2, 2i + 3), where a primitive's pin rows are.
    void SortPorts() override;
};
