/*
 * Forwards each typed pull straight to input 0 and leaves only the handling of triggers to the
 * derived classes. SourceFor is the common gate of the getters: it yields the input only if the
 * output asked has the pull's type. Nothing is stored or copied here, so two pulls may give
 * different values, and a returned pointer is the very one the input gave.
 */
#include "components/data/switches/InstAllTriggerGates.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"

CConnectorIn* CInstAllPassThrough::SourceFor(short index, int type)
{
    // Null covers both a wrong output type and an absent input, so the getters need one test to
    // fall back to false, 0, an empty string or null.
    return IsOutputOfType(index, type) ? GetInput(0) : nullptr;
}

bool CInstAllPassThrough::R2L_GetBoolean(int id, short index)
{
    CConnectorIn* input = SourceFor(index, ctBoolean);
    return input && input->GetBoolean(id);
}

int CInstAllPassThrough::R2L_GetInt(int id, short index)
{
    CConnectorIn* input = SourceFor(index, ctInt);
    return input ? input->GetInt(id) : 0;
}

float CInstAllPassThrough::R2L_GetFloat(int id, short index)
{
    CConnectorIn* input = SourceFor(index, ctFloat);
    return input ? input->GetFloat(id) : 0.0f;
}

CString CInstAllPassThrough::R2L_GetString(int id, short index)
{
    CConnectorIn* input = SourceFor(index, ctString);
    return input ? input->GetString(id) : CString();
}

RectF* CInstAllPassThrough::R2L_GetArea(int id, short index)
{
    CConnectorIn* input = SourceFor(index, ctArea);
    return input ? input->GetArea(id) : nullptr;
}

Gdiplus::StringFormat* CInstAllPassThrough::R2L_GetStringFormat(int id, short index)
{
    CConnectorIn* input = SourceFor(index, ctStringFormat);
    return input ? input->GetStringFormat(id) : nullptr;
}

Gdiplus::Color* CInstAllPassThrough::R2L_GetColor(int id, short index)
{
    CConnectorIn* input = SourceFor(index, ctColour);
    return input ? input->GetColor(id) : nullptr;
}

Gdiplus::Pen* CInstAllPassThrough::R2L_GetPen(int id, float scale, short index)
{
    CConnectorIn* input = SourceFor(index, ctPen);
    // The scale goes on unchanged and no pen is created here, so this class has none to delete,
    // unlike the switches that hold a value.
    return input ? input->GetPen(id, scale) : nullptr;
}

Gdiplus::Font* CInstAllPassThrough::R2L_GetFont(int id, float scale, short index)
{
    CConnectorIn* input = SourceFor(index, ctFont);
    return input ? input->GetFont(id, scale) : nullptr;
}

Gdiplus::Bitmap* CInstAllPassThrough::R2L_GetBitmap(int id, short index)
{
    CConnectorIn* input = SourceFor(index, ctBitmap);
    // Bitmaps can be forwarded although CHeldValue has no kind for them, because forwarding needs
    // no storage.
    return input ? input->GetBitmap(id) : nullptr;
}

IntArray* CInstAllPassThrough::R2L_GetIntArray(int id, short index)
{
    CConnectorIn* input = SourceFor(index, ctIntArray);
    return input ? input->GetIntArray(id) : nullptr;
}

FloatArray* CInstAllPassThrough::R2L_GetFloatArray(int id, short index)
{
    CConnectorIn* input = SourceFor(index, ctFloatArray);
    return input ? input->GetFloatArray(id) : nullptr;
}

StringArray* CInstAllPassThrough::R2L_GetStringArray(int id, short index)
{
    CConnectorIn* input = SourceFor(index, ctStringArray);
    return input ? input->GetStringArray(id) : nullptr;
}

// ---- Trigger switch ---------------------------------------------------------------

const CInstAllBase::TypeRows& CInstAllTriggerSwitch::GetTypeCombinations()
{
    static const TypeRows rows = [] {
        TypeRows built;
        // The value input and the output share the type while the gate stays Boolean, so 20 gives
        // {20, ctBoolean, 20}.
        for (int t : {20, 9, 2, 3, 1, 15, 8, 13, 14, 17, 18, 16, 23, 24, 33})
            built.push_back({t, ctBoolean, t});
        return built;
    }();
    return rows;
}

void CInstAllTriggerSwitch::L2R_TriggerId(int id, short index)
{
    // A trigger on the gate input ends here: opening the gate does not by itself fire the output.
    if (index != 0)
        return;
    CConnectorIn* gate = GetInput(1);
    // The gate is read anew at each trigger, with that trigger's id, and a missing gate connector
    // counts as closed. The output fires with the same id, so pulls made downstream can belong to
    // the same request.
    if (gate && gate->GetBoolean(id))
        FireOutput(id);
}

// ---- Trigger blocker ----------------------------------------------------------------

const CInstAllBase::TypeRows& CInstAllTriggerBlocker::GetTypeCombinations()
{
    static const TypeRows rows = [] {
        TypeRows built;
        // There is no gate input, so a row holds just the input's type and the same type for the
        // output.
        for (int t : {20, 2, 3, 1, 15, 8, 13, 14, 17, 18, 16, 23, 24, 33})
            built.push_back({t, t});
        return built;
    }();
    return rows;
}

REGISTER_COMPONENT_CLASS(CInstAllTriggerSwitch, CreateComponentOf<CInstAllTriggerSwitch>);
REGISTER_COMPONENT_CLASS(CInstAllTriggerBlocker, CreateComponentOf<CInstAllTriggerBlocker>);
