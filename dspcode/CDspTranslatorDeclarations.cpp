// The actions of the compatibility directive and of the declarations: they
// fill the current declaration record and hand it to the declaration list.

#include "dspcode/CDspTranslator.h"

#include "asm/ConstantText.h"

void CDspTranslator::CompatibilityAction(const char* first, const char* last)
{
    State().prefix += ActionText(first, last) + "\r\n";
}

void CDspTranslator::TypeKeywordAction(const char* first, const char* last)
{
    CDspDeclaration& declaration = *State().current;
    declaration.typeText = ActionText(first, last);
    declaration.type = TypeFromKeyword(declaration.typeText);
}

void CDspTranslator::DeclaredNameAction(const char* first, const char* last)
{
    CDspDeclaration& declaration = *State().current;
    declaration.constant = false;
    declaration.arraySize = 0;
    declaration.initialiser.Empty();
    declaration.name = ActionText(first, last);
}

void CDspTranslator::ArraySizeAction(const char* first, const char* last)
{
    State().current->arraySize = ParseIntConstant(ActionText(first, last));
}

void CDspTranslator::InitialiserAction(const char* first, const char* last)
{
    State().current->initialiser = ActionText(first, last);
}

void CDspTranslator::NextDeclaratorAction(const char*, const char*)
{
    DspTranslatorState& s = State();
    auto next = std::make_unique<CDspDeclaration>();
    next->typeText = s.current->typeText;
    next->type = s.current->type;
    s.declarations.Add(std::move(s.current));
    s.current = std::move(next);
}
