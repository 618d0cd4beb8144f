#pragma once

// A variable: named storage that stream code addresses in the data block
// of a sound process, four lanes wide (one per SSE lane). It belongs to a
// code object, remembers where the machine code refers to it so that it
// can be patched once its data offset is known, writes its initial values
// into data blocks, and saves, loads and describes itself.
//
// A variable and its reference list come from the heap, or, for the
// variables of a cloned code object, from that object's variable memory
// (CAsmCode::Clone), in which case its owner only destroys it and the
// memory goes with the code object.

#include "platform/Archive.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <memory>
#include <memory_resource>
#include <new>
#include <utility>
#include <vector>

class CAsmCode;
class CSoundProcessData;
class IVarConnector;

// A 4-byte field in a stage buffer that holds data offset + addend.
struct VarReference {
    DWORD offset;
    int stage;
    LONG addend;
};

class CVar;

// How a variable's owner lets go of it: one placed in a code object's
// variable memory is destroyed, its memory staying with that memory; any
// other is deleted. Converts from the default deleter, so a variable made
// by new passes as one that is not placed.
struct CVarDelete {
    bool placed = false;

    CVarDelete() = default;
    explicit CVarDelete(bool isPlaced) : placed(isPlaced) {}
    template <class T>
    CVarDelete(std::default_delete<T>)
    {}
    void operator()(CVar* variable) const;
};
using CVarOwner = std::unique_ptr<CVar, CVarDelete>;

// A new T(args..., memory): placed in memory when memory is given, its
// references kept there too, else on the heap.
template <class T, class... Args>
CVarOwner MakeVariable(std::pmr::memory_resource* memory, Args&&... args)
{
    if (!memory)
        return CVarOwner(new T(std::forward<Args>(args)..., nullptr));
    void* place = memory->allocate(sizeof(T), alignof(T));
    return CVarOwner(::new (place) T(std::forward<Args>(args)..., memory), CVarDelete(true));
}

class CVar {
public:
    enum Kind {
        KindFloat = 1,
        KindFloatArray = 2,
        KindInt = 3,
        KindDouble = 4,
        KindDoubleArray = 5,
        KindIntArray = 6,
        KindMemRef = 7,
        KindMemArrayRef = 8,
    };

    // Byte sizes above this are refused when loading: data offsets and
    // block sizes are 32-bit signed.
    static constexpr ULONGLONG kMaxByteSize = 0x7FFFFFF0;

    // memory holds the reference list; null: the heap.
    CVar(CAsmCode* owner, const CString& name, int kind, std::pmr::memory_resource* memory = nullptr);
    virtual ~CVar();
    CVar(const CVar&) = delete;
    CVar& operator=(const CVar&) = delete;

    virtual void SetConnector(IVarConnector* connector) { m_connector = connector; }
    // Write initial values into a data block. Nothing is written when the
    // variable's storage does not lie inside the block.
    virtual void InitLane(int runtimeId, CSoundProcessData& data, int lane);
    virtual void InitData(int runtimeId, CSoundProcessData& data);
    // Save writes the kind byte and then the kind's record; Load reads the
    // record after the kind byte, in the form that the file version selects.
    virtual void Save(CArchive& ar) const;
    virtual void Load(CArchive& ar, int version);
    // A copy for another code object, made in memory (MakeVariable); the
    // connector is not copied.
    virtual CVarOwner CloneIn(CAsmCode* newOwner, std::pmr::memory_resource* memory) const;
    // The same copy on the heap.
    std::unique_ptr<CVar> Clone(CAsmCode* newOwner) const
    {
        return std::unique_ptr<CVar>(CloneIn(newOwner, nullptr).release());
    }
    virtual int GetElementSize() const { return 0; }
    virtual DWORD GetByteSize() const { return 0; }
    virtual CString GetDeclarationText() const;

    void AddReference(DWORD offset, LONG addend, int stage);
    const VarReference* GetReference(int i) const;
    int GetReferenceCount() const { return static_cast<int>(m_references.size()); }
    const std::pmr::vector<VarReference>& GetReferences() const { return m_references; }
    void SaveReferences(CArchive& ar) const;
    void LoadReferences(CArchive& ar, int version);
    void CopyReferencesTo(CVar& other) const { other.m_references = m_references; }
    CString GetReferencesText() const;

    CAsmCode* GetOwner() const { return m_owner; }
    const CString& GetName() const { return m_name; }
    int GetKind() const { return m_kind; }
    DWORD GetDataOffset() const { return m_dataOffset; }
    void SetDataOffset(DWORD offset) { m_dataOffset = offset; }
    IVarConnector* GetConnector() const { return m_connector; }

protected:
    // The storage of this variable in the block, or null when it does not fit.
    BYTE* StorageIn(CSoundProcessData& data) const;
    // Clone's common part: data offset and references.
    void CopyBaseTo(CVar& copy) const;
    void SaveKindAndName(CArchive& ar) const;
    void LoadName(CArchive& ar) { ar >> m_name; }

private:
    CAsmCode* m_owner; // borrowed: the code object that holds this variable
    DWORD m_dataOffset = 0;
    CString m_name;
    int m_kind;
    std::pmr::vector<VarReference> m_references;
    IVarConnector* m_connector = nullptr; // borrowed; used only while initialising
};
