/*
 * Feeds the host's input buffers to the graph through generated code that is bound once to the
 * addresses of this object's members. SetHostBuffers must run before each block to set the range,
 * channels and offsets; each run of the code then reads one frame and advances m_currentIndex
 * until it reaches m_lastIndex. After that the code writes nothing, and the outputs keep their
 * last values.
 */
#include "sound/devices/InstStreamVstInput.h"

#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "sound/StreamEngine.h"

#include <algorithm>
#include <cstdint>

const char* const CInstStreamVstInput::kTemplateKey = "CInstStreamVstInput";

// Reads host buffer[channel][current index] for every channel into the four
// lanes of the channel's output, while the current index is below the last
// index of the block, so no read goes past the host's buffers.
const char* const CInstStreamVstInput::kTemplateText =
    "__const p_channels;__const p_curIndex;__const p_lastIndex;__const p_buffers;__const p_outOffsetArray;"
    "mov rax,[p_buffers];cmp rax,0;jz end;push rbx;push rcx;mov ebx,[p_curIndex];cmp ebx,[p_lastIndex];"
    "jge buffercomplete;mov ecx,[p_channels];push rdx;next:cmp ecx,0;jle channelscomplete;dec ecx;"
    "mov rdx,[rax+4*rcx];fld [rdx+4*rbx];mov edx,[p_outOffsetArray+4*rcx];fst [rbp+rdx];fst [rbp+rdx+4];"
    "fst [rbp+rdx+8];fstp [rbp+rdx+12];jmp next;channelscomplete:pop rdx;inc ebx;mov [p_curIndex],ebx;"
    "buffercomplete:pop rcx;pop rbx;end:";

namespace {

DWORD AddressOf(const void* p)
{
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p));
}

} // namespace

CInstStreamVstInput::CInstStreamVstInput(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y)
{
    if (IStreamEngine* engine = GetStreamEngine(GetEngine()))
        engine->SetVstInput(this);
    // The built-in text is loaded only when no template can be reloaded under the key.
    if (!ReloadCodeTemplate(kTemplateKey))
        LoadCodeTemplate(kTemplateKey, kTemplateText);
    if (m_code) {
        m_code->BindSymbol("p_channels", AddressOf(&m_channelCount), 0);
        m_code->BindSymbol("p_curIndex", AddressOf(&m_currentIndex), 0);
        m_code->BindSymbol("p_lastIndex", AddressOf(&m_lastIndex), 0);
        // This binds the address of the pointer member, not of the buffers, so the host may pass
        // different buffers for every block without a new compile.
        m_code->BindSymbol("p_buffers", AddressOf(&m_hostBuffers), 0);
        m_code->BindSymbol("p_outOffsetArray", AddressOf(m_outputOffsets), 0);
    }
}

// Keeps the engine from holding a pointer to a destroyed component, even if OnRemoved was not
// called before.
CInstStreamVstInput::~CInstStreamVstInput()
{
    if (IStreamEngine* engine = GetStreamEngine(GetEngine()))
        engine->ForgetVstInput(this);
}

void CInstStreamVstInput::AttachLinks()
{
    OnInserted();
    CInst::AttachLinks();
}

void CInstStreamVstInput::OnRemoved()
{
    if (IStreamEngine* engine = GetStreamEngine(GetEngine()))
        engine->ForgetVstInput(this);
    CInstStreamBase::OnRemoved();
}

void CInstStreamVstInput::OnInserted()
{
    if (IStreamEngine* engine = GetStreamEngine(GetEngine()))
        engine->SetVstInput(this);
    CInstStreamBase::OnInserted();
}

CConnectorOut* CInstStreamVstInput::AddOutputChannel()
{
    if (!GetEngine())
        return nullptr;
    // The current output count serves as the new channel's index, so channels are numbered from 0
    // in the order they are added.
    CConnectorOut* output = AddOutput(std::make_unique<CConnectorOut>(this, GetOutputCount(), 0, 0));
    output->SetType(ctMono);
    return output;
}

void CInstStreamVstInput::SetHostBuffers(float** buffers, int start, int count)
{
    int channels = std::min(GetOutputCount(), kMaxChannels);
    // A negative limit means none, while 0 reads no channel at all. With four outputs, a limit of
    // 2 and three known offsets, two channels are read.
    if (m_channelLimit >= 0)
        channels = std::min(channels, m_channelLimit);
    // Only outputs that took part in a compile have offsets; the others are
    // not read, so no routine writes into the zero area for them.
    channels = std::min(channels, static_cast<int>(m_outOffsets.size()));
    for (int c = 0; c < channels; ++c)
        m_outputOffsets[c] = m_outOffsets[static_cast<std::size_t>(c)];
    m_channelCount = channels;
    m_currentIndex = start;
    // The end is exclusive: start 128 and count 64 read the indices 128 to 191.
    m_lastIndex = start + count;
    // Null is accepted here: the generated code tests this pointer first and then skips the block
    // without advancing the index.
    m_hostBuffers = buffers;
}
