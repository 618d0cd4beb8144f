#pragma once

// CInstCustom: a module, the component that holds a schematic of its own.
//
// Minimal form: what components and links need of their module (contents,
// engine of a root module, component creation, error mark). Ports,
// forwarding, drawing, the module record and the tree searches come with
// the module work.

#include "model/Inst.h"
#include "model/ModuleContents.h"

class CInstCustom : public CInst {
public:
    static constexpr short kTypeId = 1;

    // A module without a parent is a root module and keeps the engine.
    CInstCustom(short typeId, CSynth* synth, CInstCustom* parent, int x, int y);
    ~CInstCustom() override;

    CSynth* GetSynth() override;
    bool IsCustom() override { return true; }
    bool IsModule() override { return true; }
    bool HasError() override { return m_errorMark; }

    CModuleContents& GetContents() { return m_contents; }
    // A new component of that type inside this module (not yet added to the
    // contents), through the component factory; null for an unknown type.
    std::unique_ptr<CInst> CreateComponent(short typeId, CSynth* synth, int x, int y);

    // Marks this module and all its parents as holding an error.
    void SetErrorState();
    // Clears the mark when no link of the module carries a limit flag and no
    // component reports an error, then lets the parent re-evaluate.
    void UpdateErrorState();

    // The version the module's own record was read with (older link forms
    // depend on it); the current version for a module made in memory.
    WORD GetRecordVersion() const { return m_recordVersion; }
    void SetRecordVersion(WORD version) { m_recordVersion = version; }

    // Children that asked to hear of the module's removal and insertion.
    void AddRegisteredChild(CInst* child);
    void RemoveRegisteredChild(CInst* child);
    const InstList& GetRegisteredChildren() const { return m_registeredChildren; }

    bool m_exportExcluded = false; // left out of exports

private:
    CSynth* m_synth; // the engine of a root module; null below the root
    bool m_errorMark = false;
    WORD m_recordVersion = 160;
    InstList m_registeredChildren; // borrowed; each is in the contents
    CModuleContents m_contents;
};
