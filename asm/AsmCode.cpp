/*
 * Collects the machine code of one piece of stream code in four byte buffers while remembering
 * which 4- or 8-byte fields still need an address. Emission appends to the buffer that SetStage
 * selected; a variable operand leaves a reference in its CVar, a symbol operand an entry in the
 * fix-up list, each holding buffer number and offset. BindVariable and BindSymbol later walk those
 * records and overwrite the fields in place, so the records must keep matching the buffers.
 * Attached processes and lists are borrowed, and are told when the object is reset or destroyed.
 */
#include "asm/AsmCode.h"

#include "asm/BuiltinConstants.h"
#include "asm/VarFactory.h"
#include "asm/VarScalar.h"
#include "asm/Wavetables.h"

#include <cstring>

namespace {

std::string NameKey(const CString& name)
{
    return std::string(name.GetString(), static_cast<size_t>(name.GetLength()));
}

constexpr size_t kInitialBufferCapacity = 1024;

// Room for one allocation of n bytes in a block: n and the most that
// aligning it can skip.
size_t RoomFor(size_t n)
{
    // An empty request needs no padding because nothing is allocated for it.
    return n ? n + alignof(std::max_align_t) : 0;
}

void PutDword(BYTE* at, DWORD value)
{
    // Code fields start at whatever byte the instruction left them, so the value is copied
    // bytewise instead of stored through a possibly misaligned DWORD pointer.
    std::memcpy(at, &value, sizeof value);
}

DWORD SymbolValue(const CString& symbol)
{
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(GetWavetable(symbol)));
}

// The implicit variable that a memory operand creates for a name that was
// never declared: a numeric constant, or four zero float lanes.
std::unique_ptr<CVar> MakeImplicitVariable(CAsmCode* owner, const CString& name)
{
    const NumericConstant* constant = FindNumericConstant(name);
    if (constant && constant->kind == CVar::KindDouble)
        return std::make_unique<CVarDouble>(
            owner, name,
            CVarDouble::Lanes{constant->laneBits, constant->laneBits, constant->laneBits, constant->laneBits});
    // Without a constant of that name all lanes are zero, so an undeclared name becomes a writable
    // float variable, not an error.
    const DWORD bits = constant ? static_cast<DWORD>(constant->laneBits) : 0;
    return std::make_unique<CVarFloat>(owner, name, CVarFloat::Lanes{bits, bits, bits, bits});
}

} // namespace

CAsmCode::CAsmCode()
{
    Reset();
}

CAsmCode::~CAsmCode()
{
    // Attached processes and lists hold plain pointers to this object, which would dangle if they
    // were not told here.
    DetachAll();
}

void CAsmCode::Reset()
{
    m_target = kTargetX86;
    m_compileFailed = false;
    for (std::vector<BYTE>& buffer : m_buffers) {
        buffer.clear();
        buffer.reserve(kInitialBufferCapacity);
    }
    m_stage = 1;
    m_variables.clear();
    m_variablesByName.clear();
    DetachAll();
    m_inputs.clear();
    m_outputs.clear();
    m_fixups.clear();
    m_seams = {};
}

CAsmCode::CAsmCode(CloneTag, size_t variableBytes)
    : m_variableBlock(variableBytes ? new std::byte[variableBytes] : nullptr),
      m_variableMemory(std::in_place, m_variableBlock.get(), variableBytes, std::pmr::get_default_resource()),
      m_variables(&*m_variableMemory)
{}

std::unique_ptr<CAsmCode> CAsmCode::Clone() const
{
    // Adds up the worst case for the block: the list of owners, then for each variable its object
    // and its reference list. A new allocation per variable must be added here too, or it spills
    // to the heap.
    size_t variableBytes = RoomFor(m_variables.size() * sizeof(CVarOwner));
    for (const CVarOwner& variable : m_variables)
        variableBytes += RoomFor(VariableObjectSize(variable->GetKind()))
                         + RoomFor(variable->GetReferences().size() * sizeof(VarReference));
    std::unique_ptr<CAsmCode> copy(new CAsmCode(CloneTag{}, variableBytes));
    for (size_t n = 0; n < m_buffers.size(); ++n)
        copy->m_buffers[n] = m_buffers[n];
    copy->m_inputs = m_inputs;
    copy->m_outputs = m_outputs;
    std::pmr::memory_resource* memory = &*copy->m_variableMemory;
    // Reserving the full count makes the list one allocation, as counted above; growing step by
    // step would use up the block, since a monotonic resource does not reuse what is given back.
    copy->m_variables.reserve(m_variables.size());
    for (const CVarOwner& variable : m_variables)
        copy->AddOwnedVariable(variable->CloneIn(copy.get(), memory));
    copy->m_fixups = m_fixups;
    copy->m_seams = m_seams;
    return copy;
}

void CAsmCode::EmitByte(BYTE b)
{
    CurrentBuffer().push_back(b);
}

void CAsmCode::EmitDword(DWORD v)
{
    // Lowest byte first, as x86 expects: 0x12345678 is emitted as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        EmitByte(static_cast<BYTE>(v >> (8 * i)));
}

void CAsmCode::EmitQword(DWORD low, DWORD high)
{
    EmitDword(low);
    EmitDword(high);
}

void CAsmCode::EmitVariableRef(const CString& name, LONG addend)
{
    // Taken before anything is emitted, so it is the start of the field that the zero placeholder
    // below fills until BindVariable patches it.
    const DWORD offset = static_cast<DWORD>(CurrentBuffer().size());
    // A declared variable wins over a channel constant of the same name, and only a name that is
    // neither gets an implicit variable.
    CVar* variable = FindVariable(name);
    if (!variable) {
        // Channel constants stand for their offset; the addend is dropped.
        const int constant = GetChannelConstantOffset(name);
        if (constant >= 0) {
            EmitDword(static_cast<DWORD>(constant));
            return;
        }
        variable = AddVariable(MakeImplicitVariable(this, name));
    }
    variable->AddReference(offset, addend, m_stage);
    EmitDword(0);
}

void CAsmCode::EmitSymbolRef32(const CString& symbol, LONG addend)
{
    // The fix-up is recorded first, while the buffer size still equals the field's offset. The
    // value emitted after it is provisional: BindSymbol overwrites it and adds the addend again
    // from the record, not from the field.
    m_fixups.push_back({symbol, false, m_stage, static_cast<DWORD>(CurrentBuffer().size()), addend});
    EmitDword(SymbolValue(symbol) + static_cast<DWORD>(addend));
}

void CAsmCode::EmitSymbolRef64(const CString& symbol, LONG addend)
{
    m_fixups.push_back({symbol, true, m_stage, static_cast<DWORD>(CurrentBuffer().size()), addend});
    const DWORD sum = SymbolValue(symbol) + static_cast<DWORD>(addend);
    // The high half repeats the sign bit of the 32-bit sum: 0x80000000 gets 0xFFFFFFFF above it,
    // 0x7FFFFFFF gets 0.
    EmitQword(sum, static_cast<LONG>(sum) < 0 ? 0xFFFFFFFFu : 0u);
}

void CAsmCode::SetStage(int n)
{
    // Clamps instead of failing, so CurrentBuffer can index without a check: -3 selects buffer 0
    // and 9 selects buffer 3.
    m_stage = n < 0 ? 0 : (n >= kStageCount ? kStageCount - 1 : n);
}

const BYTE* CAsmCode::GetStageCode(int n) const
{
    // The cast turns a negative n into a large number, so one comparison rejects both ends. The
    // returned pointer is good only until the buffer next grows.
    if (static_cast<unsigned>(n) >= kStageCount)
        return nullptr;
    return m_buffers[static_cast<size_t>(n)].data();
}

DWORD CAsmCode::GetStageSize(int n) const
{
    if (static_cast<unsigned>(n) >= kStageCount)
        return 0;
    return static_cast<DWORD>(m_buffers[static_cast<size_t>(n)].size());
}

const StageSeam& CAsmCode::GetStageSeam(int n) const
{
    static const StageSeam kNone;
    return static_cast<unsigned>(n) < kStageCount ? m_seams[static_cast<size_t>(n)] : kNone;
}

void CAsmCode::FindStageSeams()
{
    // The seams are a snapshot; emitting or patching afterwards does not refresh them.
    for (int n = 0; n < kStageCount; ++n)
        m_seams[static_cast<size_t>(n)] = FindStageSeam(GetStageCode(n), GetStageSize(n));
}

DWORD CAsmCode::CopyStageCode(BYTE* destination, int n) const
{
    const DWORD size = GetStageSize(n);
    if (size)
        std::memcpy(destination, GetStageCode(n), size);
    return size;
}

CVar* CAsmCode::FindVariable(const CString& name) const
{
    if (m_variables.size() > kSearchedInOrder) {
        const auto found = m_variablesByName.find(NameKey(name));
        return found == m_variablesByName.end() ? nullptr : found->second;
    }
    for (const CVarOwner& variable : m_variables)
        if (variable->GetName() == name)
            return variable.get();
    return nullptr;
}

bool CAsmCode::FieldFits(int stage, DWORD offset, DWORD width) const
{
    if (static_cast<unsigned>(stage) >= kStageCount)
        return false;
    const size_t size = m_buffers[static_cast<size_t>(stage)].size();
    // Written as a subtraction so that a huge offset cannot wrap round. With 10 bytes, offset 8
    // and width 4 fail because 4 exceeds the 2 left.
    return offset <= size && width <= size - offset;
}

BYTE* CAsmCode::FieldAt(int stage, DWORD offset, DWORD width)
{
    if (!FieldFits(stage, offset, width))
        return nullptr;
    return m_buffers[static_cast<size_t>(stage)].data() + offset;
}

bool CAsmCode::PatchDword(int n, DWORD offset, DWORD value)
{
    BYTE* field = FieldAt(n, offset, 4);
    if (field)
        PutDword(field, value);
    return field != nullptr;
}

void CAsmCode::BindVariable(const CString& name, DWORD dataOffset)
{
    CVar* variable = FindVariable(name);
    if (!variable)
        return;
    variable->SetDataOffset(dataOffset);
    // One name may be used in several buffers, so each reference carries its own. The field is
    // overwritten, not added to, which lets a variable be bound again to another offset.
    for (const VarReference& ref : variable->GetReferences())
        if (BYTE* field = FieldAt(ref.stage, ref.offset, 4))
            PutDword(field, dataOffset + static_cast<DWORD>(ref.addend));
}

void CAsmCode::BindSymbol(const CString& symbol, DWORD low, DWORD high)
{
    for (const SymbolFixup& fixup : m_fixups) {
        if (fixup.symbol != symbol)
            continue;
        BYTE* field = FieldAt(fixup.stage, fixup.offset, fixup.wide ? 8 : 4);
        if (!field)
            continue;
        if (fixup.wide) {
            // The addend is sign-extended and added in 64 bits so that a borrow reaches the high
            // half: high 1, low 0x10 and addend -0x20 give 0x00000000FFFFFFF0.
            const ULONGLONG value = ((static_cast<ULONGLONG>(high) << 32) | low)
                                    + static_cast<ULONGLONG>(static_cast<LONGLONG>(fixup.addend));
            PutDword(field, static_cast<DWORD>(value));
            PutDword(field + 4, static_cast<DWORD>(value >> 32));
        } else {
            PutDword(field, low + static_cast<DWORD>(fixup.addend));
        }
    }
}

void CAsmCode::InitVariableData(const CString& name, int runtimeId)
{
    CVar* variable = FindVariable(name);
    if (!variable)
        return;
    m_processes.ForEach([&](IAsmCodeProcess* process) { process->InitVariable(runtimeId, *variable); });
    m_processLists.ForEach([&](IAsmCodeProcessList* list) { list->InitVariable(runtimeId, *variable); });
}

ULONGLONG CAsmCode::GetDataByteSize() const
{
    ULONGLONG bytes = 0;
    // Rounds up to the next multiple of 16: 20 bytes count as 32, while 16 stay 16.
    for (const CVarOwner& variable : m_variables)
        bytes += (static_cast<ULONGLONG>(variable->GetByteSize()) + 15) & ~15ULL;
    return bytes;
}

void CAsmCode::CheckLoadedLayout() const
{
    for (const CVarOwner& variable : m_variables)
        for (const VarReference& ref : variable->GetReferences())
            if (!FieldFits(ref.stage, ref.offset, 4))
                throw CArchiveException(CArchiveException::badIndex);
    for (const SymbolFixup& fixup : m_fixups)
        if (!FieldFits(fixup.stage, fixup.offset, fixup.wide ? 8 : 4))
            throw CArchiveException(CArchiveException::badIndex);
}

void CAsmCode::AttachProcess(IAsmCodeProcess* process)
{
    // Insert refuses null and a process already present, so AttachCode is called once per
    // attachment.
    if (m_processes.Insert(process))
        process->AttachCode(this);
}

void CAsmCode::DetachProcess(IAsmCodeProcess* process)
{
    // Drops only this side's pointer; unlike DetachAll, it does not notify the process.
    m_processes.Erase(process);
}

void CAsmCode::AttachProcessList(IAsmCodeProcessList* list)
{
    m_processLists.Insert(list);
}

void CAsmCode::DetachProcessList(IAsmCodeProcessList* list)
{
    m_processLists.Erase(list);
}

void CAsmCode::DetachAll()
{
    // The sets are emptied only after the calls, so a DetachCode that called back into
    // DetachProcess would change the list being walked.
    m_processes.ForEach([this](IAsmCodeProcess* process) { process->DetachCode(this); });
    m_processLists.ForEach([this](IAsmCodeProcessList* list) { list->DetachCode(this); });
    m_processes.Clear();
    m_processLists.Clear();
}

bool CAsmCode::IsAttachedTo(const IAsmCodeProcess* process) const
{
    return m_processes.Contains(process);
}

CVar* CAsmCode::AddVariable(std::unique_ptr<CVar> variable)
{
    return AddOwnedVariable(CVarOwner(variable.release()));
}

CVar* CAsmCode::AddOwnedVariable(CVarOwner variable)
{
    m_variables.push_back(std::move(variable));
    if (m_variables.size() > kSearchedInOrder) {
        // The first time past the limit indexes every variable, later adds
        // their own; emplace keeps the first of a name, which the search in
        // creation order finds.
        const size_t first = m_variables.size() == kSearchedInOrder + 1 ? 0 : m_variables.size() - 1;
        // With the limit at 16, the 17th variable indexes entries 0 to 16 and the 18th only entry
        // 17.
        for (size_t i = first; i < m_variables.size(); ++i)
            m_variablesByName.emplace(NameKey(m_variables[i]->GetName()), m_variables[i].get());
    }
    return m_variables.back().get();
}
