// The Ruby class RubyEdit: the object that stands for a Ruby component,
// and the methods its code calls without a receiver to talk to the
// schematic (RubyEditMethods.h), one row each.

#include "ruby/RubyClasses.h"
#include "ruby/RubyCall.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyEditGlobals.h"
#include "ruby/RubyEditMethods.h"
#include "ruby/RubyEditSource.h"
#include "ruby/RubyHost.h"

namespace qmruby {

namespace {

using namespace rubyedit;

// The number in each row is the Ruby arity and has to fit the function's parameters: -1 passes
// argc, argv and self, 0 passes self alone, 1 passes self and one argument. With 0 or 1 Ruby
// itself raises ArgumentError for a wrong count; a -1 method has to check argc before it reads
// argv.
const RubyMethodRow kRubyEditMethods[] = {
    MethodRow<-1>("output", SendRubyOutput),
    MethodRow<-1>("input", SendRubyInput),
    MethodRow<-1>("watch", Watch),
    MethodRow<-1>("redraw", Redraw),
    MethodRow<-1>("captureMouse", CaptureMouse),
    MethodRow<-1>("releaseMouse", ReleaseMouse),
    MethodRow<0>("time", Time),
    MethodRow<1>("isKeyPressed", IsKeyPressed),
    MethodRow<-1>("getViewSize", GetViewSize),
    MethodRow<-1>("clearEvents", ClearEvents),
    MethodRow<-1>("setViewSize", SetViewSize),
    MethodRow<-1>("showInParent", ShowInParent),
    MethodRow<-1>("setupInputVariables", SetupInputVariables),
    MethodRow<-1>("clearErrors", ClearErrors),
    MethodRow<-1>("scheduleMethod", ScheduleMethod),
    MethodRow<-1>("getViewPos", GetViewPos),
    MethodRow<0>("caption", Caption),
    MethodRow<0>("parent", Parent),
    MethodRow<-1>("createEdit", CreateEdit),
    MethodRow<-1>("createDropList", CreateDropList),
    MethodRow<1>("ostwRunMethod", OstwRunMethod),
    MethodRow<1>("setTimeout", SetTimeout),
    MethodRow<0>("timeout", Timeout),
    MethodRow<0>("saveState", NilState),
    MethodRow<1>("loadState", NilLoadState),
};

} // namespace

void DefineRubyEditClass(CRubyClassHandles& classes)
{
    const VALUE rubyEdit = DefineCopyClass("RubyEdit", rb_cObject);
    // The native methods have to exist before kRubyEditSource is evaluated, because its first
    // statement makes three of them private and would raise NameError for an undefined name.
    DefineRubyMethods(rubyEdit, kRubyEditMethods);
    classes.rubyEdit = rubyEdit;
    DefineCallRecordClass();
    DefineRubyEditGlobals();
    int state = 0;
    EvalRubyString(kRubyEditSource, state);
    // An error in the Ruby text is dropped here so that it does not stay pending in the
    // interpreter; the native methods defined above remain.
    if (state != 0)
        ClearPendingError();
}

} // namespace qmruby
