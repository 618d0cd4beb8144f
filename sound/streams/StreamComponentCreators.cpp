// Creation functions of the built-in stream and VST audio components,
// registered with the component factory at start-up.

#include "model/ComponentFactory.h"
#include "sound/InstStreamEnvelope.h"
#include "sound/devices/InstStreamVstInput.h"
#include "sound/devices/InstStreamVstOutput.h"
#include "sound/streams/InstStreamMath.h"
#include "sound/streams/InstStreamPack.h"
#include "sound/streams/InstStreamPitchToFreq.h"
#include "sound/streams/InstStreamToFloat.h"
#include "sound/streams/InstStreamTrig.h"

#include <initializer_list>
#include <memory>

namespace {

template <class T>
std::unique_ptr<CInst> Create(short typeId, CSynth* synth, CInstCustom* parent, int x, int y)
{
    return std::make_unique<T>(typeId, synth, parent, x, y);
}

template <class T>
void RegisterAll(std::initializer_list<int> typeIds)
{
    for (int typeId : typeIds)
        RegisterComponentCreator(typeId, &Create<T>);
}

const bool g_registered = [] {
    RegisterAll<CInstStreamVstInput>({207});
    RegisterAll<CInstStreamVstOutput>({332});
    RegisterAll<CInstStreamMath>({15, 298, 295, 297, 20, 78, 294, 296, 86, 307, 85, 308, 38, 1133, 1135, 1137});
    RegisterAll<CInstStreamMathDouble>({522, 524, 525, 1114, 1118, 1119, 1132, 1134, 1136, 1138});
    RegisterAll<CInstStreamCompare>({1123, 318, 322, 319, 323, 320, 324, 321, 325});
    RegisterAll<CInstStreamCompareDouble>({1124, 1125, 1126, 1127, 1128});
    RegisterAll<CInstStreamRound>({1121, 1122});
    RegisterAll<CInstStreamRoundDouble>({523, 1120});
    RegisterAll<CInstStreamSelect>({1139});
    RegisterAll<CInstStreamSelectDouble>({1140});
    RegisterAll<CInstStreamPack>({205});
    RegisterAll<CInstStreamPackDouble>({1130});
    RegisterAll<CInstStreamUnpack>({206});
    RegisterAll<CInstStreamUnpackDouble>({1131});
    RegisterAll<CInstStreamToDouble>({520});
    RegisterAll<CInstStreamDoubleToStream>({521});
    RegisterAll<CInstStreamPitchToFreq>({35});
    RegisterAll<CInstStreamPitchToFreqDouble>({1151});
    RegisterAll<CInstStreamEnvelope>({481});
    RegisterAll<CInstStreamToFloat>({227});
    RegisterAll<CInstStreamSin1>({42});
    RegisterAll<CInstStreamCos1>({43});
    RegisterAll<CInstStreamTan1>({44});
    RegisterAll<CInstStreamSin1Double>({1145});
    RegisterAll<CInstStreamCos1Double>({1146});
    RegisterAll<CInstStreamTan1Double>({1147});
    return true;
}();

} // namespace
