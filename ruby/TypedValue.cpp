/*
 * Moves single values between connectors and Ruby by way of a carrier that holds a type number and
 * the field belonging to that type. The factories, SetMidi and ReadInput fill a carrier from the
 * native side, and ToRuby builds the Ruby value from it; FromRuby goes the other way and reuses
 * the factories. The type decides which field is read, so the two must be set together. Larger
 * contents sit behind shared pointers to const data, which lets carriers be copied without copying
 * the contents.
 */
#include "ruby/TypedValue.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"
#include "platform/Gdiplus.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"
#include "model/MidiMessage.h"

using namespace qmruby;

CTypedValue CTypedValue::Float(float value)
{
    CTypedValue carrier;
    carrier.m_type = ctFloat;
    carrier.m_float = value;
    return carrier;
}

CTypedValue CTypedValue::Int(int value)
{
    CTypedValue carrier;
    carrier.m_type = ctInt;
    carrier.m_int = value;
    return carrier;
}

CTypedValue CTypedValue::Boolean(bool value)
{
    CTypedValue carrier;
    carrier.m_type = ctBoolean;
    carrier.m_boolean = value;
    return carrier;
}

CTypedValue CTypedValue::String(const CString& text)
{
    CTypedValue carrier;
    carrier.m_type = ctString;
    carrier.m_text = text;
    return carrier;
}

CTypedValue CTypedValue::Value(RubyValue value)
{
    CTypedValue carrier;
    carrier.m_type = ctValue;
    carrier.m_value = value;
    return carrier;
}

// The texts are taken by value and moved into the shared vector, so a caller that moves its list
// in pays for no copy of the strings.
CTypedValue CTypedValue::Strings(std::vector<CString> texts)
{
    CTypedValue carrier;
    carrier.m_type = ctStringArray;
    carrier.m_strings = std::make_shared<const std::vector<CString>>(std::move(texts));
    return carrier;
}

// Shares the integer and text fields with Int and String; the type alone tells ToRuby to build a
// reference from them.
CTypedValue CTypedValue::ConnectorReference(int index, const CString& label)
{
    CTypedValue carrier;
    carrier.m_type = kConnectorReference;
    carrier.m_int = index;
    carrier.m_text = label;
    return carrier;
}

// Assigning an empty carrier first clears what an earlier use left, such as frame samples or a
// font.
void CTypedValue::SetMidi(const CMidiMessage& message)
{
    *this = CTypedValue();
    m_type = ctMidi;
    m_midi = std::make_shared<const CMidiMessage>(message);
}

// The carrier is emptied first and the type is set last, so a null input or a type that is not
// pulled leaves type 0 and no old contents. Pointers from the input are followed only during the
// call, and what they point to is copied.
void CTypedValue::ReadInput(CConnectorIn* input, int id)
{
    *this = CTypedValue();
    if (!input)
        return;
    const int type = input->GetType();
    switch (type) {
    case ctString: m_text = input->GetString(id); break;
    case ctFloat: m_float = input->GetFloat(id); break;
    case ctInt: m_int = input->GetInt(id); break;
    case ctBoolean: m_boolean = input->GetBoolean(id); break;
    case ctTrigger: break;
    case ctArea:
        // A null area still ends with type ctArea; the flag records that there is no rectangle,
        // and ToRuby then returns an empty Array.
        if (const RectF* area = input->GetArea(id)) {
            m_area = *area;
            m_hasArea = true;
        }
        break;
    case ctColour:
        if (const Gdiplus::Color* colour = input->GetColor(id)) {
            m_argb = colour->GetValue();
            m_hasColour = true;
        }
        break;
    case ctFont:
        // The carrier clones the font to have one of its own, since the input keeps the font it
        // returned.
        if (const Gdiplus::Font* font = input->GetFont(id, 1.0f))
            m_font.reset(font->Clone());
        break;
    case ctFloatArray:
        if (const FloatArray* values = input->GetFloatArray(id))
            m_floats = std::make_shared<const std::vector<float>>(*values);
        break;
    case ctIntArray:
        if (const IntArray* values = input->GetIntArray(id))
            m_ints = std::make_shared<const std::vector<int>>(*values);
        break;
    case ctStringArray:
        if (const StringArray* values = input->GetStringArray(id))
            m_strings = std::make_shared<const std::vector<CString>>(*values);
        break;
    case ctPen:
    case ctBitmap:
    case ctStringFormat:
        // Reach Ruby as nil until Ruby has classes for them.
        break;
    default: return; // not pulled: no value
    }
    // Reached also when the input gave a null pointer, and for a Trigger, a pen, a bitmap or a
    // string format. HasValue is then true although ToRuby may return nil.
    m_type = type;
}

// Missing contents take two forms: areas and the list types give an empty Array, while MIDI,
// colours and fonts give nil. An area with contents becomes four Floats in the order x, y, width,
// height.
RubyValue CTypedValue::ToRuby() const
{
    switch (m_type) {
    case ctString: return ToRubyString(m_text);
    case ctFloat: return rb_float_new(m_float);
    case ctInt: return INT2NUM(m_int);
    case ctBoolean: return m_boolean ? Qtrue : Qfalse;
    case ctMidi: return m_midi ? NewMidi(*m_midi) : Qnil;
    case ctArea: {
        const VALUE area = rb_ary_new();
        if (m_hasArea) {
            rb_ary_push(area, rb_float_new(m_area.X));
            rb_ary_push(area, rb_float_new(m_area.Y));
            rb_ary_push(area, rb_float_new(m_area.Width));
            rb_ary_push(area, rb_float_new(m_area.Height));
        }
        return area;
    }
    case ctColour: return m_hasColour ? NewColor(m_argb) : Qnil;
    // Cloned again because the Ruby object takes ownership of its font; the carrier keeps its own
    // and can be converted once more.
    case ctFont: return m_font ? NewFont(std::unique_ptr<Gdiplus::Font>(m_font->Clone())) : Qnil;
    case ctFloatArray: {
        const VALUE list = rb_ary_new();
        if (m_floats)
            for (float value : *m_floats)
                rb_ary_push(list, rb_float_new(value));
        return list;
    }
    case ctIntArray: {
        const VALUE list = rb_ary_new();
        if (m_ints)
            for (int value : *m_ints)
                rb_ary_push(list, INT2NUM(value));
        return list;
    }
    case ctStringArray: {
        const VALUE list = rb_ary_new();
        if (m_strings)
            for (const CString& value : *m_strings)
                rb_ary_push(list, ToRubyString(value));
        return list;
    }
    case ctValue:
        // The samples go into the existing Frame before it is returned, so the caller gets the
        // same object with new contents. This happens again at each call while samples are set.
        if (m_frameSamples)
            LoadFrame(m_value, *m_frameSamples);
        return m_value;
    case kConnectorReference: return NewConnectorReference(m_int, m_text);
    default: return Qnil;
    }
}

// Floats are narrowed to single precision, so 0.1 comes back from ToRuby as about 0.100000001.
// Both nil and Qundef empty the carrier, which differs from an unsupported object, where the old
// value stays.
void CTypedValue::FromRuby(RubyValue value)
{
    if (value == Qfalse || value == Qtrue) {
        *this = Boolean(value == Qtrue);
    } else if (NIL_P(value) || value == Qundef) {
        *this = CTypedValue();
    } else if (RB_FLOAT_TYPE_P(value)) {
        *this = Float(static_cast<float>(RFLOAT_VALUE(value)));
    } else if (RB_TYPE_P(value, T_STRING)) {
        *this = String(CString(RSTRING_PTR(value)));
    } else {
        int integer = 0;
        // An Integer outside 32 bits, such as 3000000000, fails the conversion and leaves the
        // carrier unchanged, as does any other object that gets this far.
        if (RubyIntegerToInt32(value, integer))
            *this = Int(integer);
    }
}
