/*
 * Routes what ALSA and JACK would print themselves into one bounded list guarded by a mutex. The
 * two callbacks turn a report into a single text and hand it to Keep, which tags it with its
 * source, prints it if asked and stores it. Name and shown are set before the callbacks are
 * installed, since a report can arrive at once and on another thread.
 */
#include "platform/AudioLibraryMessages.h"

#include "platform/DynamicLibrary.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

namespace {

constexpr std::size_t kKept = 200;

struct Capture {
    std::mutex mutex;
    std::deque<std::string> kept;
    std::string name;
    bool shown = false;
};

Capture& TheCapture()
{
    static Capture* capture = new Capture; // never destroyed: libraries may report while the process exits
    return *capture;
}

// Printing happens under the lock, so name and shown belong together and the lines of two threads
// appear in the order in which they are stored.
void Keep(const char* source, const std::string& text)
{
    Capture& capture = TheCapture();
    std::lock_guard<std::mutex> guard(capture.mutex);
    const std::string line = std::string("[") + source + "] " + text;
    if (capture.shown)
        std::fprintf(stderr, "%s: %s\n", capture.name.c_str(), line.c_str());
    capture.kept.push_back(line);
    if (capture.kept.size() > kKept)
        capture.kept.pop_front();
}

void AlsaMessage(const char* file, int line, const char* function, int error, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    // Cuts a longer message at 511 bytes plus the terminating zero.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string said = text;
    if (error != 0)
        said += std::string(": ") + snd_strerror(error);
    Keep("alsa",
         said + " (" + (file ? file : "?") + ":" + std::to_string(line) + " " + (function ? function : "?") + ")");
}

void JackMessage(const char* text)
{
    Keep("jack", text ? text : "");
}

} // namespace

void CaptureAudioLibraryMessages(const char* name, bool shown)
{
    {
        // This block ends, and frees the mutex, before anything is installed or loaded: a message
        // reported during those calls reaches Keep, which locks the same non-recursive mutex.
        Capture& capture = TheCapture();
        std::lock_guard<std::mutex> guard(capture.mutex);
        capture.name = name;
        capture.shown = shown;
    }
    snd_lib_error_set_handler(AlsaMessage);
    // The same library instance serves every JACK client of the process:
    // the driver's and the one the device list opens.
    if (HMODULE jack = LoadLibraryA("libjack.so.0")) {
        void (*setError)(void (*)(const char*)) = nullptr;
        void (*setInfo)(void (*)(const char*)) = nullptr;
        if (ResolveProc(jack, "jack_set_error_function", setError))
            setError(JackMessage);
        if (ResolveProc(jack, "jack_set_info_function", setInfo))
            setInfo(JackMessage);
    }
}

std::vector<std::string> GetAudioLibraryMessages()
{
    Capture& capture = TheCapture();
    std::lock_guard<std::mutex> guard(capture.mutex);
    return std::vector<std::string>(capture.kept.begin(), capture.kept.end());
}
