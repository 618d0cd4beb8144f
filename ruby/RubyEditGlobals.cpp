// The Ruby globals that reach the bound component (RubyEditGlobals.h).

#include "ruby/RubyEditGlobals.h"

#include "ruby/InstRubyEdit.h"
#include "ruby/RubyApi.h"

namespace {

// Not owned. While it is null the getters return nil and the setters do nothing.
CInstRubyEdit* g_bound = nullptr; // Ruby thread only

VALUE GetThis(ID /*id*/, VALUE* /*data*/)
{
    return g_bound ? g_bound->GetRubyObject() : Qnil;
}

// Makes an assignment to $intern_this pass without effect, where Ruby's own read-only setter would
// raise NameError.
void IgnoreWrite(VALUE /*value*/, ID /*id*/, VALUE* /*data*/) {}

VALUE GetIn(ID /*id*/, VALUE* /*data*/)
{
    return g_bound ? g_bound->InputValueField() : Qnil;
}

void SetIn(VALUE value, ID /*id*/, VALUE* /*data*/)
{
    if (g_bound)
        g_bound->InputValueField() = value;
}

VALUE GetIns(ID /*id*/, VALUE* /*data*/)
{
    return g_bound ? g_bound->InputArrayField() : Qnil;
}

// Handles assignment of a whole array. Ruby code that writes $intern_ins[0] = x goes through
// GetIns instead and changes the component's array in place.
void SetIns(VALUE value, ID /*id*/, VALUE* /*data*/)
{
    if (g_bound && RB_TYPE_P(value, T_ARRAY))
        g_bound->InputArrayField() = value;
}

VALUE GetOuts(ID /*id*/, VALUE* /*data*/)
{
    return g_bound ? g_bound->OutputArrayField() : Qnil;
}

void SetOuts(VALUE value, ID /*id*/, VALUE* /*data*/)
{
    if (g_bound && RB_TYPE_P(value, T_ARRAY))
        g_bound->OutputArrayField() = value;
}

VALUE GetValueTable(ID /*id*/, VALUE* /*data*/)
{
    return g_bound ? g_bound->ValueTableField() : Qnil;
}

void SetValueTable(VALUE value, ID /*id*/, VALUE* /*data*/)
{
    if (g_bound && RB_TYPE_P(value, T_HASH))
        g_bound->ValueTableField() = value;
}

// Defining and undefining both walk this table, so a global added here is covered by both.
constexpr struct {
    const char* name;
    rb_gvar_getter_t* get;
    rb_gvar_setter_t* set;
} kGlobals[] = {
    {"$intern_this", GetThis, IgnoreWrite},
    {"$intern_in", GetIn, SetIn},
    {"$intern_ins", GetIns, SetIns},
    {"$intern_outs", GetOuts, SetOuts},
    {"$intern_fouts", GetValueTable, SetValueTable},
};

} // namespace

namespace qmruby {

void DefineRubyEditGlobals()
{
    for (const auto& global : kGlobals)
        rb_define_virtual_variable(global.name, global.get, global.set);
}

// Ruby would otherwise keep pointers to the getters and setters of this copy and call them after
// it is gone.
void UndefineRubyEditGlobals()
{
    for (const auto& global : kGlobals)
        rb_define_virtual_variable(global.name, rb_gvar_undef_getter, rb_gvar_undef_setter);
    g_bound = nullptr;
}

void BindRubyEditGlobals(CInstRubyEdit* component)
{
    g_bound = component;
}

// The comparison matters when another component has been bound since: with B bound, releasing A
// leaves B in place.
void UnbindRubyEditGlobals(CInstRubyEdit* component)
{
    if (g_bound == component)
        g_bound = nullptr;
}

} // namespace qmruby
