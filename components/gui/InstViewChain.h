#pragma once

// The view components that shape or report a view without painting on it:
// the view's area as an Area (420) or as a width and a height (421), the
// resize of the panel behind the view (12), a scaled view (1109), a
// sub-view at an offset (84) and a view whose drawing is kept in a bitmap
// (609). Everything they do runs on the GUI thread inside draws, mouse
// events and area queries; triggers run on the thread that delivers them.

#include "model/GuiItemTransform.h"
#include "model/Inst.h"
#include "model/InstViewBase.h"

#include <memory>

// The view's area with its position at the origin.
class CInstViewArea : public CInst {
public:
    CInstViewArea(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    RectF* R2L_GetArea(int id, short index) override;
    void L2R_ViewAreaChanged(int id, short index) override;

private:
    RectF m_area; // the last answer
};

// The view's width (output 0) and height (output 1); 0 without a view.
class CInstViewSize : public CInst {
public:
    CInstViewSize(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    float R2L_GetFloat(int id, short index) override;
    void L2R_ViewAreaChanged(int id, short index) override;
};

// A trigger on input 3 gives the panel behind the view the width and
// height of inputs 1 and 2.
class CInstViewResize : public CInstViewBase {
public:
    CInstViewResize(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    void L2R_TriggerId(int id, short index) override;
    // Linking an input never resizes.
    bool IsInputActive(int index) override;
};

// A view component that moves or scales the views below it: the GUI
// items collected through it carry it as their next transform.
class CInstViewTransform : public CInstViewBase, public IGuiItemTransform {
public:
    using CInstViewBase::CInstViewBase;
    void L2R_GetGuiItems(int id, CGuiItemList* items, short index) override;
};

// The views below see the view scaled by |input 1| (1 when that is 0).
class CInstViewScale : public CInstViewTransform {
public:
    CInstViewScale(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                  const RectF* update) override;
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    CHitRecord* L2R_GetMousePositionInfo(int id, const PointF& point, short index) override;
    RectF* R2L_GetViewArea(int id, short index) override;
    CWndArea* R2L_GetWndArea(int id, const RectF& area, float scale, short index) override;
    void R2L_RedrawArea(int id, const RectF& area, short index) override;
    void L2R_TriggerId(int id, short index) override;
    RectF ToParent(const RectF& child) override;
    RectF ToChild(const RectF& parent) override;

private:
    float Factor();

    RectF m_area; // the last view area answered
};

// The views below see a sub-view whose origin lies at (input 1, input 2)
// of the view, limited to the width and height of inputs 3 and 4 while
// those are linked.
class CInstViewSection : public CInstViewTransform {
public:
    CInstViewSection(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                  const RectF* update) override;
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    CHitRecord* L2R_GetMousePositionInfo(int id, const PointF& point, short index) override;
    RectF* R2L_GetViewArea(int id, short index) override;
    CWndArea* R2L_GetWndArea(int id, const RectF& area, float scale, short index) override;
    void R2L_RedrawArea(int id, const RectF& area, short index) override;
    // With both limits linked a full redraw of the views below asks for
    // the section's box only.
    void R2L_Redraw(int id, short index) override;
    void L2R_TriggerId(int /*id*/, short /*index*/) override {}
    RectF ToParent(const RectF& child) override;
    RectF ToChild(const RectF& parent) override;

private:
    struct Placement {
        float x, y;
        bool limitWidth, limitHeight;
        float width, height;
    };
    Placement Read(int id);
    // The rectangle moved by the offset and cut to the limits.
    static RectF ToParent(const Placement& p, const RectF& child);

    RectF m_area; // the last view area answered
};

// The views below are drawn once per zoom into a bitmap, which later draws
// replay, until a trigger on input 1, a view-area change or a redraw
// request from below discards it.
class CInstViewCache : public CInstViewBase {
public:
    CInstViewCache(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstViewCache() override;
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                  const RectF* update) override;
    void L2R_TriggerId(int id, short index) override;
    void L2R_ViewAreaChanged(int id, short index) override;
    void R2L_Redraw(int id, short index) override;
    void R2L_RedrawArea(int id, const RectF& area, short index) override;
    // Drawing layer only (tests): the cached picture, null without one.
    const Gdiplus::Bitmap* GetCachedBitmap() const { return m_bitmap.get(); }

private:
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
    float m_zoom = 0.0f; // the zoom the bitmap was drawn at
};
