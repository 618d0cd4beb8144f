#include "sound/streams/InstStreamRamp.h"

#include "sound/streams/StreamComponentSupport.h"

// edge = in1 AND NOT prev; p = 0 there, else cnt; out0 = p; c = p + in0 / 2,
// less 1 where c >= 1 (or is not a number), plus 1 where c < 0.
const char* const CInstStreamRamp::kTemplateText =
    "float cnt=0.0;float one=1.0;float half=0.5;float prev=0.0;float zero=0.0;"
    "movaps xmm0,in1;movaps xmm1,prev;movaps prev,xmm0;andnps xmm1,xmm0;movaps xmm2,cnt;andnps xmm1,xmm2;"
    "movaps out0,xmm1;movaps xmm3,in0;mulps xmm3,half;addps xmm3,xmm1;"
    "movaps xmm4,xmm3;cmpps xmm4,one,5;andps xmm4,one;subps xmm3,xmm4;"
    "movaps xmm5,xmm3;cmpps xmm5,zero,1;andps xmm5,one;addps xmm3,xmm5;movaps cnt,xmm3;";

const char* const CInstStreamImpulse::kTemplateText =
    "float val = 1.0;movaps xmm0,val;movaps out0,xmm0;xorps xmm0,xmm0;movaps val,xmm0;";

CInstStreamRamp::CInstStreamRamp(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, "CInstStreamRamp", [] { return CString(kTemplateText); });
}

CInstStreamImpulse::CInstStreamImpulse(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, "CInstStreamImpulse", [] { return CString(kTemplateText); });
}
