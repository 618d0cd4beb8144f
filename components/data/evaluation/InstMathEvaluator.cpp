/*
 * Evaluates a formula received as text on input 0, with the other inputs supplying its variables.
 * A trigger on input 0, or any trigger while nothing is compiled, parses the text and then fits
 * the inputs to the variables found: first restore or create, then park the surplus, then label.
 * Every trigger goes on to copy the input values into the expression, evaluate it into m_value and
 * fire the output; pulls only return m_value. Connectors move by ownership between the live list
 * and m_reserve, and their indexes and offsets are set anew when they return.
 */
#include "components/data/evaluation/InstMathEvaluator.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>

namespace {
// The saved count is one byte.
constexpr int kMaxSavedInputs = 255;
} // namespace

CInstMathEvaluator::CInstMathEvaluator(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), m_innerWidth(MinimumInnerWidth())
{
    QueueForInit();
}

// Defined here, where CConnectorIn is a complete type, as deleting the reserved inputs requires.
CInstMathEvaluator::~CInstMathEvaluator() = default;

float CInstMathEvaluator::MinimumInnerWidth() const
{
    // The inner width leaves out one unit on either side of the body; without a symbol the minimum
    // is 0.
    return (GetSymbol() ? GetSymbol()->GetWidth() : 2.0f) - 2.0f;
}

void CInstMathEvaluator::LoadData(CArchive& ar, WORD /*version*/)
{
    BYTE inputs = 0;
    float innerWidth = 0.0f;
    float value = 0.0f;
    // The fields and their order must stay the same as in SaveData.
    ar >> inputs >> innerWidth >> value;
    // A damaged width must not make the body vanish or swallow the view.
    m_innerWidth = std::isfinite(innerWidth) ? std::max(innerWidth, MinimumInnerWidth()) : MinimumInnerWidth();
    m_value = value;
    // The saved inputs are created before any formula is compiled; they have no variable names
    // until LabelInputs runs.
    while (VariableInputs() < inputs)
        Enlist(std::make_unique<CConnectorIn>(this, GetInputCount(), 0, 0));
    PlaceOutputs();
}

void CInstMathEvaluator::SaveData(CArchive& ar)
{
    // VariableInputs is -1 when there is not even a formula input, and a count of 256 would wrap
    // to 0 in the byte, so both ends are clamped.
    const int inputs = std::min(std::max(VariableInputs(), 0), kMaxSavedInputs);
    ar << static_cast<BYTE>(inputs) << m_innerWidth << m_value;
}

void CInstMathEvaluator::Initialise()
{
    // Compiling comes first because the next two steps read the variables it finds. Nothing is
    // parked here, so loaded inputs beyond the formula's needs stay live and are labelled as not
    // applicable.
    Compile();
    RestoreInputs();
    LabelInputs();
}

RectF CInstMathEvaluator::GetRect(float zoom)
{
    // With the formula and two variables there are 3 inputs, so 4 rows and a height of 9; the last
    // input, at offset 7, lies inside.
    const int rows = std::max({GetInputCount() + 1, GetOutputCount() + 1, 2});
    return RectF((GetX() - 1.0f) * zoom, GetY() * zoom, (m_innerWidth + 2.0f) * zoom, (2.0f * rows + 1.0f) * zoom);
}

RectF CInstMathEvaluator::GetLabelRect(const PointF& position)
{
    return RectF(position.X, position.Y - 1.5f, m_innerWidth + 2.0f, 2.0f);
}

CConnectorIn* CInstMathEvaluator::GetInputConnector(int index)
{
    if (index >= 0 && index < GetInputCount())
        return GetInput(index);
    // With 3 live and 2 reserved inputs, index 3 is the first reserved one and index 5 gives null.
    const int reserved = index - GetInputCount();
    if (reserved >= 0 && reserved < static_cast<int>(m_reserve.size()))
        return m_reserve[static_cast<size_t>(reserved)].get();
    return nullptr;
}

void CInstMathEvaluator::Resize(float width, float /*height*/)
{
    // The height is ignored because GetRect derives it from the connector counts.
    m_innerWidth = std::max(MinimumInnerWidth() + 2.0f, width) - 2.0f;
    PlaceOutputs();
}

float CInstMathEvaluator::R2L_GetFloat(int /*id*/, short /*index*/)
{
    return m_value;
}

void CInstMathEvaluator::L2R_TriggerId(int id, short index)
{
    if (index == 0 || !m_compiled) {
        Compile();
        RestoreInputs();
        // Parking follows restoring, which may bring back more inputs than the formula needs, and
        // labelling comes last so that the names fit the final list.
        ParkSurplusInputs();
        LabelInputs();
    }
    AssignVariables();
    double result = 0.0;
    // A formula that cannot be evaluated gives 0, and the output still fires.
    m_value = m_expression.Evaluate(result, false) ? static_cast<float>(result) : 0.0f;
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(id);
}

void CInstMathEvaluator::Compile()
{
    CConnectorIn* formula = GetInput(0);
    const CString text = formula ? formula->GetString(NewTriggerId()) : CString();
    // Variables of the previous formula would otherwise remain and keep their inputs alive.
    m_expression.Variables().clear();
    m_compiled = m_expression.Parse(text.GetString());
}

void CInstMathEvaluator::Enlist(std::unique_ptr<CConnectorIn> input)
{
    // The index is the count before the input is added: the first variable gets index 1 and offset
    // 5.
    const int index = GetInputCount();
    input->SetIndex(index);
    input->SetOffset(0, static_cast<short>(2 * index + 3));
    input->SetType(ctFloat);
    AddInput(std::move(input));
}

void CInstMathEvaluator::RestoreInputs()
{
    // Linked reserved inputs come back with every reserved input before them,
    // so that no link is left on a connector outside the live list.
    const auto lastLinked = std::find_if(m_reserve.rbegin(), m_reserve.rend(),
                                         [](const std::unique_ptr<CConnectorIn>& input) { return input->HasLinks(); });
    if (lastLinked != m_reserve.rend()) {
        // base() points one past the element found: with a, b and c in reserve and only b linked,
        // a and b return and c stays.
        const auto end = lastLinked.base();
        for (auto it = m_reserve.begin(); it != end; ++it)
            Enlist(std::move(*it));
        m_reserve.erase(m_reserve.begin(), end);
    }
    const int variables = static_cast<int>(m_expression.Variables().size());
    while (VariableInputs() < variables && !m_reserve.empty()) {
        Enlist(std::move(m_reserve.front()));
        m_reserve.erase(m_reserve.begin());
    }
    // The reserve is used up by now, so the remaining inputs are new.
    while (VariableInputs() < variables)
        Enlist(std::make_unique<CConnectorIn>(this, GetInputCount(), 0, 0));
}

void CInstMathEvaluator::ParkSurplusInputs()
{
    const int variables = static_cast<int>(m_expression.Variables().size());
    // Stops at the first linked input from the end, so an unlinked one before it stays live too.
    // The formula input is never reached, since the count of variables is at least 0.
    while (VariableInputs() > variables && !m_inputs.back()->HasLinks()) {
        // Taken from the back and put in at the front, the inputs keep their order: parking 4, 3
        // and 2 leaves 2, 3, 4.
        m_reserve.insert(m_reserve.begin(), std::move(m_inputs.back()));
        m_inputs.pop_back();
    }
}

void CInstMathEvaluator::LabelInputs()
{
    int k = 1;
    for (const auto& variable : m_expression.Variables()) {
        if (k >= GetInputCount())
            break;
        GetInput(k)->SetName(CString(variable.first.c_str()));
        GetInput(k)->SetType(ctFloat);
        ++k;
    }
    // Inputs left over, such as linked ones that could not be parked, lose their old variable name
    // here.
    for (; k < GetInputCount(); ++k) {
        GetInput(k)->SetType(ctFloat);
        GetInput(k)->SetName(kNotApplicable);
    }
}

void CInstMathEvaluator::AssignVariables()
{
    const int id = NewTriggerId();
    for (int k = 1; k < GetInputCount(); ++k) {
        CConnectorIn* input = GetInput(k);
        const CString label = input->GetLabel();
        // Matched by label, not by position; an input whose label names no variable is not pulled.
        if (double* variable = m_expression.FindVariable(label.GetString()))
            *variable = static_cast<double>(input->GetFloat(id));
    }
}

void CInstMathEvaluator::PlaceOutputs()
{
    for (int j = 0; j < GetOutputCount(); ++j) {
        CConnectorOut* output = GetOutput(j);
        output->SetIndex(j);
        // Outputs sit at the inner width, so this has to run after each change of it; the cast
        // drops any fraction.
        output->SetOffset(static_cast<short>(m_innerWidth), output->GetYOffset());
    }
}

REGISTER_COMPONENT_CLASS(CInstMathEvaluator, CreateComponentOf<CInstMathEvaluator>);
