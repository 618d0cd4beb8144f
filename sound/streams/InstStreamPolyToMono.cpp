/*
 * Builds the assembler that runs a polyphonic section once per voice group and mixes the groups
 * into one output. All the templates come from one builder driven by a table, and are made
 * together at the first lookup. The generated code first calls the voice routine for every group,
 * then walks the groups' data blocks and combines their masked lanes, and optionally folds the
 * four lanes into one value. The component classes choose a key, bind the addresses or offsets
 * their text needs, and in the selective case pass the compile steps on to a second input.
 */
#include "sound/streams/InstStreamPolyToMono.h"

#include "asm/DataBlockLayout.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"
#include "sound/EngineMutex.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace {

enum class Mix { Sum, Max, Min, Select };

// One row per template: its key, how the voice groups are mixed, whether
// the four lanes are folded into one value, and whether collection hops.
struct MixerRecipe {
    const char* key;
    Mix mix;
    bool fold;
    bool hop;
};

// The keys must match those the constructors ask for; a lookup with another key gives null.
constexpr MixerRecipe kMixers[] = {
    {"CInstStreamPolyToMono", Mix::Sum, true, false},
    {"CInstStreamPolyToPackedMono", Mix::Sum, false, false},
    {"CInstStreamPolyToMonoHop", Mix::Sum, true, true},
    {"CInstStreamPolyToPackedMonoHop", Mix::Sum, false, true},
    {"CInstStreamPolyToMonoMax", Mix::Max, true, false},
    {"CInstStreamPolyToPackedMonoMax", Mix::Max, false, false},
    {"CInstStreamPolyToMonoMin", Mix::Min, true, false},
    {"CInstStreamPolyToPackedMonoMin", Mix::Min, false, false},
    {"CInstStreamPolyToMonoSelective", Mix::Select, false, false},
};

std::string Format(const char* format, int value)
{
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The accumulator xmm0 starts as 0, or as "reset" (in the main block, which
// ebp addresses outside the collect loop) with a copy in xmm7 that stands
// in for the lanes of inactive voices.
std::string StartText(Mix mix)
{
    // As float bits, 0xff800000 is minus infinity and 0x7f800000 plus infinity, so the first
    // active voice replaces the start value of a maximum or minimum.
    return mix == Mix::Max || mix == Mix::Min ? "movaps xmm0,reset;movaps xmm7,xmm0;" : "xorps xmm0,xmm0;";
}

std::string BuildTemplate(const MixerRecipe& recipe)
{
    const char* op = recipe.mix == Mix::Max ? "maxps" : recipe.mix == Mix::Min ? "minps" : "addps";
    const std::string mask = Format("[ebp+%d]", DataBlock::ChannelMask);
    std::string text = "__const p_codeMem;__const p_nProcesses;__const p_dataMems;";
    if (recipe.hop)
        text += "__const p_hopSamples;";
    if (recipe.mix == Mix::Max)
        text += "float reset=0xff800000;";
    if (recipe.mix == Mix::Min)
        text += "float reset=0x7f800000;";
    // This first start value is what outMono receives when there are no voice groups, since that
    // case jumps straight to the final store.
    text += StartText(recipe.mix);
    // Every voice group's voice routine, last group first; the routine keeps
    // ecx (the sample index), ebx and ebp. ebx counts the groups still to
    // go, so group ebx - 1 is the one at hand, and the decrement's flags
    // end the loop: the call changes the flags, the decrement after it
    // sets them again.
    text += "push ebx;mov ebx,[p_nProcesses];test ebx,ebx;jz bypass_all_processing;"
            "mov eax,[p_codeMem];test eax,eax;jz bypass_calls;"
            "call_loop:mov edx,[p_dataMems+ebx*4-4];call [p_codeMem];dec ebx;jnz call_loop;"
            "bypass_calls:";
    // The voices have run by now, so a hop skips only the collection. It also jumps over the
    // store, so outMono keeps its last value, and lands before pop ebx to keep the stack balanced.
    // With mask 3, samples 0, 4, 8 and so on are collected.
    if (recipe.hop)
        text += "test [p_hopSamples],ecx;jnz hop;";
    // Set again because the voice routine is only relied on to keep ecx, ebx and ebp. It has to
    // precede the change of ebp, through which reset is addressed.
    text += StartText(recipe.mix);
    text += "mov ebx,[p_nProcesses];";
    // Both range checks jump before ebp is pushed, so the shared exit needs only pop ebx. With
    // three groups, a selector of 1.8 takes group 2, while 2.8 rounds to 3 and gives silence.
    if (recipe.mix == Mix::Select) {
        // Group round(inSelect) alone, when there is such a group.
        text += "cvtss2si eax,inSelect;cmp eax,0;jl bypass_all_processing;cmp eax,ebx;jge bypass_all_processing;"
                "push ebp;mov ebp,[p_dataMems+eax*4];movaps xmm0,inPoly;andps xmm0,"
                + mask + ";pop ebp;";
    } else {
        // ebp addresses group k while its lanes are collected; no SSE
        // instruction changes the flags, so those of the decrement end the
        // loop.
        text += "push ebp;collect_loop:dec ebx;mov ebp,[p_dataMems+ebx*4];movaps xmm1,inPoly;andps xmm1," + mask + ";";
        // Masking turns inactive lanes into 0, which is neutral in a sum but not here: with voices
        // at -0.5 and -0.2, a stray 0 would win the maximum. Those lanes take the start value from
        // xmm7 instead.
        if (recipe.mix != Mix::Sum)
            text += "movaps xmm2," + mask + ";andnps xmm2,xmm7;orps xmm1,xmm2;";
        text += std::string(op) + " xmm0,xmm1;jnz collect_loop;pop ebp;";
    }
    // Lanes 1, 2, 3, 4 become 1, 2, 1, 2 and 3, 4, 3, 4, which add to 4, 6, 4, 6. The shuffle by
    // 57 rotates that by one lane to 6, 4, 6, 4, and the second addition leaves 10 in all four
    // lanes. Maximum and minimum fold the same way.
    if (recipe.fold)
        text += std::string("movaps xmm1,xmm0;movhlps xmm1,xmm1;movlhps xmm0,xmm0;") + op
                + " xmm0,xmm1;movaps xmm1,xmm0;shufps xmm1,xmm1,57;" + op + " xmm0,xmm1;";
    text += "bypass_all_processing:movaps outMono,xmm0;";
    if (recipe.hop)
        text += "hop:";
    text += "pop ebx;";
    return text;
}

bool IsPacked(short typeId, short packedTypeId)
{
    return typeId == packedTypeId;
}

} // namespace

const char* GetPolyToMonoTemplate(const char* key)
{
    // The map is filled once and never changed afterwards, so the returned pointers stay valid
    // between calls.
    static const std::map<std::string, std::string> texts = [] {
        std::map<std::string, std::string> built;
        for (const MixerRecipe& recipe : kMixers)
            built[recipe.key] = BuildTemplate(recipe);
        return built;
    }();
    const auto found = texts.find(key);
    return found == texts.end() ? nullptr : found->second.c_str();
}

// ---- The mixers ---------------------------------------------------------------------------

CInstStreamPolyToMono::CInstStreamPolyToMono(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamPolyToMonoBase(typeId, engine, parent, x, y)
{
    const char* key = IsPacked(typeId, kPackedTypeId) ? "CInstStreamPolyToPackedMono" : "CInstStreamPolyToMono";
    TakeTemplate(key, GetPolyToMonoTemplate(key));
}

CInstStreamPolyToMonoHop::CInstStreamPolyToMonoHop(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                   int y)
    : CInstStreamPolyToMonoBase(typeId, engine, parent, x, y)
{
    const char* key = IsPacked(typeId, kPackedTypeId) ? "CInstStreamPolyToPackedMonoHop" : "CInstStreamPolyToMonoHop";
    TakeTemplate(key, GetPolyToMonoTemplate(key));
    // The code reads the mask through this address, so L2R_TriggerId can change the hop without a
    // new link.
    if (m_code)
        m_code->BindSymbol("p_hopSamples", static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(&m_hopMask)), 0);
}

// The result is a power of two minus one, so that testing it against the sample index finds every
// multiple of the period. The hop is rounded up: 5 gives period 8 and mask 7. Zero or less gives
// mask 0, which collects every sample; 1 gives the same mask as 2; and anything above 4096 gives
// 4095.
DWORD CInstStreamPolyToMonoHop::HopMask(int hop)
{
    constexpr int kLongestHop = 4096;
    if (hop <= 0)
        return 0;
    if (hop == 1)
        return 1;
    int period = 2;
    while (period < hop && period < kLongestHop)
        period *= 2;
    return static_cast<DWORD>(period - 1);
}

void CInstStreamPolyToMonoHop::L2R_TriggerId(int id, short index)
{
    CConnectorIn* input = GetInput(1);
    if (index != 1 || !input)
        return;
    // The input is read before the lock is taken, so the lock is held only for the store.
    const int hop = input->GetInt(id);
    // The routine tests the mask every sample.
    CEngineLock lock;
    m_hopMask = HopMask(hop);
}

CInstStreamPolyToMonoMax::CInstStreamPolyToMonoMax(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                   int y)
    : CInstStreamPolyToMonoBase(typeId, engine, parent, x, y)
{
    const char* key = IsPacked(typeId, kPackedTypeId) ? "CInstStreamPolyToPackedMonoMax" : "CInstStreamPolyToMonoMax";
    TakeTemplate(key, GetPolyToMonoTemplate(key));
}

CInstStreamPolyToMonoMin::CInstStreamPolyToMonoMin(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                   int y)
    : CInstStreamPolyToMonoBase(typeId, engine, parent, x, y)
{
    const char* key = IsPacked(typeId, kPackedTypeId) ? "CInstStreamPolyToPackedMonoMin" : "CInstStreamPolyToMonoMin";
    TakeTemplate(key, GetPolyToMonoTemplate(key));
}

CInstStreamPolyToMonoSelective::CInstStreamPolyToMonoSelective(short typeId, IModelEngine* engine, CInstCustom* parent,
                                                               int x, int y)
    : CInstStreamPolyToMonoBase(typeId, engine, parent, x, y)
{
    TakeTemplate("CInstStreamPolyToMonoSelective", GetPolyToMonoTemplate("CInstStreamPolyToMonoSelective"));
}

void CInstStreamPolyToMonoSelective::Initialise()
{
    CInstStreamPolyToMonoBase::Initialise();
    if (GetInput(1))
        L2R_UpdateStreamType(NewTriggerId(), 1);
}

void CInstStreamPolyToMonoSelective::R2L_AllocateOffsets(int id, int& offset, short index)
{
    if (CConnectorIn* select = GetInput(1))
        select->AllocateOffsets(id, offset);
    CInstStreamPolyToMonoBase::R2L_AllocateOffsets(id, offset, index);
}

void CInstStreamPolyToMonoSelective::R2L_Compile(int id, int stage, BYTE* code, int& position, short index)
{
    // The selector's code goes in first and moves position on, so the mixer's code, which reads
    // inSelect, follows it.
    if (CConnectorIn* select = GetInput(1))
        select->Compile(id, stage, code, position);
    CInstStreamPolyToMonoBase::R2L_Compile(id, stage, code, position, index);
}

void CInstStreamPolyToMonoSelective::R2L_InitData(int id, CMonoSoundProcess* process, short index)
{
    if (CConnectorIn* select = GetInput(1))
        select->InitData(id, process);
    CInstStreamPolyToMonoBase::R2L_InitData(id, process, index);
}

void CInstStreamPolyToMonoSelective::OnStreamWave(int id)
{
    // Ties inSelect in the template to the place where the selector's value is kept.
    if (CConnectorIn* select = GetInput(1); select && m_code)
        m_code->BindVariable("inSelect", static_cast<DWORD>(select->GetOffset(id)));
}

// The packed variants have no classes of their own: the constructors tell them apart by type
// number.
REGISTER_COMPONENT_CLASS(CInstStreamPolyToMono, CreateComponentOf<CInstStreamPolyToMono>);
REGISTER_COMPONENT_CLASS(CInstStreamPolyToMonoHop, CreateComponentOf<CInstStreamPolyToMonoHop>);
REGISTER_COMPONENT_CLASS(CInstStreamPolyToMonoMax, CreateComponentOf<CInstStreamPolyToMonoMax>);
REGISTER_COMPONENT_CLASS(CInstStreamPolyToMonoMin, CreateComponentOf<CInstStreamPolyToMonoMin>);
REGISTER_COMPONENT_CLASS(CInstStreamPolyToMonoSelective, CreateComponentOf<CInstStreamPolyToMonoSelective>);
