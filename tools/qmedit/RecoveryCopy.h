#pragma once

// CRecoveryCopy: qmedit's recovery host. While the editor runs with changes
// pending, the schematic window's recovery timer has it write the shown
// schematic as a module file into the user's recovery folder, replacing the
// earlier copy atomically (a temporary file renamed into place), so that a
// crash at any moment leaves a whole copy. A clean exit removes the copy;
// the next start finds a copy left by a crash and offers it back.
//
// Threads: the editor's (GUI) thread.

#include "editor/RecoveryHost.h"

#include <string>

class CInstCustom;

class CRecoveryCopy : public IRecoveryHost {
public:
    // The copy of the schematic opened from file (empty: a new schematic).
    explicit CRecoveryCopy(const std::string& file);

    // module: the schematic the copies are made of; borrowed.
    void SetModule(CInstCustom* module) { m_module = module; }
    const std::string& GetPath() const { return m_path; }
    bool Exists() const;
    void Remove() const;

    bool SaveRecoveryCopy() override;
    void OnRecoveryOff() override {}

private:
    std::string m_path;
    CInstCustom* m_module = nullptr;
};
