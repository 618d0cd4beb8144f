#pragma once

// CTypedValue: one connector value on its way between a Ruby component and
// Ruby: a connector type (or kConnectorReference for an input named by index
// and label, or 0 for no value) and the value itself.
//
// A carrier owns copies of what it carries, so that it may be read on the
// Ruby thread after the connector that produced the value has moved on; it
// is read and written on any thread, and only ToRuby and FromRuby need the
// Ruby thread. Copies share the immutable parts.

#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/WinTypes.h"
#include "ruby/RubyValue.h"

#include <memory>
#include <vector>

class CConnectorIn;
class CMidiMessage;

namespace Gdiplus {
class Font;
}

class CTypedValue {
public:
    static constexpr int kConnectorReference = 1999;

    CTypedValue() = default;

    static CTypedValue Float(float value);
    static CTypedValue Int(int value);
    static CTypedValue Boolean(bool value);
    static CTypedValue String(const CString& text);
    static CTypedValue Value(RubyValue value);
    static CTypedValue ConnectorReference(int index, const CString& label);
    static CTypedValue Strings(std::vector<CString> texts);

    // The input's value now, by its connector type, pulled with id; type 0
    // for a null input and for the types that are not pulled (MIDI, Value,
    // streams, views). A Trigger carries no value.
    void ReadInput(CConnectorIn* input, int id);
    void SetMidi(const CMidiMessage& message);

    int GetType() const { return m_type; }
    bool HasValue() const { return m_type != 0; }
    float GetFloat() const { return m_float; }
    int GetInt() const { return m_int; }
    bool GetBoolean() const { return m_boolean; }
    RubyValue GetRubyValue() const { return m_value; }
    const CString& GetText() const { return m_text; }
    const CMidiMessage* GetMidi() const { return m_midi.get(); }

    // Samples that a stream-to-Ruby component sent: loaded into the value
    // (its Frame) on the Ruby thread before Ruby code sees it.
    void SetFrameSamples(std::shared_ptr<const std::vector<float>> samples) { m_frameSamples = std::move(samples); }

    // Ruby thread: a new Ruby value for what the carrier holds (nil for no
    // value and for a Trigger), or the carrier filled from a Ruby value
    // (false, true, a Float, a String, an Integer that fits; anything else
    // leaves the carrier as it was).
    RubyValue ToRuby() const;
    void FromRuby(RubyValue value);

private:
    int m_type = 0;
    float m_float = 0.0f;
    int m_int = 0; // also the index of a connector reference
    bool m_boolean = false;
    RubyValue m_value = kRubyNil;
    CString m_text; // a String's text, a connector reference's label
    RectF m_area;
    bool m_hasArea = false;
    DWORD m_argb = 0;
    bool m_hasColour = false;
    std::shared_ptr<const std::vector<float>> m_floats;
    std::shared_ptr<const std::vector<int>> m_ints;
    std::shared_ptr<const std::vector<CString>> m_strings;
    std::shared_ptr<const Gdiplus::Font> m_font;
    std::shared_ptr<const CMidiMessage> m_midi;
    std::shared_ptr<const std::vector<float>> m_frameSamples;
};
