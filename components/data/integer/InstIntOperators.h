#pragma once

// The integer operators (bitwise and, or, exclusive or, complement,
// negation and shifts, computed at every pull), the hexadecimal text of an
// integer, the counted loop and the transition detector.

#include "model/Inst.h"

// Computes at every pull and passes a trigger on once per wave.
class CInstIntOperator : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;

protected:
    int Pull(int input, int id);

private:
    int m_lastTriggerId = -1;
};

class CInstIntAnd : public CInstIntOperator {
public:
    using CInstIntOperator::CInstIntOperator;
    CString GetName() override { return "Int And"; }
    CString GetDescription() override { return "Bitwise and of two integers"; }
    int R2L_GetInt(int id, short index) override;
};

class CInstIntOr : public CInstIntOperator {
public:
    using CInstIntOperator::CInstIntOperator;
    CString GetName() override { return "Int Or"; }
    CString GetDescription() override { return "Bitwise or of two integers"; }
    int R2L_GetInt(int id, short index) override;
};

class CInstIntXOr : public CInstIntOperator {
public:
    using CInstIntOperator::CInstIntOperator;
    CString GetName() override { return "Int Xor"; }
    CString GetDescription() override { return "Bitwise exclusive or of two integers"; }
    int R2L_GetInt(int id, short index) override;
};

class CInstIntNot : public CInstIntOperator {
public:
    using CInstIntOperator::CInstIntOperator;
    CString GetName() override { return "Int Not"; }
    CString GetDescription() override { return "Bitwise complement of an integer"; }
    int R2L_GetInt(int id, short index) override;
};

// Two's-complement negation; the smallest integer stays itself.
class CInstIntInv : public CInstIntOperator {
public:
    using CInstIntOperator::CInstIntOperator;
    CString GetName() override { return "Int Negate"; }
    CString GetDescription() override { return "The integer with its sign changed"; }
    int R2L_GetInt(int id, short index) override;
};

// The shift counts modulo 32; bits shifted out are lost.
class CInstIntShiftLeft : public CInstIntOperator {
public:
    using CInstIntOperator::CInstIntOperator;
    CString GetName() override { return "Int Shift Left"; }
    CString GetDescription() override { return "The integer shifted left"; }
    int R2L_GetInt(int id, short index) override;
};

// Sign-propagating.
class CInstIntShiftRight : public CInstIntOperator {
public:
    using CInstIntOperator::CInstIntOperator;
    CString GetName() override { return "Int Shift Right"; }
    CString GetDescription() override { return "The integer shifted right, keeping its sign"; }
    int R2L_GetInt(int id, short index) override;
};

// Upper-case hexadecimal with an even number of digits.
class CInstIntToHex : public CInstIntOperator {
public:
    using CInstIntOperator::CInstIntOperator;
    CString GetName() override { return "Int To Hex"; }
    CString GetDescription() override { return "The integer as hexadecimal text"; }
    CString R2L_GetString(int id, short index) override;
};

// Inputs: 0 count, 1 start, 2 run, 3 unlimited. Outputs: 0 the current
// value, 1 a trigger per step, 2 finished. Without input 3 a run stops
// after 1,000 steps; a run trigger from its own steps is refused.
class CInstIntLoop : public CInst {
public:
    using CInst::CInst;
    CString GetName() override { return "Int Loop"; }
    CString GetDescription() override { return "Counts from a start, one trigger per step"; }
    int R2L_GetInt(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    static constexpr int kStepLimit = 1000;

    int m_value = 0;
    bool m_running = false;
    bool m_unlimited = false;
};

// Inputs: 0 value, 1 from, 2 to. Output 0 fires when the value changes
// from the one to the other.
class CInstIntTransition : public CInst {
public:
    CInstIntTransition(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Int Transition"; }
    CString GetDescription() override { return "Triggers when the value goes from one integer to another"; }
    void Initialise() override;
    void L2R_TriggerId(int id, short index) override;

private:
    int m_previous = -1;
};
