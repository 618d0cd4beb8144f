#include "ruby/RubyCopyScope.h"

#include "ruby/RubyConvert.h"
#include "ruby/RubyEditGlobals.h"
#include "ruby/RubyGlobalFunctions.h"
#include "ruby/RubyWorkItems.h"

namespace qmruby {

namespace {

// The class whose top-level name tells that a copy holds the top level.
constexpr const char* kTopLevelMark = "RubyEdit";

VALUE g_scope = Qnil;   // Object, or the copy's own module
VALUE g_classes = Qnil; // Array of the copy's classes; both registered roots while open

VALUE Classes()
{
    if (NIL_P(g_classes)) {
        g_classes = rb_ary_new();
        rb_gc_register_address(&g_classes);
    }
    return g_classes;
}

// An object of one of the copy's classes: its native part goes now, with its
// release function, and so do the functions of the copy on its own class.
VALUE Neutralise(RB_BLOCK_CALL_FUNC_ARGLIST(object, /*context*/))
{
    if (RB_TYPE_P(object, T_DATA) && !RTYPEDDATA_P(object)) {
        RData* data = RDATA(object);
        if (data->dfree && data->dfree != RUBY_DEFAULT_FREE && data->data)
            data->dfree(data->data);
        data->dfree = nullptr;
        data->dmark = nullptr;
        data->data = nullptr;
    }
    const VALUE own = rb_funcall(object, rb_intern("singleton_methods"), 1, Qfalse);
    for (long i = 0; i < RARRAY_LEN(own); ++i)
        rb_remove_method_id(rb_singleton_class(object), SYM2ID(rb_ary_entry(own, i)));
    return Qnil;
}

void RemoveMethods(VALUE klass, VALUE names)
{
    for (long i = 0; i < RARRAY_LEN(names); ++i)
        rb_remove_method_id(klass, SYM2ID(rb_ary_entry(names, i)));
}

void CloseClass(VALUE klass)
{
    const VALUE objectSpace = rb_const_get(rb_cObject, rb_intern("ObjectSpace"));
    rb_block_call(objectSpace, rb_intern("each_object"), 1, &klass, Neutralise, Qnil);
    for (const char* list : {"instance_methods", "private_instance_methods", "protected_instance_methods"})
        RemoveMethods(klass, rb_funcall(klass, rb_intern(list), 1, Qfalse));
    RemoveMethods(rb_singleton_class(klass), rb_funcall(klass, rb_intern("singleton_methods"), 1, Qfalse));
    rb_undef_alloc_func(klass);
    // A top-level name that still stands for the class goes with it.
    const VALUE name = rb_mod_name(klass);
    if (!NIL_P(name)) {
        const ID id = rb_intern_str(name);
        if (rb_is_const_id(id) && rb_const_defined_at(rb_cObject, id) && rb_const_get_at(rb_cObject, id) == klass)
            rb_const_remove(rb_cObject, id);
    }
}

struct CEvaluation {
    VALUE scope;
    VALUE source;
};

VALUE EvalIn(CEvaluation* evaluation)
{
    // Under the file name and first line that top-level evaluation gives, from
    // which the program reads the lines of errors.
    return rb_funcall(evaluation->scope, rb_intern("module_eval"), 3, evaluation->source, rb_str_new_cstr("eval"),
                      INT2FIX(1));
}

VALUE CloseAll(void*)
{
    const VALUE classes = Classes();
    for (long i = 0; i < RARRAY_LEN(classes); ++i)
        CloseClass(rb_ary_entry(classes, i));
    return Qnil;
}

} // namespace

void OpenCopyScope()
{
    if (!NIL_P(g_scope))
        return;
    g_scope = rb_const_defined_at(rb_cObject, rb_intern(kTopLevelMark)) ? rb_module_new() : rb_cObject;
    rb_gc_register_address(&g_scope);
}

VALUE CopyScope()
{
    return NIL_P(g_scope) ? rb_cObject : g_scope;
}

bool CopyScopeIsTopLevel()
{
    return CopyScope() == rb_cObject;
}

VALUE DefineCopyClass(const char* name, VALUE super)
{
    // Not rb_define_class: that keeps the class for the life of the
    // interpreter, and the copy's classes must be able to go with it.
    const VALUE klass = rb_class_new(super);
    rb_const_set(CopyScope(), rb_intern(name), klass);
    rb_funcall(super, rb_intern("inherited"), 1, klass);
    AdoptCopyClass(klass);
    return klass;
}

void AdoptCopyClass(VALUE klass)
{
    rb_ary_push(Classes(), klass);
}

VALUE DefineHiddenCopyClass(VALUE super)
{
    const VALUE klass = rb_class_new(super);
    AdoptCopyClass(klass);
    return klass;
}

VALUE EvalInCopyScope(const char* source, int& state)
{
    if (CopyScopeIsTopLevel())
        return rb_eval_string_protect(source, &state);
    VALUE text = rb_str_new_cstr(source);
    if (rb_encoding* encoding = Windows1252())
        rb_enc_associate(text, encoding);
    CEvaluation evaluation{CopyScope(), text};
    const VALUE answer = Protect(EvalIn, &evaluation, state);
    RB_GC_GUARD(text);
    return answer;
}

void CloseCopyScope()
{
    // Ruby warns about removing initialize; here that is the point.
    const VALUE verbose = rb_gv_get("$VERBOSE");
    rb_gv_set("$VERBOSE", Qnil);
    int state = 0;
    Protect(
        +[](void* nothing) { return CloseAll(nothing); }, static_cast<void*>(nullptr), state);
    rb_gv_set("$VERBOSE", verbose);
    if (state != 0)
        ClearPendingError();
    UndefineRubyEditGlobals();
    UndefineGlobalFunctions();
    ForgetKeptValues();
    if (!NIL_P(g_classes)) {
        rb_gc_unregister_address(&g_classes);
        g_classes = Qnil;
    }
    if (!NIL_P(g_scope)) {
        rb_gc_unregister_address(&g_scope);
        g_scope = Qnil;
    }
}

} // namespace qmruby
