// A MIDI file as qmhost render --midi reads it.

#include "fuzz/FuzzTargets.h"
#include "tools/qmhost/HostError.h"
#include "tools/qmhost/MidiFile.h"

#include <glib.h>

namespace {

// libsmf reports what it makes of a damaged file through GLib's log; the
// fuzzer's own output is what counts.
void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

} // namespace

void FuzzMidiFile(const std::uint8_t* data, std::size_t size)
{
    static const guint handler = g_log_set_handler(
        "libsmf", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION), Quiet,
        nullptr);
    (void)handler;
    try {
        CMidiFile::Parse(data, size, "input");
    } catch (const CHostError&) {
    }
}
