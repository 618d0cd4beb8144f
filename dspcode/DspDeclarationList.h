#pragma once

// DspDeclarationList: the variables that the translated text declares, in
// the order they are declared, found by name and, for constants, by type
// and value through indexes: a long program declares tens of thousands of
// names and reads each of them, and a walk through the list per read
// would make its translation grow with the square of its length.

#include "dspcode/DspStackItem.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class DspDeclarationList {
public:
    void Add(std::unique_ptr<CDspDeclaration> declaration);
    void Clear();

    // The first declaration with exactly that name, or null.
    const CDspDeclaration* Find(const CString& name) const;
    // The first constant of the type with exactly that initialiser, or null.
    const CDspDeclaration* FindConstant(DspValueType type, const CString& initialiser) const;

    std::size_t Count() const { return m_list.size(); }
    const CDspDeclaration& At(std::size_t i) const { return *m_list.at(i); }
    auto begin() const { return m_list.begin(); }
    auto end() const { return m_list.end(); }

private:
    static std::string ConstantKey(DspValueType type, const CString& initialiser);

    std::vector<std::unique_ptr<CDspDeclaration>> m_list;
    std::unordered_map<std::string, const CDspDeclaration*> m_byName;
    std::unordered_map<std::string, const CDspDeclaration*> m_constants;
};
