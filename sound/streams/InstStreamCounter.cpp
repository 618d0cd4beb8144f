/*
 * Builds the float and double code templates of the sample counters and resets their counts. The
 * count lives in the running code as a template variable, so a reset reaches it through m_code by
 * the name "count", which both templates must keep.
 */
#include "sound/streams/InstStreamCounter.h"

#include "sound/EngineMutex.h"
#include "sound/streams/StreamComponentSupport.h"

// The count goes out before the increment, so the first sample gives 0. Float steps of 1 are exact
// up to 16,777,216, where adding 1 rounds back to the same value.
const char* const CInstStreamCounter::kTemplateText =
    "float f_increment=1;float count=0;movaps xmm0,count;movaps out0,xmm0;addps xmm0,f_increment;movaps count,xmm0;";

const char* const CInstStreamCounterDouble::kTemplateText =
    "streamdoubleout out0;double d_increment=1;double count=0;movapd xmm0,count[0];movapd xmm1,count[2];"
    "movapd out0[0],xmm0;movapd out0[2],xmm1;addpd xmm0,d_increment;addpd xmm1,d_increment;movapd count[0],xmm0;"
    "movapd count[2],xmm1;";

void CInstStreamCounterBase::L2R_TriggerId(int id, short index)
{
    if (index != 0 || !m_code)
        return;
    // Every process and voice group that runs the code holds a count.
    CEngineLock lock;
    m_code->InitVariableData("count", id);
}

CInstStreamCounter::CInstStreamCounter(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamCounterBase(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, "CInstStreamCounter", [] { return CString(kTemplateText); });
}

CInstStreamCounterDouble::CInstStreamCounterDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                   int y)
    : CInstStreamCounterBase(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, "CInstStreamCounterDouble", [] { return CString(kTemplateText); });
}
