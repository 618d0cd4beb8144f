#pragma once

// The buttons of the module-connector editor and the icons they draw: one
// button per connector type the connector may take, and the add, remove,
// rename and move buttons of a scripted component's connectors. The
// palette window places the buttons, sets their states from the mouse and
// reacts to clicks; the buttons only lay out and draw.
//
// Threads: the GUI thread.

#include "drawing/Button.h"

#include <memory>

// A connector type's icon, drawn once into a picture of the icon's size in
// whole pixels and blitted faded and greyed from it.
class CGOConnectorIcon : public CGraphicsObj {
public:
    explicit CGOConnectorIcon(int connectorType);
    ~CGOConnectorIcon() override;
    int GetType() const override { return 49; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;

    int GetConnectorType() const { return m_connectorType; }
    void SetOpacity(float opacity) { m_opacity = opacity; }
    float GetOpacity() const { return m_opacity; }
    void SetGrey(float grey) { m_grey = grey; }
    float GetGrey() const { return m_grey; }
    // The cached picture; null before the first draw or for a type id
    // without a record.
    const Gdiplus::Bitmap* GetPicture() const { return m_picture.get(); }

private:
    int m_connectorType;
    std::unique_ptr<Gdiplus::Bitmap> m_picture;
    float m_opacity = 1.0f;
    float m_grey = 0.0f;
};

// A triangle pointing up or down, filled when the fill colour is not
// transparent; the outline is the shape's colour.
class CGOMoveConnectorIcon : public CGraphicsObj {
public:
    enum Direction { kUp = 0, kDown = 1 };
    explicit CGOMoveConnectorIcon(Direction direction = kUp);
    int GetType() const override { return 57; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
    void SetFillColor(const Gdiplus::Color& colour) { m_fill = colour; }
    Gdiplus::Color GetFillColor() const { return m_fill; }

private:
    Direction m_direction;
    Gdiplus::Color m_fill{0, 255, 255, 255};
};

// A pencil stroke: an open line down the left edge, across and up the right.
class CGORenameConnectorIcon : public CGraphicsObj {
public:
    CGORenameConnectorIcon() : CGraphicsObj(RectF()) {}
    int GetType() const override { return 58; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
};

// A plus through the middle of the rectangle.
class CGOAddConnectorIcon : public CGraphicsObj {
public:
    CGOAddConnectorIcon() : CGraphicsObj(RectF()) {}
    int GetType() const override { return 59; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
};

// A cross along the rectangle's diagonals.
class CGORemoveConnectorIcon : public CGraphicsObj {
public:
    CGORemoveConnectorIcon() : CGraphicsObj(RectF()) {}
    int GetType() const override { return 60; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
};

// The button choosing one connector type.
class CGOIOModifierConnectorBtn : public CGOButton {
public:
    CGOIOModifierConnectorBtn(const RectF& rect, bool visible, int connectorType);
    int GetType() const override { return 51; }
    void SetRect(const RectF& rect) override;
    void DrawContent(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
    int GetConnectorType() const { return m_icon.GetConnectorType(); }
    const CGOConnectorIcon& GetIcon() const { return m_icon; }

private:
    CGOConnectorIcon m_icon;
};

// The command buttons: a grey icon, darker while hot or pressed, paler
// when disabled. Their icons are square (add, remove) or taller than wide
// in a fixed proportion (rename, move), smaller inside a frame.
template <class Icon, int TypeCode>
class CGOIOModifierCommandBtn : public CGOButton {
public:
    CGOIOModifierCommandBtn(const RectF& rect, bool visible);
    int GetType() const override { return TypeCode; }
    void SetRect(const RectF& rect) override;
    void DrawContent(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
    const Icon& GetIcon() const { return m_icon; }

protected:
    CGOIOModifierCommandBtn(const RectF& rect, bool visible, Icon icon);

private:
    Icon m_icon;
};

using CGOIOModifierAddBtn = CGOIOModifierCommandBtn<CGOAddConnectorIcon, 52>;
using CGOIOModifierRemoveBtn = CGOIOModifierCommandBtn<CGORemoveConnectorIcon, 53>;
using CGOIOModifierRenameBtn = CGOIOModifierCommandBtn<CGORenameConnectorIcon, 54>;

class CGOIOModifierMoveUpBtn : public CGOIOModifierCommandBtn<CGOMoveConnectorIcon, 55> {
public:
    CGOIOModifierMoveUpBtn(const RectF& rect, bool visible);
};

class CGOIOModifierMoveDownBtn : public CGOIOModifierCommandBtn<CGOMoveConnectorIcon, 56> {
public:
    CGOIOModifierMoveDownBtn(const RectF& rect, bool visible);
};
