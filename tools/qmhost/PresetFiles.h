#pragma once

// What qmhost keeps of a plug-in's programs in files, by the file's ending:
//   .fxp    the current program: its chunk ("FPCh") when the plug-in keeps
//           its programs as chunks, else its name and parameter values
//           ("FxCk")
//   .fxb    every program: the bank chunk ("FBCh"), else each program's
//           name and values ("FxBk", the current program selected again
//           after the walk)
//   .chunk  the bank chunk's bytes as they are
// Loading checks the file's kind and the plug-in's unique id, and hands the
// plug-in its chunk or selects, names and sets its programs.

#include "platform/vst/AEffect.h"

#include <string>

enum class PresetFileKind { Program, Bank, Chunk };

class CPresetFiles {
public:
    // Throws CUsageError for a path without one of the three endings.
    static PresetFileKind KindOf(const std::string& path);
    // Throw CHostError when the plug-in cannot give or take what the file
    // holds, or the file cannot be written, read or is not of its kind.
    static void Save(AEffect& effect, const std::string& path);
    static void Load(AEffect& effect, const std::string& path);
};
