#pragma once

// CAsmCode: the compiled form of one piece of stream code. Machine code in
// four stage buffers, the variables that live in a sound process's data
// block, the declared inputs and outputs, and the places in the code that
// still need an address: symbol fix-ups and variable references. It is a
// plain container: it runs nothing and owns no executable memory; binding
// patches its own buffers, which take effect when they are linked again.
//
// The code object itself only knows buffers; the assembly language's
// stages map onto them as kBufferOfStage says.

#include "asm/StageSeam.h"
#include "asm/Var.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// One declared input or output of the code.
struct CodePortDecl {
    CString name;
    int type; // connector type id
};

// A field in a stage buffer that holds the address of a named symbol
// outside the data block: 4 bytes, or 8 when wide.
struct SymbolFixup {
    CString symbol;
    bool wide;
    int stage;
    DWORD offset;
    LONG addend;
};

// What a code object needs of a sound process whose data block holds its
// variables. The process keeps the set of code objects attached to it.
class IAsmCodeProcess {
public:
    // Only CAsmCode::AttachProcess calls this, keeping both sides paired.
    virtual void AttachCode(CAsmCode* code) = 0;
    // Called by CAsmCode::DetachAll; no call back.
    virtual void DetachCode(CAsmCode* code) = 0;
    // Writes the variable's initial data into the process's block.
    virtual void InitVariable(int runtimeId, CVar& variable) = 0;

protected:
    ~IAsmCodeProcess() = default;
};

// What a code object needs of a poly process list, whose voice groups hold
// its variables. The list itself comes with the poly sound processes.
class IAsmCodeProcessList {
public:
    virtual void DetachCode(CAsmCode* code) = 0;
    virtual void InitVariable(int runtimeId, CVar& variable) = 0;

protected:
    ~IAsmCodeProcessList() = default;
};

class CAsmCode {
public:
    static constexpr int kStageCount = 4;
    static constexpr int kTargetX86 = 1;
    static constexpr int kTargetX64 = 2;

    // Language stage s is kept in buffer kBufferOfStage[s]: stage 0 is the
    // initialisation code, stage 2 the default.
    static constexpr int kBufferOfStage[kStageCount] = {0, 2, 1, 3};
    // A per-sample routine is these buffers of every component in turn;
    // buffer 0 of every component forms the initialisation routine.
    static constexpr int kPerSampleBuffers[3] = {2, 1, 3};

    CAsmCode();
    ~CAsmCode();
    CAsmCode(const CAsmCode&) = delete;
    CAsmCode& operator=(const CAsmCode&) = delete;

    void Reset();
    // An independent copy: buffers, ports, variables and fix-ups; attached
    // to nothing, with the target and flag of a new object. Each buffer
    // is as large as its code, and the variables and their reference
    // lists share one block of the copy's own.
    std::unique_ptr<CAsmCode> Clone() const;

    // Emission, appended to the current stage buffer.
    void EmitByte(BYTE b);
    void EmitDword(DWORD v);
    void EmitQword(DWORD low, DWORD high);
    void EmitVariableRef(const CString& name, LONG addend);
    void EmitSymbolRef32(const CString& symbol, LONG addend);
    void EmitSymbolRef64(const CString& symbol, LONG addend);
    void SetStage(int n);
    int GetStage() const { return m_stage; }

    const BYTE* GetStageCode(int n) const;
    DWORD GetStageSize(int n) const;
    // The caller guarantees room for GetStageSize(n) bytes.
    DWORD CopyStageCode(BYTE* destination, int n) const;
    // How stage buffer n meets its neighbours in a routine (StageSeam.h):
    // found by FindStageSeams once the code is assembled or read, copied by
    // Clone, none for code made otherwise or after Reset.
    const StageSeam& GetStageSeam(int n) const;
    void FindStageSeams();
    // Overwrites the 32-bit field at offset in buffer n (a jump's rel32,
    // patched once its label is known); false when it lies outside.
    bool PatchDword(int n, DWORD offset, DWORD value);

    CVar* FindVariable(const CString& name) const;
    void BindVariable(const CString& name, DWORD dataOffset);
    void BindSymbol(const CString& symbol, DWORD low, DWORD high);
    void InitVariableData(const CString& name, int runtimeId);

    // The archive record of a code object (AsmCodeFile.cpp). Save writes
    // the newest form; an object that the record cannot hold (more than
    // 255 inputs or outputs, 32,767 variables, 65,535 references to one
    // variable, ...) throws CTextException before anything is written.
    // Load resets, reads the form that the file version selects and binds
    // the wavetable symbols; a damaged record throws CArchiveException and
    // leaves the object partly filled.
    void Save(CArchive& ar) const;
    void Load(CArchive& ar, int version);
    // Ports, variable declarations and the bytes of each language stage.
    CString GetDumpText() const;

    // Loaded records are checked with this before anything is patched:
    // every reference and fix-up must name a buffer 0..3 and lie inside
    // it. Throws CArchiveException otherwise.
    void CheckLoadedLayout() const;

    // Processes and process lists are borrowed; each side knows the other.
    void AttachProcess(IAsmCodeProcess* process);
    void DetachProcess(IAsmCodeProcess* process);
    void AttachProcessList(IAsmCodeProcessList* list);
    void DetachProcessList(IAsmCodeProcessList* list);
    void DetachAll();
    bool IsAttachedTo(const IAsmCodeProcess* process) const;

    CVar* AddVariable(std::unique_ptr<CVar> variable);
    int GetVariableCount() const { return static_cast<int>(m_variables.size()); }
    // The bytes the variables take in each sound process's data, each
    // rounded up to 16 as the data layout places them.
    ULONGLONG GetDataByteSize() const;
    // At most this many: a larger code is refused when it is compiled, and
    // a stored one is not run, since each sound process (each voice) holds
    // all of it and the layout's offsets are 32-bit.
    static constexpr ULONGLONG kMaxDataBytes = 1ULL << 30;
    CVar* GetVariable(int i) const { return m_variables.at(static_cast<size_t>(i)).get(); }

    void AddInput(const CString& name, int type) { m_inputs.push_back({name, type}); }
    void AddOutput(const CString& name, int type) { m_outputs.push_back({name, type}); }
    const std::vector<CodePortDecl>& GetInputs() const { return m_inputs; }
    const std::vector<CodePortDecl>& GetOutputs() const { return m_outputs; }

    void AddFixup(const SymbolFixup& fixup) { m_fixups.push_back(fixup); }
    const std::vector<SymbolFixup>& GetFixups() const { return m_fixups; }

    int GetTarget() const { return m_target; }
    void SetTarget(int target) { m_target = target; }
    bool IsCompileFailed() const { return m_compileFailed; }
    void SetCompileFailed(bool failed) { m_compileFailed = failed; }

private:
    struct CloneTag {};
    // A code object whose buffers have no room reserved, for Clone, with a
    // block of variableBytes for its variables, their reference lists and
    // its list of them.
    CAsmCode(CloneTag, size_t variableBytes);

    CVar* AddOwnedVariable(CVarOwner variable);
    // Throws CTextException when the record could not hold this object:
    // a count or value wider than its field, an array larger than loading
    // accepts, or a reference or fix-up outside its buffer.
    void CheckRecordFits() const;
    std::vector<BYTE>& CurrentBuffer() { return m_buffers[static_cast<size_t>(m_stage)]; }
    // The field's bytes, or null when [offset, offset + width) is not
    // inside buffer stage; patching skips such fields.
    BYTE* FieldAt(int stage, DWORD offset, DWORD width);
    bool FieldFits(int stage, DWORD offset, DWORD width) const;

    // A clone's variables, their reference lists and the list of them, in
    // one block sized by Clone (what does not fit there comes from the
    // heap); empty for other objects, whose variables come from the heap.
    // Declared before the variables, which are destroyed first. Kept for
    // the object's life: the list's memory comes from it.
    std::unique_ptr<std::byte[]> m_variableBlock;
    std::optional<std::pmr::monotonic_buffer_resource> m_variableMemory;
    std::pmr::vector<CVarOwner> m_variables; // in order of creation
    // The first variable of each name, so that a text with many variables
    // assembles in linear time. Kept only once there are more than
    // kSearchedInOrder variables: link snippets, copied for every link,
    // have one or two and are searched in order.
    static constexpr size_t kSearchedInOrder = 16;
    std::unordered_map<std::string, CVar*> m_variablesByName;
    std::vector<CodePortDecl> m_inputs;
    std::vector<CodePortDecl> m_outputs;
    std::vector<SymbolFixup> m_fixups; // in order of emission
    int m_stage = 1;
    std::array<std::vector<BYTE>, kStageCount> m_buffers;
    std::array<StageSeam, kStageCount> m_seams;
    // Borrowed pointers, each once. A code object is nearly always attached
    // to one process at a time, so the first is kept in place: attaching
    // the code objects of a large schematic allocates nothing for them.
    template <class T>
    class CAttachedSet {
    public:
        bool Insert(T* item)
        {
            if (!item || Contains(item))
                return false;
            if (!m_first)
                m_first = item;
            else
                m_more.push_back(item);
            return true;
        }
        void Erase(T* item)
        {
            if (item && item == m_first) {
                m_first = m_more.empty() ? nullptr : m_more.back();
                if (!m_more.empty())
                    m_more.pop_back();
            } else {
                std::erase(m_more, item);
            }
        }
        bool Contains(const T* item) const
        {
            return item && (item == m_first || std::find(m_more.begin(), m_more.end(), item) != m_more.end());
        }
        template <class F>
        void ForEach(F f) const
        {
            if (m_first)
                f(m_first);
            for (T* item : m_more)
                f(item);
        }
        void Clear()
        {
            m_first = nullptr;
            m_more.clear();
        }

    private:
        T* m_first = nullptr;
        std::vector<T*> m_more;
    };
    CAttachedSet<IAsmCodeProcess> m_processes;
    CAttachedSet<IAsmCodeProcessList> m_processLists;
    int m_target = kTargetX86;
    bool m_compileFailed = false;
};
