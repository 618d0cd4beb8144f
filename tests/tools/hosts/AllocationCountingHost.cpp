// A VST 2 host that counts the allocator calls a plug-in makes on the audio
// thread: it loads PLUGIN, opens it at 44.1 kHz with 512-sample blocks and,
// on a thread of its own, plays chords that change every quarter second for
// SECONDS seconds (a different chord each time, with the sustain pedal held
// over some changes), and counts every malloc, calloc, realloc, aligned
// allocation and free made inside processReplacing and effProcessEvents on
// that thread. It prints
//
//   ALLOCATIONS BLOCKS PEAK FIRST
//
// (the calls counted once the plug-in runs, that is after its first block,
// the blocks rendered, the largest absolute sample, and the calls of the
// first block, where the thread's own storage is set up) and
// writes the left channel's samples as raw floats to OUT when one is given.
// With QM_ALLOCATION_TRACE set it prints the call stack of the first ten
// counted calls to standard error.
//
// The allocator functions are replaced in this program, which the dynamic
// linker binds every library's calls to; each forwards to the C library's
// own entry points.
//
// usage: qm_allocation_counting_host PLUGIN SECONDS [OUT]

#include "tests/tools/hosts/LoadedPlugin.h"

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace {

// Set on the audio thread while it is inside the plug-in's block or event
// call; the counting hooks read only this thread's flag.
thread_local bool t_counting = false;
std::atomic<long> g_calls{0};
long g_firstBlockCalls = 0;
std::atomic<int> g_traced{0};
bool g_trace = false;

void Count()
{
    if (!t_counting)
        return;
    ++g_calls;
    if (g_trace && g_traced.fetch_add(1) < 10) {
        t_counting = false;
        void* frames[48];
        const int n = backtrace(frames, 48);
        static const char kLine[] = "---- allocator call on the audio thread\n";
        (void)!write(2, kLine, sizeof kLine - 1);
        backtrace_symbols_fd(frames, n, 2);
        t_counting = true;
    }
}

struct Counting {
    Counting() { t_counting = true; }
    ~Counting() { t_counting = false; }
};

constexpr float kRate = 44100.0f;
constexpr VstInt32 kBlock = 512;
constexpr int kSamplesPerChord = 11025; // a quarter second
constexpr int kMaxNotes = 8;

VstTimeInfo g_time{};

VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetTime:
        return reinterpret_cast<VstIntPtr>(&g_time);
    case audioMasterGetSampleRate:
        return static_cast<VstIntPtr>(kRate);
    case audioMasterGetBlockSize:
        return kBlock;
    case audioMasterGetCurrentProcessLevel:
        return 2; // the real-time thread
    default:
        return 0;
    }
}

// One chord change: the note offs of the chord before, the pedal, the new
// chord's note ons, all at one offset in the block.
struct Change {
    static constexpr int kMaxEvents = 2 * kMaxNotes + 1;
    // The host's event list: VstEvents with room for kMaxEvents pointers.
    struct List {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[kMaxEvents];
    };
    VstMidiEvent events[kMaxEvents];
    List list{};
    int count = 0;

    void Add(VstInt32 offset, int status, int data1, int data2)
    {
        VstMidiEvent& e = events[count];
        e = VstMidiEvent{};
        e.type = kVstMidiType;
        e.byteSize = sizeof e;
        e.deltaFrames = offset;
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(data1);
        e.midiData[2] = static_cast<char>(data2);
        list.events[count] = reinterpret_cast<VstEvent*>(&e);
        list.numEvents = ++count;
    }
    VstEvents* Events() { return reinterpret_cast<VstEvents*>(&list); }
};

// The chord of change n: three to five notes from a root that walks the
// keyboard, each a different voicing from the one before.
int ChordOf(int n, int* notes)
{
    static const int kShapes[][5] = {{0, 4, 7}, {0, 3, 7, 10}, {0, 5, 9, 14, 16}, {0, 4, 7, 11}, {0, 3, 8}};
    static const int kSizes[] = {3, 4, 5, 4, 3};
    const int shape = n % 5;
    const int root = 36 + (n * 7) % 36;
    for (int i = 0; i < kSizes[shape]; ++i)
        notes[i] = root + kShapes[shape][i];
    return kSizes[shape];
}

} // namespace

extern "C" {

void* malloc(std::size_t size)
{
    Count();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    Count();
    return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size)
{
    Count();
    return __libc_realloc(p, size);
}

void free(void* p)
{
    if (p != nullptr)
        Count();
    __libc_free(p);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    Count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    Count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    Count();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr)
        return 12; // ENOMEM
    *out = p;
    return 0;
}

void* valloc(std::size_t size)
{
    Count();
    return __libc_memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size);
}

} // extern "C"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PLUGIN SECONDS [OUT]\n", argv[0]);
        return 2;
    }
    g_trace = std::getenv("QM_ALLOCATION_TRACE") != nullptr;
    if (g_trace) {
        void* frames[4];
        backtrace(frames, 4); // loads the unwinder before anything is counted
    }
    AEffect* effect = LoadPlugin(argv[1], &Host);
    if (effect == nullptr)
        return 1;
    const auto dispatch = [&](VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                              float opt = 0.0f) { return effect->dispatcher(effect, opcode, index, value, ptr, opt); };
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, kRate);
    dispatch(effSetBlockSize, 0, kBlock);
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);

    const long total = std::lround(std::atof(argv[2]) * kRate);
    const long blocks = (total + kBlock - 1) / kBlock;
    std::vector<float> left(static_cast<std::size_t>(blocks * kBlock));
    SBlockBuffers buffers(*effect, kBlock);
    std::vector<Change> changes(static_cast<std::size_t>(total / kSamplesPerChord + 2));
    float peak = 0.0f;

    std::thread audio([&] {
        int held[kMaxNotes];
        int heldCount = 0;
        bool pedal = false;
        for (long block = 0; block < blocks; ++block) {
            const long first = block * kBlock;
            g_time.samplePos = static_cast<double>(first);
            g_time.sampleRate = kRate;
            g_time.tempo = 120.0;
            g_time.ppqPos = static_cast<double>(first) / kRate * 2.0;
            g_time.timeSigNumerator = 4;
            g_time.timeSigDenominator = 4;
            g_time.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | (block == 0 ? 1 : 0);
            // The change that falls in this block, made before the call.
            const long n = (first + kBlock - 1) / kSamplesPerChord;
            const long at = n * kSamplesPerChord;
            Change* change = nullptr;
            if (at >= first && at < first + kBlock) {
                change = &changes[static_cast<std::size_t>(n)];
                const auto offset = static_cast<VstInt32>(at - first);
                for (int i = 0; i < heldCount; ++i)
                    change->Add(offset, 0x80, held[i], 64);
                // The pedal is down over changes 8k + 5 to 8k + 7.
                const bool down = n % 8 >= 5;
                if (down != pedal)
                    change->Add(offset, 0xB0, 64, down ? 127 : 0);
                pedal = down;
                heldCount = ChordOf(static_cast<int>(n), held);
                for (int i = 0; i < heldCount; ++i)
                    change->Add(offset, 0x90, held[i], 60 + 10 * i);
            }
            VstEvents* events = change ? change->Events() : nullptr;
            {
                Counting counting;
                if (events)
                    effect->dispatcher(effect, effProcessEvents, 0, 0, events, 0.0f);
                effect->processReplacing(effect, buffers.inputList.data(), buffers.outputList.data(), kBlock);
            }
            if (block == 0)
                g_firstBlockCalls = g_calls.exchange(0);
            std::copy(buffers.outputs[0].begin(), buffers.outputs[0].end(), left.begin() + first);
            for (float s : buffers.outputs[0])
                peak = std::max(peak, std::fabs(s));
        }
    });
    audio.join();

    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
    std::printf("%ld %ld %g %ld\n", g_calls.load(), blocks, static_cast<double>(peak), g_firstBlockCalls);
    if (argc > 3) {
        FILE* out = std::fopen(argv[3], "wb");
        if (out == nullptr || std::fwrite(left.data(), sizeof(float), static_cast<std::size_t>(total), out)
                                  != static_cast<std::size_t>(total)) {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 1;
        }
        std::fclose(out);
    }
    return 0;
}
