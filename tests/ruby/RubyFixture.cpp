/*
 * Puts Ruby components into the fixture's root module, forces their code to run, and evaluates
 * text against a component's own object.
 */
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
    // Compared before the text is overwritten, since afterwards the two would always match.
    const bool same = state.text == code;
    state.text = code;
    // A new text runs at once; the same text runs again.
    component->SetData(&state);
    if (same)
        component->OnCodeChanged();
}

std::string RubyTest::EvalIn(CInstRubyEdit* component, const std::string& code)
{
    RubyValue self = kRubyNil;
    // The wait makes self ready for the next line; if the host refuses, it stays nil and no
    // receiver is given.
    OnRubyThread([&] { self = component->GetRubyObject(); });
    return EvalRuby(code, self);
}

} // namespace qmtest
