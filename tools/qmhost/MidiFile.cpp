#include "tools/qmhost/MidiFile.h"

#include "tools/qmhost/HostError.h"

#include <smf.h>

#include <filesystem>
#include <memory>
#include <system_error>

std::vector<CMidiFileEvent> CMidiFile::Read(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw CHostError("cannot read " + path + ": no such file");
    std::unique_ptr<smf_t, decltype(&smf_delete)> smf(smf_load(path.c_str()), &smf_delete);
    if (!smf)
        throw CHostError("cannot read " + path + ": not a Standard MIDI File");

    std::vector<CMidiFileEvent> events;
    while (smf_event_t* event = smf_get_next_event(smf.get())) {
        // Channel messages only: meta events, system exclusive and system
        // messages carry nothing a VST 2 MIDI event holds.
        const int length = event->midi_buffer_length;
        if (length < 1 || length > 3 || event->midi_buffer == nullptr)
            continue;
        const unsigned char status = event->midi_buffer[0];
        if (status < 0x80 || status >= 0xF0)
            continue;
        CMidiFileEvent e{event->time_seconds, {status, 0, 0}};
        for (int i = 1; i < length; ++i)
            e.bytes[i] = event->midi_buffer[i];
        events.push_back(e);
    }
    return events;
}
