#pragma once

// A JACK client of the test's own with one input port, in, that keeps
// what arrives from the cycle after Start on (at once unless asked to
// wait), up to a number of frames.

#include <jack/jack.h>

// The samples are handed over by the atomic count alone, which helgrind
// does not follow: it is told of the hand-over.
#if __has_include(<valgrind/helgrind.h>)
#include <valgrind/helgrind.h>
#else
#define ANNOTATE_HAPPENS_BEFORE(object)
#define ANNOTATE_HAPPENS_AFTER(object)
#endif

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace qmtest {

class JackRecorder {
public:
    JackRecorder(std::size_t frames, const std::string& name, bool recordAtOnce = true)
        : m_samples(frames, 0.0f), m_recording(recordAtOnce)
    {
        jack_status_t status{};
        m_client = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (!m_client)
            return;
        // The server may have given the client another name than the one asked for.
        m_port = std::string(jack_get_client_name(m_client)) + ":in";
        m_input = jack_port_register(m_client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(m_client, &JackRecorder::Process, this);
        jack_activate(m_client);
    }
    ~JackRecorder()
    {
        if (m_client) {
            jack_deactivate(m_client);
            jack_client_close(m_client);
        }
    }
    JackRecorder(const JackRecorder&) = delete;
    JackRecorder& operator=(const JackRecorder&) = delete;

    bool HasPort(const char* name) const { return m_client && jack_port_by_name(m_client, name) != nullptr; }
    bool Connect(const char* source) { return m_client && jack_connect(m_client, source, m_port.c_str()) == 0; }
    void Start() { m_recording = true; }
    std::size_t Written() const
    {
        const std::size_t written = m_written.load();
        ANNOTATE_HAPPENS_AFTER(&m_written);
        return written;
    }
    // The first sample kept that is not 0; the length when there is none.
    std::size_t FirstSound() const
    {
        const std::size_t written = Written();
        for (std::size_t i = 0; i < written; ++i)
            if (m_samples[i] != 0.0f)
                return i;
        return m_samples.size();
    }
    const std::vector<float>& Samples() const { return m_samples; }

private:
    static int Process(jack_nframes_t frames, void* self)
    {
        auto* recorder = static_cast<JackRecorder*>(self);
        if (!recorder->m_recording.load())
            return 0;
        const auto* in = static_cast<const float*>(jack_port_get_buffer(recorder->m_input, frames));
        std::size_t at = recorder->m_written.load();
        for (jack_nframes_t k = 0; k < frames && at < recorder->m_samples.size(); ++k)
            recorder->m_samples[at++] = in[k];
        ANNOTATE_HAPPENS_BEFORE(&recorder->m_written);
        recorder->m_written = at;
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_input = nullptr;
    std::vector<float> m_samples;
    std::string m_port;
    std::atomic<std::size_t> m_written{0};
    std::atomic<bool> m_recording;
};

} // namespace qmtest
