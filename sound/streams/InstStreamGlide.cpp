#include "sound/streams/InstStreamGlide.h"

#include "sound/streams/StreamComponentSupport.h"

CString CInstStreamGlide::BuildTemplateText()
{
    // in0 the target, in1 the time in samples; out0 is the output as it was.
    CString text = "float cnt=0;float prevIn=0;float step=0;float fZERO=0;float fONE=1;";
    text.AppendFormat("float fHOP=%d;test ecx,%d;jnz glide_move;", kHop, kHop - 1);
    // A new target while a time is left starts the time again, else the
    // time runs on; at least one sample remains.
    text += "movaps xmm0,in0;movaps xmm1,prevIn;cmpneqps xmm1,xmm0;movaps prevIn,xmm0;"
            "movaps xmm2,cnt;movaps xmm3,xmm2;cmpnleps xmm3,fZERO;andps xmm1,xmm3;subps xmm2,fHOP;"
            "movaps xmm4,in1;andps xmm4,xmm1;andnps xmm1,xmm2;orps xmm1,xmm4;maxps xmm1,fONE;movaps cnt,xmm1;"
            // step = (target - output) / time while more than one sample remains.
            "movaps xmm5,xmm1;cmpnleps xmm5,fONE;movaps xmm6,xmm0;subps xmm6,out0;divps xmm6,xmm1;andps xmm6,xmm5;"
            "movaps step,xmm6;"
            // Without a step the output takes the target.
            "movaps xmm7,xmm6;cmpneqps xmm7,fZERO;movaps xmm2,out0;andps xmm2,xmm7;andnps xmm7,xmm0;orps xmm7,xmm2;"
            "movaps out0,xmm7;"
            "glide_move:movaps xmm0,out0;addps xmm0,step;movaps out0,xmm0;";
    return text;
}

CInstStreamGlide::CInstStreamGlide(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, "CInstStreamGlide", [] { return BuildTemplateText(); });
}
