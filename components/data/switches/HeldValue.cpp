/*
 * Holds one value in a set of plain members, with m_kind naming the member that counts. A
 * connector type is mapped to a kind, Prepare resets the members when that kind is new, and
 * Capture overwrites the matching member with what the input returns. Colours, areas and arrays
 * are copied out of the returned pointers, so the held value does not change when the input's own
 * object does.
 */
#include "components/data/switches/HeldValue.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"

CHeldValue::CHeldValue() = default;
CHeldValue::~CHeldValue() = default;

CHeldValue::Kind CHeldValue::KindOfType(int type, bool drawingKinds)
{
    switch (type) {
    case ctFloat: return kFloat;
    case ctInt: return kInt;
    case ctString: return kString;
    case ctBoolean: return kBoolean;
    case ctColour: return kColour;
    case ctArea: return kArea;
    case ctFloatArray: return kFloatArray;
    case ctIntArray: return kIntArray;
    case ctStringArray: return kStringArray;
    case ctPen: return drawingKinds ? kPen : kNone;
    case ctFont: return drawingKinds ? kFont : kNone;
    case ctStringFormat: return drawingKinds ? kStringFormat : kNone;
    default: return kNone;
    }
}

void CHeldValue::Free()
{
    f = 0.0f;
    i = 0;
    s.Empty();
    b = false;
    colour = Gdiplus::Color(0xFF000000);
    area = RectF();
    pen = CPenDesc(0.2f, 0xFF000000, 0);
    font = CFontDesc();
    format.reset();
    floats.clear();
    ints.clear();
    strings.clear();
    m_kind = kNone;
}

void CHeldValue::Prepare(Kind kind)
{
    // An unchanged kind keeps its value, so preparing again does not wipe a held sample.
    if (kind == m_kind)
        return;
    // Free sets m_kind back to kNone, so the new kind can only be stored after it.
    Free();
    m_kind = kind;
    if (kind == kStringFormat)
        format = std::make_unique<Gdiplus::StringFormat>();
}

void CHeldValue::Capture(CConnectorIn& input, Kind kind, int id, bool copyFormat)
{
    Prepare(kind);
    switch (kind) {
    case kFloat: f = input.GetFloat(id); break;
    case kInt: i = input.GetInt(id); break;
    case kString: s = input.GetString(id); break;
    case kBoolean: b = input.GetBoolean(id); break;
    case kColour: {
        const Gdiplus::Color* given = input.GetColor(id);
        colour = given ? *given : Gdiplus::Color(0xFF000000);
        break;
    }
    case kArea: {
        const RectF* given = input.GetArea(id);
        area = given ? *given : RectF();
        break;
    }
    // Pulled and described at the same scale of 1; the scale a reader wants is applied later, when
    // a pen is created from the description.
    case kPen: pen = CPenDesc(input.GetPen(id, 1.0f), 1.0f); break;
    case kFont: font = CFontDesc(input.GetFont(id, 1.0f), 1.0f); break;
    case kStringFormat: {
        const Gdiplus::StringFormat* given = input.GetStringFormat(id);
        if (copyFormat) {
            format.reset(given ? given->Clone() : new Gdiplus::StringFormat());
            break;
        }
        // Writes through the object Prepare allocated for this kind. The held format stays the
        // same object, so a pointer handed out earlier remains valid across such captures.
        format->SetFormatFlags(given ? given->GetFormatFlags() : 0);
        format->SetAlignment(given ? given->GetAlignment() : Gdiplus::StringAlignmentNear);
        format->SetLineAlignment(given ? given->GetLineAlignment() : Gdiplus::StringAlignmentNear);
        break;
    }
    case kFloatArray: {
        const FloatArray* given = input.GetFloatArray(id);
        floats = given ? *given : FloatArray();
        break;
    }
    case kIntArray: {
        const IntArray* given = input.GetIntArray(id);
        ints = given ? *given : IntArray();
        break;
    }
    case kStringArray: {
        const StringArray* given = input.GetStringArray(id);
        strings = given ? *given : StringArray();
        break;
    }
    case kNone: break;
    }
}
