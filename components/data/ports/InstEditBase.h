#pragma once

// CInstEditBase: the base of the single-line edit boxes: a text shown in
// the schematic, an output that fires on every change, and a property
// panel of its own (the edit box panel). Its width follows the user's
// resizing; redraws are deferred to the engine's polled items while the
// engine defers redraws.

#include "engine/TimerCallback.h"
#include "model/InstProperty.h"
#include "model/StateData.h"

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
    void CreatePropertyGui() override;
    // The edit width is the width less 4, at least 1; the outputs move to
    // its right edge.
    void Resize(float width, float height) override;
    bool CanResize() override { return true; }

    // Triggers output 0 with a new id, unless the component itself is
    // changing its text (busy).
    virtual void FireOutput();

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
    CString m_text;
    bool m_busy = false;
    int m_lastFiredId = -1;
    bool m_redrawPending = false;
    float m_editWidth = kDefaultEditWidth;
};
