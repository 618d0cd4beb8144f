#pragma once

// Type 1069: passes each audio Frame that arrives on input 0 through a
// function of a user library, called with the C calling convention as
// function(sample count, samples, parameter count, parameters), which
// changes the samples in place. The component copies the frame's samples
// into its own Frame, calls the function and sends its own Frame on
// output 0 as a value event at the engine time. A missing library or
// function passes the frame on unchanged; a function that crashes is
// caught by the crash guard and switches the component off (frames then
// pass unchanged), with a line in the debug output.
//
// Inputs: 0 the Frame, 1 the library's path, 2 the function's name, 3 the
// parameters (a FloatArray). Output 0: the processed Frame.
//
// Threads: frames arrive as timed events on the thread that runs the
// engine's event heap; the path, the name and the parameters change on
// trigger threads. m_mutex guards them and the library, and is held through
// each call, so that a library is freed only when no call runs in it.

#include "model/Inst.h"
#include "platform/Handles.h"
#include "platform/Sync.h"
#include "ruby/RubyValue.h"

#include <vector>

class CInstFrameDll : public CInst {
public:
    static constexpr short kTypeId = 1069;

    CInstFrameDll(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstFrameDll() override;

    CString GetName() override { return "Frame DLL"; }
    CString GetDescription() override { return "Passes audio frames through a function of a library of your own"; }
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    bool HasError() override { return m_switchedOff; }
    void L2R_TriggerId(int id, short index) override;
    void T_Event(CTimedEventBase* event, short index) override;

private:
    using FrameFunction = void (*)(int count, float* samples, int parameterCount, float* parameters);

    // With m_mutex held: the function of the path and name, loading the
    // library on first use; a library of an earlier path is freed.
    FrameFunction FindFunction();
    void Process();

    RubyValue m_frame = kRubyNil;    // the Frame sent on, kept from the collector
    std::vector<float> m_samples;    // its samples; reallocated only when the length changes
    std::vector<float> m_parameters; // guarded by m_mutex
    CString m_path;
    CString m_function;
    CMutex m_mutex;
    CString m_loadedPath;        // the library m_library was loaded from
    HMODULE m_library = nullptr; // ours: freed when the path changes and with the component
    bool m_switchedOff = false;
};
