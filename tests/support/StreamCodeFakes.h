/*
 * Lets a test compile and link stream code against state held in memory. The code under test asks
 * FakeStreamEngine for transport, sample rate and end points, and FakeCodeTemplates for assembled
 * code. A test sets public fields to choose the answers and reads others to see which calls came
 * in. Both fakes install themselves in their constructors and withdraw in their destructors, so
 * they must exist before the code that looks them up runs, and the template source must outlive
 * the use of the code pointers it returns.
 */
#pragma once

// Stand-ins for the engine's stream side, the template cache and a voice
// source in stream code tests: a fake engine with settable transport and end
// points, a voice source that records finished voices, and a template source
// that compiles with the assembler and supplies float link snippets and the
// prologue, epilogue, voice prologue and probe snippets.

#include "asm/AsmCode.h"
#include "asm/BuiltinSnippets.h"
#include "asm/CAsmCompiler.h"
#include "asm/StreamCodeTemplates.h"
#include "model/ModelEngine.h"
#include "sound/InstVoicesToPoly.h"
#include "sound/StreamEngine.h"
#include "sound/Voices.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace qmtest {

class FakeStreamEngine : public IStreamEngine {
public:
    explicit FakeStreamEngine(IModelEngine* engine) : m_engine(engine) { RegisterStreamEngine(engine, this); }
    ~FakeStreamEngine() { RegisterStreamEngine(m_engine, nullptr); }
    // The registration holds this object's address. A copy would not be registered itself, yet its
    // destructor would withdraw the original.
    FakeStreamEngine(const FakeStreamEngine&) = delete;
    FakeStreamEngine& operator=(const FakeStreamEngine&) = delete;

    int GetCompileGeneration() override { return generation; }
    CMonoSoundProcess* GetActiveSoundProcess() override { return activeProcess; }
    float GetSampleRate() override { return sampleRate; }
    bool IsCompilingPolyProcess() override { return compilingPoly; }
    void SetCompilingPolyProcess(bool compiling) override { compilingPoly = compiling; }
    bool IsAudioRunning() override { return audioRunning; }
    int GetActiveOutputSampleIndex() override { return sampleIndex; }
    // Nothing is relinked here: the requested generations are kept in call order, repeats
    // included.
    void RelinkMainRoutine(int generation) override { mainRelinks.push_back(generation); }
    void InvalidateMainRoutine() override { ++invalidations; }
    void RegisterVoicesToPoly(CInstVoicesToPoly* voices) override { voicesToPoly.insert(voices); }
    void UnregisterVoicesToPoly(CInstVoicesToPoly* voices) override { voicesToPoly.erase(voices); }
    void UpdateVoiceConstants() override
    {
        // The set is walked in place, so UpdateConstants must not unregister its own component:
        // erasing the current element would invalidate the loop's iterator. The order follows
        // pointer values and can differ between runs.
        for (CInstVoicesToPoly* voices : voicesToPoly)
            voices->UpdateConstants();
    }
    // Written down; a registered voices-to-poly component also takes it.
    void CopyValueIntoVoices(CInst* voicesToPoly, int offset, float value) override
    {
        // The parameter hides the member set of the same name, which is not consulted. The entry
        // is stored before the callback runs, so a callback that reads voiceValues already finds
        // it.
        voiceValues.push_back({voicesToPoly, offset, value});
        if (copyIntoVoices)
            copyIntoVoices(voicesToPoly, offset, value);
    }
    DWORD GetCodeSizeLimit() override { return codeSizeLimit; }
    bool IsHostPlaying() override { return playing; }
    int GetFramePosition() override { return framePosition; }
    void SetFramePosition(int position) override { framePosition = position; }
    double GetQuarterNotesPerSample() override { return quarterNotesPerSample; }
    bool IsChangeInProgress() override { return changing; }
    // Returns a copy, so a caller can register or unregister end points while walking the result.
    std::vector<IStreamEndPoint*> GetStreamEndPoints() override { return endPoints; }
    void RegisterStreamEndPoint(IStreamEndPoint* endPoint) override
    {
        // A repeated registration keeps the first position and adds no second entry.
        if (std::find(endPoints.begin(), endPoints.end(), endPoint) == endPoints.end())
            endPoints.push_back(endPoint);
    }
    void UnregisterStreamEndPoint(IStreamEndPoint* endPoint) override
    {
        endPoints.erase(std::remove(endPoints.begin(), endPoints.end(), endPoint), endPoints.end());
    }
    void OnMainSoundProcessChanged(CMonoSoundProcess* process) override { mainProcesses.push_back(process); }
    void SetVstInput(CInstStreamVstInput* input) override { vstInput = input; }
    void ForgetVstInput(CInstStreamVstInput* input) override
    {
        // Only the current input can clear the field. If A is set, then B, a late forget from A
        // leaves B in place.
        if (vstInput == input)
            vstInput = nullptr;
    }
    void SetVstOutput(CInstStreamVstOutput* output) override { vstOutput = output; }
    void ForgetVstOutput(CInstStreamVstOutput* output) override
    {
        if (vstOutput == output)
            vstOutput = nullptr;
    }

    int generation = 1000;
    CMonoSoundProcess* activeProcess = nullptr;
    bool audioRunning = true;
    int sampleIndex = 0;
    std::vector<int> mainRelinks;
    int invalidations = 0;
    std::set<CInstVoicesToPoly*> voicesToPoly;
    // May stay empty; CopyValueIntoVoices then only records, since calling an empty std::function
    // would throw.
    std::function<void(CInst*, int, float)> copyIntoVoices;
    float sampleRate = 48000.0f;
    bool compilingPoly = false;
    DWORD codeSizeLimit = 500000;
    bool playing = false;
    int framePosition = 0;
    double quarterNotesPerSample = 0.0;
    bool changing = false;
    std::vector<IStreamEndPoint*> endPoints;
    std::vector<CMonoSoundProcess*> mainProcesses;
    struct VoiceValue {
        CInst* voicesToPoly;
        int offset;
        float value;
    };
    std::vector<VoiceValue> voiceValues;
    CInstStreamVstInput* vstInput = nullptr;
    CInstStreamVstOutput* vstOutput = nullptr;

private:
    IModelEngine* m_engine;
};

// A voice source that writes down which of its voices finished.
class CRecordingVoices : public IVoices {
public:
    // Kept in order and with duplicates, so a voice reported twice shows up twice.
    void VoiceFinished(DWORD voiceId) override { finished.push_back(voiceId); }
    std::vector<DWORD> finished;
};

class FakeCodeTemplates : public IStreamCodeTemplates {
public:
    FakeCodeTemplates()
    {
        // Float links only: load, merge and store of float into float.
        AddLink(10, "movaps xmm0,io;");
        AddLink(20, "addps xmm0,io;");
        AddLink(30, "movaps io,xmm0;");
        m_snippets[0] = Bytes({0x55, 0x8B, 0xEA});
        m_snippets[1] = Bytes({0x5D, 0xC3});
        // Assembled from the built-in text, whereas the other three snippets are emitted byte by
        // byte.
        m_snippets[2] = CAsmCompiler::Compile(GetBuiltinSnippetText(2), CAsmCode::kTargetX86);
        m_snippets[3] = Bytes({0x90}); // stands for the probe
        // Installed last, when the link and snippet maps are already filled.
        SetStreamCodeTemplates(this);
    }
    // Runs before the maps are destroyed, so the source is withdrawn while its code still exists.
    ~FakeCodeTemplates() { SetStreamCodeTemplates(nullptr); }
    FakeCodeTemplates(const FakeCodeTemplates&) = delete;
    FakeCodeTemplates& operator=(const FakeCodeTemplates&) = delete;

    const CAsmCode* FindCodeTemplate(const CString& key) override
    {
        // A miss returns null and compiles nothing, leaving the compile count unchanged.
        auto found = m_cache.find(std::string(key.GetString()));
        return found == m_cache.end() ? nullptr : found->second.get();
    }
    const CAsmCode* CompileCodeTemplate(const CString& key, const CString& source) override
    {
        ++compiles;
        // Compiling a key again replaces its code and frees the old one, so pointers returned
        // earlier for that key dangle. Two calls with the same key leave compiles at 2 and one
        // cache entry. Other keys' pointers stay valid.
        auto& slot = m_cache[std::string(key.GetString())];
        slot = CAsmCompiler::Compile(source, CAsmCode::kTargetX86);
        return slot.get();
    }
    const CAsmCode* GetLinkCode(int number) override
    {
        // Only 10, 20 and 30 are present; a request for 40, say, gets null.
        auto found = m_links.find(number);
        return found == m_links.end() ? nullptr : found->second.get();
    }
    const CAsmCode* GetBuiltinSnippet(int n) override
    {
        auto found = m_snippets.find(n);
        return found == m_snippets.end() ? nullptr : found->second.get();
    }

    // Counts CompileCodeTemplate calls only, not the constructor's own assembling, so it starts at
    // 0 for a test.
    int compiles = 0;

private:
    void AddLink(int number, const char* text) { m_links[number] = CAsmCompiler::Compile(text, CAsmCode::kTargetX86); }
    static std::unique_ptr<CAsmCode> Bytes(std::initializer_list<BYTE> bytes)
    {
        auto code = std::make_unique<CAsmCode>();
        // Selected before the first byte is emitted; stage 1 is also the one CodeRunner measures
        // and copies.
        code->SetStage(1);
        for (BYTE b : bytes)
            code->EmitByte(b);
        return code;
    }

    std::map<std::string, std::unique_ptr<CAsmCode>> m_cache;
    std::map<int, std::unique_ptr<CAsmCode>> m_links;
    std::map<int, std::unique_ptr<CAsmCode>> m_snippets;
};

} // namespace qmtest
