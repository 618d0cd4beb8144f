/*
 * Builds the assembler text of the wave and table components and keeps their memory variable in
 * step with input 0. Each constructor hands its text and a cache key to the shared base class,
 * which takes the code template and attaches the memory source to the resulting code object. From
 * then on a trigger or stream-type update on input 0 goes through OnMemChanged, which rewrites
 * "mem" without touching the text. The hop and table readers also bind fields of the C++ object by
 * address, so later changes to those fields reach the running code directly.
 */
#include "sound/streams/InstStreamWaves.h"

#include "asm/DataBlockLayout.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "sound/EngineMutex.h"
#include "sound/streams/StreamComponentSupport.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Gives the low half of an address for BindSymbol, whose high half the callers pass as 0. The
// result is the whole address only where that fits in 32 bits.
DWORD AddressOf(const void* p)
{
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p));
}

// idx = round(min(max(xmm0, 0), last frame index)) into iTmp; NaN gives 0.
const char* const kClampPosition = "movaps xmm0,in1;maxps xmm0,fZERO;minps xmm0,mem[4];cvtps2dq xmm0,xmm0;"
                                   "movaps iTmp,xmm0;mov edx,mem[0];";

CString WaveReadBody()
{
    // The channel count picks the path: above 1 is stereo, 1 is mono, and 0 jumps to the end, so
    // the outputs keep their last values when there is no block.
    CString text = "mov rax,mem[3];cmp eax,1;jg stereo;je mono;jmp end;stereo:";
    text += kClampPosition;
    // A stereo frame takes 8 bytes. With a last frame of 9, position 12 clamps to 9 and reads left
    // at byte 72 and right at byte 76. Position 2.5 rounds to frame 2, position 3.5 to frame 4.
    for (int j = 0; j < 4; ++j)
        text.AppendFormat("mov eax,iTmp[%d];fld [edx+eax*8];fstp out0[%d];fld [edx+eax*8+4];fstp out1[%d];", j, j, j);
    text += "jmp end;mono:";
    text += kClampPosition;
    // fst stores the sample without popping it and fstp stores it again and pops, so one load
    // feeds both outputs and the FPU stack stays balanced.
    for (int j = 0; j < 4; ++j)
        text.AppendFormat("mov eax,iTmp[%d];fld [edx+eax*4];fst out0[%d];fstp out1[%d];", j, j, j);
    text += "end:";
    return text;
}

// The writers: out = the values; with a block, pos = max(in1, 0) and a lane
// writes when pos <= the last frame (xmm3) and its voice sounds; lane 0
// first, then in a poly process lanes 1 to 3.
CString WaveWriteText(bool stereo)
{
    CString text = "memrefin mem;float fZERO=0;int iIdx;int iWrite;";
    text += "movaps xmm0,in2;movaps out0,xmm0;";
    if (stereo)
        text += "movaps xmm0,in3;movaps out1,xmm0;";
    // The values are copied to the outputs before this test, so they pass through even when there
    // is no block to write into.
    text += "mov eax,mem[0];cmp eax,0;je end;";
    // mem[2] counts single floats here: 10 floats give 5 frames and a last frame of 4, spread over
    // all lanes by shufps. A count of 0 or 1 gives -1, which no position from 0 up can pass, so
    // nothing is written.
    if (stereo)
        text += "mov eax,mem[2];shr eax,1;dec eax;cvtsi2ss xmm3,eax;shufps xmm3,xmm3,0;";
    else
        text += "movaps xmm3,mem[4];";
    // The limit is compared before rounding. With a last frame of 4, position 3.6 writes frame 4,
    // while 4.4 is skipped rather than clamped. As pos never exceeds a whole number here, the
    // rounded index can't exceed it either.
    text.AppendFormat("movaps xmm1,in1;maxps xmm1,fZERO;movaps xmm2,xmm1;cmpleps xmm2,xmm3;andps xmm2,[rbp+%d];"
                      "movaps iWrite,xmm2;cvtps2dq xmm1,xmm1;movaps iIdx,xmm1;mov edx,mem[0];",
                      DataBlock::ChannelMask);
    for (int j = 0; j < 4; ++j) {
        // In a mono process only lane 0 is live, so the code leaves before lane 1. In a poly
        // process the lanes write one after another, so the highest lane wins when several hit the
        // same frame.
        if (j == 1)
            text.AppendFormat("cmp [rbp+%d],0;je end;", DataBlock::IsPolyProcess);
        text.AppendFormat("cmp iWrite[%d],0;je skip%d;mov eax,iIdx[%d];", j, j, j);
        if (stereo)
            text.AppendFormat("fld in2[%d];fstp [edx+eax*8];fld in3[%d];fstp [edx+eax*8+4];", j, j);
        else
            text.AppendFormat("fld in2[%d];fstp [edx+eax*4];", j);
        text.AppendFormat("skip%d:", j);
    }
    text += "end:";
    return text;
}

} // namespace

// ---- Shared ------------------------------------------------------------------------------------

CInstStreamMemReader::CInstStreamMemReader(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                           const char* key, const CString& text, int minimumBytes)
    : CInstStreamBase(typeId, engine, parent, x, y), m_mem(*this, minimumBytes)
{
    // The key stands for the text in the cache, so two different texts must never share one. The
    // lambda may hold the text by reference because it is called only inside this call.
    TakeCodeTemplate(*this, key, [&text] { return text; });
    // Has to follow the template call, which is what fills m_code.
    m_mem.Attach(m_code.get());
}

CInstStreamMemReader::~CInstStreamMemReader()
{
    // Done in the destructor body because m_mem is destroyed right after it.
    StopLinkedRoutines();
}

void CInstStreamMemReader::OnMemChanged(int id)
{
    m_mem.Refresh(id);
}

void CInstStreamMemReader::L2R_TriggerId(int id, short index)
{
    if (index == 0)
        OnMemChanged(id);
}

void CInstStreamMemReader::L2R_UpdateStreamType(int id, short index)
{
    // An update on input 0 ends here; updates on the other inputs go on to the base class.
    if (index == 0)
        OnMemChanged(id);
    else
        CInstStreamBase::L2R_UpdateStreamType(id, index);
}

void CInstStreamMemReader::R2L_InitData(int id, CMonoSoundProcess* process, short index)
{
    // The pull comes first so that the base class works with the block input 0 delivers now.
    m_mem.Pull(id);
    CInstStreamBase::R2L_InitData(id, process, index);
}

void CInstStreamMemReader::R2L_InitSound(int id, CPolyInitInfo* info, short index)
{
    m_mem.Pull(id);
    CInstStreamBase::R2L_InitSound(id, info, index);
}

// ---- Wave readers ------------------------------------------------------------------------------

CString CInstStreamWaveRead::BuildTemplateText(bool hop)
{
    CString text = "memrefin mem;float fZERO = 0;int iTmp;";
    // ecx holds the sample index. With hop 3 the mask is 7, so samples 0, 8 and 16 read the wave
    // and the others jump to the label "end" of the shared body, leaving both outputs as they
    // were.
    if (hop)
        text += "__const p_hop;mov eax,[p_hop];and eax,ecx;cmp eax,0;jnz end;";
    return text + WaveReadBody();
}

CInstStreamWaveRead::CInstStreamWaveRead(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamMemReader(typeId, engine, parent, x, y, "CInstStreamWaveRead", BuildTemplateText(false))
{}

CInstStreamWaveReadHop::CInstStreamWaveReadHop(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamMemReader(typeId, engine, parent, x, y, "CInstStreamWaveReadHop",
                           CInstStreamWaveRead::BuildTemplateText(true))
{
    // The code reads the mask through this address at run time, so a new hop needs no new
    // template.
    if (m_code)
        m_code->BindSymbol("p_hop", AddressOf(&m_hopMask), 0);
}

void CInstStreamWaveReadHop::Initialise()
{
    CInstStreamMemReader::Initialise();
    // Until this call the mask is 0, which reads on every sample.
    ReadHop(NewTriggerId());
}

void CInstStreamWaveReadHop::ReadHop(int id)
{
    CConnectorIn* input = GetInput(2);
    // An unconnected input counts as 0. A value of 15 becomes 12 and gives the mask 4095; -2
    // becomes 0 and gives the mask 0.
    const int hop = std::clamp(input ? input->GetInt(id) : 0, 0, kLongestHop);
    // The generated code can read the mask while it changes. The atomic store keeps the value
    // whole, and relaxed order is enough because no other data depends on it.
    std::atomic_ref<DWORD>(m_hopMask).store((DWORD{1} << hop) - 1, std::memory_order_relaxed);
}

void CInstStreamWaveReadHop::L2R_TriggerId(int id, short index)
{
    // A trigger on input 0 or input 2 refreshes both the block and the hop; one on the position
    // input does neither.
    if (index != 0 && index != 2)
        return;
    OnMemChanged(id);
    ReadHop(id);
}

CString CInstStreamWaveArrayRead::BuildTemplateText()
{
    CString text = "memarrayrefin mem;float fZERO=0;int iWave;int iIdx;float fLimit;cmp mem[0],0;jz bypass;";
    // w = round(clamp(in1, 0, count - 1)); limit = its last frame index;
    // idx = round(clamp(in2, 0, limit)).
    text += "movaps xmm0,in1;maxps xmm0,fZERO;minps xmm0,mem[2];cvtps2dq xmm0,xmm0;movaps iWave,xmm0;mov edx,mem[7];";
    // The limits are moved as raw bits through eax. They are already floats, which the minps below
    // relies on.
    for (int j = 0; j < 4; ++j)
        text.AppendFormat("mov eax,iWave[%d];mov eax,[edx+eax*4];mov fLimit[%d],eax;", j, j);
    text += "movaps xmm1,in2;maxps xmm1,fZERO;minps xmm1,fLimit;cvtps2dq xmm1,xmm1;movaps iIdx,xmm1;";
    // The test for an empty place comes before push rcx, so the jump to bypass leaves the stack
    // balanced. rcx is saved because ecx becomes the frame index. The moves between cmp edx,1 and
    // jg leave the flags alone, so the jump still tests the channel count although edx then holds
    // the address. If lane 2 meets an empty place, only lane 3 has new values.
    for (int j = 3; j >= 0; --j) {
        text.AppendFormat("mov eax,iWave[%d];mov edx,mem[4];mov edx,[edx+eax*4];cmp edx,0;je bypass;push rcx;"
                          "mov ecx,iIdx[%d];cmp edx,1;mov edx,mem[5];mov edx,[edx+eax*8];jg stereo%d;"
                          "fld [edx+ecx*4];fst out0[%d];fstp out1[%d];jmp done%d;"
                          "stereo%d:fld [edx+ecx*8];fstp out0[%d];fld [edx+ecx*8+4];fstp out1[%d];done%d:pop rcx;",
                          j, j, j, j, j, j, j, j, j, j);
    }
    return text + "bypass:";
}

CInstStreamWaveArrayRead::CInstStreamWaveArrayRead(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                   int y)
    : CInstStreamMemReader(typeId, engine, parent, x, y, "CInstStreamWaveArrayRead", BuildTemplateText())
{}

void CInstStreamWaveArrayRead::L2R_TriggerId(int id, short /*index*/)
{
    // Unlike the base class, this refreshes on a trigger at whichever input.
    OnMemChanged(id);
}

void CInstStreamWaveArrayRead::L2R_UpdateStreamType(int id, short index)
{
    if (index == 0)
        OnMemChanged(id);
    // The base class also gets the update for input 0 here, after the refresh.
    CInstStreamBase::L2R_UpdateStreamType(id, index);
}

// ---- Wave writers ------------------------------------------------------------------------------

CInstStreamWaveWriteMono::CInstStreamWaveWriteMono(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                   int y)
    : CInstStreamMemReader(typeId, engine, parent, x, y, "CInstStreamWaveWriteMono", WaveWriteText(false))
{}

CInstStreamWaveWriteStereo::CInstStreamWaveWriteStereo(short typeId, IModelEngine* engine, CInstCustom* parent, int x,
                                                       int y)
    : CInstStreamMemReader(typeId, engine, parent, x, y, "CInstStreamWaveWriteStereo", WaveWriteText(true))
{}

// ---- Table reader ------------------------------------------------------------------------------

CString CInstStreamTableRead::BuildTemplateText()
{
    // ramp and prev carry the phase and the last sync value from sample to sample. The sync is
    // used as a bit mask: bits set now but not before clear the phase. As an example of the table
    // choice, W = 4 and a frequency of 0.4 give 1 / 0.4 = 2.5, below the limit 3, and 2.5 - 0.5
    // picks table 2.
    CString text = "memrefin mem;__const p_floatSampleMul;__const p_floatWaveLimit;__const p_intSampleMask;"
                   "int iONE=1;float fNEGHALF=-0.5;float fHALF=0.5;float ramp=0.0;float fRest=0.0;float fUpper=0.0;"
                   "float fLower=0.0;float prev=0.0;float tmp;float fZERO=0;int iT;int iI;";
    // p = 0 on a rising sync, else the phase.
    text += "movaps xmm0,in3;movaps xmm1,prev;movaps prev,xmm0;andnps xmm1,xmm0;movaps xmm2,ramp;andnps xmm1,xmm2;";
    // prev is stored before this test, so edges are tracked without a block, while ramp stands
    // still and the output keeps its value.
    text += "mov eax,mem[0];cmp eax,0;je end;";
    // t = round(max(min(1 / in1, W - 1) - 0.5, 0)).
    text += "movaps xmm3,in1;rcpps xmm3,xmm3;minps xmm3,[p_floatWaveLimit];addps xmm3,fNEGHALF;maxps xmm3,fZERO;"
            "cvtps2dq xmm3,xmm3;movaps iT,xmm3;";
    // ramp = frac(p + in1 / 2).
    text += "movaps xmm4,in1;mulps xmm4,fHALF;addps xmm4,xmm1;cvttps2dq xmm5,xmm4;cvtdq2ps xmm5,xmm5;subps xmm4,xmm5;"
            "movaps ramp,xmm4;";
    // x = (p + in2) x 2W; i = round(x); f = x - i + 0.5.
    text += "movaps xmm6,xmm1;addps xmm6,in2;mulps xmm6,[p_floatSampleMul];cvtps2dq xmm7,xmm6;movaps iI,xmm7;"
            "cvtdq2ps xmm7,xmm7;subps xmm6,xmm7;addps xmm6,fHALF;movaps fRest,xmm6;";
    // Per lane: k = i mod 2W, row = t x 2W; lower = block[row + k], upper =
    // block[row + (k + 1) mod 2W], each read only inside the block.
    text += "push rcx;push rbx;mov ebx,mem[0];mov ecx,[p_intSampleMask];inc ecx;cmp ecx,1;jle tablesdone;";
    // idiv leaves a remainder with the sign of the dividend, so negative ones get 2W added. With W
    // = 4, i = -1 and t = 2, k is 7 and the row starts at 16: lower is block[23], and upper wraps
    // to block[16]. A divisor of 1 or less, as with the initial mask of 0, skips the lanes.
    for (int j = 0; j < 4; ++j) {
        text.AppendFormat("mov eax,iI[%d];cdq;idiv ecx;cmp edx,0;jge positive%d;add edx,ecx;positive%d:"
                          "mov eax,iT[%d];imul eax,ecx;add edx,eax;cmp edx,mem[2];jae lowerdone%d;"
                          "fld [ebx+edx*4];fstp fLower[%d];lowerdone%d:"
                          "sub edx,eax;inc edx;cmp edx,ecx;jl wrapped%d;xor edx,edx;wrapped%d:add edx,eax;"
                          "cmp edx,mem[2];jae upperdone%d;fld [ebx+edx*4];fstp fUpper[%d];upperdone%d:",
                          j, j, j, j, j, j, j, j, j, j, j, j);
    }
    // The skip jumps here too, so the two pushes are undone in reverse order on both paths.
    text += "tablesdone:pop rbx;pop rcx;";
    // At x = 5.25, i is 5 and the fraction 0.75, so the output lies three quarters of the way from
    // sample 5 to sample 6.
    text += "movaps xmm0,fUpper;subps xmm0,fLower;mulps xmm0,fRest;addps xmm0,fLower;movaps out0,xmm0;end:";
    return text;
}

CInstStreamTableRead::CInstStreamTableRead(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamMemReader(typeId, engine, parent, x, y, "CInstStreamTableRead", BuildTemplateText(), 8)
{
    // The code reads these cells by address, so OnMemChanged can change them without building new
    // code. mulps and minps take them as memory operands, which requires the 16-byte alignment of
    // Lanes.
    if (m_code) {
        m_code->BindSymbol("p_floatSampleMul", AddressOf(&m_sampleMul), 0);
        m_code->BindSymbol("p_floatWaveLimit", AddressOf(&m_waveLimit), 0);
        m_code->BindSymbol("p_intSampleMask", AddressOf(&m_sampleMask), 0);
        m_code->BindSymbol("p_intWaveMask", AddressOf(&m_waveMask), 0);
        m_code->BindSymbol("p_intBits", AddressOf(&m_bits), 0);
    }
}

void CInstStreamTableRead::OnMemChanged(int id)
{
    // Held over the refresh and the figures below, which must describe the same block.
    CEngineLock lock;
    m_mem.Refresh(id);
    const std::vector<CMemBlock*>& blocks = m_mem.GetBlocks();
    const CMemBlock* block = blocks.empty() ? nullptr : blocks.front();
    // Without a usable block the figures of the last one stay.
    if (!block || block->GetSize() < 8)
        return;
    // W tables of 2W floats take 8 x W x W bytes. A block of 2048 bytes gives W = 16, with 32
    // samples per table; 2000 bytes give 15, and the bytes after the first 1800 belong to no
    // table. The 8-byte minimum keeps W at 1 or more.
    const int w = static_cast<int>(std::sqrt(static_cast<double>(block->GetSize()) * 0.125));
    m_tables = w;
    // Puts the same four bytes into each lane; the value must be a 4-byte type, as the floats and
    // ints below are.
    auto fill = [](Lanes& cell, auto value) {
        for (int j = 0; j < 4; ++j)
            std::memcpy(cell.bytes + 4 * j, &value, 4);
    };
    fill(m_sampleMul, static_cast<float>(2 * w));
    fill(m_waveLimit, static_cast<float>(w - 1));
    fill(m_sampleMask, 2 * w - 1);
    fill(m_waveMask, w - 1);
    std::memset(m_bits.bytes, 0, sizeof m_bits.bytes);
    const int bits = std::bit_width(static_cast<unsigned>(w));
    std::memcpy(m_bits.bytes, &bits, 4);
}

// These classes register beside their own code, not in StreamComponentCreators.cpp.
REGISTER_COMPONENT_CLASS(CInstStreamWaveRead, CreateComponentOf<CInstStreamWaveRead>);
REGISTER_COMPONENT_CLASS(CInstStreamWaveReadHop, CreateComponentOf<CInstStreamWaveReadHop>);
REGISTER_COMPONENT_CLASS(CInstStreamWaveArrayRead, CreateComponentOf<CInstStreamWaveArrayRead>);
REGISTER_COMPONENT_CLASS(CInstStreamWaveWriteMono, CreateComponentOf<CInstStreamWaveWriteMono>);
REGISTER_COMPONENT_CLASS(CInstStreamWaveWriteStereo, CreateComponentOf<CInstStreamWaveWriteStereo>);
REGISTER_COMPONENT_CLASS(CInstStreamTableRead, CreateComponentOf<CInstStreamTableRead>);
