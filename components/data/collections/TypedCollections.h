/*
 * Implements the collections as templates over an Element type, which supplies the value and array
 * types, the input pulls and the version limits. Control enters through L2R_TriggerId, which pulls
 * what it needs, changes the member array and then fires outputs; consumers read the new state
 * through the R2L getters. The change must be finished before an output fires, since a consumer
 * may pull during the firing. Array getters return pointers to the live member, so a later trigger
 * changes what they show.
 */
#pragma once

// The typed collections, one implementation for every element type: the
// array edited by set, insert, remove and clear triggers, the fixed-size
// array built from a source, the history of the last n values, the element
// reader, the queue and the stack. Each hands out its own array on pulls;
// a consumer that keeps values copies them.

#include "components/data/collections/CollectionElement.h"
#include "components/data/floats/FloatPulls.h"
#include "model/ConnectorOut.h"

#include <algorithm>
#include <type_traits>

// An output the component does not have is skipped, so callers need no check of their own.
inline void FireOutput(CInst& component, int output, int id)
{
    if (CConnectorOut* connector = component.GetOutput(output))
        connector->Trigger(id);
}

// Answers the array pull of the element type's own slot; the other array
// slots keep the neutral answer.
#define QM_COLLECTION_ARRAY_SLOTS(Element, answer)                                                                     \
    FloatArray* R2L_GetFloatArray(int id, short index) override                                                        \
    {                                                                                                                  \
        if constexpr (std::is_same_v<typename Element::Array, FloatArray>)                                             \
            return answer(id, index);                                                                                  \
        else                                                                                                           \
            return CInst::R2L_GetFloatArray(id, index);                                                                \
    }                                                                                                                  \
    IntArray* R2L_GetIntArray(int id, short index) override                                                            \
    {                                                                                                                  \
        if constexpr (std::is_same_v<typename Element::Array, IntArray>)                                               \
            return answer(id, index);                                                                                  \
        else                                                                                                           \
            return CInst::R2L_GetIntArray(id, index);                                                                  \
    }                                                                                                                  \
    StringArray* R2L_GetStringArray(int id, short index) override                                                      \
    {                                                                                                                  \
        if constexpr (std::is_same_v<typename Element::Array, StringArray>)                                            \
            return answer(id, index);                                                                                  \
        else                                                                                                           \
            return CInst::R2L_GetStringArray(id, index);                                                               \
    }

// Inputs: 0 value, 1 index, 2 set, 3 clear, 4 array, 5 insert, 6 remove.
// Outputs: 0 array, 1 changed, 2 size.
template <class Element>
class CInstTypedArray : public CInst {
public:
    using Value = typename Element::Value;
    using Array = typename Element::Array;
    using CInst::CInst;

    // For integers, version 89 reads the contents while version 88 reads nothing, because those
    // files hold none and the read would take the data that follows.
    void LoadData(CArchive& ar, WORD version) override
    {
        if (version >= Element::kArraySavedSince)
            ReadCountedValues(ar, m_array);
    }
    void SaveData(CArchive& ar) override { WriteCountedValues(ar, m_array); }
    // Linking the array input loads it; linking a trigger input fires nothing.
    bool IsInputActive(int index) override { return index == 4 && CInst::IsInputActive(index); }
    // The size is answered on output 2 only; other outputs give 0.
    int R2L_GetInt(int, short index) override { return index == 2 ? static_cast<int>(m_array.size()) : 0; }
    CString R2L_GetString(int, short) override
    {
        CString text;
        for (const Value& value : m_array)
            Element::AppendText(text, value);
        return text;
    }
    QM_COLLECTION_ARRAY_SLOTS(Element, AnswerArray)

    void L2R_TriggerId(int id, short index) override
    {
        // Renewed before the switch, so whatever fires below carries the new id.
        AssignNewId(id);
        // Kept so that set and insert can tell whether the size output has to fire.
        const std::size_t oldSize = m_array.size();
        switch (index) {
        case 2:
        case 5: {
            // Value and index are pulled with a new id each, so a source that reuses its result
            // for a known id, as the sort does, works them out again.
            const Value value = Element::Pull(*this, 0, NewTriggerId());
            const int at = PullIntInput(*this, 1, NewTriggerId());
            // An index past the longest array (a link may give any number)
            // would grow the array beyond what memory holds.
            if (at < 0 || at >= kMaxComputedArrayLength)
                return;
            const auto position = static_cast<std::size_t>(at);
            // Insert shifts only inside the array: v at 1 in {a, b} gives {a, v, b}. At or past
            // the end it does the same as set.
            if (index == 5 && position < m_array.size()) {
                m_array.insert(m_array.begin() + at, value);
            } else {
                // Setting index 5 in an array of 3 grows it to 6: slots 3 and 4 get the default
                // value and slot 5 the new one.
                if (position >= m_array.size())
                    m_array.resize(position + 1, Value{});
                m_array[position] = value;
            }
            FireOutput(*this, 0, id);
            FireOutput(*this, 1, id);
            if (m_array.size() != oldSize)
                FireOutput(*this, 2, id);
            return;
        }
        // Fires the array and size outputs even if the array was already empty, but not output 1.
        case 3:
            m_array.clear();
            FireOutput(*this, 0, id);
            FireOutput(*this, 2, id);
            return;
        case 4: {
            // The values are copied, so the source keeps its own array. A null answer empties this
            // one, where the queue and the stack would keep their contents.
            const Array* given = Element::PullArray(*this, 4, NewTriggerId());
            if (given)
                m_array = Array(*given);
            else
                m_array.clear();
            break;
        }
        case 6: {
            const int at = PullIntInput(*this, 1, NewTriggerId());
            // An index outside the array removes nothing and fires nothing. This also covers an
            // empty array.
            if (at < 0 || static_cast<std::size_t>(at) >= m_array.size())
                return;
            m_array.erase(m_array.begin() + at);
            break;
        }
        default: return;
        }
        // Reached after loading from input 4 and after a removal; the size output fires here
        // without a comparison, even if a loaded array has the same length.
        FireOutput(*this, 0, id);
        FireOutput(*this, 1, id);
        FireOutput(*this, 2, id);
    }

    const Array& GetArray() const { return m_array; }

private:
    // The output index is ignored, so an array pull on any output gets the array.
    Array* AnswerArray(int, short) { return &m_array; }

    Array m_array;
};

// Inputs: 0 source array, 1 size, 2 pad value, 3 build. Output 0 the array.
template <class Element>
class CInstTypedArrayFixedSize : public CInst {
public:
    using Value = typename Element::Value;
    using Array = typename Element::Array;
    using CInst::CInst;

    // Saved and read in all versions, with no limit from Element.
    void LoadData(CArchive& ar, WORD) override { ReadCountedValues(ar, m_array); }
    void SaveData(CArchive& ar) override { WriteCountedValues(ar, m_array); }
    QM_COLLECTION_ARRAY_SLOTS(Element, AnswerArray)

    void L2R_TriggerId(int id, short index) override
    {
        // Source, size and pad value are only looked at on a build trigger; new values on those
        // inputs wait for the next one.
        if (index != 3)
            return;
        // Cleared up front, so a size below 1 leaves an empty array, and the output still fires to
        // report it.
        m_array.clear();
        const int size = std::min(PullIntInput(*this, 1, id), kMaxComputedArrayLength);
        if (size >= 1) {
            const Array* source = Element::PullArray(*this, 0, id);
            const Value pad = Element::Pull(*this, 2, id);
            // Filled with the pad value first, then overwritten from the start. For size 5, a
            // source of 3 leaves two pads at the end, and a source of 8 gives its first 5. Without
            // a source all elements are pads.
            Array built(static_cast<std::size_t>(size), pad);
            if (source)
                std::copy_n(source->begin(), std::min(built.size(), source->size()), built.begin());
            m_array = std::move(built);
        }
        FireOutput(*this, 0, id);
    }

private:
    Array* AnswerArray(int, short index) { return index == 0 ? &m_array : nullptr; }

    Array m_array;
};

// Inputs: 0 length, 1 value, 2 add, 3 oldest first. Output 0 the history,
// newest first, or its mirror, oldest first, as input 3 asks at the pull.
template <class Element>
class CInstTypedArrayHistory : public CInst {
public:
    using Value = typename Element::Value;
    using Array = typename Element::Array;
    using CInst::CInst;

    // The mirror is not saved, so it has to be derived again from the history once that is read.
    void LoadData(CArchive& ar, WORD) override
    {
        ReadCountedValues(ar, m_history);
        RebuildMirror();
    }
    void SaveData(CArchive& ar) override { WriteCountedValues(ar, m_history); }
    QM_COLLECTION_ARRAY_SLOTS(Element, AnswerArray)

    void L2R_TriggerId(int id, short index) override
    {
        if (index == 0) {
            // A negative length counts as 0, which empties the history.
            const auto length = static_cast<std::size_t>(std::max(0, PullIntInput(*this, 0, id)));
            if (length == m_history.size())
                return;
            const bool shrinks = length < m_history.size();
            // The newest value is at the front, so shrinking drops the oldest ones and growing
            // adds default values on the old side: {3, 2, 1} becomes {3, 2} for length 2 and {3,
            // 2, 1, 0} for length 4.
            m_history.resize(length, Value{});
            RebuildMirror();
            // Only shrinking renews the id; growth passes the trigger on with the id it came with.
            if (shrinks)
                AssignNewId(id);
            FireOutput(*this, 0, id);
        } else if (index == 2) {
            const Value value = Element::Pull(*this, 1, id);
            // The length stays fixed: adding 4 to {3, 2, 1} drops 1 and gives {4, 3, 2}. A history
            // of length 0 stores nothing, though the output still fires.
            if (!m_history.empty()) {
                m_history.pop_back();
                m_history.insert(m_history.begin(), value);
            }
            RebuildMirror();
            AssignNewId(id);
            FireOutput(*this, 0, id);
        }
    }

private:
    // Input 3 is pulled at each array pull, so the order can change without a new add. Both arrays
    // have to be ready for that.
    Array* AnswerArray(int id, short) { return PullBooleanInput(*this, 3, id) ? &m_mirror : &m_history; }
    // Must run after each change of m_history, or the oldest-first answer would show old values.
    void RebuildMirror() { m_mirror.assign(m_history.rbegin(), m_history.rend()); }

    Array m_history;
    Array m_mirror;
};

// Inputs: 0 array, 1 index, 2 get. Outputs: 0 the element, 1 a trigger.
template <class Element>
class CInstTypedGetAt : public CInst {
public:
    using Value = typename Element::Value;
    using CInst::CInst;

    // From version 94 on the value is in the file. Before that it is worked out in Initialise, for
    // which the component queues itself here, so no input is pulled during loading.
    void LoadData(CArchive& ar, WORD version) override
    {
        if (version >= kValueSavedSince) {
            ar >> m_value;
        } else {
            m_computeAtInit = true;
            QueueForInit();
        }
    }
    void SaveData(CArchive& ar) override { ar << m_value; }
    void Initialise() override
    {
        if (m_computeAtInit)
            Compute(NewTriggerId());
    }
    // Only the getter of the element's own type answers with m_value; the others fall back to the
    // base class.
    float R2L_GetFloat(int id, short index) override
    {
        if constexpr (std::is_same_v<Value, float>)
            return m_value;
        else
            return CInst::R2L_GetFloat(id, index);
    }
    int R2L_GetInt(int id, short index) override
    {
        if constexpr (std::is_same_v<Value, int>)
            return m_value;
        else
            return CInst::R2L_GetInt(id, index);
    }
    CString R2L_GetString(int id, short index) override
    {
        if constexpr (std::is_same_v<Value, CString>)
            return m_value;
        else
            return CInst::R2L_GetString(id, index);
    }
    // Array and index triggers compute nothing; only input 2 does. The value is stored before
    // output 0 fires, so the pulls that follow get the new one.
    void L2R_TriggerId(int id, short index) override
    {
        AssignNewId(id);
        if (index != 2)
            return;
        Compute(id);
        FireOutput(*this, 0, id);
        FireOutput(*this, 1, id);
    }

private:
    static constexpr WORD kValueSavedSince = 94;

    // Leaves the default value in m_value when there is no array or the index lies outside it:
    // with 3 elements, index 2 gives the last one and index 3 gives 0 or an empty string.
    void Compute(int id)
    {
        // Reset before the pulls, so one that leads back here while they run gets the default, not
        // the former element.
        m_value = Value{};
        // For strings, array and index share the id passed in, so both pulls belong to the same
        // wave; for floats and integers each gets its own.
        const bool waveId = Element::kGetAtPullsWithWaveId;
        const auto* array = Element::PullArray(*this, 0, waveId ? id : NewTriggerId());
        const int at = PullIntInput(*this, 1, waveId ? id : NewTriggerId());
        m_value = array && at >= 0 && static_cast<std::size_t>(at) < array->size() ? (*array)[at] : Value{};
    }

    Value m_value{};
    // Set only by loading a file without the value; otherwise Initialise leaves m_value alone.
    bool m_computeAtInit = false;
};

// The queue and the stack. Inputs: 0 value, 1 push, 2 pop, 3 clear,
// 4 contents. Outputs: 0 the front or top, 1 the count, 2 the contents,
// front or top first. The contents are the collection itself, so the array
// output always matches the front and the count.
enum class CollectionOrder { Queue, Stack };

// The first element of m_contents is both the front of the queue and the top of the stack, so pop
// and Front work alike for both and only push differs. After pushes of 1, 2 and 3 the queue holds
// {1, 2, 3} and pops 1, while the stack holds {3, 2, 1} and pops 3.
template <class Element, CollectionOrder kOrder>
class CInstTypedSequence : public CInst {
public:
    using Value = typename Element::Value;
    using Array = typename Element::Array;
    using CInst::CInst;

    void LoadData(CArchive& ar, WORD version) override
    {
        // Only stacks have a version limit: a float stack from version 109 stays empty, while a
        // queue is read from any version.
        if (kOrder == CollectionOrder::Stack && version < Element::kStackSavedSince)
            return;
        ReadCountedValues(ar, m_contents);
        // A stack is stored bottom first, the order of its pushes.
        if (kOrder == CollectionOrder::Stack)
            std::reverse(m_contents.begin(), m_contents.end());
    }
    void SaveData(CArchive& ar) override
    {
        if (kOrder == CollectionOrder::Queue) {
            WriteCountedValues(ar, m_contents);
        } else {
            // The reverse of the step in LoadData: a stack held as {3, 2, 1} is written as 1, 2,
            // 3. The two must stay in step, or a stack would turn over with each save and load.
            WriteCountedValues(ar, Array(m_contents.rbegin(), m_contents.rend()));
        }
    }
    bool IsInputActive(int index) override { return index == 4 && CInst::IsInputActive(index); }
    int R2L_GetInt(int, short index) override
    {
        // The count is answered for all element types, so it comes before the test that lets only
        // integer elements answer on output 0.
        if (index == 1)
            return static_cast<int>(m_contents.size());
        if constexpr (std::is_same_v<Value, int>)
            return index == 0 ? Front() : 0;
        else
            return 0;
    }
    float R2L_GetFloat(int id, short index) override
    {
        if constexpr (std::is_same_v<Value, float>)
            return index == 0 ? Front() : 0.0f;
        else
            return CInst::R2L_GetFloat(id, index);
    }
    CString R2L_GetString(int id, short index) override
    {
        if constexpr (std::is_same_v<Value, CString>)
            return index == 0 ? Front() : CString();
        else
            return CInst::R2L_GetString(id, index);
    }
    QM_COLLECTION_ARRAY_SLOTS(Element, AnswerArray)

    void L2R_TriggerId(int id, short index) override
    {
        switch (index) {
        case 1: {
            // Stacks always pull the pushed value with a fresh id; for queues the element type
            // decides.
            const bool fresh = kOrder == CollectionOrder::Stack || Element::kQueuePushesFresh;
            const Value value = Element::Pull(*this, 0, fresh ? NewTriggerId() : id);
            // A queue adds at the back and a stack at the front, where the next pop takes from.
            if (kOrder == CollectionOrder::Queue)
                m_contents.push_back(value);
            else
                m_contents.insert(m_contents.begin(), value);
            break;
        }
        case 2:
            // A pop with nothing to take ends without firing, whereas a clear fires even when
            // already empty.
            if (m_contents.empty())
                return;
            m_contents.erase(m_contents.begin());
            break;
        case 3: m_contents.clear(); break;
        case 4: {
            // A null answer leaves the contents alone and fires nothing. A given array is taken as
            // it stands, so its first element becomes the front or the top, in the same order that
            // output 2 gives.
            const Array* given = Element::PullArray(*this, 4, NewTriggerId());
            if (!given)
                return;
            m_contents = Array(*given);
            break;
        }
        default: return;
        }
        // Renewed only now, because a push may have pulled its value with the trigger's own id.
        // The contents are final here, so front, count and array agree for whoever pulls during
        // the firing.
        AssignNewId(id);
        FireOutput(*this, 0, id);
        FireOutput(*this, 1, id);
        FireOutput(*this, 2, id);
    }

private:
    // An empty collection gives the default value, 0 or an empty string, so a pull can't tell it
    // from a stored one without the count on output 1.
    Value Front() const { return m_contents.empty() ? Value{} : m_contents.front(); }
    // Array pulls on the element and count outputs get null.
    Array* AnswerArray(int, short index) { return index == 2 ? &m_contents : nullptr; }

    Array m_contents;
};

#undef QM_COLLECTION_ARRAY_SLOTS
