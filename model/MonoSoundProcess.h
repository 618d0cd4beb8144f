#pragma once

// The sound process of the active audio output: its data block together
// with the code objects whose variables live in it and the output
// connectors that write values into it. The routines themselves belong to
// the audio output (sound/AudioOutputProcessing.h). It lives with the
// component model because the connectors' part in stream code writes into
// it, and every component's data initialisation is handed it.

#include "asm/AsmCode.h"
#include "asm/SoundProcessData.h"
#include "model/AttachedCodeSet.h"
#include "model/RemoveListener.h"

#include <vector>

class IModelEngine;

class CMonoSoundProcess : public IAsmCodeProcess {
public:
    // Allocates the block (at least the fixed layout), with gate and trigger
    // lanes 0 and the global-id lanes all bits set. The engine is borrowed.
    CMonoSoundProcess(IModelEngine* engine, int size);
    virtual ~CMonoSoundProcess();
    CMonoSoundProcess(const CMonoSoundProcess&) = delete;
    CMonoSoundProcess& operator=(const CMonoSoundProcess&) = delete;

    CSoundProcessData& GetData() { return m_data; }
    const CSoundProcessData& GetData() const { return m_data; }

    // IAsmCodeProcess: attaching is paired by CAsmCode::AttachProcess,
    // detaching calls nothing back; a variable initialises its lanes here.
    void AttachCode(CAsmCode* code) override;
    void DetachCode(CAsmCode* code) override;
    void InitVariable(int runtimeId, CVar& variable) override;
    bool HasCode(const CAsmCode* code) const;

    void AddRemoveListener(IRemoveListener<CMonoSoundProcess>* listener);
    // A listener that goes before the process takes itself out.
    void RemoveRemoveListener(IRemoveListener<CMonoSoundProcess>* listener);

    // Tells the remove listeners (unless the engine is closing) and
    // forgets them, then detaches every code object.
    void DetachAll();

private:
    IModelEngine* m_engine; // borrowed; may be null
    CSoundProcessData m_data{false};
    std::vector<IRemoveListener<CMonoSoundProcess>*> m_removeListeners; // borrowed, each once
    CAttachedCodeSet m_attachedCode;                                    // borrowed
};
