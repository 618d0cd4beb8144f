#pragma once

// The parse state that the assembly grammar shares with its action class:
// the target section, the compatibility mode, the two name tables, and
// whether the actions of the statement being read are switched on. Every
// action class of AsmGrammer (the assembler, the syntax colouring) derives
// from CAsmBase over itself, so each keeps its own state.

#include "asm/AsmNameTable.h"
#include "asm/BuiltinConstants.h"
#include "asm/Wavetables.h"

template <class Actions>
class CAsmBase {
public:
    enum CompatibilityMode {
        CompatibilityOff = 0,
        Compatibility308 = 1, // the text began with "# COMPATIBILITY_3_0_8"
    };

    // Target sections: the code targets that the following statements are
    // for.
    static constexpr int kSectionX86 = 1;
    static constexpr int kSectionX64 = 2;
    static constexpr int kSectionBoth = 3;

    // Section for both targets, compatibility off, the declared names
    // emptied, the constant symbols reset to the wavetable names.
    void ResetParseState()
    {
        m_targetSection = kSectionBoth;
        m_compatibility = CompatibilityOff;
        m_actionsOn = true;
        m_declaredNames.Clear();
        m_constantSymbols.Clear();
        for (std::string_view name : WaveShapeNames)
            m_constantSymbols.Add(name);
    }

    // Once at the top of the text, after the compatibility directives:
    // unless in compatibility mode the built-in constant names count as
    // declared.
    void InstallConstantNames(const char*, const char*)
    {
        if (m_compatibility == CompatibilityOff) {
            for (std::string_view name : DspPredefinedSymbols)
                m_declaredNames.Add(name);
        }
    }

    // Parts whose action is empty in the assembler; the syntax colouring
    // gives them colours.
    void OnCompatibilityDirective(const char*, const char*) {}
    void OnSectionStatement(const char*, const char*) {}
    void OnMnemonic(const char*, const char*) {}
    void OnStRegister(const char*, const char*) {}
    void OnRandKeyword(const char*, const char*) {}
    void OnConstantName(const char*, const char*) {}
    // After every statement, whether actions are on or not: the colouring
    // marks the statements of a section it reads with actions off.
    void OnStatement(const char*, const char*) {}

    bool IsCompatibilityMode() const { return m_compatibility != CompatibilityOff; }
    void SetCompatibilityMode(CompatibilityMode mode) { m_compatibility = mode; }
    int GetTargetSection() const { return m_targetSection; }
    void SetTargetSection(int section) { m_targetSection = section; }

    AsmNameTable& DeclaredNames() { return m_declaredNames; }
    AsmNameTable& ConstantSymbols() { return m_constantSymbols; }

    // Off while a statement of a section for the other target is read: it
    // must match, but encodes nothing and defines no label or stage.
    bool AreActionsOn() const { return m_actionsOn; }
    void SetActionsOn(bool on) { m_actionsOn = on; }

private:
    int m_targetSection = kSectionBoth;
    CompatibilityMode m_compatibility = CompatibilityOff;
    bool m_actionsOn = true;
    AsmNameTable m_declaredNames;   // declared so far, and the built-in constants
    AsmNameTable m_constantSymbols; // wavetable names and "__const" names
};
