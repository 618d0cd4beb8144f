#include "RubyFixture.h"

namespace qmtest {

CInstRubyEdit* RubyTest::AddRuby(const char* code, int x, int y)
{
    auto* component = Add<CInstRubyEdit>(CInstRubyEdit::kTypeId, x, y);
    if (*code)
        SetCode(component, code);
    return component;
}

void RubyTest::SetCode(CInstRubyEdit* component, const char* code)
{
    CMultiLineStateData state = component->GetEditorState();
    state.text = code;
    component->SetData(&state);
    component->OnCodeChanged();
}

std::string RubyTest::EvalIn(CInstRubyEdit* component, const std::string& code)
{
    RubyValue self = kRubyNil;
    OnRubyThread([&] { self = component->GetRubyObject(); });
    return EvalRuby(code, self);
}

} // namespace qmtest
