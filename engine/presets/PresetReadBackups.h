#pragma once

// The stored programs of the components a read goes into, copied before
// the read and put back when it fails: the read is kept only when Keep is
// called before the scope ends.

#include "engine/presets/InstPresetBase.h"

#include <memory>
#include <vector>

class CPresetReadBackups {
public:
    explicit CPresetReadBackups(const std::vector<CInstPresetBase*>& components)
    {
        for (CInstPresetBase* component : components)
            if (auto backup = component->BackUpStoredPrograms())
                m_backups.push_back(std::move(backup));
    }
    ~CPresetReadBackups()
    {
        if (m_kept)
            return;
        for (const auto& backup : m_backups)
            backup->Restore();
    }
    CPresetReadBackups(const CPresetReadBackups&) = delete;
    CPresetReadBackups& operator=(const CPresetReadBackups&) = delete;

    void Keep() { m_kept = true; }

private:
    std::vector<std::unique_ptr<CStoredProgramsBackup>> m_backups;
    bool m_kept = false;
};
