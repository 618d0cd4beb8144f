/*
 * Delays streams with assembled code that works on ring buffers owned by the component. Stage 1 of
 * the code reads a frame and moves the line's position on; stage 3 writes the input ahead of it.
 * The component binds its table of lines and the delay in bytes by address, so the code sees
 * changes to both while linked. ClearAhead zeroes the frames that would be read before stage 3 has
 * rewritten them. The one-sample delays keep their frame in a code variable instead.
 */
#include "sound/streams/InstStreamDelay.h"

#include "asm/DataBlockLayout.h"
#include "model/ConnectorIn.h"
#include "model/PolyInitInfo.h"
#include "model/RunTimeId.h"
#include "sound/EngineMutex.h"
#include "sound/PolySoundProcess.h"
#include "sound/StreamEngine.h"
#include "sound/streams/StreamComponentSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

DWORD AddressOf(const void* memory)
{
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(memory));
}

DWORD& PositionOf(BYTE* line)
{
    return *reinterpret_cast<DWORD*>(line);
}

} // namespace

// ---- Long delay ------------------------------------------------------------------------------

CString CInstStreamDelayBase::BuildTemplateText(int frameBytes)
{
    // The ring's size is a power of two, so the mask both wraps and rounds down to a frame: for
    // floats it is 262,144 x 16 - 16 = 4,194,288, and 4,194,304 masks to 0.
    const int mask = kFrames * frameBytes - frameBytes;
    const bool wide = frameBytes == 32;
    // The line of the process: the mono process's channel field is 0, a
    // voice group's lane 0 is 4 x its index.
    CString findLine;
    // The index test is unsigned, so a negative channel fails it too. The doubled %%s survives
    // this Format as %s, which find then fills with each stage's label.
    findLine.Format("cvttss2si eax,[ebp+%d];shr eax,2;cmp eax,%d;ja %%s;mov edx,[p_lines+eax*4];test edx,edx;jz %%s;",
                    DataBlock::VoiceChannel, kGroupLimit - 1);
    auto find = [&findLine](const char* label) {
        CString text;
        text.Format(findLine.GetString(), label, label);
        return text;
    };
    CString text = wide ? "streamdoublein in0;streamdoubleout out0;" : "";
    text += "__const p_delayBytes;__const p_lines;";
    // Stage 1: out0 = the frame at the position, which moves on one frame.
    text += wide ? "stage 1;xorpd xmm0,xmm0;xorpd xmm1,xmm1;" : "stage 1;xorps xmm0,xmm0;";
    // A group without a line jumps past the read with zeros in the registers and so outputs
    // silence; stage 3 then drops its input.
    text += find("delay_read_done");
    // The position is masked as it is read too, so that the code never
    // leaves the line whatever the header holds.
    text.AppendFormat("mov eax,[edx];and eax,%d;", mask);
    text.AppendFormat(wide ? "movapd xmm0,[edx+eax+%d];movapd xmm1,[edx+eax+%d];" : "movaps xmm0,[edx+eax+%d];",
                      kLineHeader, kLineHeader + 16);
    // The moved position is stored here, so stage 3 counts from the next frame: with N = 40, a
    // read of frame 0 is followed by a write to frame 41.
    text.AppendFormat("add eax,%d;and eax,%d;mov [edx],eax;", frameBytes, mask);
    text += wide ? "delay_read_done:movapd out0[0],xmm0;movapd out0[2],xmm1;" : "delay_read_done:movaps out0,xmm0;";
    // Stage 3: in0 into the frame the delay bytes ahead.
    text += "stage 3;";
    text += find("delay_write_done");
    text.AppendFormat("mov eax,[edx];add eax,[p_delayBytes];and eax,%d;", mask);
    text.AppendFormat(wide ? "movapd xmm0,in0[0];movapd xmm1,in0[2];movapd [edx+eax+%d],xmm0;"
                             "movapd [edx+eax+%d],xmm1;"
                           : "movaps xmm0,in0;movaps [edx+eax+%d],xmm0;",
                      kLineHeader, kLineHeader + 16);
    text += "delay_write_done:";
    return text;
}

CInstStreamDelayBase::CInstStreamDelayBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                           int frameBytes)
    : CInstStreamBase(typeId, engine, parent, x, y), m_frameBytes(frameBytes),
      m_delayBytes(static_cast<DWORD>(kInitialDelay * frameBytes))
{
    // The mono process uses entry 0, so that line exists from the start; the others wait for their
    // group.
    MakeLine(0);
    QueueForInit();
}

CInstStreamDelayBase::~CInstStreamDelayBase()
{
    // Members are destroyed after this body, so the code has to stop before m_memory frees the
    // lines.
    StopLinkedRoutines();
}

void CInstStreamDelayBase::FreeLine::operator()(BYTE* memory) const
{
    std::free(memory);
}

void CInstStreamDelayBase::BindMemory()
{
    if (!m_code)
        return;
    // The code loads the length and the table entry through these addresses on each run, so a new
    // length or line needs no new binding.
    m_code->BindSymbol("p_delayBytes", AddressOf(&m_delayBytes), 0);
    m_code->BindSymbol("p_lines", AddressOf(m_lines.data()), 0);
}

BYTE* CInstStreamDelayBase::MakeLine(int group)
{
    if (group < 0 || group >= kGroupLimit)
        return nullptr;
    if (m_lines[static_cast<std::size_t>(group)])
        return m_lines[static_cast<std::size_t>(group)];
    // Zeroed pages that the system maps as the ring first reaches them;
    // 15 bytes more to align the frames to 16.
    const std::size_t size = static_cast<std::size_t>(kLineHeader) + static_cast<std::size_t>(kFrames) * m_frameBytes;
    BYTE* memory = static_cast<BYTE*>(std::calloc(size + 15, 1));
    if (!memory)
        return nullptr;
    // m_memory keeps the address to free, m_lines the aligned one that movaps and movapd need: an
    // address ending in hex 8 moves up 8 bytes.
    m_memory[static_cast<std::size_t>(group)].reset(memory);
    BYTE* line = reinterpret_cast<BYTE*>((reinterpret_cast<std::uintptr_t>(memory) + 15) & ~std::uintptr_t{15});
    m_lines[static_cast<std::size_t>(group)] = line;
    return line;
}

const BYTE* CInstStreamDelayBase::GetLine(int group) const
{
    return group < 0 || group >= kGroupLimit ? nullptr : m_lines[static_cast<std::size_t>(group)];
}

void CInstStreamDelayBase::ClearAhead(BYTE* line, int lane) const
{
    // The next read is at the position; the write N frames after it comes
    // first for every later frame, so N + 1 frames are read before written.
    const DWORD ringBytes = static_cast<DWORD>(kFrames * m_frameBytes);
    BYTE* frames = line + kLineHeader;
    DWORD at = PositionOf(line) % ringBytes;
    at -= at % static_cast<DWORD>(m_frameBytes);
    const int laneBytes = m_frameBytes / 4;
    for (int left = m_length + 1; left > 0;) {
        // A run stops at the ring's end and the rest goes on from frame 0: with N = 40 at frame
        // 262,130, 14 frames are cleared there and 27 at the start.
        const int run = std::min(left, static_cast<int>((ringBytes - at) / static_cast<DWORD>(m_frameBytes)));
        if (lane < 0) {
            std::memset(frames + at, 0, static_cast<std::size_t>(run) * m_frameBytes);
        } else {
            // Only this lane is cleared, since the other three may belong to sounding voices.
            for (int f = 0; f < run; ++f)
                std::memset(frames + at + static_cast<DWORD>(f * m_frameBytes + lane * laneBytes), 0,
                            static_cast<std::size_t>(laneBytes));
        }
        left -= run;
        at = 0;
    }
}

void CInstStreamDelayBase::RestartLines()
{
    CEngineLock lock;
    for (BYTE* line : m_lines) {
        if (!line)
            continue;
        // Frames further on may keep old sound, but stage 3 overwrites each before the position
        // reaches it.
        PositionOf(line) = 0;
        ClearAhead(line, -1);
    }
}

void CInstStreamDelayBase::ReadLength()
{
    if (!GetEngine())
        return;
    CEngineLock lock;
    CConnectorIn* input = GetInput(1);
    const int requested = input ? input->GetInt(NewTriggerId()) : 0;
    // A missing input counts as 0 and gives 1; 300,000 gives 262,143, where the N + 1 frames to
    // clear fill the whole ring.
    const int length = std::clamp(requested, 1, kLongestDelay);
    // The same length again leaves the line sounding.
    if (length == m_length)
        return;
    // ClearAhead works from m_length, so the new length must be set before the loop.
    m_length = length;
    m_delayBytes = static_cast<DWORD>(length * m_frameBytes);
    for (BYTE* line : m_lines)
        if (line)
            ClearAhead(line, -1);
}

void CInstStreamDelayBase::Initialise()
{
    CInstStreamBase::Initialise();
    ReadLength();
}

void CInstStreamDelayBase::L2R_TriggerId(int /*id*/, short /*index*/)
{
    ReadLength();
}

void CInstStreamDelayBase::R2L_InitData(int id, CMonoSoundProcess* process, short index)
{
    CInstStreamBase::R2L_InitData(id, process, index);
    if (UpdateIfChanged(id, m_restartId))
        RestartLines();
}

void CInstStreamDelayBase::R2L_InitSound(int id, CPolyInitInfo* info, short index)
{
    CInstStreamBase::R2L_InitSound(id, info, index);
    if (UpdateIfChanged(id, m_restartId))
        RestartLines();
    if (info)
        info->AddVoiceGroupMemory(this);
}

void CInstStreamDelayBase::OnVoiceGroupStarted(CPolySoundProcess& group)
{
    // A line made for an earlier group of this index still holds its sound, hence the reset; a
    // failed allocation leaves the group silent.
    if (BYTE* line = MakeLine(group.GetIndex())) {
        PositionOf(line) = 0;
        ClearAhead(line, -1);
    }
}

void CInstStreamDelayBase::OnVoiceStarted(CPolySoundProcess& group, int channel)
{
    const int index = group.GetIndex();
    if (index < 0 || index >= kGroupLimit || channel < 0 || channel > 3)
        return;
    // The position must not move here, as the other voices of the group read by it.
    if (BYTE* line = m_lines[static_cast<std::size_t>(index)])
        ClearAhead(line, channel);
}

CInstStreamDelay::CInstStreamDelay(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamDelayBase(typeId, engine, parent, x, y, 16)
{
    TakeCodeTemplate(*this, "CInstStreamDelay", [] { return BuildTemplateText(); });
    BindMemory();
}

CInstStreamDelayDouble::CInstStreamDelayDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamDelayBase(typeId, engine, parent, x, y, 32)
{
    TakeCodeTemplate(*this, "CInstStreamDelayDouble", [] { return BuildTemplateText(); });
    BindMemory();
}

// ---- One-sample delay --------------------------------------------------------------------

const char* const CInstStreamDelaySample::kTemplateText =
    "float prev=0;stage 3;movaps xmm0,in0;movaps prev,xmm0;stage 1;movaps xmm0,prev;movaps out0,xmm0;";

// Stage 3 stores the input and stage 1 of the next run gives it out, so the first output is 0.
// Each movapd carries two of the four lanes.
const char* const CInstStreamDelaySampleDouble::kTemplateText =
    "streamdoublein in0;streamdoubleout out0;double prev=0;stage 3;movapd xmm0,in0[0];movapd xmm1,in0[2];"
    "movapd prev[0],xmm0;movapd prev[2],xmm1;stage 1;movapd xmm0,prev[0];movapd xmm1,prev[2];movapd out0[0],xmm0;"
    "movapd out0[2],xmm1;";

CInstStreamDelaySample::CInstStreamDelaySample(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, "CInstStreamDelaySample", [] { return CString(kTemplateText); });
}

CInstStreamDelaySampleDouble::CInstStreamDelaySampleDouble(short typeId, IModelEngine* engine, CInstCustom* parent,
                                                           int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    TakeCodeTemplate(*this, "CInstStreamDelaySampleDouble", [] { return CString(kTemplateText); });
}
