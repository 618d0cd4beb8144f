// The Ruby class Midi: one MIDI message, wrapping the engine's own
// CMidiMessage, so that messages from MIDI inputs reach Ruby and a Midi sent
// to an output leaves unchanged. Ruby thread only.
//
// The methods make every Ruby call that may raise (Integer and String
// conversions) before they build anything native, so that a raise never
// jumps over a destructor.

#include "model/MidiMessage.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyHost.h"
#include "ruby/RubyWrappedData.h"

#include <cctype>
#include <cstdio>
#include <cstring>

using namespace qmruby;

namespace {

VALUE g_midiClass = Qnil;

constexpr int kNoteOn = 0x90;
constexpr int kSystem = 0xF0;

// The names a message kind may be given by, lower case.
constexpr struct {
    const char* name;
    int status;
} kMessageNames[] = {
    {"noteon", 0x90},
    {"on", 0x90},
    {"noteoff", 0x80},
    {"off", 0x80},
    {"cc", 0xB0},
    {"control", 0xB0},
    {"controlchange", 0xB0},
    {"pb", 0xE0},
    {"bend", 0xE0},
    {"pitch", 0xE0},
    {"pitchbend", 0xE0},
    {"at", 0xD0},
    {"cp", 0xD0},
    {"after", 0xD0},
    {"touch", 0xD0},
    {"aftertouch", 0xD0},
    {"channelpressure", 0xD0},
    {"pat", 0xA0},
    {"pp", 0xA0},
    {"pafter", 0xA0},
    {"ptouch", 0xA0},
    {"paftertouch", 0xA0},
    {"polypressure", 0xA0},
    {"pc", 0xC0},
    {"program", 0xC0},
    {"programchange", 0xC0},
};

// The status a name stands for, 0 for an unknown one. Case does not matter.
int StatusOfName(const char* name, long length)
{
    char lower[32];
    if (length <= 0 || length >= static_cast<long>(sizeof lower))
        return 0;
    for (long i = 0; i < length; ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    lower[length] = '\0';
    for (const auto& row : kMessageNames)
        if (std::strcmp(row.name, lower) == 0)
            return row.status;
    return 0;
}

// A status argument: a Fixnum as it is, or a message name. Anything else
// goes through Ruby's String conversion, which raises when there is none.
int StatusArgument(VALUE value)
{
    if (FIXNUM_P(value))
        return FIX2INT(value);
    StringValue(value);
    return StatusOfName(RSTRING_PTR(value), RSTRING_LEN(value));
}

// System-exclusive bytes from hexadecimal text: F0 and F7 are put around it
// when missing, each pair of characters is one byte (a pair that reads as
// no number repeats the byte before it), and the first and last bytes are
// F0 and F7 whatever the text said.
std::vector<BYTE> SysExFromHex(const CString& given)
{
    CString text = given;
    if (text.Left(2).MakeUpper() != "F0")
        text = "F0" + text;
    if (given.Right(2).MakeUpper() != "F7")
        text += "F7";
    std::vector<BYTE> bytes(static_cast<std::size_t>(text.GetLength() / 2));
    unsigned int previous = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char pair[3] = {text[static_cast<int>(2 * i)], text[static_cast<int>(2 * i + 1)], '\0'};
        unsigned int value = 0;
        if (std::sscanf(pair, "%X", &value) == 1)
            previous = value;
        bytes[i] = static_cast<BYTE>(previous);
    }
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

CString HexOfSysEx(const std::vector<BYTE>& bytes)
{
    CString text;
    for (BYTE byte : bytes)
        text.AppendFormat("%02X", static_cast<unsigned int>(byte));
    return text;
}

VALUE AllocateMidi(VALUE klass)
{
    // Status 0 on channel 0, wrapped into 1 to 16: channel 16.
    return WrapNew<CMidiMessage>(klass, 0, 0, 0, 0);
}

CMidiMessage& MessageOf(VALUE self)
{
    return WrappedOf<CMidiMessage>(self, "MIDI message");
}

VALUE InitializeMidi(int argc, VALUE* argv, VALUE self)
{
    CMidiMessage& message = MessageOf(self);
    if (argc == 0 || argc > 4)
        return self;
    if (argc == 1 && RB_TYPE_P(argv[0], T_STRING)) {
        const CString text = RubyToCString(argv[0]);
        message = CMidiMessage(SysExFromHex(text));
        return self;
    }
    if (argc == 4) {
        const int status = StatusArgument(argv[0]) & 0xFF;
        const int channel = NUM2INT(argv[1]);
        const int data1 = NUM2INT(argv[2]);
        const int data2 = NUM2INT(argv[3]);
        message = CMidiMessage(status, channel, data1, data2);
        return self;
    }
    const int status = StatusArgument(argv[0]);
    const int data1 = argc > 1 ? NUM2INT(argv[1]) : 0;
    const int data2 = argc > 2 ? NUM2INT(argv[2]) : (status == kNoteOn ? 127 : 0);
    // Above 239 the status is a whole system status byte; below it the
    // channel nibble is not taken from it.
    if (status > 239)
        message = CMidiMessage(status, data1, data2);
    else
        message = CMidiMessage(status, 1, data1, data2);
    return self;
}

VALUE CopyMidi(VALUE self, VALUE other)
{
    CMidiMessage& to = MessageOf(self);
    to = MessageOf(other);
    return self;
}

// A system message carries its low nibble in the channel field.
int FullStatus(const CMidiMessage& message)
{
    if (message.m_status != kSystem)
        return message.m_status;
    return message.m_channel == 0 ? kSystem : kSystem | ((message.m_channel - 1) & 0x0F);
}

int VisibleChannel(const CMidiMessage& message)
{
    return message.m_status == kSystem ? 0 : message.m_channel;
}

VALUE MidiStatus(VALUE self)
{
    return INT2FIX(FullStatus(MessageOf(self)));
}

VALUE MidiChannel(VALUE self)
{
    return INT2FIX(VisibleChannel(MessageOf(self)));
}

VALUE MidiData1(VALUE self)
{
    return INT2FIX(MessageOf(self).m_data1);
}

VALUE MidiData2(VALUE self)
{
    return INT2FIX(MessageOf(self).m_data2);
}

VALUE MidiSysEx(VALUE self)
{
    return ToRubyString(HexOfSysEx(MessageOf(self).m_sysEx));
}

VALUE MidiBytes(VALUE self)
{
    return LONG2NUM(static_cast<long>(MessageOf(self).m_sysEx.size()));
}

VALUE MidiToArray(VALUE self)
{
    const CMidiMessage& message = MessageOf(self);
    if (message.m_status == 0 && message.HasSysEx())
        return rb_ary_new_from_args(2, ToRubyString(HexOfSysEx(message.m_sysEx)),
                                    LONG2NUM(static_cast<long>(message.m_sysEx.size())));
    return rb_ary_new_from_args(4, INT2FIX(FullStatus(message)), INT2FIX(VisibleChannel(message)),
                                INT2FIX(message.m_data1), INT2FIX(message.m_data2));
}

VALUE SetMidiStatus(VALUE self, VALUE value)
{
    CMidiMessage& message = MessageOf(self);
    const int status = RubyToInt(value) & 0xFF;
    // The starts and ends of system-exclusive messages are not statuses a
    // message can be given.
    if (status == 0xF0 || status == 0xF7)
        return self;
    message.m_status = static_cast<BYTE>(status & 0xF0);
    if (status > 0xF0)
        message.m_channel = static_cast<BYTE>((status & 0x0F) + 1);
    message.m_sysEx.clear();
    return self;
}

// The field setters store the low 8 bits as they are, without masking to 7
// bits or checking the channel's range.
template <BYTE CMidiMessage::*Field>
VALUE SetMidiField(VALUE self, VALUE value)
{
    CMidiMessage& message = MessageOf(self);
    message.*Field = static_cast<BYTE>(RubyToInt(value) & 0xFF);
    message.m_sysEx.clear();
    return self;
}

VALUE SetMidiSysEx(VALUE self, VALUE value)
{
    CMidiMessage& message = MessageOf(self);
    const CString text = RubyToCString(value);
    message = CMidiMessage(SysExFromHex(text));
    return self;
}

VALUE DumpMidi(VALUE self, VALUE /*depth*/)
{
    const CMidiMessage& message = MessageOf(self);
    CString text;
    text.Format("%d:%d:%d:%d:%s", message.m_status, message.m_channel, message.m_data1, message.m_data2,
                HexOfSysEx(message.m_sysEx).GetString());
    return ToRubyString(text);
}

VALUE LoadMidi(VALUE klass, VALUE textValue)
{
    StringValue(textValue);
    const VALUE object = rb_obj_alloc(klass);
    CMidiMessage& message = MessageOf(object);
    CString rest = RubyToCString(textValue);
    int fields[4] = {0, 0, 0, 0};
    // Each field runs to the next ":"; without one it reads 0 and the text
    // goes on unchanged to the next field.
    for (int& field : fields) {
        const int colon = rest.Find(':');
        if (colon < 0)
            continue;
        field = LeadingInteger(rest.Left(colon));
        rest = rest.Mid(colon + 1);
    }
    if (!rest.IsEmpty())
        message = CMidiMessage(SysExFromHex(rest));
    else
        message = CMidiMessage(fields[0], fields[1], fields[2], fields[3]);
    return object;
}

} // namespace

namespace qmruby {

void DefineMidiClass(CRubyClassHandles& classes)
{
    g_midiClass = DefineCopyClass("Midi", rb_cObject);
    rb_define_alloc_func(g_midiClass, AllocateMidi);
    rb_define_method(g_midiClass, "initialize", InitializeMidi, -1);
    rb_define_method(g_midiClass, "initialize_copy", CopyMidi, 1);
    rb_define_method(g_midiClass, "status", MidiStatus, 0);
    rb_define_method(g_midiClass, "channel", MidiChannel, 0);
    rb_define_method(g_midiClass, "data1", MidiData1, 0);
    rb_define_method(g_midiClass, "data2", MidiData2, 0);
    rb_define_method(g_midiClass, "sysex", MidiSysEx, 0);
    rb_define_method(g_midiClass, "bytes", MidiBytes, 0);
    rb_define_method(g_midiClass, "to_array", MidiToArray, 0);
    rb_define_method(g_midiClass, "status=", SetMidiStatus, 1);
    rb_define_method(g_midiClass, "channel=", SetMidiField<&CMidiMessage::m_channel>, 1);
    rb_define_method(g_midiClass, "data1=", SetMidiField<&CMidiMessage::m_data1>, 1);
    rb_define_method(g_midiClass, "data2=", SetMidiField<&CMidiMessage::m_data2>, 1);
    rb_define_method(g_midiClass, "sysex=", SetMidiSysEx, 1);
    rb_define_method(g_midiClass, "_dump", DumpMidi, 1);
    rb_define_singleton_method(g_midiClass, "_load", LoadMidi, 1);
    classes.midi = g_midiClass;
}

VALUE NewMidi(const CMidiMessage& message)
{
    return WrapNew<CMidiMessage>(g_midiClass, message);
}

const CMidiMessage* MidiOf(VALUE value)
{
    return IsDataOf(value, g_midiClass) ? static_cast<const CMidiMessage*>(DATA_PTR(value)) : nullptr;
}

} // namespace qmruby
