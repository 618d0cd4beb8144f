#pragma once

// CRecoveryCopy: qmedit's recovery host. While the editor runs with changes
// pending, the schematic window's recovery timer has it write the shown
// schematic as a module file into the user's recovery folder, replacing the
// earlier copy atomically (a temporary file renamed into place), so that a
// crash at any moment leaves a whole copy. The next start finds a copy left
// behind and offers it back.
//
// Each schematic file has a copy of its own: the copy is named after the
// file's base name and a hash of its full path, so two files of the same
// name in different folders never share one.
//
// A copy the user declines is discarded at once; a clean exit removes the
// copy, unless the session showed a recovered schematic: that exists only in
// the copy until it is saved, so the copy stays and is offered again.
//
// Threads: the editor's (GUI) thread.

#include "editor/RecoveryHost.h"

#include <cstdint>
#include <string>

class CInstCustom;

class CRecoveryCopy : public IRecoveryHost {
public:
    // The copy of the schematic opened from file (empty: a new schematic).
    explicit CRecoveryCopy(const std::string& file);

    // The copy's file name: the base name of file ("untitled" for none), a
    // dash, the 32-bit FNV-1a hash of file's absolute, normalised path in
    // eight lower-case hex digits, and ".recovery.qms".
    static std::string CopyName(const std::string& file);

    // module: the schematic the copies are made of; borrowed.
    void SetModule(CInstCustom* module) { m_module = module; }
    const std::string& GetPath() const { return m_path; }
    bool Exists() const;
    // The user opened the copy: it is kept at a clean exit.
    void SetRecovered() { m_recovered = true; }
    // The user no longer wants the copy (declined it, or saved the schematic).
    void Discard();
    // At a clean exit: removes the copy unless it holds a recovered schematic.
    void OnCleanExit();
    // The schematic was saved as file: later copies are that file's.
    void Retarget(const std::string& file);

    bool SaveRecoveryCopy() override;
    void OnRecoveryOff() override {}

private:
    std::string m_path;
    CInstCustom* m_module = nullptr;
    bool m_recovered = false;
};
