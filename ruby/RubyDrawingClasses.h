#pragma once

// The drawing resources that Ruby code builds for its views: pens, brushes,
// string formats, line caps, bitmaps and paths. Each Ruby object owns one
// object of the drawing layer; other code borrows it for one call. Ruby
// thread only.

#include "platform/CString.h"
#include "ruby/RubyApi.h"

#include <memory>

struct CRubyClassHandles;

namespace Gdiplus {
class Bitmap;
class Brush;
class CustomLineCap;
class GraphicsPath;
class Pen;
class StringFormat;
} // namespace Gdiplus

namespace qmruby {

void DefinePenClass(CRubyClassHandles& classes);
void DefineBrushClass(CRubyClassHandles& classes);
void DefineStringFormatClass(CRubyClassHandles& classes);
void DefineCustomLineCapClass(CRubyClassHandles& classes);
void DefineBitmapClasses(CRubyClassHandles& classes);
void DefineGraphicsPathClass(CRubyClassHandles& classes);
void DefineLinearGradientBrushClass(CRubyClassHandles& classes);
void DefinePathGradientBrushClass(CRubyClassHandles& classes);
void DefineTextureBrushClass(CRubyClassHandles& classes);
void DefineHatchBrushClass(CRubyClassHandles& classes);

// The classes, by the names Ruby code knows them by.
enum class DrawingClass {
    Pen,
    Brush,
    LinearGradientBrush,
    PathGradientBrush,
    TextureBrush,
    HatchBrush,
    StringFormat,
    CustomLineCap,
    Bitmap,
    BitmapData,
    GraphicsPath,
    Count,
};

// Set by the definers; nil until a class is defined.
VALUE& DrawingClassHandle(DrawingClass which);
// The value is a wrapped object of exactly that class (a subclass is not).
bool IsDrawingObject(VALUE value, DrawingClass which);

// The object of the drawing layer that a value of the class holds, or null.
const Gdiplus::Pen* PenOf(VALUE value);
const Gdiplus::StringFormat* StringFormatOf(VALUE value);
const Gdiplus::CustomLineCap* LineCapOf(VALUE value);
const Gdiplus::GraphicsPath* PathOf(VALUE value);
Gdiplus::Bitmap* BitmapOf(VALUE value);

// A keyword table row: the text and the value it stands for.
struct KeywordRow {
    const char* keyword;
    int value;
};

// The value of the row whose keyword equals the text, else the fallback.
template <std::size_t N>
int KeywordValue(const CString& text, const KeywordRow (&rows)[N], int fallback)
{
    for (const KeywordRow& row : rows)
        if (text == row.keyword)
            return row.value;
    return fallback;
}

// The value's text (nil and false empty) in upper or lower case.
CString UpperKeyword(VALUE value);
CString LowerKeyword(VALUE value);

// A line join keyword of pens and line caps (the drawing layer's LineJoin).
int LineJoinOfKeyword(VALUE keyword);

// What a Ruby value gives for one drawing call, at a scale (pixels per unit
// of the caller's coordinates): a brush or a pen, or neither. Brushes that
// scale with the drawing and pens are copies, held until this goes.
class CRubyBrushPen {
public:
    CRubyBrushPen(VALUE value, float scale);
    ~CRubyBrushPen();
    CRubyBrushPen(const CRubyBrushPen&) = delete;
    CRubyBrushPen& operator=(const CRubyBrushPen&) = delete;

    const Gdiplus::Brush* Brush() const { return m_brush; }
    const Gdiplus::Pen* Pen() const { return m_pen.get(); }

private:
    const Gdiplus::Brush* m_brush = nullptr; // the object's own or m_brushCopy
    std::unique_ptr<Gdiplus::Brush> m_brushCopy;
    std::unique_ptr<Gdiplus::Pen> m_pen;
};

// The native part of every class here: one object of the drawing layer,
// owned (null for an object whose making failed).
template <class G>
struct CDrawingObject {
    std::unique_ptr<G> object;
};

// The object of a receiver of the class (TypeError for a receiver that is
// no wrapped object).
template <class G>
G* DrawingObjectOf(VALUE self)
{
    Check_Type(self, T_DATA);
    auto* data = static_cast<CDrawingObject<G>*>(DATA_PTR(self));
    return data ? data->object.get() : nullptr;
}

// A new object of the class owning the drawing object.
VALUE WrapDrawingObject(VALUE klass, void (*release)(void*), void* data);
template <class G>
VALUE WrapDrawing(VALUE klass, std::unique_ptr<G> object)
{
    auto* data = new CDrawingObject<G>{std::move(object)};
    return WrapDrawingObject(
        klass, [](void* p) { delete static_cast<CDrawingObject<G>*>(p); }, data);
}

// The brush a brush class's object holds (Brush, HatchBrush and the
// gradient and texture brushes), or null.
const Gdiplus::Brush* BrushOf(VALUE value);

} // namespace qmruby
