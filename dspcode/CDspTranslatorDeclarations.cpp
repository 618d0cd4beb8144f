// The actions of the compatibility directive and of the declarations: they
// fill the current declaration record and hand it to the declaration list.

#include "dspcode/CDspTranslator.h"

#include "asm/ConstantText.h"

namespace {

CString Text(const char* first, const char* last)
{
    return CString(first, static_cast<int>(last - first));
}

} // namespace

void CDspTranslator::CompatibilityAction(const char* first, const char* last)
{
    State().prefix += Text(first, last) + "\r\n";
}

void CDspTranslator::TypeKeywordAction(const char* first, const char* last)
{
    CDspDeclaration& declaration = *State().current;
    declaration.typeText = Text(first, last);
    declaration.type = TypeFromKeyword(declaration.typeText);
}

void CDspTranslator::DeclaredNameAction(const char* first, const char* last)
{
    CDspDeclaration& declaration = *State().current;
    declaration.constant = false;
    declaration.arraySize = 0;
    declaration.initialiser.Empty();
    declaration.name = Text(first, last);
}

void CDspTranslator::ArraySizeAction(const char* first, const char* last)
{
    State().current->arraySize = ParseIntConstant(Text(first, last));
}

void CDspTranslator::InitialiserAction(const char* first, const char* last)
{
    State().current->initialiser = Text(first, last);
}

void CDspTranslator::NextDeclaratorAction(const char*, const char*)
{
    DspTranslatorState& s = State();
    auto next = std::make_unique<CDspDeclaration>();
    next->typeText = s.current->typeText;
    next->type = s.current->type;
    s.declarations.push_back(std::move(s.current));
    s.current = std::move(next);
}
