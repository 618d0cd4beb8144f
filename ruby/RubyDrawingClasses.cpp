// What the drawing resource classes share: their class handles, keyword
// texts, and turning a Ruby value into a brush or pen for one drawing call.

#include "ruby/RubyDrawingClasses.h"

#include "platform/Gdiplus.h"
#include "ruby/RubyConvert.h"

namespace qmruby {

namespace {

// Starts zero-filled, and zero is Ruby's false, not nil. Go through DrawingClassHandle, which puts
// that right.
VALUE g_handles[static_cast<int>(DrawingClass::Count)] = {};

bool IsAnyOf(VALUE value, std::initializer_list<DrawingClass> classes)
{
    for (DrawingClass which : classes)
        if (IsDrawingObject(value, which))
            return true;
    return false;
}

// Appends a scale to the transform of a brush that has one: the brush laid
// out in the caller's units, drawn at the surface's.
void ScaleBrushTransform(Gdiplus::Brush& brush, float scale)
{
    using namespace Gdiplus;
    // The type decides the cast, so each case must name the class that belongs to it. Appending
    // puts the scale after the brush's own transform, so its offsets grow too: a shift of 10 at
    // scale 2 becomes 20. Solid and hatch brushes fall to the default and stay as they are.
    switch (brush.GetType()) {
    case BrushTypeTextureFill: static_cast<TextureBrush&>(brush).ScaleTransform(scale, scale, MatrixOrderAppend); break;
    case BrushTypeLinearGradient:
        static_cast<LinearGradientBrush&>(brush).ScaleTransform(scale, scale, MatrixOrderAppend);
        break;
    case BrushTypePathGradient:
        static_cast<PathGradientBrush&>(brush).ScaleTransform(scale, scale, MatrixOrderAppend);
        break;
    default: break;
    }
}

} // namespace

// Returns a reference, so that a class can be stored through it. A slot still at zero becomes nil
// here, the value IsDataOf takes for no class.
VALUE& DrawingClassHandle(DrawingClass which)
{
    VALUE& handle = g_handles[static_cast<int>(which)];
    if (handle == 0)
        handle = Qnil;
    return handle;
}

// The class test must come first, since DATA_PTR may be read only from a wrapped object. A null
// pointer, as CloseCopyScope leaves behind, gives false.
bool IsDrawingObject(VALUE value, DrawingClass which)
{
    return IsDataOf(value, DrawingClassHandle(which)) && DATA_PTR(value);
}

// No mark function is given, so data must not be the sole holder of a Ruby value. The collector
// calls release on data when it frees the object.
VALUE WrapDrawingObject(VALUE klass, void (*release)(void*), void* data)
{
    const VALUE object = rb_data_object_wrap(klass, nullptr, nullptr, release);
    DATA_PTR(object) = data;
    return object;
}

// :round and "round" both give "ROUND", and the Integer 2 gives "2", which is how numbers match
// the rows of a keyword table.
CString UpperKeyword(VALUE value)
{
    CString text = RubyToCString(value);
    text.MakeUpper();
    return text;
}

CString LowerKeyword(VALUE value)
{
    CString text = RubyToCString(value);
    text.MakeLower();
    return text;
}

// 1, "1" and :bevel all give the bevel join. An unknown keyword or nil gives the miter join.
int LineJoinOfKeyword(VALUE keyword)
{
    static constexpr KeywordRow kJoins[] = {
        {"1", Gdiplus::LineJoinBevel},        {"BEVEL", Gdiplus::LineJoinBevel},
        {"2", Gdiplus::LineJoinRound},        {"ROUND", Gdiplus::LineJoinRound},
        {"3", Gdiplus::LineJoinMiterClipped}, {"MITERCLIPPED", Gdiplus::LineJoinMiterClipped},
    };
    return KeywordValue(UpperKeyword(keyword), kJoins, Gdiplus::LineJoinMiter);
}

// The pointer is borrowed: the Ruby object owns the pen and must stay reachable while it is used.
const Gdiplus::Pen* PenOf(VALUE value)
{
    return IsDrawingObject(value, DrawingClass::Pen) ? DrawingObjectOf<Gdiplus::Pen>(value) : nullptr;
}

const Gdiplus::StringFormat* StringFormatOf(VALUE value)
{
    return IsDrawingObject(value, DrawingClass::StringFormat) ? DrawingObjectOf<Gdiplus::StringFormat>(value) : nullptr;
}

const Gdiplus::CustomLineCap* LineCapOf(VALUE value)
{
    return IsDrawingObject(value, DrawingClass::CustomLineCap) ? DrawingObjectOf<Gdiplus::CustomLineCap>(value)
                                                               : nullptr;
}

const Gdiplus::GraphicsPath* PathOf(VALUE value)
{
    return IsDrawingObject(value, DrawingClass::GraphicsPath) ? DrawingObjectOf<Gdiplus::GraphicsPath>(value) : nullptr;
}

const Gdiplus::Brush* BrushOf(VALUE value)
{
    using enum DrawingClass;
    if (!IsAnyOf(value, {Brush, HatchBrush, LinearGradientBrush, PathGradientBrush, TextureBrush}))
        return nullptr;
    // Reads the native part of all five classes as CDrawingObject<Gdiplus::Brush>, so each must be
    // wrapped as that type, not as its derived brush.
    return DrawingObjectOf<Gdiplus::Brush>(value);
}

CRubyBrushPen::CRubyBrushPen(VALUE value, float scale)
{
    using enum DrawingClass;
    if (const Gdiplus::Pen* pen = PenOf(value)) {
        // Works on a clone, so the Ruby pen keeps its own width: 2 at scale 1.5 draws as 3.
        m_pen.reset(pen->Clone());
        m_pen->SetWidth(pen->GetWidth() * scale);
        // A gradient or texture fill is scaled by the factor alone.
        if (const Gdiplus::Brush* fill = pen->GetBrush();
            fill && fill->GetType() != Gdiplus::BrushTypeSolidColor && fill->GetType() != Gdiplus::BrushTypeHatchFill) {
            std::unique_ptr<Gdiplus::Brush> scaled(fill->Clone());
            ScaleBrushTransform(*scaled, scale);
            m_pen->SetBrush(scaled.get());
        }
        return;
    }
    // These two are borrowed without a copy, so value must outlive this object's use.
    if (IsAnyOf(value, {Brush, HatchBrush}))
        m_brush = BrushOf(value);
    else if (const Gdiplus::Brush* brush = BrushOf(value)) {
        // Gradients and textures are laid out in the caller's units: a copy
        // drawn at the surface's scale.
        m_brushCopy.reset(brush->Clone());
        // A texture gets an eighth of the scale, 0.25 at scale 2, while a gradient gets the full
        // 2.
        ScaleBrushTransform(*m_brushCopy, IsDrawingObject(value, TextureBrush) ? scale * 0.125f : scale);
        m_brush = m_brushCopy.get();
    }
}

// Defined here because the header only declares Brush and Pen, and the unique_ptr members need the
// full types to delete them.
CRubyBrushPen::~CRubyBrushPen() = default;

} // namespace qmruby
