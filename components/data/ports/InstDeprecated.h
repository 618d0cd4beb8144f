#pragma once

// CInstDeprecated: stands in for a component type that no longer exists. It
// is a module filled from the built-in module that replaces the retired
// type, reads (or hands to a component inside) the old component's saved
// data, and from then on is saved as an ordinary module.

#include "model/InstCustom.h"

class CInstDeprecated : public CInstCustom {
public:
    CInstDeprecated(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    // The MODULE resource of the module that replaces a retired type id;
    // 4500 for ids it does not list.
    static int GetReplacementModuleId(int retiredTypeId);

    // The old component record: position, label, then the old data.
    void Load(CArchive& ar, WORD version) override;
    void Initialise() override;

    short GetRetiredTypeId() const { return m_retiredTypeId; }

private:
    void LoadOldData(CArchive& ar, WORD version);

    short m_retiredTypeId;
};
