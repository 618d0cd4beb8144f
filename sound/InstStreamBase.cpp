/*
 * Places, links and initialises the machine code of a stream component as part of a larger
 * routine. R2L_AllocateOffsets gives outputs and variables their places in the data block,
 * R2L_Compile then appends stage code after that of the inputs, and R2L_InitSound and R2L_InitData
 * collect and fill the variables. These walks compare their id with a stored one and return on a
 * repeat, which also ends loops in the graph. The rest picks pin types, finds poly end points and
 * keeps the error flag in step with the parent module.
 */
#include "sound/InstStreamBase.h"

#include "asm/CodeOwners.h"
#include "asm/RoutineLinker.h"
#include "asm/StreamCodeTemplates.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/InstCustom.h"
#include "model/MonoSoundProcess.h"
#include "model/PolyInitInfo.h"
#include "model/RunTimeId.h"
#include "platform/MessageBox.h"
#include "sound/EngineMutex.h"
#include "sound/GeneratedCode.h"
#include "sound/StreamEngine.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// "out3", "in12": the name of a connector's variable. Made by hand: the
// printf machinery took most of an offset allocation's instructions.
CString ConnectorVariableName(std::string_view prefix, int index)
{
    // An int takes at most 11 characters, so "out" plus an index needs 14 of the 24. to_chars
    // writes no terminator, hence the string is built from the written range.
    char text[24];
    std::memcpy(text, prefix.data(), prefix.size());
    const std::to_chars_result end = std::to_chars(text + prefix.size(), text + sizeof text, index);
    return CString(std::string(text, end.ptr));
}

} // namespace

CInstStreamBase::CInstStreamBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

CInstStreamBase::~CInstStreamBase()
{
    if (m_code)
        m_code->DetachAll();
}

void CInstStreamBase::DetachLinks()
{
    OnRemoved();
    CInst::DetachLinks();
}

void CInstStreamBase::OnRemoved()
{
    // m_error stays set, so OnInserted can raise the parent's error state again if the component
    // is put back.
    if (m_error && m_parent)
        m_parent->UpdateErrorState();
    if (m_code)
        m_code->DetachAll();
    CInst::OnRemoved();
}

void CInstStreamBase::OnInserted()
{
    CInst::OnInserted();
    if (m_error && m_parent)
        m_parent->SetErrorState();
}

// ---- Templates ------------------------------------------------------------------

void CInstStreamBase::LoadCodeTemplate(const CString& key, const CString& source)
{
    TakeTemplateInto(m_code, key, [&source] { return source; });
}

void CInstStreamBase::TakeTemplateInto(std::unique_ptr<CAsmCode>& target, const CString& key,
                                       const std::function<CString()>& source)
{
    IStreamCodeTemplates* templates = GetStreamCodeTemplates();
    if (!GetEngine() || !templates)
        return;
    CEngineLock lock;
    // source is called on a cache miss alone, so callers can leave costly text building to it. The
    // target gets a clone of its own, or null when the compile yields nothing.
    const CAsmCode* cached = templates->FindCodeTemplate(key);
    if (!cached)
        cached = templates->CompileCodeTemplate(key, source());
    target = cached ? cached->Clone() : nullptr;
}

bool CInstStreamBase::ReloadCodeTemplate(const CString& key)
{
    IStreamCodeTemplates* templates = GetStreamCodeTemplates();
    if (!GetEngine() || !templates)
        return false;
    CEngineLock lock;
    const CAsmCode* cached = templates->FindCodeTemplate(key);
    // A miss leaves the present code object untouched, so the caller can fall back on
    // LoadCodeTemplate.
    if (!cached)
        return false;
    if (m_code)
        m_code->DetachAll();
    m_code = cached->Clone();
    return true;
}

// ---- Variable names ---------------------------------------------------------------

bool CInstStreamBase::NamesConnector(const CString& name, const char* prefix, int count)
{
    // Asked for every variable of every component on each allocation:
    // compared in place rather than through the C library's calls.
    const char* text = name.GetString();
    for (; *prefix; ++prefix, ++text)
        if (*text != *prefix)
            return false;
    if (*text == '\0')
        return false;
    long n = 0;
    for (const char* p = text; *p; ++p) {
        // The bound is tested before the multiplication, so n reaches at most 100000 times 10 plus
        // 9, or 1000009, and cannot overflow a 32-bit long. With a count of 4, out3 passes and
        // out4 does not.
        if (*p < '0' || *p > '9' || n > 100000)
            return false;
        n = n * 10 + (*p - '0');
    }
    return n < count;
}

bool CInstStreamBase::IsOutputVariableName(const CString& name)
{
    return NamesConnector(name, "out", GetOutputCount());
}

bool CInstStreamBase::IsInputVariableName(const CString& name)
{
    return NamesConnector(name, "in", GetInputCount());
}

int CInstStreamBase::GetStreamLaneBytes(int type)
{
    switch (type) {
    case ctStreamDouble:
    case ctPolyDouble:
    case ctMonoDouble:
    case ctMono4Double: return 32;
    default: return IsConnectorTypeOfClass(type, ctcAnyStream) ? 16 : 0;
    }
}

// ---- Walks --------------------------------------------------------------------------

void CInstStreamBase::R2L_AllocateOffsets(int id, int& offset, short /*index*/)
{
    if (!UpdateIfChanged(id, m_allocateId))
        return;
    // Outputs are placed before the inputs are walked, so a feedback path that leads back here
    // already finds valid offsets. With offset at 64, two plain stream outputs land at 64 and 80,
    // and the walk goes on from 96.
    m_outOffsets.clear();
    for (int c = 0; c < GetOutputCount(); ++c) {
        if (m_code)
            m_code->BindVariable(ConnectorVariableName("out", c), static_cast<DWORD>(offset));
        m_outOffsets.push_back(offset);
        offset += GetStreamLaneBytes(GetOutput(c)->GetType());
    }
    for (int i = 0; i < GetInputCount(); ++i)
        GetInput(i)->AllocateOffsets(id, offset);
    if (!m_code)
        return;
    for (int v = 0; v < m_code->GetVariableCount(); ++v) {
        CVar* variable = m_code->GetVariable(v);
        // Connector variables are skipped: outputs have their places already, and inputs share
        // those of their sources.
        if (IsInputVariableName(variable->GetName()) || IsOutputVariableName(variable->GetName()))
            continue;
        m_code->BindVariable(variable->GetName(), static_cast<DWORD>(offset));
        // Sizes round up to a multiple of 16, which keeps an aligned offset aligned: 4 bytes take
        // 16, 20 take 32.
        offset += static_cast<int>((variable->GetByteSize() + 15) & ~15u);
    }
    // Bound last, since a source's offset is known once the walk upstream has passed it. The code
    // then reads the source's output in place, without a copy.
    for (int i = 0; i < GetInputCount(); ++i)
        m_code->BindVariable(ConnectorVariableName("in", i), static_cast<DWORD>(GetInput(i)->GetOffset(id)));
}

void CInstStreamBase::R2L_Compile(int id, int stage, BYTE* code, int& position, short /*index*/)
{
    // The range test comes first because stage indexes m_compileIds. Each stage keeps its own id,
    // so one compile can walk the component once per stage.
    if (stage < 0 || stage >= CAsmCode::kStageCount || !UpdateIfChanged(id, m_compileIds[stage]))
        return;
    LearnCompile(id);
    // Upstream code goes in first, so its results are in the data block when this component's code
    // runs.
    for (int i = 0; i < GetInputCount(); ++i)
        GetInput(i)->Compile(id, stage, code, position);
    // With code in stages 0 and 2 m_appendedStages is 5, so stage 1 stops here, after the inputs
    // have had their turn.
    if ((m_appendedStages >> stage & 1u) == 0)
        return;
    if (const CAsmCode* appended = GetAppendedCode()) {
        const int begin = position;
        AppendJoinedStageCode(*appended, stage, code, position);
        NoteRoutinePiece(code, begin, position, GetCodeOwnerName(*this));
    }
}

void CInstStreamBase::LearnCompile(int id)
{
    if (id == m_appendedStagesId)
        return;
    m_appendedStagesId = id;
    m_appendedStages = 0;
    if (const CAsmCode* appended = GetAppendedCode())
        for (int s = 0; s < CAsmCode::kStageCount; ++s)
            if (appended->GetStageSize(s) > 0)
                m_appendedStages = static_cast<unsigned char>(m_appendedStages | (1u << s));
}

void CInstStreamBase::R2L_InitSound(int id, CPolyInitInfo* info, short /*index*/)
{
    if (!UpdateIfChanged(id, m_initSoundId))
        return;
    for (int i = 0; i < GetInputCount(); ++i)
        GetInput(i)->InitSound(id, info);
    if (m_code && info)
        AddVariablesTo(*info);
}

void CInstStreamBase::AddVariablesTo(CPolyInitInfo& info)
{
    for (int v = 0; v < m_code->GetVariableCount(); ++v) {
        CVar* variable = m_code->GetVariable(v);
        // Input variables alias the source's place in the data block, so resetting them is left to
        // the source.
        if (!IsInputVariableName(variable->GetName()))
            info.AddVariable(variable);
    }
}

void CInstStreamBase::R2L_InitData(int id, CMonoSoundProcess* process, short /*index*/)
{
    // Set ahead of the id test, so a repeated visit still records the process it was given.
    SetSoundProcess(process);
    if (!UpdateIfChanged(id, m_initDataId))
        return;
    for (int i = 0; i < GetInputCount(); ++i)
        GetInput(i)->InitData(id, process);
    if (!m_code || !process)
        return;
    m_code->AttachProcess(process);
    for (int v = 0; v < m_code->GetVariableCount(); ++v) {
        CVar* variable = m_code->GetVariable(v);
        if (!IsInputVariableName(variable->GetName()))
            variable->InitData(id, process->GetData());
    }
}

int CInstStreamBase::R2L_GetOffset(int /*id*/, short index)
{
    // m_outOffsets is empty until the first allocation, so an early query lands here too and gets
    // 0 after the message.
    if (index < 0 || index >= static_cast<int>(m_outOffsets.size())) {
        CString text;
        text.Format("CInstStreamBase::R2L_GetOffset> error: outIndex[=%d]>=m_outOffsets.GetSize()[=%d]\r\nTypeId=%d\r\n"
                    "Module=%s",
                    static_cast<int>(index), static_cast<int>(m_outOffsets.size()), static_cast<int>(GetTypeId()),
                    m_parent ? m_parent->GetLabel().GetString() : "");
        AfxMessageBox(text);
        return 0;
    }
    return m_outOffsets[static_cast<std::size_t>(index)];
}

void CInstStreamBase::L2R_ReLink(int id, short /*index*/)
{
    if (!UpdateIfChanged(id, m_relinkId))
        return;
    for (int c = 0; c < GetOutputCount(); ++c)
        GetOutput(c)->ReLink(id);
}

void CInstStreamBase::L2R_OffsetChange(int id, CInst* /*component*/, short index)
{
    CConnectorIn* input = GetInput(index);
    if (!m_code || !input)
        return;
    CString name = input->GetLabel();
    // A variable named like the pin's label wins; otherwise the numbered name is tried, such as
    // in2 for index 2, and code with neither is left alone.
    if (name.IsEmpty() || !m_code->FindVariable(name))
        name = ConnectorVariableName("in", index);
    if (m_code->FindVariable(name))
        m_code->BindVariable(name, static_cast<DWORD>(input->GetOffset(id)));
}

void CInstStreamBase::R2L_SetInOutType(int id, int type, short /*index*/)
{
    // The class test stands first, so a non-stream type does not use up the id for a stream type
    // that follows.
    if (!IsConnectorTypeOfClass(type, ctcAnyStream) || !UpdateIfChanged(id, m_setInOutTypeId))
        return;
    for (int c = 0; c < GetOutputCount(); ++c)
        SetOutputStreamType(c, type, 0);
    for (int i = 0; i < GetInputCount(); ++i)
        SetInputStreamType(i, type, id, 0);
}

bool CInstStreamBase::L2R_StreamIsActive(int id, short /*index*/)
{
    if (!UpdateIfChanged(id, m_streamActiveId))
        return m_streamActive;
    // Lowered before the walk, so a loop that comes back here gets false and cannot keep itself
    // active. The walk stops at the first active output.
    m_streamActive = false;
    for (int c = 0; c < GetOutputCount() && !m_streamActive; ++c)
        m_streamActive = GetOutput(c)->StreamIsActive(id);
    return m_streamActive;
}

void CInstStreamBase::L2R_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short /*index*/)
{
    if (!UpdateIfChanged(id, m_polyEndPointsId))
        return;
    for (int c = 0; c < GetOutputCount(); ++c)
        GetOutput(c)->GetPolyStreamEndPoints(id, set);
    for (int i = 0; i < GetInputCount(); ++i)
        GetInput(i)->GetPolyStreamEndPoints(id, set);
}

void CInstStreamBase::R2L_GetPolyStreamEndPoints(int id, PolyStreamEndPointSet& set, short /*index*/)
{
    // Shares m_polyEndPointsId with the L2R walk, so the search spreads through the chain in both
    // directions and handles a component once, from whichever side it is reached first.
    if (!UpdateIfChanged(id, m_polyEndPointsId))
        return;
    for (int i = 0; i < GetInputCount(); ++i)
        GetInput(i)->GetPolyStreamEndPoints(id, set);
    for (int c = 0; c < GetOutputCount(); ++c)
        GetOutput(c)->GetPolyStreamEndPoints(id, set);
}

// ---- Pin variants ---------------------------------------------------------------------

int CInstStreamBase::StreamPinVariant(int declared, int incoming)
{
    if (!IsConnectorTypeOfClass(incoming, ctcAnyStream))
        return 0;
    const bool mono4 = incoming == ctMono4 || incoming == ctMono4Double;
    const bool poly = IsConnectorTypeOfClass(incoming, ctcPolyStream);
    const bool mono = mono4 || IsConnectorTypeOfClass(incoming, ctcMonoStream);
    switch (declared) {
    // Poly wins over mono. Where a declared type has no mono4 variant the plain mono one is taken:
    // ctStreamBoolean fed by ctMono4 becomes ctMonoBoolean.
    case ctStream: return poly ? ctPoly : mono4 ? ctMono4 : mono ? ctMono : ctStream;
    case ctStreamBoolean: return poly ? ctPolyBoolean : mono ? ctMonoBoolean : ctStreamBoolean;
    case ctStreamDouble: return poly ? ctPolyDouble : mono4 ? ctMono4Double : mono ? ctMonoDouble : ctStreamDouble;
    default: return 0;
    }
}

void CInstStreamBase::SetInputStreamType(int index, int incoming, int generation, int declared)
{
    CConnectorIn* input = GetInput(index);
    if (!input)
        return;
    const int variant = StreamPinVariant(declared ? declared : DeclaredInputPinType(index), incoming);
    if (!variant)
        return;
    input->SetType(variant);
    // A generation of -1 changes this pin alone; another value passes the variant, not the
    // incoming type, on through the input.
    if (generation != -1)
        input->SetInOutType(generation, variant);
}

void CInstStreamBase::SetOutputStreamType(int index, int incoming, int declared)
{
    CConnectorOut* output = GetOutput(index);
    if (!output)
        return;
    if (const int variant = StreamPinVariant(declared ? declared : DeclaredOutputPinType(index), incoming))
        output->SetType(variant);
}

// ---- Error flag -------------------------------------------------------------------------

void CInstStreamBase::SetCodeError()
{
    if (m_error)
        return;
    m_error = true;
    if (m_parent && !m_parent->HasError())
        m_parent->SetErrorState();
}

void CInstStreamBase::ClearCodeError()
{
    if (!m_error)
        return;
    // Lowered first, so HasError already answers false when the parent works out its state anew.
    m_error = false;
    if (m_parent && m_parent->HasError())
        m_parent->UpdateErrorState();
}

void CInstStreamBase::StopLinkedRoutines()
{
    if (!m_code || IsEngineClosing())
        return;
    // A stage id other than -1 shows that R2L_Compile has been through here, so the code may be
    // part of the main routine.
    const bool linked = std::any_of(std::begin(m_compileIds), std::end(m_compileIds), [](int id) { return id != -1; });
    IStreamEngine* engine = GetStreamEngine(GetEngine());
    CEngineLock lock;
    if (linked && engine)
        engine->InvalidateMainRoutine();
}
