/*
 * Maps the kind number of a stored record to its concrete variable class, once to construct an
 * object and once to tell its size. Both switches must pair the same kinds with the same classes,
 * or memory sized by one would not fit the object it is meant for.
 */
#include "asm/VarFactory.h"

#include "asm/VarArray.h"
#include "asm/VarMemRef.h"
#include "asm/VarScalar.h"

std::unique_ptr<CVar> CreateVariableOfKind(CAsmCode* owner, int kind)
{
    // The name and the empty contents last only until the object's Load, which must follow.
    const CString name("?");
    switch (kind) {
    case CVar::KindFloat: return std::make_unique<CVarFloat>(owner, name, CVarFloat::Lanes{});
    case CVar::KindFloatArray: return std::make_unique<CVarFloatArray>(owner, name, 0);
    case CVar::KindInt: return std::make_unique<CVarInt>(owner, name, CVarInt::Lanes{});
    case CVar::KindDouble: return std::make_unique<CVarDouble>(owner, name, CVarDouble::Lanes{});
    case CVar::KindDoubleArray: return std::make_unique<CVarDoubleArray>(owner, name, 0);
    case CVar::KindIntArray: return std::make_unique<CVarIntArray>(owner, name, 0);
    case CVar::KindMemRef: return std::make_unique<CVarMemRef>(owner, name);
    case CVar::KindMemArrayRef: return std::make_unique<CVarMemArrayRef>(owner, name);
    default: return nullptr;
    }
}

size_t VariableObjectSize(int kind)
{
    switch (kind) {
    case CVar::KindFloat: return sizeof(CVarFloat);
    case CVar::KindFloatArray: return sizeof(CVarFloatArray);
    case CVar::KindInt: return sizeof(CVarInt);
    case CVar::KindDouble: return sizeof(CVarDouble);
    case CVar::KindDoubleArray: return sizeof(CVarDoubleArray);
    case CVar::KindIntArray: return sizeof(CVarIntArray);
    case CVar::KindMemRef: return sizeof(CVarMemRef);
    case CVar::KindMemArrayRef: return sizeof(CVarMemArrayRef);
    // No object has size 0, so this value cannot be taken for a real kind.
    default: return 0;
    }
}
