#pragma once

// A view for panel schematics: it fills the panel it is drawn into (the
// view area of its View input) in one colour and marks the grid square of
// the last left press it received, in its own grid units, so a screenshot
// shows where a click arrived.

#include "model/Inst.h"
#include "platform/GdiplusTypes.h"

#include <optional>

class CTestPanelView : public CInst {
public:
    static constexpr short kTypeId = 972;
    static constexpr Gdiplus::ARGB kFill = 0xFF3060C0;
    static constexpr Gdiplus::ARGB kMark = 0xFFFFD000;

    CTestPanelView(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                  const RectF* update) override;
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;

private:
    std::optional<PointF> m_press;
};
