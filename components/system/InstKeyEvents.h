#pragma once

// CInstKeyDown (210) and CInstKeyUp (211): the computer keys pressed or
// released while the schematic window has the keyboard focus. While the
// Boolean on input 0 is true the component is on its engine's key-down
// (or key-up) list; each key message stores the window's virtual-key code,
// repeat count and flags for outputs 0, 1 and 2 and fires the three with
// one new run-time id. The enable input is read after loading and on every
// trigger.

#include "engine/KeyListener.h"
#include "model/Inst.h"

class CSynth;

class CInstKeyEvent : public CInst, public IKeyListener {
public:
    ~CInstKeyEvent() override;

    void Initialise() override;
    // Any input: the enable input is read again.
    void L2R_TriggerId(int id, short index) override;
    int R2L_GetInt(int id, short index) override;

    // One key message: the values are kept and the outputs fire.
    void OnKeyEvent(UINT keyCode, UINT repeatCount, UINT flags);
    bool IsEnabled() const { return m_enabled; }

protected:
    enum class Kind { Down, Up };
    CInstKeyEvent(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, Kind kind);

private:
    // Joins or leaves the engine's list for this kind of key message.
    void Listen(CSynth& synth, bool on);

    Kind m_kind;
    bool m_enabled = false;
    int m_keyCode = 0;
    int m_repeatCount = 0;
    int m_flags = 0;
};

class CInstKeyDown : public CInstKeyEvent {
public:
    static constexpr short kTypeId = 210;
    CInstKeyDown(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Key Down"; }
    CString GetDescription() override { return "The computer key pressed in the schematic window"; }
    void OnKeyDown(UINT keyCode, UINT repeatCount, UINT flags) override { OnKeyEvent(keyCode, repeatCount, flags); }
};

class CInstKeyUp : public CInstKeyEvent {
public:
    static constexpr short kTypeId = 211;
    CInstKeyUp(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Key Up"; }
    CString GetDescription() override { return "The computer key released in the schematic window"; }
    void OnKeyUp(UINT keyCode, UINT repeatCount, UINT flags) override { OnKeyEvent(keyCode, repeatCount, flags); }
};
