/*
 * Keeps declarations in order and indexes them by name and by constant value. The list owns them,
 * while both maps hold plain pointers that stay valid when the vector grows. A lookup therefore
 * never walks the list.
 */
#include "dspcode/DspDeclarationList.h"

void DspDeclarationList::Add(std::unique_ptr<CDspDeclaration> declaration)
{
    // Later declarations of a name or constant do not hide the first.
    m_byName.emplace(declaration->name.Str(), declaration.get());
    if (declaration->constant)
        m_constants.emplace(ConstantKey(declaration->type, declaration->initialiser), declaration.get());
    // Last, because the move leaves declaration null and the indexes read it first.
    m_list.push_back(std::move(declaration));
}

void DspDeclarationList::Clear()
{
    m_byName.clear();
    m_constants.clear();
    m_list.clear();
}

const CDspDeclaration* DspDeclarationList::Find(const CString& name) const
{
    const auto found = m_byName.find(name.Str());
    return found == m_byName.end() ? nullptr : found->second;
}

const CDspDeclaration* DspDeclarationList::FindConstant(DspValueType type, const CString& initialiser) const
{
    const auto found = m_constants.find(ConstantKey(type, initialiser));
    return found == m_constants.end() ? nullptr : found->second;
}

std::string DspDeclarationList::ConstantKey(DspValueType type, const CString& initialiser)
{
    // The type takes exactly one leading character, so equal initialisers of different types get
    // different keys.
    return static_cast<char>('0' + type) + initialiser.Str();
}
