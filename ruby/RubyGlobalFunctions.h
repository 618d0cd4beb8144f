#pragma once

// The global functions of schematics' Ruby code: alert, showCursor,
// messageBox, playSound, extractGoalData and schematicLocation, beside the
// methods of RubyEdit. The copy at the top level defines them for every
// object; a copy that shares the interpreter with another defines them in
// its own RubyEdit class, so that its components reach its own functions.
// Ruby thread only.

struct CRubyClassHandles;

namespace qmruby {

void DefineGlobalFunctions(CRubyClassHandles& classes);
// Takes out what DefineGlobalFunctions put where every object finds it.
void UndefineGlobalFunctions();

// The message-box flags of an options text such as "YesNoCancel question
// defbutton2": one button set, one icon and one default button, each the
// first of its table found anywhere in the lower-cased text.
unsigned int MessageBoxFlagsOf(const char* options);

} // namespace qmruby
