// A minimal VST 2 effect that leaks on purpose, to show that the leak check
// sees each kind of leak: every instance leaves behind what the environment
// variable QM_TEST_LEAK names when it is made:
//   heap        a 64-byte block from malloc
//   mapping     a 64 KiB anonymous mapping
//   thread      a thread that never ends
//   descriptor  an open file descriptor
//   (anything else, or unset) nothing
// The library is linked not to be unloaded, so a leaked thread never runs
// in unmapped code.

#include "platform/vst/AEffect.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

void* volatile g_lastLeak = nullptr; // keeps the compiler from dropping the leak

void* Sleeper(void*)
{
    for (;;)
        pause();
    return nullptr;
}

void Leak()
{
    const char* kind = std::getenv("QM_TEST_LEAK");
    if (kind == nullptr)
        return;
    if (std::strcmp(kind, "heap") == 0) {
        g_lastLeak = std::malloc(64);
    } else if (std::strcmp(kind, "mapping") == 0) {
        void* page = mmap(nullptr, 64 * 1024, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page != MAP_FAILED) {
            static_cast<char*>(page)[0] = 1;
            g_lastLeak = page;
        }
    } else if (std::strcmp(kind, "thread") == 0) {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, Sleeper, nullptr) == 0)
            pthread_detach(thread);
    } else if (std::strcmp(kind, "descriptor") == 0) {
        g_lastLeak = reinterpret_cast<void*>(static_cast<long>(open("/dev/null", O_RDONLY | O_CLOEXEC)));
    }
}

VstIntPtr Dispatcher(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    if (opcode == effClose)
        delete effect;
    return opcode == effGetVstVersion ? 2400 : 0;
}

void ProcessReplacing(AEffect*, float**, float** outputs, VstInt32 frames)
{
    if (outputs != nullptr && outputs[0] != nullptr)
        std::memset(outputs[0], 0, sizeof(float) * static_cast<std::size_t>(frames));
}

void SetParameter(AEffect*, VstInt32, float) {}
float GetParameter(AEffect*, VstInt32)
{
    return 0.0f;
}

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    Leak();
    auto* effect = new AEffect{};
    effect->magic = kEffectMagic;
    effect->dispatcher = Dispatcher;
    effect->setParameter = SetParameter;
    effect->getParameter = GetParameter;
    effect->process = ProcessReplacing; // adding silence: the same zero fill will do here
    effect->processReplacing = ProcessReplacing;
    effect->numOutputs = 1;
    effect->uniqueID = VstFourCC('l', 'e', 'a', 'k');
    effect->flags = effFlagsCanReplacing;
    return effect;
}
