#pragma once

// The components that reach beyond a single view: the window background of
// an exported program (1055), its zoom (557), closing (1067) and full screen
// (485) requests to the application's window, showing and hiding the mouse
// cursor (329), whether a key is held (253), and a trigger button drawn on
// the component's own symbol (17). GUI thread only.

#include "engine/PluginExport.h"
#include "model/HitRecord.h"
#include "model/Inst.h"
#include "model/InstProperty.h"
#include "platform/Geometry.h"
#include "platform/GdiplusTypes.h"

class CInstExeBackCol : public CInst, public IExportedBackground {
public:
    using CInst::CInst;
    DWORD GetBackgroundColour() const override { return m_colour; }
    void L2R_TriggerId(int id, short index) override;
    // Red, green and blue bytes; the alpha is not kept.
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    Gdiplus::ARGB GetColour() const { return m_colour; }

private:
    Gdiplus::ARGB m_colour = 0xFFFFFFFF;
};

class CInstExeZoom : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;
    // The zoom factor of a zoom index: 0.25 to 2.0 for 0 to 6, else 0.
    static float FactorOf(int index);
};

class CInstFocusMode : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;
};

class CInstFullScreen : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;
};

// Every component shares one record of whether it has hidden the cursor,
// so that the system's display count moves at most once each way whatever
// the number of components.
class CInstShowCursor : public CInst {
public:
    CInstShowCursor(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    void L2R_TriggerId(int id, short index) override;

private:
    POINT m_saved{0, 0}; // where the cursor was when this component hid it
    bool m_restore = false;
};

class CInstIsKeyPressed : public CInst {
public:
    using CInst::CInst;
    bool R2L_GetBoolean(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    // The virtual key a key text names: a positive number is the code itself,
    // texts with CTRL, CONTROL, SHIFT or ALT the modifier, else the key that
    // types the first (upper-cased) character without Shift; 0 for none.
    static int VirtualKeyOf(const CString& text);
};

class CInstButtonTrigger : public CInstProperty {
public:
    using CInstProperty::CInstProperty;
    CHitRecord* HitTestItem(const PointF& point) override;
    void OnItemClick(CViewMouseEvent& event) override;
    void CreatePropertyGui() override;
    void OnPropertyChanged(int id, int index) override;
    void LoadData(CArchive& ar, WORD version) override;

private:
    CHitRecord m_item; // item -1, no hint
};
