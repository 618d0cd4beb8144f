/*
 * Computes absolute values, lengths and sums when the output is pulled; triggers only tell
 * consumers to pull. Array results and sums are cached by request id, so repeated pulls within one
 * wave reuse the work, while single values and lengths are read afresh each time. The shared base
 * forwards a trigger once per id, which the length component overrides to forward every one.
 * Caches are refilled while the engine's audio lock is held.
 */
#include "components/data/adaptive/InstAllUnary.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllMaths.h"
#include "model/ModelEngine.h"
#include "model/RunTimeId.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr WORD kLengthTypeDataVersion = 152;

int AbsInt(int value)
{
    // Negating as unsigned avoids signed overflow. For -5 the bits are 0xFFFFFFFB and 0u minus
    // them is 5; for the most negative int, 0x80000000 maps to itself and the result stays
    // negative.
    const auto bits = static_cast<std::uint32_t>(value);
    return static_cast<int>(value < 0 ? 0u - bits : bits);
}

} // namespace

CInstAllUnary::CInstAllUnary(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                             std::initializer_list<short> idsWithoutTypeData)
    : CInstAllBase(typeId, engine, parent, x, y)
{
    // Each derived class names the type ids whose saved form has no type data.
    SetIdsWithoutTypeData(idsWithoutTypeData);
}

void CInstAllUnary::L2R_TriggerId(int id, short /*index*/)
{
    if (UpdateIfChanged(id, m_lastTriggerId))
        FireOutput(id);
}

// ---- Abs ------------------------------------------------------------------------------

CInstAllAbs::CInstAllAbs(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllUnary(typeId, engine, parent, x, y, {302, 304, 547})
{}

const CInstAllBase::TypeRows& CInstAllAbs::GetTypeCombinations()
{
    // Input and output types are equal in each row: numbers give a number, arrays an array.
    static const TypeRows rows = {{20, 20}, {2, 2}, {3, 3}, {23, 23}, {24, 24}};
    return rows;
}

float CInstAllAbs::R2L_GetFloat(int id, short index)
{
    // A pull that does not match the output's type, or comes with nothing linked, gets zero.
    if (!IsOutputOfType(index, ctFloat) || !GetInput(0))
        return 0.0f;
    return static_cast<float>(std::fabs(static_cast<double>(GetInput(0)->GetFloat(id))));
}

int CInstAllAbs::R2L_GetInt(int id, short index)
{
    if (!IsOutputOfType(index, ctInt) || !GetInput(0))
        return 0;
    return AbsInt(GetInput(0)->GetInt(id));
}

FloatArray* CInstAllAbs::R2L_GetFloatArray(int id, short index)
{
    if (!IsOutputOfType(index, ctFloatArray) || !GetInput(0))
        return nullptr;
    // The first pull with a new id refills the buffer; further pulls with that id return it as it
    // is.
    if (UpdateIfChanged(id, m_cachedRequestId)) {
        CAudioLock lock(GetEngine());
        // std::get throws when the variant holds another type, so the list is put in place first.
        // A list already there is kept and only cleared, which keeps its capacity.
        if (!std::holds_alternative<FloatArray>(m_buffer))
            m_buffer = FloatArray();
        FloatArray& result = std::get<FloatArray>(m_buffer);
        result.clear();
        // A null input array leaves the result empty, and the caller gets a pointer to that empty
        // list.
        if (const FloatArray* values = GetInput(0)->GetFloatArray(id))
            for (float value : *values)
                result.push_back(static_cast<float>(std::fabs(static_cast<double>(value))));
    }
    // get_if gives null instead of throwing if the variant holds something else.
    return std::get_if<FloatArray>(&m_buffer);
}

IntArray* CInstAllAbs::R2L_GetIntArray(int id, short index)
{
    if (!IsOutputOfType(index, ctIntArray) || !GetInput(0))
        return nullptr;
    // Uses the same cached id and the same variant as the Float array getter.
    if (UpdateIfChanged(id, m_cachedRequestId)) {
        CAudioLock lock(GetEngine());
        if (!std::holds_alternative<IntArray>(m_buffer))
            m_buffer = IntArray();
        IntArray& result = std::get<IntArray>(m_buffer);
        result.clear();
        if (const IntArray* values = GetInput(0)->GetIntArray(id))
            for (int value : *values)
                result.push_back(AbsInt(value));
    }
    return std::get_if<IntArray>(&m_buffer);
}

// ---- Length ---------------------------------------------------------------------------

const CInstAllBase::TypeRows& CInstAllLength::GetTypeCombinations()
{
    // The output type is 3 in each row, whatever the input, as a length is a whole number.
    static const TypeRows rows = {{20, 3}, {1, 3}, {23, 3}, {24, 3}, {33, 3}};
    return rows;
}

void CInstAllLength::LoadData(CArchive& ar, WORD version)
{
    // Older files hold no type data to read, so the types are resolved instead of loaded.
    if (version >= kLengthTypeDataVersion)
        LoadTypeData(ar, version);
    else
        ResolveTypes(false, -1);
}

int CInstAllLength::R2L_GetInt(int id, short /*index*/)
{
    CConnectorIn* input = GetInput(0);
    if (!input)
        return 0;
    switch (input->GetType()) {
    case ctString: return input->GetString(id).GetLength();
    case ctFloatArray: {
        const FloatArray* list = input->GetFloatArray(id);
        // A null array counts as length 0, the same as an empty one.
        return list ? static_cast<int>(list->size()) : 0;
    }
    case ctIntArray: {
        const IntArray* list = input->GetIntArray(id);
        return list ? static_cast<int>(list->size()) : 0;
    }
    case ctStringArray: {
        const StringArray* list = input->GetStringArray(id);
        return list ? static_cast<int>(list->size()) : 0;
    }
    default: return 0;
    }
}

void CInstAllLength::L2R_TriggerId(int id, short /*index*/)
{
    // No id check here, unlike the base: two triggers with the same id both pass.
    FireOutput(id);
}

// ---- Sum ------------------------------------------------------------------------------

CInstAllSum::CInstAllSum(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstAllUnary(typeId, engine, parent, x, y, {148})
{}

const CInstAllBase::TypeRows& CInstAllSum::GetTypeCombinations()
{
    // The array rows give their element type: 23 leads to 2, and 24 to 3.
    static const TypeRows rows = {{20, 20}, {23, 2}, {24, 3}};
    return rows;
}

float CInstAllSum::R2L_GetFloat(int id, short /*index*/)
{
    // With no input, or with an id already handled, the last sum is returned unchanged.
    if (GetInput(0) && UpdateIfChanged(id, m_cachedRequestId)) {
        CAudioLock lock(GetEngine());
        // Reset before the list is asked for, so a null list sums to zero.
        m_sum = 0.0f;
        if (const FloatArray* values = GetInput(0)->GetFloatArray(id))
            for (float value : *values)
                m_sum += value;
    }
    return m_sum;
}

int CInstAllSum::R2L_GetInt(int id, short /*index*/)
{
    // The cached id is shared with R2L_GetFloat, so whichever getter comes first in a wave does
    // the adding for both.
    if (GetInput(0) && UpdateIfChanged(id, m_cachedRequestId)) {
        CAudioLock lock(GetEngine());
        m_sum = 0.0f;
        if (const IntArray* values = GetInput(0)->GetIntArray(id))
            for (int value : *values)
                m_sum += static_cast<float>(value);
    }
    // Converted only on return, so m_sum itself stays a float for the other getter.
    return TruncateToInt(m_sum);
}

REGISTER_COMPONENT_CLASS(CInstAllAbs, CreateComponentOf<CInstAllAbs>);
REGISTER_COMPONENT_CLASS(CInstAllLength, CreateComponentOf<CInstAllLength>);
REGISTER_COMPONENT_CLASS(CInstAllSum, CreateComponentOf<CInstAllSum>);
