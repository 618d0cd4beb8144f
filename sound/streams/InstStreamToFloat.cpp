/*
 * Passes one value from the per-sample stream code to the trigger-driven side: the linked code
 * writes m_value, and a trigger reads it and sends it on if it differs from the last value sent.
 */
#include "sound/streams/InstStreamToFloat.h"

#include "model/ConnectorOut.h"
#include "sound/StreamEngine.h"
#include "sound/streams/StreamComponentSupport.h"

#include <atomic>
#include <cstdint>

CInstStreamToFloat::CInstStreamToFloat(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamEndPoint(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, "CInstStreamToFloat",
                     [] { return CString("__const p_floatOut;fld in0[0];fstp [p_floatOut];"); });
    if (m_code)
        m_code->BindSymbol("p_floatOut", static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(&m_value)), 0);
    SetRegistered(true);
    RegisterWithParent();
}

CInstStreamToFloat::~CInstStreamToFloat()
{
    SetRegistered(false);
    UnregisterFromParent();
}

float CInstStreamToFloat::GetSampledValue() const
{
    return std::atomic_ref<float>(const_cast<float&>(m_value)).load(std::memory_order_relaxed);
}

void CInstStreamToFloat::L2R_TriggerId(int /*id*/, short /*index*/)
{
    const int id = NewTriggerId();
    const float value = GetSampledValue();
    // m_nothingSent lets the first trigger send a 0, which would otherwise equal the initial
    // m_sentValue.
    if (value != m_sentValue || m_nothingSent) {
        // Stored before the trigger, since a receiver that asks back through R2L_GetFloat gets
        // m_sentValue.
        m_sentValue = value;
        m_nothingSent = false;
        if (CConnectorOut* output = GetOutput(0))
            output->Trigger(id);
    }
}
