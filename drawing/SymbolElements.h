#pragma once

// The element kinds that primitive symbols are made of: plain shapes, texts
// and the standard symbol pieces (body, title, pin and group labels). The
// labels keep their row data for the symbol layout.

#include "drawing/GraphicsObj.h"

// Font size of pin labels, titles and group labels, grid units.
inline constexpr float kSymbolLabelFontSize = 1.1f;

class CGOEllipseFilled : public CGraphicsObj {
public:
    using CGraphicsObj::CGraphicsObj;
};

class CGORectFilled : public CGraphicsObj {
public:
    using CGraphicsObj::CGraphicsObj;
};

class CGORoundRectFilled : public CGraphicsObj {
public:
    using CGraphicsObj::CGraphicsObj;
};

// A line from (x, y) to (x + width, y + height) of its rectangle.
class CGOLine : public CGraphicsObj {
public:
    CGOLine(const RectF& rect, DWORD colour, float penWidth) : CGraphicsObj(rect, colour), m_penWidth(penWidth) {}
    float GetPenWidth() const { return m_penWidth; }

private:
    float m_penWidth;
};

// An arc of the ellipse in the rectangle; angles in degrees.
class CGOArc : public CGOLine {
public:
    CGOArc(const RectF& rect, DWORD colour, float penWidth, float start, float sweep)
        : CGOLine(rect, colour, penWidth), m_start(start), m_sweep(sweep)
    {}

private:
    float m_start;
    float m_sweep;
};

// Alignment 0 left, 1 centred, 2 right.
class CGOSingleLineText : public CGraphicsObj {
public:
    CGOSingleLineText(const RectF& rect, const CString& text, int uiFont, float size, DWORD colour, int alignment = 1)
        : CGraphicsObj(rect, colour), m_text(text), m_uiFont(uiFont), m_size(size), m_alignment(alignment)
    {}
    SizeF Measure(ITextMeasurer* measurer) override;
    const CString& GetText() const { return m_text; }
    int GetAlignment() const { return m_alignment; }
    void SetAlignment(int alignment) { m_alignment = alignment; }

protected:
    CString m_text;
    int m_uiFont;
    float m_size;
    int m_alignment;
};

// The body of a symbol in the standard body colour.
class CGOStdPrimitiveBackground : public CGraphicsObj {
public:
    explicit CGOStdPrimitiveBackground(const RectF& rect) : CGraphicsObj(rect, 0xFF606060) {}
};

// The title block; 1.5 high; measured as the text plus 1 (compact) or 3.
class CGOStdPrimitiveTitle : public CGOSingleLineText {
public:
    CGOStdPrimitiveTitle(const RectF& rect, const CString& text, bool compact);
    SizeF Measure(ITextMeasurer* measurer) override;

private:
    bool m_compact;
};

// A pin label at y = 2 * row + 2.2, 1.6 high; measured as the text plus the
// pin tab of 1.75. The output label is right-aligned.
class CGOStdPrimitivePinLabel : public CGOSingleLineText {
public:
    CGOStdPrimitivePinLabel(int row, const CString& text, float gap, int alignment);
    SizeF Measure(ITextMeasurer* measurer) override;
    int GetRowIndex() const { return m_row; }
    float GetGap() const { return m_gap; }

private:
    int m_row;
    float m_gap;
};

class CGOStdPrimitiveInputLabel : public CGOStdPrimitivePinLabel {
public:
    CGOStdPrimitiveInputLabel(int row, const CString& text, float gap) : CGOStdPrimitivePinLabel(row, text, gap, 0) {}
};

class CGOStdPrimitiveOutputLabel : public CGOStdPrimitivePinLabel {
public:
    CGOStdPrimitiveOutputLabel(int row, const CString& text, float gap) : CGOStdPrimitivePinLabel(row, text, gap, 2) {}
};

// A label over count rows from row index first: y = 2 * first + 2.2,
// height 2 * count - 0.4.
class CGOStdPrimitiveGroupLabel : public CGOSingleLineText {
public:
    CGOStdPrimitiveGroupLabel(int first, int count, const CString& text, int alignment);
    int GetFirstRow() const { return m_first; }
    int GetRowCount() const { return m_count; }

private:
    int m_first;
    int m_count;
};

class CGOStdPrimitiveInputGroupLabel : public CGOStdPrimitiveGroupLabel {
public:
    CGOStdPrimitiveInputGroupLabel(int first, int count, const CString& text)
        : CGOStdPrimitiveGroupLabel(first, count, text, 0)
    {}
};

class CGOStdPrimitiveOutputGroupLabel : public CGOStdPrimitiveGroupLabel {
public:
    CGOStdPrimitiveOutputGroupLabel(int first, int count, const CString& text)
        : CGOStdPrimitiveGroupLabel(first, count, text, 2)
    {}
};
