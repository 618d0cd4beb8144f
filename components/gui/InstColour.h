#pragma once

// The colour component (403): one ARGB colour that the user edits in the
// schematic (a swatch that opens the colour chooser and an alpha slider
// dragged with the mouse), that a trigger at its input sets from the
// linked colour, and that its property panel edits. Edits made in the
// schematic are undoable state changes of the schematic window; the drag
// sends no trigger until it ends.
//
// GUI thread only: triggers, pulls for drawing, mouse events and the
// chooser's answer.

#include "model/HitRecord.h"
#include "model/InstProperty.h"
#include "model/StateData.h"
#include "platform/GdiplusTypes.h"

#include <memory>

class CColorEditStateData : public CStateData {
public:
    explicit CColorEditStateData(Gdiplus::ARGB colour) : colour(colour) {}
    std::unique_ptr<CStateData> Clone() const override { return std::make_unique<CColorEditStateData>(*this); }

    Gdiplus::ARGB colour;
};

class CInstColor : public CInstProperty {
public:
    static constexpr short kTypeId = 403;
    static constexpr int kPanelResource = 4001;
    // The swatch and the slider's hit areas, in grid units from the
    // component's corner: right and bottom edges excluded.
    static constexpr RectF kSwatchArea{1.375f, 2.0f, 2.25f, 2.0f};
    static constexpr RectF kSliderArea{0.375f, 4.5f, 4.25f, 1.25f};

    CInstColor(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstColor() override;

    Gdiplus::Color* R2L_GetColor(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void OnPropertyChanged(int id, int index) override;
    void CreatePropertyGui() override;
    CStateData* GetData() override;
    void SetData(CStateData* data) override;
    CHitRecord* HitTestItem(const PointF& point) override;
    void OnItemClick(CViewMouseEvent& event) override;
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;
    // The property-component header, then alpha, red, green and blue bytes.
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;

    Gdiplus::ARGB GetColour() const { return m_colour.GetValue(); }
    bool IsDragging() const { return m_dragging; }
    // The alpha that a drag from startAlpha by dx grid units gives: forty
    // steps a grid unit, clamped to 0-255.
    static int DraggedAlpha(int startAlpha, float dx);

private:
    void RedrawIfOnView();
    void TellPanel();

    Gdiplus::Color m_colour{0xFF000000};
    int m_lastPanelId = 0;
    CHitRecord m_hit;
    PointF m_dragStart;
    Gdiplus::ARGB m_dragStartColour = 0xFF000000;
    bool m_dragging = false;
    // Lives as long as the component: the chooser's answer checks it, so a
    // component deleted while its chooser is open takes no answer.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
