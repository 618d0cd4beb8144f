// The actions of the compatibility directive and of the declarations: they
// fill the current declaration record and hand it to the declaration list.

#include "dspcode/CDspTranslator.h"

#include "asm/AsmCode.h"
#include "asm/ConstantText.h"
#include "platform/TextException.h"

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
    CDspDeclaration& declaration = *State().current;
    const auto size = ParseIntConstant(ActionText(first, last));
    // Four lanes of each element in every sound process: an array past the
    // code's data bound is refused here, with its name, rather than by the
    // assembler.
    const ULONGLONG elementBytes = 4 * (declaration.type == VT_DOUBLE ? 8 : 4);
    if (static_cast<ULONGLONG>(size) * elementBytes > CAsmCode::kMaxDataBytes)
        throw CTextException("Array \"" + declaration.name + "\" is larger than the 1 GiB a code's variables may take");
    declaration.arraySize = static_cast<int>(size);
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
