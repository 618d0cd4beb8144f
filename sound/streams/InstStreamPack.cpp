/*
 * The constructors here each hand over one fixed assembler text that moves samples between lanes
 * and precisions. The pack texts read lane 0 of four inputs into lanes 0 to 3 of one output; the
 * unpack texts do the reverse and write only lane 0 of each output. The last two texts convert all
 * four lanes between single and double precision. Every move is a load followed by a popping
 * store, so the x87 stack ends as deep as it began.
 */
#include "sound/streams/InstStreamPack.h"

#include "sound/streams/StreamComponentSupport.h"

namespace {

void Take(CInstStreamBase& component, const char* key, const char* text)
{
    // The lambda holds the pointer, not a copy of the text. Callers pass string literals, which
    // live as long as the process.
    TakeCodeTemplate(component, key, [text] { return CString(text); });
}

} // namespace

CInstStreamPack::CInstStreamPack(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    Take(*this, "CInstStreamPack",
         "fld in0[0];fstp out0[0];fld in1[0];fstp out0[1];fld in2[0];fstp out0[2];fld in3[0];fstp out0[3];");
}

CInstStreamPackDouble::CInstStreamPackDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    Take(*this, "CInstStreamPackDouble",
         "streamdoublein in0;streamdoublein in1;streamdoublein in2;streamdoublein in3;streamdoubleout out0;"
         "dfld in0[0];dfstp out0[0];dfld in1[0];dfstp out0[1];dfld in2[0];dfstp out0[2];dfld in3[0];dfstp out0[3];");
}

CInstStreamUnpack::CInstStreamUnpack(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    Take(*this, "CInstStreamUnpack",
         "fld in0[0];fstp out0[0];fld in0[1];fstp out1[0];fld in0[2];fstp out2[0];fld in0[3];fstp out3[0];");
}

CInstStreamUnpackDouble::CInstStreamUnpackDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    Take(*this, "CInstStreamUnpackDouble",
         "streamdoublein in0;streamdoubleout out0;streamdoubleout out1;streamdoubleout out2;streamdoubleout out3;"
         "dfld in0[0];dfstp out0[0];dfld in0[1];dfstp out1[0];dfld in0[2];dfstp out2[0];dfld in0[3];dfstp out3[0];");
}

CInstStreamToDouble::CInstStreamToDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    Take(*this, "CInstStreamToDouble",
         "streamin in0;streamdoubleout out0;fld in0[0];dfstp out0[0];fld in0[1];dfstp out0[1];fld in0[2];"
         "dfstp out0[2];fld in0[3];dfstp out0[3];");
}

CInstStreamDoubleToStream::CInstStreamDoubleToStream(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                     int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    // The load widens each double to the x87 format and fstp rounds it to single precision, so the
    // narrowing happens in the store.
    Take(*this, "CInstStreamDoubleToStream",
         "streamdoublein in0;streamout out0;dfld in0[0];fstp out0[0];dfld in0[1];fstp out0[1];dfld in0[2];"
         "fstp out0[2];dfld in0[3];fstp out0[3];");
}
