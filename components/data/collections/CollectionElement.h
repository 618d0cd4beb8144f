#pragma once

// What the typed collections need of their element type: how an input of
// that type is pulled, how its array is pulled, its text form, and where
// the float and integer members differ in their saved data and their ids.

#include "model/ConnectorIn.h"
#include "model/Inst.h"
#include "model/InstTypes.h"
#include "platform/Archive.h"
#include "platform/CString.h"

inline int PullIntInput(CInst& component, int input, int id)
{
    CConnectorIn* connector = component.GetInput(input);
    return connector ? connector->GetInt(id) : 0;
}

inline bool PullBooleanInput(CInst& component, int input, int id)
{
    CConnectorIn* connector = component.GetInput(input);
    return connector && connector->GetBoolean(id);
}

struct FloatElement {
    using Value = float;
    using Array = FloatArray;

    static Value Pull(CInst& component, int input, int id)
    {
        CConnectorIn* connector = component.GetInput(input);
        return connector ? connector->GetFloat(id) : 0.0f;
    }
    static Array* PullArray(CInst& component, int input, int id)
    {
        CConnectorIn* connector = component.GetInput(input);
        return connector ? connector->GetFloatArray(id) : nullptr;
    }
    static void AppendText(CString& text, Value value) { text.AppendFormat("%f\r\n", static_cast<double>(value)); }

    // The first file version whose array components carry their contents.
    static constexpr WORD kArraySavedSince = 0;
    static constexpr WORD kStackSavedSince = 110;
    // Whether a queue pulls the pushed value with a fresh id.
    static constexpr bool kQueuePushesFresh = false;
    // Whether get-at pulls its inputs with the wave's renewed id (else
    // with a fresh id each).
    static constexpr bool kGetAtPullsWithWaveId = false;
};

struct IntElement {
    using Value = int;
    using Array = IntArray;

    static Value Pull(CInst& component, int input, int id) { return PullIntInput(component, input, id); }
    static Array* PullArray(CInst& component, int input, int id)
    {
        CConnectorIn* connector = component.GetInput(input);
        return connector ? connector->GetIntArray(id) : nullptr;
    }
    static void AppendText(CString& text, Value value) { text.AppendFormat("%d\r\n", value); }

    static constexpr WORD kArraySavedSince = 89;
    static constexpr WORD kStackSavedSince = 0;
    static constexpr bool kQueuePushesFresh = true;
    static constexpr bool kGetAtPullsWithWaveId = false;
};

struct StringElement {
    using Value = CString;
    using Array = StringArray;

    static Value Pull(CInst& component, int input, int id)
    {
        CConnectorIn* connector = component.GetInput(input);
        return connector ? connector->GetString(id) : CString();
    }
    static Array* PullArray(CInst& component, int input, int id)
    {
        CConnectorIn* connector = component.GetInput(input);
        return connector ? connector->GetStringArray(id) : nullptr;
    }
    // The texts follow each other with nothing between them.
    static void AppendText(CString& text, const Value& value) { text += value; }

    static constexpr WORD kArraySavedSince = 70;
    static constexpr WORD kStackSavedSince = 0;
    static constexpr bool kQueuePushesFresh = true;
    static constexpr bool kGetAtPullsWithWaveId = true;
};

// A count, then the values; a count of 0 or less stands for none. Values
// are read one by one, so a count beyond the file's end fails at the end
// of the file rather than reserving room for it first.
template <class Value>
void ReadCountedValues(CArchive& ar, std::vector<Value>& values)
{
    int count = 0;
    ar >> count;
    for (int i = 0; i < count; ++i) {
        Value value{};
        ar >> value;
        values.push_back(value);
    }
}

template <class Value>
void WriteCountedValues(CArchive& ar, const std::vector<Value>& values)
{
    ar << static_cast<int>(values.size());
    for (const Value& value : values)
        ar << value;
}
