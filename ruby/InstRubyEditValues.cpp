// Values in and out of a Ruby component: triggers, MIDI and timed values
// reaching its inputs, the values Ruby code stores as outputs, and the
// typed pulls of consumers, which read each output's snapshot.

#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "engine/TimedEventValue.h"
#include "model/TimedEventMIDI.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "platform/Gdiplus.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyWorkItems.h"
#include "ruby/TimedEventRubyValue.h"

#include <string>

using namespace qmruby;

namespace {

// The callback given to Protect captures nothing and receives one pointer, so everything a store
// needs travels in this struct on the caller's stack. variable is read only when object is not nil
// and may be null otherwise.
struct CArrayStore {
    VALUE list;
    long index;
    VALUE value;
    VALUE object; // Qnil: no instance variable
    const std::string* variable;
};

// Stores into the Array (and sets the instance variable) under rb_protect:
// Ruby code may have frozen the Array.
void StoreProtected(CArrayStore& store)
{
    int state = 0;
    Protect(
        +[](CArrayStore* s) -> VALUE {
            // The Array comes first: if this store raises, the instance variable is left unset
            // too.
            rb_ary_store(s->list, s->index, s->value);
            if (!NIL_P(s->object))
                rb_ivar_set(s->object,
                            rb_intern3(s->variable->data(), static_cast<long>(s->variable->size()), Windows1252()),
                            s->value);
            return Qnil;
        },
        &store, state);
    // A failed store is dropped here and the caller is not told.
    if (state != 0)
        ClearPendingError();
}

struct CCarrierToRuby {
    const CTypedValue* carrier;
    VALUE value;
};

// On failure value keeps what the caller put there, so test the result before using it.
bool CarrierToRuby(const CTypedValue& carrier, VALUE& value)
{
    CCarrierToRuby conversion{&carrier, Qnil};
    int state = 0;
    Protect(
        +[](CCarrierToRuby* c) -> VALUE {
            c->value = c->carrier->ToRuby();
            return Qnil;
        },
        &conversion, state);
    if (state != 0) {
        ClearPendingError();
        return false;
    }
    value = conversion.value;
    return true;
}

// An empty label or one of these three names gives the output no instance variable; its value then
// goes into m_outs alone.
bool IsVariableLabel(const CString& label)
{
    return !label.IsEmpty() && label != "in" && label != "ins" && label != "outs";
}

} // namespace

// ---- Ruby thread: the Arrays and the value table ------------------------------------------------

void CInstRubyEdit::SetInputValue(int index, const CTypedValue& carrier)
{
    // A negative index must stop here, because rb_ary_store counts it from the end: -1 would
    // overwrite the last input.
    if (!carrier.HasValue() || index < 0)
        return;
    InitValueArrays();
    VALUE value = Qnil;
    if (!CarrierToRuby(carrier, value))
        return;
    CArrayStore store{m_ins, index, value, Qnil, nullptr};
    StoreProtected(store);
    // Input 0 is held a second time on its own, so both places have to be updated together.
    if (index == 0)
        m_inValue = value;
    // Keeps the new object visible on the stack to the collector until the stores above are
    // finished.
    RB_GC_GUARD(value);
}

// Runs while Ruby code stores outputs. Consumers do not see the value yet: their pulls read the
// snapshots that OnWorkItemDone takes from m_outs.
void CInstRubyEdit::SetOutputValue(int index, RubyValue value)
{
    // Unlike SetInputValue, nothing is created here; without an Array the value is dropped.
    if (index < 0 || !RB_TYPE_P(m_outs, T_ARRAY))
        return;
    // The store below keeps a pointer to this string, so it has to outlive the StoreProtected
    // call.
    std::string variable;
    VALUE object = Qnil;
    // An index past the last output is still stored in m_outs, just without a variable. With
    // output 2 labelled gain, a store to index 2 sets outs[2] and @gain.
    if (index < GetOutputCount() && IsVariableLabel(GetOutput(index)->GetLabel()) && !NIL_P(m_object)) {
        variable = "@" + GetOutput(index)->GetLabel().Str();
        object = m_object;
    }
    CArrayStore store{m_outs, index, value, object, &variable};
    StoreProtected(store);
}

// Holding the object in the Hash lets native code refer to it by number while the table keeps it
// reachable. An id used again replaces the earlier object.
void CInstRubyEdit::KeepValue(int id, RubyValue value)
{
    if (RB_TYPE_P(m_valueTable, T_HASH))
        rb_hash_aset(m_valueTable, INT2NUM(id), value);
}

// An unknown id and a kept nil both come back as nil, so callers cannot tell them apart.
RubyValue CInstRubyEdit::LookUpValue(int id)
{
    return RB_TYPE_P(m_valueTable, T_HASH) ? rb_hash_lookup(m_valueTable, INT2NUM(id)) : Qnil;
}

void CInstRubyEdit::DropValue(int id)
{
    if (RB_TYPE_P(m_valueTable, T_HASH))
        rb_hash_delete(m_valueTable, INT2NUM(id));
}

// Publishes the outputs: copies the whole of m_outs into native snapshots, which the typed pulls
// then read without touching a Ruby object.
void CInstRubyEdit::OnWorkItemDone()
{
    const bool arrays = RB_TYPE_P(m_outs, T_ARRAY);
    const long available = arrays ? RARRAY_LEN(m_outs) : 0;
    // Taken outside the lock: to_s of a value may run Ruby code.
    std::vector<CRubyValueSnapshot> snapshots(m_outputs.size());
    // Outputs of type ctValue ask for no text, which spares them the to_s call. With three outputs
    // and two entries in m_outs, the third snapshot stays as constructed and replaces the old one
    // below.
    for (std::size_t i = 0; i < m_outputs.size(); ++i)
        if (static_cast<long>(i) < available)
            TakeRubySnapshot(rb_ary_entry(m_outs, static_cast<long>(i)), m_outputs[i]->GetType() != ctValue,
                             snapshots[i]);
    std::lock_guard lock(m_outputMutex);
    // The table grows but does not shrink here. Growing moves the owning pointers and not the
    // slots, so addresses handed out by the pulls stay valid.
    if (m_outputSlots.size() < snapshots.size())
        m_outputSlots.resize(snapshots.size());
    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        if (!m_outputSlots[i])
            m_outputSlots[i] = std::make_unique<COutputSlot>();
        // Just the snapshot is exchanged. The area, colour, font and arrays converted by earlier
        // pulls stay untouched, since a consumer may still hold a pointer to them.
        m_outputSlots[i]->snapshot = std::move(snapshots[i]);
    }
}

// ---- Values in -------------------------------------------------------------------------------

CInstRubyEdit::SynchronousOutputs CInstRubyEdit::PostEventMethod(int index, const CTypedValue& carrier, double time,
                                                                 bool synchronous)
{
    auto made = std::make_unique<CTimedEventRunRubyEventMethod>(this);
    // A missing input is tolerated: the reference then carries the index with an empty name.
    CConnectorIn* input = GetInput(index);
    made->m_connector = CTypedValue::ConnectorReference(index, input ? input->GetName() : CString());
    made->m_value = carrier;
    made->m_time = CTypedValue::Float(static_cast<float>(time));
    made->m_synchronous = synchronous;
    std::unique_ptr<CTimedEventBase> item = std::move(made);
    // PostRubyEvent receives the pointer itself and may take the item. Outputs can be collected
    // only if it succeeded and left the item here.
    if (!PostRubyEvent(item) || !item)
        return {};
    // The cast relies on the item being the same object that was made above.
    return std::move(static_cast<CTimedEventRunRubyEventMethod&>(*item).m_synchronousOutputs);
}

CInstRubyEdit::SynchronousOutputs CInstRubyEdit::PostInputEvent(int index, const CTypedValue& carrier, double time,
                                                                bool synchronous)
{
    // A component with an event handler gets the value through that method; the others have the
    // value delivered by a run of their code.
    if (HasHandler(RubyHandler::Event))
        return PostEventMethod(index, carrier, time, synchronous);
    auto made = std::make_unique<CTimedEventRunRuby>(this);
    made->m_input = static_cast<short>(index);
    made->m_value = carrier;
    made->m_callInit = false;
    made->m_systemModule = InSystemModule();
    made->m_synchronous = synchronous;
    std::unique_ptr<CTimedEventBase> item = std::move(made);
    SynchronousOutputs outputs;
    // Same handover as in PostEventMethod: an item that was taken leaves outputs empty.
    if (PostRubyEvent(item) && item)
        outputs = std::move(static_cast<CTimedEventRunRuby&>(*item).m_synchronousOutputs);
    RedrawStatusPane();
    return outputs;
}

// Takes the pairs of output index and value id gathered by a synchronous run and passes them on in
// their order.
void CInstRubyEdit::SendSynchronousOutputs(const SynchronousOutputs& outputs)
{
    for (const auto& [index, id] : outputs) {
        CConnectorOut* output = GetOutput(index);
        if (!output)
            continue;
        // The value is posted before the trigger because consumers reached by the trigger may pull
        // this output.
        auto item = std::make_unique<CTimedEventRunRubySetOutValue>(this);
        item->m_output = index;
        item->m_valueId = id;
        item->m_lookUp = true;
        PostRubyEvent(std::move(item));
        output->Trigger(NewTriggerId());
    }
}

void CInstRubyEdit::L2R_TriggerId(int id, short index)
{
    CConnectorIn* input = GetInput(index);
    // Inputs of type ctValue take their values as events through T_Event, so a trigger has nothing
    // to read from them.
    if (!input || input->GetType() == ctValue || m_off)
        return;
    CTypedValue carrier;
    // The input is read here, on the calling thread, and the Ruby side gets the finished carrier.
    carrier.ReadInput(input, id);
    CSynth* synth = Synth();
    const SynchronousOutputs outputs = PostInputEvent(index, carrier, synth ? synth->GetEngineTime() : 0.0, true);
    SendSynchronousOutputs(outputs);
}

void CInstRubyEdit::L2R_Midi(int /*id*/, const CMidiMessage& message, short index)
{
    CTypedValue carrier;
    carrier.SetMidi(message);
    CSynth* synth = Synth();
    // The returned outputs are ignored; among the callers here, only the trigger path sends them
    // on.
    PostInputEvent(index, carrier, synth ? synth->GetEngineTime() : 0.0);
}

// Sorts an event by its class and posts it with the event's own time, not the current engine time,
// so its scheduled moment reaches Ruby code.
void CInstRubyEdit::T_Event(CTimedEventBase* event, short index)
{
    if (!event || index < 0 || m_off)
        return;
    if (auto* value = dynamic_cast<CTimedEventRubyValue*>(event)) {
        if (!m_hasRubyObject)
            return;
        CTypedValue carrier = CTypedValue::Value(value->m_value);
        // The samples travel beside the Frame, as sent by CInstStreamToRuby, because the Frame is
        // filled on the Ruby thread.
        if (value->m_loadIntoFrame)
            carrier.SetFrameSamples(value->m_samples);
        PostInputEvent(index, carrier, event->m_time);
    } else if (auto* plain = dynamic_cast<CTimedEventValue*>(event)) {
        // A value from a component outside Ruby: the word itself, taken
        // only when it is one that needs no object.
        const RubyValue word = plain->m_rubyValue[0];
        if (m_hasRubyObject && IsPlainRubyWord(word))
            PostInputEvent(index, CTypedValue::Value(word), event->m_time);
    } else if (auto* midi = dynamic_cast<CTimedEventMIDI*>(event)) {
        CTypedValue carrier;
        carrier.SetMidi(midi->m_message);
        PostInputEvent(index, carrier, event->m_time);
    }
}

// ---- Typed pulls ------------------------------------------------------------------------------

CInstRubyEdit::COutputSlot* CInstRubyEdit::SlotOf(short index)
{
    // The caller must hold m_outputMutex, as OnWorkItemDone replaces slots and snapshots under it.
    // A null result covers a bad index, a slot not made yet and an output that had no entry in
    // m_outs.
    if (index < 0 || static_cast<std::size_t>(index) >= m_outputSlots.size() || !m_outputSlots[index]
        || !m_outputSlots[index]->snapshot.present)
        return nullptr;
    return m_outputSlots[index].get();
}

bool CInstRubyEdit::R2L_GetBoolean(int /*id*/, short index)
{
    std::lock_guard lock(m_outputMutex);
    const COutputSlot* slot = SlotOf(index);
    // Without a snapshot the simple pulls answer with a neutral value: false, 0, 0.0 or an empty
    // string.
    return slot && RubySnapshotPull::Boolean(slot->snapshot);
}

int CInstRubyEdit::R2L_GetInt(int /*id*/, short index)
{
    std::lock_guard lock(m_outputMutex);
    const COutputSlot* slot = SlotOf(index);
    return slot ? RubySnapshotPull::Int(slot->snapshot) : 0;
}

float CInstRubyEdit::R2L_GetFloat(int /*id*/, short index)
{
    std::lock_guard lock(m_outputMutex);
    const COutputSlot* slot = SlotOf(index);
    return slot ? RubySnapshotPull::Float(slot->snapshot) : 0.0f;
}

CString CInstRubyEdit::R2L_GetString(int /*id*/, short index)
{
    std::lock_guard lock(m_outputMutex);
    const COutputSlot* slot = SlotOf(index);
    return slot ? RubySnapshotPull::String(slot->snapshot) : CString();
}

// The result points into the slot and is overwritten by the next pull of this output, so callers
// should read it before pulling again. The other pointer pulls work the same way.
RectF* CInstRubyEdit::R2L_GetArea(int /*id*/, short index)
{
    CConnectorOut* output = GetOutput(index);
    if (!output || output->GetType() != ctArea)
        return nullptr;
    std::lock_guard lock(m_outputMutex);
    COutputSlot* slot = SlotOf(index);
    if (!slot)
        return nullptr;
    float area[4];
    RubySnapshotPull::Area(slot->snapshot, area);
    slot->area = RectF(area[0], area[1], area[2], area[3]);
    return &slot->area;
}

Gdiplus::Color* CInstRubyEdit::R2L_GetColor(int /*id*/, short index)
{
    CConnectorOut* output = GetOutput(index);
    if (!output || output->GetType() != ctColour)
        return nullptr;
    std::lock_guard lock(m_outputMutex);
    COutputSlot* slot = SlotOf(index);
    // A value that is no colour gives null, whereas an area pull of an unsuitable value still
    // gives a rectangle of zeros.
    if (!slot || !slot->snapshot.isColor)
        return nullptr;
    slot->colour = Gdiplus::Color(slot->snapshot.argb);
    return &slot->colour;
}

Gdiplus::Font* CInstRubyEdit::R2L_GetFont(int /*id*/, float /*scale*/, short index)
{
    CConnectorOut* output = GetOutput(index);
    if (!output || output->GetType() != ctFont)
        return nullptr;
    std::lock_guard lock(m_outputMutex);
    COutputSlot* slot = SlotOf(index);
    if (!slot || !slot->snapshot.font)
        return nullptr;
    // The slot owns its own clone, so the font outlives a new snapshot. The next successful font
    // pull deletes it.
    slot->font.reset(slot->snapshot.font->Clone());
    return slot->font.get();
}

FloatArray* CInstRubyEdit::R2L_GetFloatArray(int /*id*/, short index)
{
    CConnectorOut* output = GetOutput(index);
    if (!output || output->GetType() != ctFloatArray)
        return nullptr;
    std::lock_guard lock(m_outputMutex);
    COutputSlot* slot = SlotOf(index);
    if (!slot)
        return nullptr;
    // A value that is not an Array yields an empty list, not null; null means a wrong output type
    // or no snapshot.
    RubySnapshotPull::FloatArray(slot->snapshot, slot->floats);
    return &slot->floats;
}

IntArray* CInstRubyEdit::R2L_GetIntArray(int /*id*/, short index)
{
    CConnectorOut* output = GetOutput(index);
    if (!output || output->GetType() != ctIntArray)
        return nullptr;
    std::lock_guard lock(m_outputMutex);
    COutputSlot* slot = SlotOf(index);
    if (!slot)
        return nullptr;
    RubySnapshotPull::IntArray(slot->snapshot, slot->ints);
    return &slot->ints;
}

StringArray* CInstRubyEdit::R2L_GetStringArray(int /*id*/, short index)
{
    CConnectorOut* output = GetOutput(index);
    if (!output || output->GetType() != ctStringArray)
        return nullptr;
    std::lock_guard lock(m_outputMutex);
    COutputSlot* slot = SlotOf(index);
    if (!slot)
        return nullptr;
    // The number format is chosen at pull time, so a changed preference shows at the next pull
    // without running Ruby code again.
    RubySnapshotPull::StringArray(slot->snapshot, slot->strings, CPreferences::Get().m_displayExactFloats);
    return &slot->strings;
}
