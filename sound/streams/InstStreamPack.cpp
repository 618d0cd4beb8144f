#include "sound/streams/InstStreamPack.h"

#include "model/ConnectorTypeId.h"
#include "sound/streams/StreamComponentSupport.h"

namespace {

void Take(CInstStreamBase& component, const char* key, const char* text, const std::vector<int>& inputs,
          const std::vector<int>& outputs)
{
    EnsureStreamPins(component, inputs, outputs);
    TakeCodeTemplate(component, key, [text] { return CString(text); });
}

} // namespace

CInstStreamPack::CInstStreamPack(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    Take(*this, "CInstStreamPack",
         "fld in0[0];fstp out0[0];fld in1[0];fstp out0[1];fld in2[0];fstp out0[2];fld in3[0];fstp out0[3];",
         {ctMono, ctMono, ctMono, ctMono}, {ctMono4});
}

CInstStreamPackDouble::CInstStreamPackDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    Take(*this, "CInstStreamPackDouble",
         "streamdoublein in0;streamdoublein in1;streamdoublein in2;streamdoublein in3;streamdoubleout out0;"
         "dfld in0[0];dfstp out0[0];dfld in1[0];dfstp out0[1];dfld in2[0];dfstp out0[2];dfld in3[0];dfstp out0[3];",
         {ctMonoDouble, ctMonoDouble, ctMonoDouble, ctMonoDouble}, {ctMono4Double});
}

CInstStreamUnpack::CInstStreamUnpack(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    Take(*this, "CInstStreamUnpack",
         "fld in0[0];fstp out0[0];fld in0[1];fstp out1[0];fld in0[2];fstp out2[0];fld in0[3];fstp out3[0];", {ctMono4},
         {ctMono, ctMono, ctMono, ctMono});
}

CInstStreamUnpackDouble::CInstStreamUnpackDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    Take(*this, "CInstStreamUnpackDouble",
         "streamdoublein in0;streamdoubleout out0;streamdoubleout out1;streamdoubleout out2;streamdoubleout out3;"
         "dfld in0[0];dfstp out0[0];dfld in0[1];dfstp out1[0];dfld in0[2];dfstp out2[0];dfld in0[3];dfstp out3[0];",
         {ctMono4Double}, {ctMonoDouble, ctMonoDouble, ctMonoDouble, ctMonoDouble});
}

CInstStreamToDouble::CInstStreamToDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    Take(*this, "CInstStreamToDouble",
         "streamin in0;streamdoubleout out0;fld in0[0];dfstp out0[0];fld in0[1];dfstp out0[1];fld in0[2];"
         "dfstp out0[2];fld in0[3];dfstp out0[3];",
         {ctStream}, {ctStreamDouble});
}

CInstStreamDoubleToStream::CInstStreamDoubleToStream(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                     int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    Take(*this, "CInstStreamDoubleToStream",
         "streamdoublein in0;streamout out0;dfld in0[0];fstp out0[0];dfld in0[1];fstp out0[1];dfld in0[2];"
         "fstp out0[2];dfld in0[3];fstp out0[3];",
         {ctStreamDouble}, {ctStream});
}
