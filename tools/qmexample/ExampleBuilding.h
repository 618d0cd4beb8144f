#pragma once

// What every example writer does to its module: a component placed at a
// grid point, and a link that both ends hear of, as the editor makes it;
// and the builder the instrument examples share, which also places edit
// boxes with their text and DSP code components with theirs.

#include "components/data/ports/InstAllEdit.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "sound/InstStreamCode.h"

#include <string>

inline CInst* Add(CInstCustom& module, IModelEngine& engine, short typeId, int x, int y)
{
    return module.GetContents().AddComponent(module.CreateComponent(typeId, &engine, x, y));
}

// False when the model refuses the link.
inline bool LinkAndNotify(CInstCustom& module, CInst* from, CInst* to, int output, int input)
{
    if (!module.CreateLink(from, to, output, input))
        return false;
    to->GetInput(input)->OnLinksChanged();
    from->GetOutput(output)->OnLinksChanged();
    return true;
}

class CExampleBuilder {
public:
    CExampleBuilder(CInstCustom& module, IModelEngine& engine) : m_module(module), m_engine(engine) {}

    CInst* Add(short typeId, int x, int y) { return ::Add(m_module, m_engine, typeId, x, y); }
    void Link(CInst* from, int output, CInst* to, int input) { LinkAndNotify(m_module, from, to, output, input); }
    CInst* Edit(short typeId, const std::string& text, int x, int y)
    {
        auto* edit = static_cast<CInstAllEdit*>(Add(typeId, x, y));
        edit->SetText(text.c_str());
        edit->ApplyText();
        return edit;
    }
    // Output 0 of a code component is its string output; the code's
    // stream outputs follow it.
    CInst* Code(const char* label, const std::string& text, int x, int y)
    {
        auto* code = static_cast<CInstStreamCode*>(Add(CInstStreamCode::kDspCodeTypeId, x, y));
        code->SetLabel(label);
        CMultiLineStateData state;
        state.text = CString(text.c_str());
        code->SetData(&state);
        return code;
    }

protected:
    CInstCustom& m_module;
    IModelEngine& m_engine;
};
