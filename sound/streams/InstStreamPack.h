#pragma once

// Packing four mono streams into the four lanes of one stream and back,
// and conversion between float and double streams; one template each.

#include "sound/InstStreamBase.h"

#define QM_STREAM_COMPONENT(Name)                                                                                      \
    class Name : public CInstStreamBase {                                                                              \
    public:                                                                                                            \
        Name(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);                                   \
    }

QM_STREAM_COMPONENT(CInstStreamPack);
QM_STREAM_COMPONENT(CInstStreamPackDouble);
QM_STREAM_COMPONENT(CInstStreamUnpack);
QM_STREAM_COMPONENT(CInstStreamUnpackDouble);
QM_STREAM_COMPONENT(CInstStreamToDouble);
QM_STREAM_COMPONENT(CInstStreamDoubleToStream);

#undef QM_STREAM_COMPONENT
