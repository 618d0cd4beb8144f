#pragma once

// CInstPresetStorage: the base of the preset manager and of the preset text
// and file components. It keeps nothing of its own; it collects the preset
// components linked to its output 0 (a Preset connector, through module
// ports as well) and reads and writes their values as a preset chunk
// (PresetChunk.h) or as the preset table text.
//
// The preset table text (lines end with "\r\n"):
//   Preset Table Format
//   Number of programs = P
//   Number of parameters = n
//   (empty)
//   Parameter<TAB>Type<TAB>name of program 1<TAB>...
//   one line per component: name<TAB>type name<TAB>its values
// A reader also takes "Preset Table Format with Ordering", which has an
// "Order" column after "Type" (read and not used); keywords in any case.
//
// Reading a chunk or a table is all or nothing: a refused read leaves every
// component's stored programs as they were before it.

#include "engine/Synth.h"
#include "engine/TextUtils.h"
#include "model/Inst.h"

#include <functional>
#include <vector>

class CInstPresetBase;

using PresetComponents = std::vector<CInstPresetBase*>;

class CInstPresetStorage : public CInst {
public:
    using CInst::CInst;

    // The components reached over output 0 that are in the preset, in link order.
    PresetComponents CollectPresetComponents();
    // Host parameters first, each group by ascending order value; ties keep
    // link order.
    PresetComponents CollectForHost();
    // By ascending order value only; ties keep link order.
    PresetComponents CollectByOrder();

    // The chunk from its tag on. Bank names missing from names are made
    // "Program %d" from the zero-based index, and names is left with one
    // name per program (a single program's one name). Returns the program
    // count of the first component (0 without components).
    int WriteChunk(CArchive& ar, CStringVector& names, bool single, bool liveCurrent);
    // Reads a chunk written so; the names read are appended to names.
    // Returns the chunk's current program, -1 when it is refused.
    int ReadChunk(CArchive& ar, CStringVector& names, bool single);

    // The table text appended to text, names as in WriteChunk; returns the
    // number of programs written.
    int WritePresetTable(CString& text, CStringVector& names, bool single);
    // The program names the table holds are appended to names.
    bool ReadPresetTable(const CString& text, CStringVector& names, bool single);

protected:
    // The engine as the preset components use it (change brackets, the
    // host's relays); null without one.
    CSynth* GetSynth() { return SynthOf(GetEngine()); }
    // The first component's program count and current program; 0 and 0
    // without components.
    static int ProgramCountOf(const PresetComponents& components);
    static int CurrentProgramOf(const PresetComponents& components);
    // The names a chunk or table holds: for a single program the one name
    // given, else the current program's, else "Program"; for a bank one per
    // program, those missing made "Program %d" from the zero-based index.
    static void PrepareNames(CStringVector& names, bool single, int programCount, int currentProgram);

    // A read into the components, as the text and file readers run it: with
    // an engine inside a full change bracket with the change options of
    // input optionsInput, read under EngineMutex. read gives the program
    // every component then reloads its live value from; after fires the
    // reader's outputs. Without an engine only read runs.
    void RunPresetRead(int optionsInput, int id, const std::function<int()>& read, const std::function<void()>& after);
    // Program names from a String input: split at "," and at line breaks.
    CStringVector ReadNamesInput(int index, int id);
    void TriggerOutput(int index, int id);
};
