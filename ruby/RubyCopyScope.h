#pragma once

// What this copy of the library defines in the interpreter it shares with
// the other copies in the process (RubyInterpreter.h), and taking it all out
// again before the copy is unloaded. Ruby thread only.
//
// The classes of the program's Ruby layer are the copy's own: their methods
// are functions of this copy. The first copy to arrive defines them at the
// top level, as Ruby code expects them; a copy that arrives while another
// holds the top-level names defines them in a module of its own and
// evaluates its Ruby texts inside that module, so that its code finds its
// own classes first. The copy's global variables that are backed by its
// functions are bound again before each of its turns on the Ruby thread.
//
// Closing takes out every method, class, allocator, collector root and
// global that points into the copy: the objects of its classes that outlive
// it have their native parts released and their release functions removed,
// so the collector never calls into unmapped code.

#include "ruby/RubyApi.h"

namespace qmruby {

// Chooses where the copy's classes go, before any is defined.
void OpenCopyScope();
// The module the copy's classes live in (Object at the top level).
VALUE CopyScope();
bool CopyScopeIsTopLevel();

// A class of this copy, named name in its scope, kept until the scope closes.
VALUE DefineCopyClass(const char* name, VALUE super);
// A class made elsewhere (by the copy's Ruby text) that is the copy's too.
void AdoptCopyClass(VALUE klass);
// A hidden class of the copy, in no scope, kept until the scope closes.
VALUE DefineHiddenCopyClass(VALUE super);

// Evaluates Ruby text in the copy's scope under rb_protect.
VALUE EvalInCopyScope(const char* source, int& state);

// Takes out everything the copy defined (see above).
void CloseCopyScope();

} // namespace qmruby
