#pragma once

// CActionChangeSync: modules joining or leaving a group of synchronised
// copies: Do gives each the new sync id, Undo the id it had when the action
// was made. It is never replayed in copies: the change is to which modules
// are copies.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"

#include <vector>

class CActionChangeSync : public CAction {
public:
    CActionChangeSync(CSchematicModifier* modifier, std::vector<CModuleRef> modules, short syncId,
                      bool keepsEditState = false);

    void Do() override;
    void Undo() override;
    bool IsSynchronised() const override { return false; }
    bool KeepsEditState() const override { return m_keepsEditState; }

private:
    std::vector<CModuleRef> m_modules;
    short m_syncId;
    std::vector<short> m_oldIds; // one per module, 0 for one without an id
    bool m_keepsEditState;
};
