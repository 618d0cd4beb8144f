#pragma once

// A formula that arrives as a text, evaluated with one Float input per
// variable of the formula. The variable inputs follow the formula: input k
// (from 1) carries the k-th variable in name order; inputs no longer needed
// are parked in a reserve list and come back first when the formula grows.

#include "components/data/evaluation/MathEvaluator.h"
#include "model/Inst.h"

#include <memory>
#include <vector>

class CInstMathEvaluator : public CInst {
public:
    static constexpr short kTypeId = 663;

    CInstMathEvaluator(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstMathEvaluator() override;

    CString GetName() override { return "Math Evaluator"; }
    CString GetDescription() override { return "Evaluates a formula over its variable inputs"; }
    // The number of variable inputs (one byte), the inner width and the last value.
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    // Compiles and builds the inputs; the loaded value stays until the first trigger.
    void Initialise() override;
    RectF GetRect(float zoom) override;
    RectF GetLabelRect(const PointF& position) override;
    // The live inputs, then the reserved ones.
    CConnectorIn* GetInputConnector(int index) override;
    void Resize(float width, float height) override;
    bool CanResize() override { return true; }
    // Pulling never recomputes.
    float R2L_GetFloat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    bool IsCompiled() const { return m_compiled; }
    float GetValue() const { return m_value; }
    float GetInnerWidth() const { return m_innerWidth; }
    int GetReserveCount() const { return static_cast<int>(m_reserve.size()); }
    const MathEvaluator::Expression& GetExpression() const { return m_expression; }

private:
    static constexpr const char* kNotApplicable = "*n/a";

    float MinimumInnerWidth() const;
    int VariableInputs() const { return GetInputCount() - 1; }
    void Compile();
    void RestoreInputs();
    void ParkSurplusInputs();
    void LabelInputs();
    void AssignVariables();
    // Input index as a Float variable input at its place below the formula.
    void Enlist(std::unique_ptr<CConnectorIn> input);
    void PlaceOutputs();

    MathEvaluator::Expression m_expression{true};
    float m_value = 0.0f;
    float m_innerWidth;
    bool m_compiled = false;
    std::vector<std::unique_ptr<CConnectorIn>> m_reserve; // front first: the next to return
};
