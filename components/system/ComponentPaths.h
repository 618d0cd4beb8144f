#pragma once

// How the file and folder components complete the paths on their pins.
//
// One convention: a path text may use "\" or "/" between folders (paths in
// schematics saved on Windows use "\"); CParsePath turns both into "/" when
// it splits the text, and that is the only place where the separators are
// mapped. A relative path is completed against the engine's default file
// folder; a bare file name lands in that folder. Paths are used as the
// user gave them otherwise: nothing is quoted, expanded or handed to a shell.
//
// Writing is refused for a path that holds a ".." segment (it would leave
// the folder the component was given). A text with a zero byte completes
// to the empty path, which names no file (the operating system would see
// only the text before it). The components then fire nothing, as for any
// file that cannot be opened.

#include "platform/CString.h"

class CSynth;

// A file path: relative paths against the default folder, a bare name into it.
CString CompleteFilePath(CSynth* synth, const CString& text);
// A folder path: relative paths against the default folder; an empty folder
// becomes the default folder only when emptyIsDefault.
CString CompleteFolderPath(CSynth* synth, const CString& text, bool emptyIsDefault);

// Whether a component may write a file at the completed path.
bool IsWritablePath(const CString& path);
