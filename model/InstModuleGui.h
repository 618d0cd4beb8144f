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
#include "model/SchematicControlArea.h"

#include <memory>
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
    // Once per wave, while enabled, the port appends itself.
    void L2R_GetGuiItems(int id, CGuiItemList* items, short index) override;
    void R2L_SetCapture(int id, CLink* link, short index) override;
    void R2L_ReleaseCapture(int id, short index) override;
    void R2L_Redraw(int id, short index) override;
    void R2L_RedrawArea(int id, const RectF& area, short index) override;
    // Where a rectangle of the panel (grid units) lies in the window: asked
    // of the parent panel first, unless this port took the mouse; the
    // port itself answers when its module lies directly in the module the
    // window shows.
    CWndArea* R2L_GetWndArea(int id, const RectF& area, float scale, short index) override;
    // A click on the module's body in the schematic (grid units of the
    // module's parent) reaches the panel's views in panel coordinates.
    void OnItemClick(CViewMouseEvent& event) override;
    bool IsPointInGui(const PointF& point, int value) override;
    // Draws the panel on the module's body with its top-left corner at grid
    // point (x, y); clip (pixels, relative to that corner) limits it. With
    // useBitmap the panel is drawn into the port's cached picture first,
    // which a plug-in keeps only for panels of the modules its window shows.
    void DrawPanel(float x, float y, Gdiplus::Graphics& g, float scale, const RectF* clip, bool useBitmap = false);
    Gdiplus::Bitmap* GetCachedBitmap() const { return m_bitmap.get(); }
    CInstModuleGui* R2L_GetModuleGui(int /*id*/, short /*index*/) override { return this; }

    virtual bool IsPropertiesPanel();
    virtual bool IsMouseMoveEnabled();
    virtual bool HasTitleFrame();
    bool IsViewUnlinked();
    // The GUI items below the panel (a fresh wave over the View output);
    // true when there are any.
    bool CollectViews(CGuiItemList& items);
    // Sets the body rectangle to the values rounded to whole units and keeps
    // it on the body; with notify the edge flags follow the new rectangle.
    virtual void SetArea(float left, float top, float width, float height, bool notify);
    // Lets the edges that follow the body's right and bottom edges reach
    // them; true when an edge follows (the area was refitted).
    virtual bool FitToModule();

    // The panel's place in the parent panel; zeros outside a module.
    RectF GetViewArea();
    // Places the panel in the parent panel and lets the module's body
    // follow; with notify the anchors are taken again, without it the
    // editor window follows the panel's size.
    void SetViewArea(bool notify, const RectF& area);
    // Anchor flags (the efLeft ... efBottom bits): the panel's edges that
    // follow the parent panel's right or bottom edge. With recompute the
    // anchors are taken from where the panel lies in the parent now.
    void SetFlag(bool recompute, BYTE mask, bool on);
    const std::optional<RectF>& GetAnchorArea() const { return m_anchorArea; }
    // Where the panel lies on its module's body and in the parent panel,
    // with the body's size, the edges that follow the body's edges and the
    // anchors: all that placing the panel or switching its anchors changes.
    struct Placement {
        PointF panel;
        SizeF body;
        RectF area;
        BYTE edgeFlags = efAll;
        BYTE anchorFlags = 0;
        std::optional<RectF> anchorArea;
    };
    Placement GetPlacement() const;
    // Gives back a placement taken before, as an undone placement does, and
    // lays the module out on the body again.
    void SetPlacement(const Placement& placement);
    // The parent panel changed its size: anchored edges follow it.
    void L2R_ViewAreaChanged(int id, short index) override;
    RectF GetArea() const { return m_area; }
    float GetBodyWidth() const { return m_bodyWidth; }
    float GetBodyHeight() const { return m_bodyHeight; }
    void SetBodySize(float width, float height);
    BYTE GetEdgeFlags() const { return m_edgeFlags; }
    // Sets or clears edge flags without laying the panel out again.
    void SetEdgeFlags(BYTE mask, bool on) { m_edgeFlags = on ? (m_edgeFlags | mask) : (m_edgeFlags & ~mask); }
    // The area the panel's contents occupy, when the panel keeps one.
    const std::optional<RectF>& GetClientArea() const { return m_clientArea; }
    void SetClientArea(const std::optional<RectF>& area) { m_clientArea = area; }
    bool TestFlag(BYTE mask) const { return (m_anchorFlags & mask) != 0; }
    bool IsEnabled() const { return m_enabled; }
    // Whether the panel shows itself: a disabled port draws nothing.
    bool IsGuiVisible() const { return m_enabled; }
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
    // Draws the panel into a new cached picture at the scale.
    void RenderBitmap(float scale);
    // Whether the cached picture is missing or may show something else than
    // the panel at the scale: a view asked for a redraw since, or the scale
    // or the panel's size changed.
    bool IsPictureStale(float scale) const;
    // Sends a view-area change to the panel's views when the panel's size
    // differs from before, unless the schematic is loading.
    void TellViewsIfResized(const RectF& before);

private:
    void ClampArea();
    void UpdateEdgeFlags();
    // The parent panel's view area, asked through the View input.
    std::optional<RectF> ParentArea();
    void TakeAnchors();
    float MinimumLeft();
    float MinimumTop();
    float MaximumRight();
    float MaximumBottom();

    int m_lastId = -1;
    CLink* m_capturingLink = nullptr; // borrowed: the link over which a view captured the mouse
    RectF m_viewArea;
    CSchematicControlArea m_wndArea{this};
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
    bool m_pictureStale = true;
    float m_pictureScale = 0.0f;
    SizeF m_pictureSize; // the panel's size in units when the picture was drawn
    float m_bodyWidth;
    float m_bodyHeight;
    bool m_enabled = true;
    bool m_mouseMoveDefault = false;
    BYTE m_edgeFlags = efAll;
    BYTE m_anchorFlags = 0;
    RectF m_area{1.0f, 1.0f, 2.0f, 1.0f};
    std::optional<RectF> m_anchorArea; // relative to the parent panel's right and bottom edges
    std::optional<RectF> m_clientArea;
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
    // Both fire the width and then the height output once the schematic
    // has loaded: SetArea with notify, FitToModule when it refitted.
    void SetArea(float left, float top, float width, float height, bool notify) override;
    bool FitToModule() override;

private:
    void FireSize();
};
