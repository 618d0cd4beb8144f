#pragma once

// A finite state machine written as text. The definition is a sequence of
// items separated by any white space:
//   s N;       a state numbered N
//   A -> B;    a transition from the state declared last, fired by the
//              value A and leading to the state numbered B
// Numbers are signed decimal 32-bit integers (an optional sign directly
// before the digits). Transitions before the first state are dropped.
// Integer values move the machine along the current state's transitions;
// output 0 reports the current state's number, output 1 whether the text
// was read to its end.

#include "model/Inst.h"

#include <memory>
#include <vector>

class CSMachTransition {
public:
    CSMachTransition(int inputValue, int target) : m_inputValue(inputValue), m_target(target) {}
    virtual ~CSMachTransition() = default;

    int m_inputValue; // the value that fires the transition
    int m_target;     // the number of the state it leads to
};

class CSMachState {
public:
    explicit CSMachState(int number) : m_number(number) {}
    virtual ~CSMachState() = default;

    void AddTransition(int inputValue, int target);

    int m_number;
    std::vector<std::unique_ptr<CSMachTransition>> m_transitions; // in the order added
};

class CInstStateMachine : public CInst {
public:
    static constexpr short kTypeId = 268;

    CInstStateMachine(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "State Machine"; }
    CString GetDescription() override
    {
        return "A state machine defined by text: values move it along its transitions";
    }
    void Initialise() override;
    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    // Replaces the machine by the one the text describes, makes its first
    // state current and fires output 1.
    void ReadDefinition(const CString& text);

    const std::vector<std::unique_ptr<CSMachState>>& GetStates() const { return m_states; }
    bool IsValid() const { return m_valid; }

private:
    void OnValue(int id);
    void OnReset(int id);

    std::vector<std::unique_ptr<CSMachState>> m_states; // in text order
    CSMachState* m_current = nullptr;                   // one of m_states, or null
    int m_currentNumber = 0;
    bool m_valid = false;
};
