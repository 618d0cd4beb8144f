#pragma once

// CNavigatorWnd: the bar beside the schematic with a header, a zoom
// readout, two buttons and a zoom slider. The slider is logarithmic:
// position ln(1 + 99 (zoom - 1) / 199) / ln(100), so zoom 1 is at 0,
// zoom 200 at 1 and zoom 1 + 9 x 199 / 99 (about 19.09) half way.
//
// Threads: the GUI thread.

#include "drawing/Button.h"
#include "drawing/GraphicsObj.h"
#include "platform/CString.h"
#include "platform/Wnd.h"

class CSchematicModifier;

// The readout: a fraction shown as a percentage with one decimal, or
// "---" while there is none (a negative value).
class CNavigatorReadout : public CGraphicsObj {
public:
    CNavigatorReadout() : CGraphicsObj(RectF()) {}
    void SetValue(float value);
    float GetValue() const { return m_value; }
    const CString& GetText() const { return m_text; }
    float GetFraction() const { return m_fraction; }
    bool IsShown() const { return m_shown; }
    SizeF Measure(Gdiplus::Graphics* graphics, const SizeF* minSize, const SizeF* maxSize) override;
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;

private:
    float m_value = -2; // none yet: the first SetValue always applies
    CString m_text;
    float m_fraction = 0;
    bool m_shown = false;
};

class CNavigatorWnd : public CWnd {
public:
    static constexpr float kHeaderHeight = 30;
    static constexpr float kInset = 10;

    CNavigatorWnd();
    ~CNavigatorWnd() override;

    bool Create(HWND parent, int x, int y, int width, int height);
    // Links both sides; null detaches and shows no zoom.
    void SetModifier(CSchematicModifier* modifier);
    CSchematicModifier* GetModifier() const { return m_modifier; }
    void SetHeaderValues(int a, int b);
    // Tells the application's frame (its main window) the two texts, as
    // the editor's windows tell it their help texts.
    void NotifyFrame(const CString& detail, const CString& help);
    void SetZoom(float zoom);
    float GetSliderPosition() const { return m_sliderPosition; }
    void Layout();
    bool IsDetached() const { return m_detached; }

    CGraphicsObj& GetHeader() { return m_header; }
    CGraphicsObj& GetFirstElement() { return m_first; }
    CNavigatorReadout& GetReadout() { return m_readout; }
    CGraphicsObj& GetThirdElement() { return m_third; }
    CGraphicsObj& GetView() { return m_view; }
    CGOButton& GetButton(int index) { return index == 0 ? m_buttons[0] : m_buttons[1]; }
    int GetHeaderValue(int index) const { return m_headerValues[index == 0 ? 0 : 1]; }

protected:
    void OnSize(UINT type, int width, int height) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* /*dc*/) override { return TRUE; }

private:
    void RepaintNow();
    void Paint(Gdiplus::Graphics* graphics);

    CSchematicModifier* m_modifier = nullptr; // borrowed; detaches itself when it goes
    CGraphicsObj m_header{RectF()};
    int m_headerValues[2] = {0, 0};
    CGraphicsObj m_first{RectF()};
    CNavigatorReadout m_readout;
    CGraphicsObj m_third{RectF()};
    CGraphicsObj m_view{RectF()};
    CGOButton m_buttons[2]{{RectF(), true}, {RectF(), true}};
    CGraphicsObj m_further{RectF()};
    float m_sliderPosition = 0;
    bool m_detached = false;
};
