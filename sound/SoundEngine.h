#pragma once

// ISoundEngine: the engine as a sound component reaches it from its model
// engine (CInst::GetEngine) through SoundEngineOf: the engine's stream side
// and listener side, and the engine services that sound components share
// (redrawing the view, what code components keep and report). The audio
// drivers and MIDI are reached through interfaces of their own
// (devices/AudioDriverEngine.h, midi/MidiEngine.h).
//
// The engine (CSynth) implements it; the model's stand-in engines do not,
// and a component then does without, as it does without an engine.

#include "platform/Geometry.h"
#include "platform/Handles.h"

class CInst;
class CMultiLineStateData;
class IEngineListeners;
class IModelEngine;
class IStreamEngine;

class ISoundEngine {
public:
    // What stream code generation asks of the engine; GetStreamEngine
    // answers a test's stand-in instead where one is registered.
    virtual IStreamEngine& GetStreamSide() = 0;
    // Where the engine's listeners register (EngineListeners.h).
    virtual IEngineListeners& GetListenerSide() = 0;

    // Redraws at once, on the GUI thread: the component (or the rectangle of
    // it, in window pixels before scrolling), else the whole view; then the
    // navigator as the flags and "Navigator Updates" ask. Other threads, and
    // a GUI thread that holds EngineMutex, queue the redraw instead.
    virtual void InvalidateView(CInst* component = nullptr, bool useRect = false, RECT rect = RECT{},
                                bool navigatorByPreference = false, bool navigatorAll = false) = 0;

    // False while a plug-in is being exported: code components then drop
    // their source texts after compiling them.
    virtual bool KeepsStreamCodeSources() const = 0;
    // A code component rewrote the stage numbers of an old source.
    virtual void SetStageNumbersUpgraded() = 0;
    // "Compile as you type": a code component compiles every state an edit
    // ends with.
    virtual bool CompilesAsYouType() const = 0;
    // An edit of a code component's text ended (editor: the in-place
    // editor's window): the schematic window, where there is one, keeps
    // the two states as a step to undo.
    virtual void RecordCodeEdit(CInst* component, HWND editor, const CMultiLineStateData& before,
                                const CMultiLineStateData& after) = 0;

protected:
    ~ISoundEngine() = default;
};

// The engine behind a model engine; null for null and for the stand-in
// engines of the model's tests.
ISoundEngine* SoundEngineOf(IModelEngine* engine);
