/*
 * Drives one compile from assembly text to code object. The grammar calls back into the compiler,
 * whose encoder emits through it into the current stage buffer of m_code, while labels and the
 * jumps to them are only recorded. After the whole text has matched, the jumps are patched, the
 * data size is checked and the stage seams are found. If the match, a label or the size check
 * fails, the object is emptied and marked as failed.
 */
#include "asm/CAsmCompiler.h"

#include "asm/AsmGrammer.h"
#include "platform/DebugOutput.h"
#include "platform/Sync.h"

// The grammar is instantiated for the assembler in AsmGrammer.cpp.
extern template const char* ParseAssembly<CAsmCompiler>(CAsmCompiler&, const char*, const char*);

CAsmCompiler::CAsmCompiler()
{
    m_encoder.SetEmitter(this);
    m_declaration.Reset();
}

CAsmCompiler& CAsmCompiler::Instance()
{
    static CAsmCompiler compiler;
    return compiler;
}

std::unique_ptr<CAsmCode> CAsmCompiler::Compile(const CString& source, int targetMask)
{
    // The assembler's state is process-wide: one compile at a time.
    static CCriticalSection lock;
    CSingleLock guard(&lock, TRUE);

    CAsmCompiler& compiler = Instance();
    auto code = std::make_unique<CAsmCode>();
    code->SetTarget(targetMask);
    // Borrowed for this compile only; the grammar predicates and emitter methods use it without a
    // null test, so it must be set before Parse.
    compiler.m_code = code.get();
    compiler.ClearLabels();
    compiler.m_encoder.ResetStatement();
    // The order matters: a jump may come before its label, so labels can be resolved only when the
    // whole text has been read.
    if (!compiler.Parse(source.GetString()) || !compiler.ResolveLabels() || !FitsItsData(*code)) {
        code->Reset();
        code->SetCompileFailed(true);
    } else {
        code->FindStageSeams();
    }
    compiler.ClearLabels();
    compiler.m_code = nullptr;
    return code;
}

bool CAsmCompiler::FitsItsData(const CAsmCode& code)
{
    const ULONGLONG bytes = code.GetDataByteSize();
    if (bytes <= CAsmCode::kMaxDataBytes)
        return true;
    const std::string message = "ASM Code Error: the variables take " + std::to_string(bytes)
                                + " bytes, more than the 1 GiB a code may have in each sound process\r\n";
    OutputDebugStringA(message.c_str());
    return false;
}

bool CAsmCompiler::Parse(const char* text)
{
    ResetParseState();
    // A private copy, sized to the text.
    const std::string copy(text ? text : "");
    const char* first = copy.c_str();
    const char* last = first + copy.size();
    const char* stop = ParseAssembly(*this, first, last);
    const bool parsed = stop == last;
    if (!parsed) {
        std::string message = "ASM Code Error near: ";
        // stop points into copy, which ends in a null, so this appends all the text that was not
        // matched.
        message += stop;
        message += "\r\n";
        OutputDebugStringA(message.c_str());
    }
    ResetParseState();
    return parsed;
}

bool CAsmCompiler::IsWideForm() const
{
    int section = GetTargetSection();
    // A section for x64 alone is wide whatever the target, since its statements must match even
    // when they encode nothing. In a section for both, the target decides: 2 & 3 = 2 is wide, 1 &
    // 3 = 1 is not.
    return section == kSectionX64 || (m_code->GetTarget() & section) == kSectionX64;
}

bool CAsmCompiler::SectionApplies() const
{
    int target = m_code->GetTarget();
    return (GetTargetSection() & target) == target;
}

// Labels and stages.

void CAsmCompiler::SetLabelName(const char* first, const char* last)
{
    m_encoder.SetLabelName(Text(first, last));
}

void CAsmCompiler::DefineLabel(const char*, const char*)
{
    const std::string& name = m_encoder.LabelName();
    int stage = m_code->GetStage();
    // The first definition of a name in a stage wins; a repeat is most
    // likely a slip in the text, so the compile says so once.
    const bool first = m_labels[static_cast<std::size_t>(stage)].try_emplace(name, m_code->GetStageSize(stage)).second;
    if (!first && !m_toldOfRedefinedLabel) {
        m_toldOfRedefinedLabel = true;
        const std::string message =
            "ASM Code Warning: label defined again in its stage, the first definition holds: " + name + "\r\n";
        OutputDebugStringA(message.c_str());
    }
}

void CAsmCompiler::EmitLabelRef(std::string_view label)
{
    int stage = m_code->GetStage();
    // The offset is taken before the placeholder is emitted, so it is that of the field itself.
    // With the field at 10, a label at 30 is patched in as 30 - 10 - 4 = 16; a label at 2 wraps to
    // 0xFFFFFFF4, which is -12 as a rel32.
    m_jumps.push_back({std::string(label), stage, m_code->GetStageSize(stage)});
    m_code->EmitDword(0);
}

void CAsmCompiler::ClearLabels()
{
    for (LabelMap& labels : m_labels)
        labels = LabelMap();
    // A fresh vector gives back the memory of a large text, which clear() would keep as capacity.
    m_jumps = std::vector<AsmJumpRef>();
    m_toldOfRedefinedLabel = false;
}

const DWORD* CAsmCompiler::FindLabel(std::string_view name, int stage) const
{
    const LabelMap& labels = m_labels[static_cast<std::size_t>(stage)];
    auto found = labels.find(name);
    return found == labels.end() ? nullptr : &found->second;
}

bool CAsmCompiler::ResolveLabels()
{
    for (const AsmJumpRef& jump : m_jumps) {
        const DWORD* label = FindLabel(jump.label, jump.stage);
        if (!label) {
            std::string message = "ASM Code Error: label not defined in its stage: " + jump.label + "\r\n";
            OutputDebugStringA(message.c_str());
            return false;
        }
        // Relative to the end of the rel32 field, the end of the jump.
        m_code->PatchDword(jump.stage, jump.offset, *label - jump.offset - 4);
    }
    return true;
}

void CAsmCompiler::SetStageNumber(const char* first, const char*)
{
    // Only remembers the digit; SetStageAction must follow to switch the buffer.
    m_languageStage = *first - '0';
}

void CAsmCompiler::SetStageAction(const char*, const char*)
{
    // Language stages 1 and 2 live in buffers 2 and 1.
    int buffer = m_languageStage == 2 ? 1 : m_languageStage == 1 ? 2 : m_languageStage;
    m_code->SetStage(buffer);
}

// The emitter.

void CAsmCompiler::EmitVariableRef(std::string_view name, LONG addend)
{
    // A string_view need not end in a null, so the name is copied into a std::string before it
    // becomes a CString.
    m_code->EmitVariableRef(CString(std::string(name)), addend);
}

void CAsmCompiler::EmitSymbolRef32(std::string_view name, LONG addend)
{
    m_code->EmitSymbolRef32(CString(std::string(name)), addend);
}

void CAsmCompiler::EmitSymbolRef64(std::string_view name, LONG addend)
{
    m_code->EmitSymbolRef64(CString(std::string(name)), addend);
}

int CAsmCompiler::GetVariableElementSize(std::string_view name) const
{
    const CVar* variable = m_code->FindVariable(CString(std::string(name)));
    // 0 tells the encoder that the code has no variable of that name.
    return variable ? variable->GetElementSize() : 0;
}
