#pragma once

// Sine, cosine and tangent of a phase in cycles (1.0 = one period), read
// from the built-in tables of 65,536 entries per period without
// interpolation; float and Double classes.

#include "sound/InstStreamBase.h"

#define QM_TRIG_COMPONENT(Name)                                                                                        \
    class Name : public CInstStreamBase {                                                                              \
    public:                                                                                                            \
        Name(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);                                   \
    }

QM_TRIG_COMPONENT(CInstStreamSin1);
QM_TRIG_COMPONENT(CInstStreamCos1);
QM_TRIG_COMPONENT(CInstStreamTan1);
QM_TRIG_COMPONENT(CInstStreamSin1Double);
QM_TRIG_COMPONENT(CInstStreamCos1Double);
QM_TRIG_COMPONENT(CInstStreamTan1Double);

#undef QM_TRIG_COMPONENT
