// The Ruby class Registry: typed reads and writes of the values of one
// registry key, over CRegistryKey. An object keeps only its root and sub-key
// path; every call opens the key again and closes it. Failures are answers
// (false, nil or the default), never exceptions. Ruby thread only.

#include "engine/RegistryKey.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyHost.h"
#include "ruby/RubyWrappedData.h"

using namespace qmruby;

namespace {

VALUE g_registryClass = Qnil;

// Not constexpr: the roots are pointer values made from integers.
const struct {
    const char* name;
    HKEY root;
} kRoots[] = {
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER}, {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},   {"HKEY_USERS", HKEY_USERS},
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT}, {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
};

CRegistryKey& KeyOf(VALUE self)
{
    return WrappedOf<CRegistryKey>(self, "registry key");
}

// A path is a root name, a backslash and the sub key; a path that starts
// with no root name is a sub key of the root the object has.
bool SetKey(CRegistryKey& key, const CString& path, bool create)
{
    if (path.IsEmpty())
        return false;
    const int backslash = path.Find('\\');
    CString rootName = backslash < 0 ? path : path.Left(backslash);
    CString subKey = backslash < 0 ? CString() : path.Mid(backslash + 1);
    rootName.MakeUpper();
    bool named = false;
    for (const auto& row : kRoots)
        if (rootName == row.name) {
            // A root the key helper refuses leaves the path unopened.
            if (!key.SetRoot(row.root))
                return false;
            named = true;
        }
    if (!named)
        subKey = path;
    return subKey.IsEmpty() || key.Open(subKey, create, false);
}

VALUE NewRegistry(int argc, VALUE* argv, VALUE klass)
{
    const CString path = argc > 0 ? RubyToCString(argv[0]) : CString();
    const bool create = argc > 1 && argv[1] == Qtrue;
    const VALUE object = WrapNew<CRegistryKey>(klass);
    if (!path.IsEmpty() && !SetKey(KeyOf(object), path, create))
        return Qnil;
    return object;
}

VALUE RegistrySetKey(int argc, VALUE* argv, VALUE self)
{
    CRegistryKey& key = KeyOf(self);
    const CString path = argc > 0 ? RubyToCString(argv[0]) : CString();
    return SetKey(key, path, argc > 1 && argv[1] == Qtrue) ? Qtrue : Qfalse;
}

VALUE ReadInt(int argc, VALUE* argv, VALUE self)
{
    CRegistryKey& key = KeyOf(self);
    const CString name = argc > 0 ? RubyToCString(argv[0]) : CString();
    if (name.IsEmpty())
        return Qnil;
    return INT2NUM(key.ReadInt(name, argc > 1 ? RubyToInt(argv[1]) : 0));
}

VALUE ReadBool(int argc, VALUE* argv, VALUE self)
{
    CRegistryKey& key = KeyOf(self);
    const CString name = argc > 0 ? RubyToCString(argv[0]) : CString();
    if (name.IsEmpty())
        return Qnil;
    return key.ReadBinary32(name, argc > 1 && argv[1] == Qtrue ? 1 : 0) != 0 ? Qtrue : Qfalse;
}

VALUE ReadFloat(int argc, VALUE* argv, VALUE self)
{
    CRegistryKey& key = KeyOf(self);
    const CString name = argc > 0 ? RubyToCString(argv[0]) : CString();
    if (name.IsEmpty())
        return Qnil;
    return rb_float_new(key.ReadDouble(name, argc > 1 ? RubyToFloatScaled(argv[1], 1.0f) : 0.0));
}

VALUE ReadString(int argc, VALUE* argv, VALUE self)
{
    CRegistryKey& key = KeyOf(self);
    const CString name = argc > 0 ? RubyToCString(argv[0]) : CString();
    if (name.IsEmpty())
        return Qnil;
    const CString fallback = argc > 1 ? RubyToCString(argv[1]) : CString();
    return ToRubyString(key.ReadString(name, fallback));
}

VALUE WriteInt(VALUE self, VALUE nameValue, VALUE value)
{
    CRegistryKey& key = KeyOf(self);
    const CString name = RubyToCString(nameValue);
    return !name.IsEmpty() && key.WriteInt(name, RubyToInt(value)) ? Qtrue : Qfalse;
}

VALUE WriteBool(VALUE self, VALUE nameValue, VALUE value)
{
    CRegistryKey& key = KeyOf(self);
    const CString name = RubyToCString(nameValue);
    return !name.IsEmpty() && key.WriteInt(name, value == Qtrue ? 1 : 0) ? Qtrue : Qfalse;
}

VALUE WriteFloat(VALUE self, VALUE nameValue, VALUE value)
{
    CRegistryKey& key = KeyOf(self);
    const CString name = RubyToCString(nameValue);
    const double number = RubyToFloatScaled(value, 1.0f);
    return !name.IsEmpty() && key.WriteDouble(name, number) ? Qtrue : Qfalse;
}

VALUE WriteString(VALUE self, VALUE nameValue, VALUE value)
{
    CRegistryKey& key = KeyOf(self);
    const CString name = RubyToCString(nameValue);
    const CString text = RubyToCString(value);
    return !name.IsEmpty() && key.WriteString(name, text) ? Qtrue : Qfalse;
}

} // namespace

namespace qmruby {

void DefineRegistryClass(CRubyClassHandles& /*classes*/)
{
    g_registryClass = DefineCopyClass("Registry", rb_cObject);
    rb_define_singleton_method(g_registryClass, "new", NewRegistry, -1);
    rb_define_method(g_registryClass, "setKey", RegistrySetKey, -1);
    rb_define_method(g_registryClass, "readInt", ReadInt, -1);
    rb_define_method(g_registryClass, "readBool", ReadBool, -1);
    rb_define_method(g_registryClass, "readFloat", ReadFloat, -1);
    rb_define_method(g_registryClass, "readString", ReadString, -1);
    rb_define_method(g_registryClass, "writeInt", WriteInt, 2);
    rb_define_method(g_registryClass, "writeBool", WriteBool, 2);
    rb_define_method(g_registryClass, "writeFloat", WriteFloat, 2);
    rb_define_method(g_registryClass, "writeString", WriteString, 2);
}

} // namespace qmruby
