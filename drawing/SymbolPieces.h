#pragma once

// The pieces of a component's symbol: the dark rounded body, the white
// title bar (with an optional red "32" badge), the grey tabs with the names
// of the input pins along the left edge and of the output pins along the
// right edge, and the wider half-transparent tabs that name a group of pin
// rows. Grid units; pin row r (from 0) starts at y = 2r + 2.2, below the
// title bar.

#include "drawing/GraphicsShapes.h"

// The colours of the pieces, shared by every symbol.
inline constexpr Gdiplus::ARGB kSymbolBodyColour = 0xFF606060;
inline constexpr Gdiplus::ARGB kSymbolTitleColour = 0xFFFFFFFF;
inline constexpr Gdiplus::ARGB kSymbolTitleTextColour = 0xFF000000;
inline constexpr Gdiplus::ARGB kSymbolBadgeColour = 0xFFA40000;
inline constexpr Gdiplus::ARGB kSymbolBadgeTextColour = 0xFFFFFFFF;
inline constexpr Gdiplus::ARGB kPinTabColour = 0xFF808080;
inline constexpr Gdiplus::ARGB kPinTextColour = 0xFFFFFFFF;
inline constexpr Gdiplus::ARGB kGroupTabColour = 0x80808080;
inline constexpr Gdiplus::ARGB kGroupTextColour = 0x80FFFFFF;

// The tab of an input (round right end) and of an output (round left end):
// the pixel rectangle with that end replaced by a half circle of diameter
// rect.Height whose outermost point touches the rectangle's edge.
void AddInputTabPath(Gdiplus::GraphicsPath* path, const RectF& rect);
void AddOutputTabPath(Gdiplus::GraphicsPath* path, const RectF& rect);

class CGOStdPrimitiveBackground : public CGORoundRectFilled {
public:
    explicit CGOStdPrimitiveBackground(const RectF& rect);
    int GetType() const override { return 20; }
};

class CGOStdPrimitiveTitle : public CGraphicsObj {
public:
    CGOStdPrimitiveTitle(const RectF& rect, const CString& text, bool plain);
    int GetType() const override { return 27; }
    // The bar is always 1.5 high; the text sits a tenth of its size lower.
    void SetRect(const RectF& rect) override;
    // The text, with room for the badge: 1 more wide when plain, 3 more with the badge.
    SizeF Measure(Gdiplus::Graphics* graphics, const SizeF* minSize, const SizeF* maxSize) override;
    // The title's own colour and the bar's.
    bool SetColor(const Gdiplus::Color& colour) override;
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;

    CString GetText() const { return m_text.GetText(); }
    bool IsPlain() const { return m_plain; }

private:
    CGORoundRectFilled m_background;
    CGOSingleLineText m_text;
    bool m_plain;
};

// One pin's tab and name.
class CGOStdPrimitiveLabel : public CGraphicsObj {
public:
    int GetType() const override { return 24; }
    // The name's width plus 1.75 for the tab's round end and the insets.
    SizeF Measure(Gdiplus::Graphics* graphics, const SizeF* minSize, const SizeF* maxSize) override;
    // The tab, then the name.
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
    virtual void DrawPinTab(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) = 0;

    unsigned int GetRow() const { return m_row; }
    // Reserved on the label's row by the symbol layout; the label does not use it.
    float GetExtraWidth() const { return m_extraWidth; }
    CString GetText() const { return m_text.GetText(); }
    RectF GetTextRect() const { return m_text.GetRect(); }

protected:
    CGOStdPrimitiveLabel(unsigned int row, const CString& text, float extraWidth);
    // y of the row's tab.
    float RowTop() const;

    CGOSingleLineText m_text;
    unsigned int m_row;
    float m_extraWidth;
};

class CGOStdPrimitiveInputLabel : public CGOStdPrimitiveLabel {
public:
    CGOStdPrimitiveInputLabel(unsigned int row, const CString& text, float extraWidth);
    int GetType() const override { return 25; }
    // The name from 1.25 inside the square end to 0.5 short of the round end.
    void SetRect(const RectF& rect) override;
    void DrawPinTab(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
};

class CGOStdPrimitiveOutputLabel : public CGOStdPrimitiveLabel {
public:
    CGOStdPrimitiveOutputLabel(unsigned int row, const CString& text, float extraWidth);
    int GetType() const override { return 26; }
    // The name right-aligned to end 1.25 short of the square right end.
    void SetRect(const RectF& rect) override;
    void DrawPinTab(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
};

// A tab over count pin rows from first, with the group's name.
class CGOStdPrimitiveGroupLabel : public CGraphicsObj {
public:
    int GetType() const override { return 21; }
    // The name's width plus 1.5.
    SizeF Measure(Gdiplus::Graphics* graphics, const SizeF* minSize, const SizeF* maxSize) override;
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
    virtual void DrawPinTab(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) = 0;

    unsigned int GetFirstRow() const { return m_first; }
    unsigned int GetCount() const { return m_count; }
    CString GetText() const { return m_text.GetText(); }
    RectF GetTextRect() const { return m_text.GetRect(); }

protected:
    CGOStdPrimitiveGroupLabel(unsigned int first, unsigned int count, const CString& text);

    CGOSingleLineText m_text;
    unsigned int m_first;
    unsigned int m_count;
};

class CGOStdPrimitiveInputGroupLabel : public CGOStdPrimitiveGroupLabel {
public:
    CGOStdPrimitiveInputGroupLabel(unsigned int first, unsigned int count, const CString& text);
    int GetType() const override { return 22; }
    void SetRect(const RectF& rect) override;
    void DrawPinTab(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
};

class CGOStdPrimitiveOutputGroupLabel : public CGOStdPrimitiveGroupLabel {
public:
    CGOStdPrimitiveOutputGroupLabel(unsigned int first, unsigned int count, const CString& text);
    int GetType() const override { return 23; }
    void SetRect(const RectF& rect) override;
    void DrawPinTab(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
};
