#pragma once

// A byte sink for encoder tests: keeps the bytes and where each patched
// field lies, and answers element sizes from a small map.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "asm/IAsmEmitter.h"

struct AsmTestField {
    enum Kind { Variable, Symbol32, Symbol64, Label } kind;
    std::string name;
    size_t offset;
    LONG addend;
    bool operator==(const AsmTestField&) const = default;
};

class AsmTestSink : public IAsmEmitter {
public:
    std::vector<BYTE> bytes;
    std::vector<AsmTestField> fields;
    std::map<std::string, int, std::less<>> elementSizes;

    void EmitByte(BYTE value) override { bytes.push_back(value); }
    void EmitDword(DWORD value) override
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
    void EmitQword(DWORD low, DWORD high) override
    {
        EmitDword(low);
        EmitDword(high);
    }
    // Variables, symbols and labels are unbound: the fields hold zeros and
    // symbols their addend, as before binding.
    void EmitVariableRef(std::string_view name, LONG addend) override
    {
        Record(AsmTestField::Variable, name, addend);
        EmitDword(0);
    }
    void EmitSymbolRef32(std::string_view name, LONG addend) override
    {
        Record(AsmTestField::Symbol32, name, addend);
        EmitDword(static_cast<DWORD>(addend));
    }
    void EmitSymbolRef64(std::string_view name, LONG addend) override
    {
        Record(AsmTestField::Symbol64, name, addend);
        EmitQword(static_cast<DWORD>(addend), addend < 0 ? 0xFFFFFFFFu : 0u);
    }
    void EmitLabelRef(std::string_view label) override
    {
        Record(AsmTestField::Label, label, 0);
        EmitDword(0);
    }
    int GetVariableElementSize(std::string_view name) const override
    {
        auto it = elementSizes.find(name);
        return it == elementSizes.end() ? 0 : it->second;
    }

private:
    void Record(AsmTestField::Kind kind, std::string_view name, LONG addend)
    {
        fields.push_back({kind, std::string(name), bytes.size(), addend});
    }
};
