#pragma once

// The memory cap of the interpreter: what the objects of all the Ruby code
// of the process hold together (the sizes ObjectSpace reports for every
// live object, its slot and its buffers) may not pass kRubyMemoryCapBytes.
//
// The interpreter's collector gives the moments to look: at the end of each
// marking phase a hook (which may neither allocate nor raise) asks for a
// check at the next safe point. The check counts the bytes the process's
// allocator has handed out; only after they have grown by a sixteenth of the
// cap since the last count does it walk the objects, so the walk costs a
// fraction of what the collections cost. A count over the cap arms a trap on
// every line of Ruby code: the next line of the schematics' code (not of
// the interpreter's own libraries, nor of the loop that serves the copies'
// calls) counts again and, while it is still over, raises NoMemoryError
// with kRubyMemoryCapMessage there. The trap stays armed until a count
// finds the objects under the cap again, so code that rescues the error
// cannot go on allocating. The component whose code gets the error is
// switched off and lets go of its instance variables
// (CInstRubyEdit::SwitchOffForMemory).
//
// Growth spread over many short calls is also counted after each call of
// a component's code (PassedMemoryCap), with the same step, so that such
// code is stopped within a step of the cap whatever the collector's pace.
//
// A single allocation is not refused in advance: a string of 1 GB takes
// what the allocator gives, and the cap stops the code at its next line.

#include "ruby/RubyApi.h"

#include <cstddef>

namespace qmruby {

inline constexpr std::size_t kRubyMemoryCapBytes = std::size_t{256} << 20;
inline constexpr const char* kRubyMemoryCapMessage = "the Ruby code uses more than 256 MB of memory";

// Sets the cap up; on the interpreter thread, once per process, by the copy
// that set the interpreter up (the hooks are functions of that copy, which
// stays loaded). Without the interpreter's ObjectSpace extension there is
// no cap, and a line says so.
void InstallMemoryCap();

// The bytes the interpreter's live objects hold now (walks every object);
// 0 when it cannot tell.
std::size_t RubyHeldBytes();

// Ruby thread, after a call of a component's code: true when the objects
// hold more than the cap, counted when the allocator's total has grown by
// the step since this copy last counted.
bool PassedMemoryCap();

// True for the error of a passed cap, and for an allocation the system
// refused (the same NoMemoryError class).
bool IsOutOfMemoryError(VALUE error);

} // namespace qmruby
