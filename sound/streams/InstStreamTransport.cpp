/*
 * Builds stream components whose code copies a value from memory into the four lanes of an output.
 * A constructor takes the template for its class, and Bind then ties the template's symbols to
 * addresses. Tempo, signature, bar start, playing state and song position bind straight to a
 * playback value. The frame position goes through a pointer held in the component, because the
 * main sound process can change: listener calls, insertion and removal repoint it while the bound
 * address stays the same.
 */
#include "sound/streams/InstStreamTransport.h"

#include "asm/DataBlockLayout.h"
#include "model/ComponentFactory.h"
#include "model/MonoSoundProcess.h"
#include "sound/PlaybackValues.h"
#include "sound/StreamEngine.h"
#include "sound/streams/StreamComponentSupport.h"

#include <atomic>
#include <cstdint>

namespace TransportTemplates {
// One load serves all lanes: each fst leaves the value on the FPU stack for the next store, and
// the closing fstp pops it, so the stack ends as it began. The playing state goes this way too;
// its all-ones mask is a quiet NaN, whose bits the load and stores keep.
const char* const kFloatValue = "__const p_address;fld [p_address];fst out0[0];fst out0[1];fst out0[2];fstp out0[3];";
const char* const kDoubleValue = "streamdoubleout out0;__const p_address;dfld [p_address];dfst out0[0];dfst out0[1];"
                                 "dfst out0[2];dfstp out0[3];";
const char* const kFloatSignature =
    "__const p_addressNum;__const p_addressDen;fld [p_addressNum];fst out0[0];fst out0[1];fst out0[2];"
    "fstp out0[3];fld [p_addressDen];fst out1[0];fst out1[1];fst out1[2];fstp out1[3];";
const char* const kDoubleSignature =
    "streamdoubleout out0;streamdoubleout out1;__const p_addressNum;__const p_addressDen;dfld [p_addressNum];"
    "dfst out0[0];dfst out0[1];dfst out0[2];dfstp out0[3];dfld [p_addressDen];dfst out1[0];dfst out1[1];"
    "dfst out1[2];dfstp out1[3];";
// The bound address is that of the component's pointer, not of the value: mov fetches where the
// cell is now and fld reads it. Repointing thus takes effect without new code.
const char* const kFloatFramePosition = "__const p_sampleIndexAddress;mov rax,[p_sampleIndexAddress];fld [rax];"
                                        "fst out0[0];fst out0[1];fst out0[2];fstp out0[3];";
// The cell holds a float here too, so fld loads it and the dfst stores widen it; dfld would read
// eight bytes.
const char* const kDoubleFramePosition = "streamdoubleout out0;__const p_sampleIndexAddress;"
                                         "mov rax,[p_sampleIndexAddress];fld [rax];dfst out0[0];dfst out0[1];"
                                         "dfst out0[2];dfstp out0[3];";
} // namespace TransportTemplates

namespace {

using namespace TransportTemplates;

const void* Float(int kind)
{
    return GetPlaybackFloatAddress(kind);
}
const void* Double(int kind)
{
    return GetPlaybackDoubleAddress(kind);
}

// A main sound process's frame position when there is none.
const float s_zeroFramePos = 0.0f;

} // namespace

CInstStreamHostValue::CInstStreamHostValue(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                           const char* key, const char* text, std::initializer_list<Binding> bindings)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    // Classes with the same text, such as tempo and bar start, still have their own key. The text
    // holds symbols only; the addresses come from Bind.
    TakeCodeTemplate(*this, key, [text] { return CString(text); });
    Bind(bindings);
}

void CInstStreamHostValue::Bind(std::initializer_list<Binding> bindings)
{
    if (!m_code)
        return;
    for (const auto& [symbol, address] : bindings)
        m_code->BindSymbol(symbol, static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(address)), 0);
}

// ---- Tempo, time signature, bar start and playing state --------------------------------------

#define QM_HOST_VALUE_CONSTRUCTOR(Class, text, ...)                                                                    \
    Class::Class(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)                                \
        : CInstStreamHostValue(typeId, engine, parent, x, y, #Class, text, {__VA_ARGS__})                              \
    {}                                                                                                                 \
    REGISTER_COMPONENT_CLASS(Class, CreateComponentOf<Class>);

// Address and template must agree in precision: kDoubleValue reads eight bytes and goes with
// Double(), kFloatValue reads four and goes with Float(). One pair is passed per __const symbol,
// so the signatures pass two.
QM_HOST_VALUE_CONSTRUCTOR(CInstStreamTempo, kFloatValue, {"p_address", Float(kPlaybackTempo)})
QM_HOST_VALUE_CONSTRUCTOR(CInstStreamTempoDouble, kDoubleValue, {"p_address", Double(kPlaybackTempo)})
QM_HOST_VALUE_CONSTRUCTOR(CInstStreamTimeSignature, kFloatSignature, {"p_addressNum", Float(kPlaybackNumerator)},
                          {"p_addressDen", Float(kPlaybackDenominator)})
QM_HOST_VALUE_CONSTRUCTOR(CInstStreamTimeSignatureDouble, kDoubleSignature,
                          {"p_addressNum", Double(kPlaybackNumerator)}, {"p_addressDen", Double(kPlaybackDenominator)})
QM_HOST_VALUE_CONSTRUCTOR(CInstStreamBarStartPos, kFloatValue, {"p_address", Float(kPlaybackBarStart)})
QM_HOST_VALUE_CONSTRUCTOR(CInstStreamBarStartPosDouble, kDoubleValue, {"p_address", Double(kPlaybackBarStart)})
QM_HOST_VALUE_CONSTRUCTOR(CInstStreamIsPlaying, kFloatValue, {"p_address", Float(kPlaybackPlaying)})
#undef QM_HOST_VALUE_CONSTRUCTOR

// ---- Song position ---------------------------------------------------------------------------

CInstStreamPPQPosBase::CInstStreamPPQPosBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                             const char* key, const char* text, const void* address)
    : CInstStreamHostValue(typeId, engine, parent, x, y, key, text, {{"p_address", address}})
{
    // Registered from construction on, without waiting for a first AttachLinks.
    RegisterWithParent();
    CInstStreamBase::OnInserted();
}

CInstStreamPPQPosBase::~CInstStreamPPQPosBase()
{
    // Covers destruction without a preceding DetachLinks; after one, this is a second call.
    UnregisterFromParent();
}

void CInstStreamPPQPosBase::AttachLinks()
{
    CInstStreamHostValue::AttachLinks();
    RegisterWithParent();
}

void CInstStreamPPQPosBase::DetachLinks()
{
    // The base detaches the links first, so the component is still registered while they go.
    CInstStreamHostValue::DetachLinks();
    UnregisterFromParent();
}

CInstStreamPPQPos::CInstStreamPPQPos(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamPPQPosBase(typeId, engine, parent, x, y, "CInstStreamPPQPos", kFloatValue, Float(kPlaybackPpqPosition))
{}

CInstStreamPPQPosDouble::CInstStreamPPQPosDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamPPQPosBase(typeId, engine, parent, x, y, "CInstStreamPPQPosDouble", kDoubleValue,
                            Double(kPlaybackPpqPosition))
{}

REGISTER_COMPONENT_CLASS(CInstStreamPPQPos, CreateComponentOf<CInstStreamPPQPos>);
REGISTER_COMPONENT_CLASS(CInstStreamPPQPosDouble, CreateComponentOf<CInstStreamPPQPosDouble>);

// ---- Frame position --------------------------------------------------------------------------

CInstStreamSamplePosBase::CInstStreamSamplePosBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                   int y, const char* key, const char* text)
    : CInstStreamHostValue(typeId, engine, parent, x, y, key, text, {}), IMainSoundProcessListener(engine),
      m_framePosAddress(&s_zeroFramePos)
{
    // Bound here, not through the base constructor, which gets an empty list: by now the pointer
    // has its start value, so the code never finds it unset.
    Bind({{"p_sampleIndexAddress", &m_framePosAddress}});
    CInstStreamBase::OnInserted();
    // Listening starts before the first look at the process, so that a change after that look is
    // reported.
    Register();
    UpdateFramePosAddress();
}

CInstStreamSamplePosBase::~CInstStreamSamplePosBase()
{
    Unregister();
    // The linked code reads the pointer by address.
    StopLinkedRoutines();
}

void CInstStreamSamplePosBase::OnInserted()
{
    CInstStreamHostValue::OnInserted();
    // The listener takes the engine current at insertion, which need not be the one passed to the
    // constructor, and has it before registering.
    ListenTo(GetEngine());
    Register();
    UpdateFramePosAddress();
}

void CInstStreamSamplePosBase::OnRemoved()
{
    // Unregistering comes first, as a notification after the reset would point back into a data
    // block. With no further reports of process changes, the pointer must not stay on a block.
    Unregister();
    SetFramePosAddress(&s_zeroFramePos);
    CInstStreamHostValue::OnRemoved();
}

void CInstStreamSamplePosBase::UpdateFramePosAddress()
{
    // No stream engine, no active process and a process without a buffer all end at the static
    // zero, so the pointer is never null and the code needs no test. FramePosition counts bytes,
    // being added to a BYTE pointer before the cast.
    IStreamEngine* engine = GetStreamEngine(GetEngine());
    CMonoSoundProcess* process = engine ? engine->GetActiveSoundProcess() : nullptr;
    BYTE* block = process ? process->GetData().GetBuffer() : nullptr;
    SetFramePosAddress(block ? reinterpret_cast<const float*>(block + DataBlock::FramePosition) : &s_zeroFramePos);
}

void CInstStreamSamplePosBase::SetFramePosAddress(const float* address)
{
    // The code loads the pointer whole.
    std::atomic_ref<const float*>(m_framePosAddress).store(address, std::memory_order_relaxed);
}

CInstStreamSamplePos::CInstStreamSamplePos(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamSamplePosBase(typeId, engine, parent, x, y, "CInstStreamSamplePos", kFloatFramePosition)
{}

CInstStreamSamplePosDouble::CInstStreamSamplePosDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                       int y)
    : CInstStreamSamplePosBase(typeId, engine, parent, x, y, "CInstStreamSamplePosDouble", kDoubleFramePosition)
{}

REGISTER_COMPONENT_CLASS(CInstStreamSamplePos, CreateComponentOf<CInstStreamSamplePos>);
REGISTER_COMPONENT_CLASS(CInstStreamSamplePosDouble, CreateComponentOf<CInstStreamSamplePosDouble>);
