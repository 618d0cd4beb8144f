#pragma once

// The host's transport as streams: tempo, time signature, song position
// (PPQ), bar start and playing state, and the frame position of the main
// sound process. None of them computes anything per sample: the code reads
// a value that the engine keeps up to date through a fixed address and
// copies it into the four lanes of its output. The float classes read the
// float copy of the playback values, the Double classes the double copy;
// the playing state is a mask (all bits set while the host plays).

#include "sound/EngineListeners.h"
#include "sound/InstStreamBase.h"

#include <initializer_list>
#include <utility>

// What the readers share: the template of the class's key, taken from the
// cache or built, with each __const symbol bound to its address on the
// component's own clone.
class CInstStreamHostValue : public CInstStreamBase {
public:
    using Binding = std::pair<const char*, const void*>;

protected:
    CInstStreamHostValue(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, const char* key,
                         const char* text, std::initializer_list<Binding> bindings);
    void Bind(std::initializer_list<Binding> bindings);
};

// The template texts, by precision.
namespace TransportTemplates {
extern const char* const kFloatValue;
extern const char* const kDoubleValue;
extern const char* const kFloatSignature;
extern const char* const kDoubleSignature;
extern const char* const kFloatFramePosition;
extern const char* const kDoubleFramePosition;
} // namespace TransportTemplates

#define QM_HOST_VALUE_CLASS(Class, Id, Name, Description)                                                              \
    class Class : public CInstStreamHostValue {                                                                        \
    public:                                                                                                            \
        static constexpr short kTypeId = Id;                                                                           \
        Class(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);                                  \
        CString GetName() override { return Name; }                                                                    \
        CString GetDescription() override { return Description; }                                                      \
    };

QM_HOST_VALUE_CLASS(CInstStreamTempo, 470, "Tempo", "The host's tempo in beats per minute")
QM_HOST_VALUE_CLASS(CInstStreamTempoDouble, 1156, "Tempo (Double)", "The host's tempo in beats per minute")
QM_HOST_VALUE_CLASS(CInstStreamTimeSignature, 469, "Time Signature", "The host's time signature")
QM_HOST_VALUE_CLASS(CInstStreamTimeSignatureDouble, 1155, "Time Signature (Double)", "The host's time signature")
QM_HOST_VALUE_CLASS(CInstStreamBarStartPos, 468, "Bar Start", "The start of the current bar in quarter notes")
QM_HOST_VALUE_CLASS(CInstStreamBarStartPosDouble, 1154, "Bar Start (Double)",
                    "The start of the current bar in quarter notes")
QM_HOST_VALUE_CLASS(CInstStreamIsPlaying, 1142, "Is Playing", "True while the host's transport plays")
#undef QM_HOST_VALUE_CLASS

// The song position in quarter notes, advanced every sample while the host
// plays. Both precisions stay registered with their parent module while
// their links are attached.
class CInstStreamPPQPosBase : public CInstStreamHostValue {
public:
    ~CInstStreamPPQPosBase() override;
    void AttachLinks() override;
    void DetachLinks() override;

protected:
    CInstStreamPPQPosBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, const char* key,
                          const char* text, const void* address);
};

class CInstStreamPPQPos : public CInstStreamPPQPosBase {
public:
    static constexpr short kTypeId = 467;
    CInstStreamPPQPos(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Song Position"; }
    CString GetDescription() override { return "The host's song position in quarter notes"; }
};

class CInstStreamPPQPosDouble : public CInstStreamPPQPosBase {
public:
    static constexpr short kTypeId = 1153;
    CInstStreamPPQPosDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Song Position (Double)"; }
    CString GetDescription() override { return "The host's song position in quarter notes"; }
};

// The frame position of the main sound process of the component's engine
// (lane 0 of its frame-position cell), 0 without one. Each component keeps
// its own pointer to that cell, which the code reads and then follows, so
// neither removing another component nor another engine's process moves
// it. The Double class widens the same float: integers are exact up to
// 16,777,216 samples.
class CInstStreamSamplePosBase : public CInstStreamHostValue, public IMainSoundProcessListener {
public:
    ~CInstStreamSamplePosBase() override;
    void OnInserted() override;
    void OnRemoved() override;
    void OnMainSoundProcessChanged() override { UpdateFramePosAddress(); }

    // Points at the active main process's frame position, or at a zero.
    void UpdateFramePosAddress();
    const float* GetFramePosAddress() const { return m_framePosAddress; }

protected:
    CInstStreamSamplePosBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, const char* key,
                             const char* text);

private:
    void SetFramePosAddress(const float* address);

    const float* m_framePosAddress; // read by the code
};

class CInstStreamSamplePos : public CInstStreamSamplePosBase {
public:
    static constexpr short kTypeId = 180;
    CInstStreamSamplePos(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Sample Position"; }
    CString GetDescription() override { return "The frame position of the main sound process"; }
};

class CInstStreamSamplePosDouble : public CInstStreamSamplePosBase {
public:
    static constexpr short kTypeId = 1152;
    CInstStreamSamplePosDouble(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Sample Position (Double)"; }
    CString GetDescription() override { return "The frame position of the main sound process"; }
};
