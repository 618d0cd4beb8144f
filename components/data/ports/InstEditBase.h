#pragma once

// CInstEditBase: the base of the single-line edit boxes: a text shown in
// the schematic, an output that fires on every change, and a property
// panel of its own (the edit box panel). Its width follows the user's
// resizing; redraws are deferred to the engine's polled items while the
// engine defers redraws.
//
// A left press on the edit area opens an in-place edit (CKvEdit) over it
// in the engine's schematic window: every keystroke reaches the box's text
// and fires the output; the end of the edit is reported to the window as
// the edit-change notification (EditChangeNotification.h), from which the editor
// records the change for undo.

#include "engine/TimerCallback.h"
#include "model/InstProperty.h"
#include "model/HitRecord.h"
#include "model/StateData.h"

class CKvEdit;

// The undoable state of an edit box: its text.
class CEditBaseStateData : public CStateData {
public:
    explicit CEditBaseStateData(const CString& value) : text(value) {}
    std::unique_ptr<CStateData> Clone() const override { return std::make_unique<CEditBaseStateData>(*this); }
    CString text;
};

class CInstEditBase : public CInstProperty, public ITimerCallback {
public:
    static constexpr int kPanelResource = 4000;
    static constexpr float kDefaultEditWidth = 10.0f;
    static constexpr UINT kEditControlId = 1;
    static constexpr int kEditFontId = 25;
    static constexpr DWORD kBodyColour = 0xFF006000;

    CInstEditBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstEditBase() override;

    // Edit width (after file version 3), open byte (after 52), link byte
    // and record (after 53).
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void OnRemoved() override;
    RectF GetRect(float zoom) override;
    RectF GetLabelRect(const PointF& position) override;
    bool IsEditBase() override { return true; }
    // Takes the state's text and fires.
    void SetData(CStateData* data) override;
    CStateData* GetData() override;
    // A left press opens the in-place edit.
    void OnItemClick(CViewMouseEvent& event) override;
    // Points in the edit area (grid units, relative to the component).
    CHitRecord* HitTestItem(const PointF& point) override;
    void ApplyEdit() override { LayoutEditArea(); }
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;
    void CreatePropertyGui() override;
    // The edit width is the width less 4, at least 1; the outputs move to
    // its right edge.
    void Resize(float width, float height) override;
    bool CanResize() override { return true; }

    // Opens the in-place edit over the symbol's edit area in the engine's
    // schematic window, with the text selected; nothing without an edit
    // area or a window, or while an edit is open.
    virtual void LayoutEditArea();
    // Triggers output 0 with a new id, unless the component itself is
    // changing its text (busy).
    virtual void FireOutput();
    // Applies the text: here it fires; a box that reads its text as a value
    // reads it first.
    virtual void ApplyText() { FireOutput(); }

    // ---- Calls of the in-place edit ---------------------------------------------
    // The text changed: the box takes it and applies it.
    virtual void OnEditChanged();
    // The edit ended: the schematic window hears of it.
    void ApplyEditText(const CString& oldText, const CString& newText, bool byTab, bool byClick);
    void ForgetInPlaceEdit(CKvEdit* edit);
    CKvEdit* GetInPlaceEdit() const { return m_edit; }

    // A redraw now, or at the engine's next poll while redraws are deferred.
    void RequestRedraw();
    bool OnTimer() override;

    const CString& GetText() const { return m_text; }
    void SetText(const CString& text) { m_text = text; }
    float GetEditWidth() const { return m_editWidth; }
    int GetLastFiredId() const { return m_lastFiredId; }
    void SetBusy(bool busy) { m_busy = busy; }
    bool IsBusy() const { return m_busy; }

protected:
    // The edit area's rectangle in grid units, relative to the component, or none.
    const RectF* EditArea() const;

    CKvEdit* m_edit = nullptr; // the open in-place edit; it frees itself
    CHitRecord m_hit;
    CString m_text;
    bool m_busy = false;
    int m_lastFiredId = -1;
    bool m_redrawPending = false;
    float m_editWidth = kDefaultEditWidth;
};
