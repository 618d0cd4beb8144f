// A VST 2 host written apart from qmhost, as a plug-in validator or a DAW
// drives an instrument: it loads PLUGIN at 48 kHz, sets every parameter to
// 0.5 and plays a chord that changes every half second (the one before
// released, so that notes start and end all the time) for SECONDS seconds
// in blocks of 256 samples, while it automates the parameters:
//
//   --set INDEX=VALUE@SAMPLE   the parameter takes the value at the sample
//                              (the block is split there, as a host that
//                              automates to the sample does)
//   --random INDEX SEED PERIOD every PERIOD samples the parameter takes a
//                              value drawn uniformly from 0 to 1 by a
//                              generator seeded with SEED
//
// It writes the left channel as raw 32-bit floats to OUT and prints
//
//   peak PEAK
//
// the largest absolute sample of either channel.
//
// With --edit UNTIL it renders nothing: it opens the plug-in's editor in a
// top-level X11 window of its own named "validator host" at the screen's
// corner, pumps the editor's idle calls until the file UNTIL exists, and
// prints each parameter's final value ("parameter INDEX VALUE") and every
// call the plug-in made to tell it of an edit ("begin INDEX", "automate
// INDEX VALUE", "end INDEX"), in order.
//
// usage: qm_validator_host PLUGIN SECONDS OUT [--set ...]... [--random ...]...
//        qm_validator_host PLUGIN SECONDS --edit UNTIL

#include "tests/tools/hosts/LoadedPlugin.h"

#include <X11/Xlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr float kRate = 48000.0f;
constexpr VstInt32 kBlock = 256;
constexpr long kSamplesPerChord = 24000;
constexpr int kChordNotes = 3;

VstTimeInfo g_time{};
std::mutex g_callsLock;
std::vector<std::string> g_calls; // the edits the plug-in told of

void Told(const char* format, VstInt32 index, float value = 0.0f)
{
    char line[64];
    std::snprintf(line, sizeof line, format, index, static_cast<double>(value));
    std::lock_guard<std::mutex> lock(g_callsLock);
    g_calls.emplace_back(line);
}

VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    switch (opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterAutomate: Told("automate %d %.6f", index, opt); return 0;
    case audioMasterBeginEdit: Told("begin %d", index); return 1;
    case audioMasterEndEdit: Told("end %d", index); return 1;
    case audioMasterGetTime: return reinterpret_cast<VstIntPtr>(&g_time);
    case audioMasterGetSampleRate: return static_cast<VstIntPtr>(kRate);
    case audioMasterGetBlockSize: return kBlock;
    case audioMasterGetCurrentProcessLevel: return 2; // the real-time thread
    case audioMasterSizeWindow: return 1;
    default: return 0;
    }
}

// The events of one chord change at one offset: the note offs of the chord
// before, then the new chord's note ons.
struct Change {
    static constexpr int kMaxEvents = 2 * kChordNotes;
    struct List {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[kMaxEvents];
    };
    VstMidiEvent events[kMaxEvents];
    List list{};

    void Add(VstInt32 offset, int status, int note, int velocity)
    {
        VstMidiEvent& e = events[list.numEvents];
        e = VstMidiEvent{};
        e.type = kVstMidiType;
        e.byteSize = sizeof e;
        e.deltaFrames = offset;
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(note);
        e.midiData[2] = static_cast<char>(velocity);
        list.events[list.numEvents++] = reinterpret_cast<VstEvent*>(&e);
    }
};

// Chord n: a major or minor triad from a root that walks two octaves.
void ChordOf(long n, int* notes)
{
    const int root = 43 + static_cast<int>((n * 5) % 24);
    notes[0] = root;
    notes[1] = root + (n % 2 ? 3 : 4);
    notes[2] = root + 7;
}

struct Automation {
    long sample;
    int index;
    float value;
};

bool Exists(const char* path)
{
    struct stat s;
    return stat(path, &s) == 0;
}

int Edit(AEffect* effect, const char* until, double seconds)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    ERect* rect = nullptr;
    effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f);
    const int width = rect ? rect->right - rect->left : 400, height = rect ? rect->bottom - rect->top : 300;
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(std::max(width, 1)),
                            static_cast<unsigned>(std::max(height, 1)), 0, 0, 0);
    XStoreName(display, window, "validator host");
    XMapWindow(display, window);
    XSync(display, False);
    effect->dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(window), 0.0f);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!Exists(until) && std::chrono::steady_clock::now() < end) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    for (VstInt32 i = 0; i < effect->numParams; ++i)
        std::printf("parameter %d %.6f\n", i, static_cast<double>(effect->getParameter(effect, i)));
    std::lock_guard<std::mutex> lock(g_callsLock);
    for (const std::string& call : g_calls)
        std::printf("%s\n", call.c_str());
    return 0;
}

int Render(AEffect* effect, double seconds, const char* outPath, std::vector<Automation> automation)
{
    std::sort(automation.begin(), automation.end(),
              [](const Automation& a, const Automation& b) { return a.sample < b.sample; });
    const long total = std::lround(seconds * kRate);
    std::vector<float> left(static_cast<std::size_t>(total));
    SBlockBuffers buffers(*effect, kBlock);
    float peak = 0.0f;
    int held[kChordNotes] = {};
    bool holding = false;
    std::size_t next = 0;
    for (long at = 0; at < total;) {
        // The parameters that change here, then a run up to the next change,
        // chord change or block end.
        for (; next < automation.size() && automation[next].sample <= at; ++next)
            effect->setParameter(effect, automation[next].index, automation[next].value);
        long length = std::min<long>(kBlock - at % kBlock, total - at);
        if (next < automation.size())
            length = std::min(length, automation[next].sample - at);
        g_time.samplePos = static_cast<double>(at);
        g_time.sampleRate = kRate;
        g_time.tempo = 120.0;
        g_time.flags = kVstTransportPlaying | kVstTempoValid;
        Change change;
        const long chord = (at + kSamplesPerChord - 1) / kSamplesPerChord, chordAt = chord * kSamplesPerChord;
        if (chordAt >= at && chordAt < at + length) {
            const auto offset = static_cast<VstInt32>(chordAt - at);
            for (int i = 0; holding && i < kChordNotes; ++i)
                change.Add(offset, 0x80, held[i], 0);
            ChordOf(chord, held);
            holding = true;
            for (int i = 0; i < kChordNotes; ++i)
                change.Add(offset, 0x90, held[i], 100);
            effect->dispatcher(effect, effProcessEvents, 0, 0, &change.list, 0.0f);
        }
        effect->processReplacing(effect, buffers.inputList.data(), buffers.outputList.data(),
                                 static_cast<VstInt32>(length));
        for (long i = 0; i < length; ++i) {
            left[static_cast<std::size_t>(at + i)] = buffers.outputs[0][static_cast<std::size_t>(i)];
            for (const auto& b : buffers.outputs)
                peak = std::max(peak, std::fabs(b[static_cast<std::size_t>(i)]));
        }
        at += length;
    }
    std::printf("peak %.6f\n", static_cast<double>(peak));
    FILE* out = std::fopen(outPath, "wb");
    const bool written = out != nullptr && std::fwrite(left.data(), sizeof(float), left.size(), out) == left.size();
    if (out != nullptr)
        std::fclose(out);
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}

int Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s PLUGIN SECONDS OUT [--set INDEX=VALUE@SAMPLE]... [--random INDEX SEED PERIOD]...\n"
                 "       %s PLUGIN SECONDS --edit UNTIL\n",
                 program, program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage(argv[0]);
    const double seconds = std::atof(argv[2]);
    const bool edit = std::strcmp(argv[3], "--edit") == 0;
    if (edit && argc != 5)
        return Usage(argv[0]);
    std::vector<Automation> automation;
    for (int a = 4; !edit && a < argc; ++a) {
        if (std::strcmp(argv[a], "--set") == 0 && a + 1 < argc) {
            Automation change{};
            if (std::sscanf(argv[++a], "%d=%f@%ld", &change.index, &change.value, &change.sample) != 3)
                return Usage(argv[0]);
            automation.push_back(change);
        } else if (std::strcmp(argv[a], "--random") == 0 && a + 3 < argc) {
            const int index = std::atoi(argv[a + 1]);
            std::mt19937 generator(static_cast<unsigned>(std::strtoul(argv[a + 2], nullptr, 10)));
            const long period = std::atol(argv[a + 3]);
            a += 3;
            if (period <= 0)
                return Usage(argv[0]);
            for (long at = period; at < std::lround(seconds * kRate); at += period)
                automation.push_back({at, index, static_cast<float>(generator() / 4294967296.0)});
        } else {
            return Usage(argv[0]);
        }
    }

    AEffect* effect = LoadPlugin(argv[1], &Host);
    if (effect == nullptr)
        return 1;
    const auto dispatch = [&](VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                              float opt = 0.0f) { return effect->dispatcher(effect, opcode, index, value, ptr, opt); };
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, kRate);
    dispatch(effSetBlockSize, 0, kBlock);
    int status = 0;
    if (edit) {
        status = Edit(effect, argv[4], seconds);
    } else {
        for (VstInt32 i = 0; i < effect->numParams; ++i)
            effect->setParameter(effect, i, 0.5f);
        dispatch(effMainsChanged, 0, 1);
        dispatch(effStartProcess);
        status = Render(effect, seconds, argv[3], automation);
        dispatch(effStopProcess);
        dispatch(effMainsChanged, 0, 0);
    }
    dispatch(effClose);
    return status;
}
