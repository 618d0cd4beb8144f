// Creation functions of the built-in stream and VST audio components,
// registered with the component factory by class name; the factory's type
// table gives the ids each class is created for.

#include "model/ComponentFactory.h"
#include "sound/InstStreamEnvelope.h"
#include "sound/devices/InstStreamAsio.h"
#include "sound/devices/InstStreamDirectSound.h"
#include "sound/devices/InstStreamVstInput.h"
#include "sound/devices/InstStreamVstOutput.h"
#include "sound/streams/InstStreamBiquad.h"
#include "sound/streams/InstStreamCounter.h"
#include "sound/streams/InstStreamDelay.h"
#include "sound/streams/InstStreamGlide.h"
#include "sound/streams/InstStreamMath.h"
#include "sound/streams/InstStreamOscillators.h"
#include "sound/streams/InstStreamPack.h"
#include "sound/streams/InstStreamPitchToFreq.h"
#include "sound/streams/InstStreamRamp.h"
#include "sound/streams/InstStreamToFloat.h"
#include "sound/streams/InstStreamTrig.h"

#include <memory>

namespace {

// Makes one component of class T behind a signature that is the same for all classes, so that a
// plain function pointer can be registered for each. T must have a public constructor with these
// five parameters and derive publicly from CInst; a class that does not fails to compile at its
// registration line.
template <class T>
std::unique_ptr<CInst> Create(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
{
    // The pointer to T converts to one to CInst on return, and ownership passes to the caller.
    // Deleting the component later through that pointer relies on a virtual destructor in CInst.
    return std::make_unique<T>(typeId, engine, parent, x, y);
}

} // namespace

// Taking the address is what instantiates Create for the class, so the header with the full class
// definition has to be included above; a forward declaration is not enough.
REGISTER_COMPONENT_CLASS(CInstStreamAsioIn, &Create<CInstStreamAsioIn>);
REGISTER_COMPONENT_CLASS(CInstStreamAsioOut, &Create<CInstStreamAsioOut>);
REGISTER_COMPONENT_CLASS(CInstStreamDirectSoundIn, &Create<CInstStreamDirectSoundIn>);
REGISTER_COMPONENT_CLASS(CInstStreamDirectSoundOut, &Create<CInstStreamDirectSoundOut>);
REGISTER_COMPONENT_CLASS(CInstStreamVstInput, &Create<CInstStreamVstInput>);
REGISTER_COMPONENT_CLASS(CInstStreamVstOutput, &Create<CInstStreamVstOutput>);
// The float and Double forms are separate classes with separate names, so each needs a line of its
// own. Registering one does not make the other available.
REGISTER_COMPONENT_CLASS(CInstStreamMath, &Create<CInstStreamMath>);
REGISTER_COMPONENT_CLASS(CInstStreamMathDouble, &Create<CInstStreamMathDouble>);
REGISTER_COMPONENT_CLASS(CInstStreamCompare, &Create<CInstStreamCompare>);
REGISTER_COMPONENT_CLASS(CInstStreamCompareDouble, &Create<CInstStreamCompareDouble>);
REGISTER_COMPONENT_CLASS(CInstStreamRound, &Create<CInstStreamRound>);
REGISTER_COMPONENT_CLASS(CInstStreamRoundDouble, &Create<CInstStreamRoundDouble>);
REGISTER_COMPONENT_CLASS(CInstStreamSelect, &Create<CInstStreamSelect>);
REGISTER_COMPONENT_CLASS(CInstStreamSelectDouble, &Create<CInstStreamSelectDouble>);
REGISTER_COMPONENT_CLASS(CInstStreamPack, &Create<CInstStreamPack>);
REGISTER_COMPONENT_CLASS(CInstStreamPackDouble, &Create<CInstStreamPackDouble>);
REGISTER_COMPONENT_CLASS(CInstStreamUnpack, &Create<CInstStreamUnpack>);
REGISTER_COMPONENT_CLASS(CInstStreamUnpackDouble, &Create<CInstStreamUnpackDouble>);
// The two conversion classes stand alone, without a Double counterpart.
REGISTER_COMPONENT_CLASS(CInstStreamToDouble, &Create<CInstStreamToDouble>);
REGISTER_COMPONENT_CLASS(CInstStreamDoubleToStream, &Create<CInstStreamDoubleToStream>);
REGISTER_COMPONENT_CLASS(CInstStreamPitchToFreq, &Create<CInstStreamPitchToFreq>);
REGISTER_COMPONENT_CLASS(CInstStreamPitchToFreqDouble, &Create<CInstStreamPitchToFreqDouble>);
REGISTER_COMPONENT_CLASS(CInstStreamEnvelope, &Create<CInstStreamEnvelope>);
REGISTER_COMPONENT_CLASS(CInstStreamToFloat, &Create<CInstStreamToFloat>);
// These six classes come from the macro in InstStreamTrig.h, which gives them exactly the
// constructor Create calls. Searching for an ordinary class definition of one of these names finds
// none.
REGISTER_COMPONENT_CLASS(CInstStreamSin1, &Create<CInstStreamSin1>);
REGISTER_COMPONENT_CLASS(CInstStreamCos1, &Create<CInstStreamCos1>);
REGISTER_COMPONENT_CLASS(CInstStreamTan1, &Create<CInstStreamTan1>);
REGISTER_COMPONENT_CLASS(CInstStreamSin1Double, &Create<CInstStreamSin1Double>);
REGISTER_COMPONENT_CLASS(CInstStreamCos1Double, &Create<CInstStreamCos1Double>);
REGISTER_COMPONENT_CLASS(CInstStreamTan1Double, &Create<CInstStreamTan1Double>);
// The filter and its coefficient classes register independently, again with one line for each
// form.
REGISTER_COMPONENT_CLASS(CInstStreamBiquad, &Create<CInstStreamBiquad>);
REGISTER_COMPONENT_CLASS(CInstStreamBiquadDouble, &Create<CInstStreamBiquadDouble>);
REGISTER_COMPONENT_CLASS(CInstStreamBiquadCoefs, &Create<CInstStreamBiquadCoefs>);
REGISTER_COMPONENT_CLASS(CInstStreamBiquadCoefsDouble, &Create<CInstStreamBiquadCoefsDouble>);
REGISTER_COMPONENT_CLASS(CInstStreamCounter, &Create<CInstStreamCounter>);
REGISTER_COMPONENT_CLASS(CInstStreamCounterDouble, &Create<CInstStreamCounterDouble>);
REGISTER_COMPONENT_CLASS(CInstStreamDelay, &Create<CInstStreamDelay>);
REGISTER_COMPONENT_CLASS(CInstStreamDelayDouble, &Create<CInstStreamDelayDouble>);
REGISTER_COMPONENT_CLASS(CInstStreamDelaySample, &Create<CInstStreamDelaySample>);
REGISTER_COMPONENT_CLASS(CInstStreamDelaySampleDouble, &Create<CInstStreamDelaySampleDouble>);
// Has only this one form, unlike the delays above and the oscillators below.
REGISTER_COMPONENT_CLASS(CInstStreamGlide, &Create<CInstStreamGlide>);
REGISTER_COMPONENT_CLASS(CInstStreamOscSaw, &Create<CInstStreamOscSaw>);
REGISTER_COMPONENT_CLASS(CInstStreamOscSawDouble, &Create<CInstStreamOscSawDouble>);
REGISTER_COMPONENT_CLASS(CInstStreamOscTriangle, &Create<CInstStreamOscTriangle>);
REGISTER_COMPONENT_CLASS(CInstStreamOscTriangleDouble, &Create<CInstStreamOscTriangleDouble>);
REGISTER_COMPONENT_CLASS(CInstStreamOscSine, &Create<CInstStreamOscSine>);
REGISTER_COMPONENT_CLASS(CInstStreamOscSineDouble, &Create<CInstStreamOscSineDouble>);
REGISTER_COMPONENT_CLASS(CInstStreamImpulse, &Create<CInstStreamImpulse>);
// A further class needs its include and a line in this list. The wave and table components are
// left out because InstStreamWaves.cpp registers them itself; a line here would register the same
// name a second time.
REGISTER_COMPONENT_CLASS(CInstStreamRamp, &Create<CInstStreamRamp>);
