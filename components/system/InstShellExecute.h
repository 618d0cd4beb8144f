#pragma once

// Starting programs and opening documents and addresses:
// - CInstShellExecute (286): a trigger on input 2 runs the command of
//   input 0 with the parameters of input 1, then fires output 0 (whether
//   or not anything started). The command "open" opens the parameters as a
//   document with the desktop's default handler; "runas" followed by a
//   program runs it with raised rights; any other command line (command,
//   one space, parameters; at most 1023 characters) is split into an
//   argument vector by the Windows command-line rules and started directly,
//   never through a shell: a shell runs only when the command names one
//   (then the parameters are its line, as the user typed it). Unless input
//   3 is true the trigger returns only after the child has closed its
//   output, which is read and dropped; with input 3 true the child's output
//   goes nowhere and the trigger returns at once. Every child is reaped.
// - CInstWebURL (455): a trigger on input 1 opens the address of input 0
//   with the desktop's default handler.
// The working folder of a command is the folder part of the command.
//
// Threads: the GUI thread; a waiting run blocks it until the child is done.

#include "model/Inst.h"

class CInstShellExecute : public CInst {
public:
    static constexpr short kTypeId = 286;
    using CInst::CInst;

    // The longest command line that is started.
    static constexpr int kMaxCommandLine = 1023;

    CString GetName() override { return "Shell Execute"; }
    CString GetDescription() override { return "Runs a program or opens a document"; }
    bool IsInputActive(int index) override;
    void L2R_TriggerId(int id, short index) override;
};

class CInstWebURL : public CInst {
public:
    static constexpr short kTypeId = 455;
    using CInst::CInst;

    CString GetName() override { return "Web URL"; }
    CString GetDescription() override { return "Opens a web address"; }
    bool IsInputActive(int /*index*/) override { return false; }
    void L2R_TriggerId(int id, short index) override;
};

// The desktop programs that stand in for the shell's verbs: the default
// handler of a document or address, and the raised-rights runner.
inline constexpr const char* kOpenDocumentProgram = "xdg-open";
inline constexpr const char* kRunRaisedProgram = "pkexec";
