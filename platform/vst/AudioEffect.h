#pragma once

// Base of a VST 2 plug-in, version 1 part: owns the AEffect record the host
// sees, turns the host's calls through it into virtual operations with the
// standard default behaviour, and wraps the version 1 host calls.
//
// No C++ exception reaches the host: the record's entries catch everything,
// answer 0 from the dispatcher and silence from processReplacing.

#include "platform/vst/AEffect.h"

#include <cstddef>
#include <memory>

class AEffEditor;

// Copies src into a host buffer of limit bytes, terminating zero included.
void VstCopyText(char* dst, const char* src, std::size_t limit);

class AudioEffect {
public:
    // Both counts go to the AEffect record as they are.
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // The host's dispatcher call. Opcodes below effProcessEvents are answered
    // here, one table row each; unknown opcodes answer 0. effClose calls
    // close() and then deletes this object. A derived class may override to
    // wrap the call (for example to run it on another thread) and must then
    // forward to its base's dispatcher.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // --- Operations the dispatcher reaches ---------------------------------
    virtual void open() {}
    virtual void close() {}
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgramName(char* /*name*/) {}
    virtual void getProgramName(char* name) { *name = 0; }
    virtual void getParameterLabel(VstInt32 /*index*/, char* label) { *label = 0; }
    virtual void getParameterDisplay(VstInt32 /*index*/, char* text) { *text = 0; }
    virtual void getParameterName(VstInt32 /*index*/, char* text) { *text = 0; }
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(VstInt32 size) { blockSize = size; }
    virtual void suspend() {}
    virtual void resume() {}
    // *data stays the plug-in's until the next call; the result is its size.
    virtual VstInt32 getChunk(void** /*data*/, bool /*isPreset*/) { return 0; }
    virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/) { return 0; }

    // --- Operations the record's other entries reach ------------------------
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }
    // Adds to the output buffers (the accumulating form older hosts call).
    virtual void process(float** /*inputs*/, float** /*outputs*/, VstInt32 /*sampleFrames*/) {}
    // Overwrites the output buffers.
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;

    // --- Set-up -------------------------------------------------------------
    virtual void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    virtual void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    virtual void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    virtual void canProcessReplacing(bool state = true);
    virtual void programsAreChunks(bool state = true);
    virtual void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }

    // Takes ownership of the editor (null deletes the current one) and tells
    // the host through the record's flags whether there is one.
    virtual void setEditor(AEffEditor* newEditor);
    virtual AEffEditor* getEditor() { return editor.get(); }

    AEffect* getAeffect() { return &cEffect; }
    float getSampleRate() const { return sampleRate; }
    VstInt32 getBlockSize() const { return blockSize; }

    // --- Calls to the host; without a host they answer 0 -----------------
    // The host's VST version; 1 for a host that answers 0.
    virtual VstInt32 getMasterVersion();
    // setParameter, then tells the host that the user changed the parameter.
    virtual void setParameterAutomated(VstInt32 index, float value);

protected:
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    audioMasterCallback audioMaster;
    std::unique_ptr<AEffEditor> editor;
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;
    AEffect cEffect;
};
