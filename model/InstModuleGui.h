#pragma once

// CInstModuleGui: the root of a module's panel. A front-panel port (1191)
// or a properties-panel port (1192) sits inside the module; its View output
// leads to the panel's views and its View input towards the parent level.
// The port keeps the geometry of the module's body while the module shows
// the panel: the body size, where the panel sits on the body (the body
// rectangle, whose edges may follow the body's edges) and where it sits in
// the parent's panel.
//
// CInstModuleGuiSupersed (16 front panel, 400 properties panel) is the
// older form with Float pins for the panel's position and size.
//
// All geometry is in grid units.

#include "model/Inst.h"

#include <optional>

class CInstModuleGui : public CInst {
public:
    static constexpr short kFrontPanelTypeId = 1191;
    static constexpr short kPropertiesTypeId = 1192;

    // Edge flags: which edges of the body rectangle follow the body's edges.
    enum EdgeFlags : BYTE { efLeft = 1, efTop = 2, efRight = 4, efBottom = 8, efAll = 15 };

    CInstModuleGui(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstModuleGui() override;
    // The factory's creation function: a new port announces itself to its
    // module. Ports of the hidden port sets are built without it.
    static std::unique_ptr<CInst> Create(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void DetachLinks() override;
    void AttachLinks() override;
    RectF* R2L_GetViewArea(int id, short index) override;

    // ---- The panel's view chain --------------------------------------------------
    // Waves from the parent level arrive at input 0 in the parent panel's
    // coordinates and leave over output 0 in this panel's, each wave once;
    // requests of the panel's views go up through input 0 moved back into
    // the parent's coordinates. A disabled port passes nothing down.
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                  const RectF* update) override;
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    CHitRecord* L2R_GetMousePositionInfo(int id, const PointF& point, short index) override;
    void L2R_GetWirelessOuts(int id, InstList& transmitters, short index) override;
    void R2L_SetCapture(int id, CLink* link, short index) override;
    void R2L_ReleaseCapture(int id, short index) override;
    void R2L_Redraw(int id, short index) override;
    void R2L_RedrawArea(int id, const RectF& area, short index) override;
    // A click on the module's body in the schematic (grid units of the
    // module's parent) reaches the panel's views in panel coordinates.
    void OnItemClick(CViewMouseEvent& event) override;
    bool IsPointInGui(const PointF& point, int value) override;
    // Draws the panel on the module's body with its top-left corner at grid
    // point (x, y); clip (pixels, relative to that corner) limits it.
    void DrawPanel(float x, float y, Gdiplus::Graphics& g, float scale, const RectF* clip);
    CInstModuleGui* R2L_GetModuleGui(int /*id*/, short /*index*/) override { return this; }

    virtual bool IsPropertiesPanel();
    virtual bool IsMouseMoveEnabled();
    virtual bool HasTitleFrame();
    bool IsViewUnlinked();
    // Sets the body rectangle to the values rounded to whole units and keeps
    // it on the body; with notify the edge flags follow the new rectangle.
    void SetArea(float left, float top, float width, float height, bool notify);
    // Lets the edges that follow the body's right and bottom edges reach them.
    void FitToModule();

    // The panel's place in the parent panel; zeros outside a module.
    RectF GetViewArea();
    RectF GetArea() const { return m_area; }
    float GetBodyWidth() const { return m_bodyWidth; }
    float GetBodyHeight() const { return m_bodyHeight; }
    void SetBodySize(float width, float height);
    BYTE GetEdgeFlags() const { return m_edgeFlags; }
    bool TestFlag(BYTE mask) const { return (m_anchorFlags & mask) != 0; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    void SetMouseMoveDefault(bool enabled) { m_mouseMoveDefault = enabled; }
    PointF GetPanelPosition() const { return PointF(m_panelX, m_panelY); }
    void SetPanelPosition(float x, float y)
    {
        m_panelX = x;
        m_panelY = y;
    }

protected:
    // Reads a Boolean input with a fresh run-time id; false without it.
    bool PullBoolean(short index);
    // The Boolean at that input, or the mouse-move default while it is unlinked.
    bool MouseMovesFrom(short index);

private:
    // False for a repeated wave (with an engine), which is then recorded.
    bool TakeWave(int id);
    // The event's point moved into panel coordinates while it passes on.
    void PassMouseEvent(int id, CViewMouseEvent& event, const PointF& origin);

private:
    void ClampArea();
    void UpdateEdgeFlags();
    float MinimumLeft();
    float MinimumTop();
    float MaximumRight();
    float MaximumBottom();

    int m_lastId = -1;
    CLink* m_capturingLink = nullptr; // borrowed: the link over which a view captured the mouse
    RectF m_viewArea;
    float m_bodyWidth;
    float m_bodyHeight;
    bool m_enabled = true;
    bool m_mouseMoveDefault = false;
    BYTE m_edgeFlags = efAll;
    BYTE m_anchorFlags = 0;
    RectF m_area{1.0f, 1.0f, 2.0f, 1.0f};
    std::optional<RectF> m_anchorArea; // relative to the parent panel's right and bottom edges
    float m_panelX = 0.0f;
    float m_panelY = 0.0f;
};

class CInstModuleGuiSupersed : public CInstModuleGui {
public:
    static constexpr short kFrontPanelTypeId = 16;
    static constexpr short kPropertiesTypeId = 400;

    CInstModuleGuiSupersed(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    float R2L_GetFloat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    bool IsPropertiesPanel() override;
    bool IsMouseMoveEnabled() override;
    bool HasTitleFrame() override;
};
