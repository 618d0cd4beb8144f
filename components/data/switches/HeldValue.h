#pragma once

// The one value the latching switches and the select hold: a value of the
// component's data type, or none. Captured from an input by the input's
// connector type; a missing colour, area, array, pen or font becomes its
// default.

#include "drawing/FontPenDesc.h"
#include "platform/GdiplusTypes.h"
#include "model/InstTypes.h"
#include "platform/CString.h"

#include <memory>
#include <vector>

class CConnectorIn;

class CHeldValue {
public:
    enum Kind {
        kNone,
        kFloat,
        kInt,
        kString,
        kBoolean,
        kColour,
        kArea,
        kPen,
        kFont,
        kStringFormat,
        kFloatArray,
        kIntArray,
        kStringArray
    };
    // The kind a connector type is held as; the drawing kinds (pen, font,
    // string format) only when asked for.
    static Kind KindOfType(int type, bool drawingKinds);

    CHeldValue();
    ~CHeldValue();
    CHeldValue(const CHeldValue&) = delete;
    CHeldValue& operator=(const CHeldValue&) = delete;

    Kind GetKind() const { return m_kind; }
    bool Holds(Kind kind) const { return m_kind == kind; }
    // Leaves no value.
    void Free();
    // Makes the value of the kind, from its default when the kind differs.
    void Prepare(Kind kind);
    // Pulls the input with the id by the kind and holds what it gives. A
    // string format is a clone of the input's (a new default one when the
    // input gives none), or with copyFormat false only the input's flags and
    // alignments copied onto the held one.
    void Capture(CConnectorIn& input, Kind kind, int id, bool copyFormat = true);

    float f = 0.0f;
    int i = 0;
    CString s;
    bool b = false;
    Gdiplus::Color colour{0xFF000000};
    RectF area;
    CPenDesc pen{0.2f, 0xFF000000, 0};
    CFontDesc font;
    std::unique_ptr<Gdiplus::StringFormat> format;
    FloatArray floats;
    IntArray ints;
    StringArray strings;

private:
    Kind m_kind = kNone;
};
