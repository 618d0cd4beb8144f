// RubyEdit's edit boxes and drop lists: made on the GUI thread from a
// timed event that carries everything they show.

#include "engine/Synth.h"
#include "engine/TimedEventGuiActions.h"
#include "platform/Gdiplus.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyEditMethods.h"
#include "ruby/RubyHost.h"

namespace qmruby::rubyedit {

namespace {

// The event may be handled after the Ruby font object has changed or gone, so it gets a clone of
// its own, deleted with the copy. No font gives an empty copy.
FontCopy CopyFont(const Gdiplus::Font* font)
{
    FontCopy copy(nullptr, FontCopyDeleter{[](Gdiplus::Font* f) { delete f; }});
    if (font)
        copy.reset(font->Clone());
    return copy;
}

} // namespace

// Arguments in order: input, id, rectangle, text, font, text colour, back colour, multi-line,
// password. The first three are required. True means that the request was queued, not that the box
// exists yet.
VALUE CreateEdit(int argc, VALUE* argv, VALUE self)
{
    CInstRubyEdit* checked = Checked(self);
    if (!SynthOf(checked->GetEngine()) || argc < 3)
        return Qfalse;
    const int index = OptionalInput(self, argc, argv);
    const int id = RubyToInt(argv[1]);
    RectF area;
    if (!RubyToRect(area, argv[2], 1.0f))
        return Qfalse;
    // Opaque black on opaque white, for colours that are not given.
    DWORD textColour = 0xFF000000, backColour = 0xFFFFFFFF;
    if (argc > 5)
        ColorOf(argv[5], textColour);
    if (argc > 6)
        ColorOf(argv[6], backColour);
    // Only true itself switches these on; other truthy values such as 1 count as off.
    const bool multiLine = argc > 7 && argv[7] == Qtrue;
    const bool password = argc > 8 && argv[8] == Qtrue;
    const Gdiplus::Font* font =
        argc > 4 && IsInstanceOf(argv[4], CRubyHost::GetInstance()->Classes().font) ? FontOf(argv[4]) : nullptr;
    const VALUE textValue = argc > 3 ? argv[3] : Qnil;
    // This may raise, and Ruby's jump would skip the destructor of a CString already made, so it
    // comes before the first one.
    CheckDeferredRoom();
    const CString text = RubyToCString(textValue);
    // The conversions above can run Ruby code that releases the component, so it is fetched again
    // and the pointer from the start is not reused. An unmatched connector name arrives here as -1
    // and ends in false.
    CInstRubyEdit* component = Peek(self);
    CSynth* synth = component ? SynthOf(component->GetEngine()) : nullptr;
    if (!synth || !InputAt(*component, index))
        return Qfalse;
    auto event = std::make_unique<CTimedEventCreateEdit>();
    event->m_time = synth->GetEngineTime();
    event->m_input = index;
    event->m_id = id;
    event->m_area = area;
    event->m_text = text;
    event->m_font = CopyFont(font);
    event->m_textColour = textColour;
    event->m_backColour = backColour;
    event->m_multiLine = multiLine;
    event->m_password = password;
    event->m_component = component;
    CRubyHost::GetInstance()->AppendDeferredGuiEvent(std::move(event));
    return Qtrue;
}

// Arguments in order: input, id, point, item text, selected index, style, disabled indexes. The
// first four are required; without a selected index -1 is passed on.
VALUE CreateDropList(int argc, VALUE* argv, VALUE self)
{
    CInstRubyEdit* checked = Checked(self);
    if (!SynthOf(checked->GetEngine()) || argc < 4)
        return Qfalse;
    const int index = OptionalInput(self, argc, argv);
    const int id = RubyToInt(argv[1]);
    PointF point;
    if (!RubyToPoint(point, argv[2], 1.0f))
        return Qfalse;
    const int selected = argc > 4 ? RubyToInt(argv[4]) : -1;
    const VALUE itemsValue = argv[3];
    const VALUE styleValue = argc > 5 ? argv[5] : Qnil;
    const VALUE disabledValue = argc > 6 ? argv[6] : Qnil;
    CheckDeferredRoom();
    const CString items = RubyToCString(itemsValue);
    const CString style = RubyToCString(styleValue);
    std::vector<int> disabled;
    // A single number is accepted in place of an array: 3 disables item 3, while -1 disables none.
    // The type test keeps other values, such as nil, away from RubyToInt.
    if (!RubyToIntVector(disabled, disabledValue)
        && (RB_FLOAT_TYPE_P(disabledValue) || RB_INTEGER_TYPE_P(disabledValue)) && RubyToInt(disabledValue) >= 0)
        disabled.push_back(RubyToInt(disabledValue));
    // Fetched again for the same reason as in CreateEdit.
    CInstRubyEdit* component = Peek(self);
    CSynth* synth = component ? SynthOf(component->GetEngine()) : nullptr;
    if (!synth || !InputAt(*component, index))
        return Qfalse;
    auto event = std::make_unique<CTimedEventCreateDropList>();
    event->m_time = synth->GetEngineTime();
    event->m_input = index;
    event->m_id = id;
    event->m_x = point.X;
    event->m_y = point.Y;
    event->m_items = items;
    event->m_selected = selected;
    event->m_disabled = std::move(disabled);
    event->m_style = style;
    event->m_component = component;
    CRubyHost::GetInstance()->AppendDeferredGuiEvent(std::move(event));
    return Qtrue;
}

} // namespace qmruby::rubyedit
