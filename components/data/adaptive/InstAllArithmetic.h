#pragma once

// The type-adaptive two-operand arithmetic components: Add, Subtract,
// Multiply, Divide, Modulo, Max, Min, Atan2 and Hypot. Each supplies its row
// table and its Float (and where it differs, Int and String) operation; the
// maths base does the rest. Division and remainder never fault: a zero Float
// divisor gives positive infinity (the remainder 0), a zero Int divisor 0,
// and the most negative Int by -1 gives the wrapped quotient and 0.

#include "model/InstAllMaths.h"

#include <initializer_list>

// The shared part of the members: every input may be typed by the user, and
// older ids that saved no type data read none (the generic-data flag).
class CInstAllArithmetic : public CInstAllMaths {
public:
    CInstAllArithmetic(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                       std::initializer_list<short> idsWithoutTypeData = {});

    bool CanChangeInputType(short /*index*/) override { return true; }
    // The 15 rows that Subtract, Multiply, Divide, Modulo, Max and Min share.
    const TypeRows& GetTypeCombinations() override;
};

class CInstAllAdd : public CInstAllArithmetic {
public:
    CInstAllAdd(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Add"; }
    CString GetDescription() override { return "Adds numbers, joins texts, element by element for arrays"; }
    const TypeRows& GetTypeCombinations() override;
    float ComputeFloat(float a, float b, bool, bool) override { return a + b; }
    int ComputeInt(int a, int b, bool, bool) override;
    CString ComputeString(const CString& a, const CString& b, bool, bool) override { return a + b; }
};

class CInstAllSubtract : public CInstAllArithmetic {
public:
    CInstAllSubtract(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Subtract"; }
    CString GetDescription() override { return "Subtracts the second input from the first"; }
    float ComputeFloat(float a, float b, bool, bool) override { return a - b; }
    int ComputeInt(int a, int b, bool, bool) override;
};

class CInstAllMultiply : public CInstAllArithmetic {
public:
    CInstAllMultiply(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Multiply"; }
    CString GetDescription() override { return "Multiplies the two inputs"; }
    float ComputeFloat(float a, float b, bool, bool) override { return a * b; }
    int ComputeInt(int a, int b, bool, bool) override;
};

class CInstAllDivide : public CInstAllArithmetic {
public:
    CInstAllDivide(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Divide"; }
    CString GetDescription() override { return "Divides the first input by the second"; }
    // The oldest id saved no type data at all and settles from its links
    // once the schematic is loaded.
    void LoadData(CArchive& ar, WORD version) override;
    void Initialise() override;
    float ComputeFloat(float a, float b, bool, bool) override;
    int ComputeInt(int a, int b, bool, bool) override;
};

class CInstAllModulo : public CInstAllArithmetic {
public:
    CInstAllModulo(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Modulo"; }
    CString GetDescription() override { return "The remainder of the first input divided by the second"; }
    float ComputeFloat(float a, float b, bool, bool) override;
    int ComputeInt(int a, int b, bool, bool) override;
};

class CInstAllMax : public CInstAllArithmetic {
public:
    using CInstAllArithmetic::CInstAllArithmetic;
    CString GetName() override { return "Max"; }
    CString GetDescription() override { return "The larger of the two inputs"; }
    float ComputeFloat(float a, float b, bool aPresent, bool bPresent) override;
    int ComputeInt(int a, int b, bool aPresent, bool bPresent) override;
};

class CInstAllMin : public CInstAllArithmetic {
public:
    using CInstAllArithmetic::CInstAllArithmetic;
    CString GetName() override { return "Min"; }
    CString GetDescription() override { return "The smaller of the two inputs"; }
    float ComputeFloat(float a, float b, bool aPresent, bool bPresent) override;
    int ComputeInt(int a, int b, bool aPresent, bool bPresent) override;
};

// Rows of Atan2 and Hypot: Float and FloatArray only.
class CInstAllFloatPair : public CInstAllArithmetic {
public:
    using CInstAllArithmetic::CInstAllArithmetic;
    const TypeRows& GetTypeCombinations() override;
};

// Input 0 is x, input 1 is y; radians in (-pi, pi].
class CInstAllAtan2 : public CInstAllFloatPair {
public:
    using CInstAllFloatPair::CInstAllFloatPair;
    CString GetName() override { return "Atan2"; }
    CString GetDescription() override { return "The angle of the point (x, y) in radians"; }
    float ComputeFloat(float a, float b, bool, bool) override;
};

class CInstAllHypot : public CInstAllFloatPair {
public:
    using CInstAllFloatPair::CInstAllFloatPair;
    CString GetName() override { return "Hypot"; }
    CString GetDescription() override { return "The length of the vector (a, b)"; }
    float ComputeFloat(float a, float b, bool, bool) override;
};
