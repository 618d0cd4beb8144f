// The MIDI back end over the ALSA sequencer: every port of another client
// that others may subscribe to is a device (readable ones inputs, writable
// ones outputs), listed by client and port number as "client:port". An
// open device is a sequencer client of its own with one port, connected to
// the device's port; an input's thread waits on the client and hands each
// event on as raw bytes.

#include "platform/MidiDriver.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace {

constexpr const char* kSequencerDevice = "/dev/snd/seq";
// Long enough for every short message the decoder writes.
constexpr std::size_t kShortEventBytes = 16;

// A device id is an index into a list of these, kept by the driver from its last listing.
struct PortAddress {
    int client;
    int port;
};

// The clients this process opened for its devices, which are no devices.
std::mutex g_ownClientsLock;
std::set<int> g_ownClients;

void NoteOwnClient(int client, bool own)
{
    std::lock_guard<std::mutex> lock(g_ownClientsLock);
    if (own)
        g_ownClients.insert(client);
    else
        g_ownClients.erase(client);
}

bool IsOwnClient(int client)
{
    std::lock_guard<std::mutex> lock(g_ownClientsLock);
    return g_ownClients.count(client) != 0;
}

// Null where the machine has no sequencer; the library is not asked then,
// so that it writes no complaint of its own.
snd_seq_t* OpenSequencer(int mode, const char* name)
{
    // Both rights are asked for, whichever mode the caller wants.
    if (access(kSequencerDevice, R_OK | W_OK) != 0)
        return nullptr;
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", mode, 0) < 0)
        return nullptr;
    snd_seq_set_client_name(seq, name);
    return seq;
}

// A client of our own with one port, connected to a device's port.
struct Connection {
    snd_seq_t* seq = nullptr;
    int port = -1;

    // The number is forgotten before the client closes. Once closed, the sequencer may give it to
    // another Connection, whose entry a later erase would remove.
    ~Connection()
    {
        if (seq != nullptr) {
            NoteOwnClient(snd_seq_client_id(seq), false);
            snd_seq_close(seq);
        }
    }

    // On failure the client may already be open; the destructor closes it, so the caller just
    // drops the object. The client is noted before its port exists, so a listing has no port of it
    // to take for a device.
    bool Open(int mode, const char* name, unsigned capabilities)
    {
        seq = OpenSequencer(mode, name);
        if (seq == nullptr)
            return false;
        NoteOwnClient(snd_seq_client_id(seq), true);
        port = snd_seq_create_simple_port(seq, name, capabilities,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        return port >= 0;
    }
};

// Owns the connection and the decoder and borrows the sink, which must outlive it. After Start,
// the sink is called on this object's own thread.
class CAlsaInput final : public IMidiInputPort {
public:
    CAlsaInput(std::unique_ptr<Connection> connection, snd_midi_event_t* decoder, IMidiByteSink& sink)
        : m_connection(std::move(connection)), m_decoder(decoder), m_sink(sink)
    {}

    // Called once. When the pipe cannot be made no thread runs, and the destructor still frees the
    // decoder.
    bool Start()
    {
        if (pipe(m_wake) != 0)
            return false;
        fcntl(m_wake[0], F_SETFL, O_NONBLOCK);
        // Receive reads until the queue is empty. In blocking mode that last read would sleep
        // inside the library, where the stop pipe is not watched, and the destructor's join would
        // hang.
        snd_seq_nonblock(m_connection->seq, 1);
        m_thread = std::thread([this] { Receive(); });
        return true;
    }

    // The byte ends the thread's poll, and the join waits for a sink call in progress, so pipe,
    // decoder and connection go when nothing uses them. The sink must not destroy the port from
    // OnMidiBytes, where the thread would join itself, nor wait there for a lock held by the
    // destroying thread.
    ~CAlsaInput() override
    {
        if (m_thread.joinable()) {
            const char stop = 1;
            [[maybe_unused]] const ssize_t written = write(m_wake[1], &stop, 1);
            m_thread.join();
        }
        for (int fd : m_wake)
            if (fd >= 0)
                close(fd);
        snd_midi_event_free(m_decoder);
    }

private:
    void Receive()
    {
        snd_seq_t* seq = m_connection->seq;
        const int count = snd_seq_poll_descriptors_count(seq, POLLIN);
        // One slot more than the sequencer needs: with one descriptor from the library there are
        // two, and the last is the stop pipe.
        std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
        snd_seq_poll_descriptors(seq, fds.data(), static_cast<unsigned>(count), POLLIN);
        fds[static_cast<std::size_t>(count)] = {m_wake[0], POLLIN, 0};
        for (;;) {
            if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
                return;
            // The stop is checked before input, so events still queued at closing are not
            // delivered.
            if ((fds.back().revents & POLLIN) != 0)
                return;
            snd_seq_event_t* event = nullptr;
            int result;
            // Reads until the queue is empty, which shows as a negative result. -ENOSPC means that
            // the input queue overran and events were lost; what follows can still be read, so the
            // loop goes on.
            while ((result = snd_seq_event_input(seq, &event)) >= 0 || result == -ENOSPC)
                if (result >= 0 && event != nullptr)
                    Hand(*event);
        }
    }

    // System exclusive data goes straight from the event, without the decoder's small buffer. The
    // sink must use or copy the bytes during the call, as the event's memory is the library's. A
    // long message may come as several events, and each is handed on by itself.
    void Hand(const snd_seq_event_t& event)
    {
        if (event.type == SND_SEQ_EVENT_SYSEX) {
            m_sink.OnMidiBytes(static_cast<const BYTE*>(event.data.ext.ptr), event.data.ext.len);
            return;
        }
        unsigned char bytes[kShortEventBytes];
        const long length = snd_midi_event_decode(m_decoder, bytes, sizeof bytes, &event);
        // Events with no MIDI form, such as notices about subscriptions, give no length and are
        // dropped. A note on for key 60 at velocity 100 on the first channel gives the three bytes
        // 90 3C 64.
        if (length > 0)
            m_sink.OnMidiBytes(bytes, static_cast<std::size_t>(length));
    }

    std::unique_ptr<Connection> m_connection;
    snd_midi_event_t* m_decoder;
    IMidiByteSink& m_sink;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

// Owns the connection and the encoder. It has no thread; messages go out on the caller's.
class CAlsaOutput final : public IMidiOutputPort {
public:
    CAlsaOutput(std::unique_ptr<Connection> connection, snd_midi_event_t* encoder)
        : m_connection(std::move(connection)), m_encoder(encoder)
    {}
    ~CAlsaOutput() override { snd_midi_event_free(m_encoder); }

    MMRESULT Send(const BYTE* bytes, std::size_t count) override
    {
        if (count == 0)
            return MMSYSERR_INVALPARAM;
        snd_seq_event_t event;
        // A system exclusive buffer goes out whole as one event that points at the caller's bytes.
        // That needs no copy because Output hands the event over before Send returns. The cast is
        // there for the library's non-const pointer.
        if (bytes[0] == 0xF0) {
            snd_seq_ev_clear(&event);
            snd_seq_ev_set_sysex(&event, static_cast<unsigned>(count), const_cast<BYTE*>(bytes));
            return Output(event);
        }
        // Forgets a message left unfinished by an earlier Send, whose bytes would otherwise join
        // these.
        snd_midi_event_reset_encode(m_encoder);
        for (std::size_t i = 0; i < count; ++i) {
            snd_seq_ev_clear(&event);
            // The result is positive once a byte completes a message: for 90 3C 64 it is 0, 0, 1,
            // and one event goes out. Two messages in one buffer give two events, and when the
            // second fails the first has already been sent.
            const int complete = snd_midi_event_encode_byte(m_encoder, bytes[i], &event);
            if (complete < 0)
                return MMSYSERR_INVALPARAM;
            if (complete > 0 && Output(event) != MMSYSERR_NOERROR)
                return MMSYSERR_ERROR;
        }
        return MMSYSERR_NOERROR;
    }

private:
    // The event is addressed to the port's subscribers, which OpenOutput made the device's port,
    // and bypasses the sequencer's queues, so it is delivered without a schedule.
    MMRESULT Output(snd_seq_event_t& event)
    {
        snd_seq_ev_set_source(&event, m_connection->port);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        return snd_seq_event_output_direct(m_connection->seq, &event) < 0 ? MMSYSERR_ERROR : MMSYSERR_NOERROR;
    }

    std::unique_ptr<Connection> m_connection;
    snd_midi_event_t* m_encoder;
};

// The listing fills the address tables that the open calls index, so an id holds until the next
// ListPorts.
class CAlsaDriver final : public IMidiDriver {
public:
    // Names are appended, while the address tables start afresh. A name's index is thus its device
    // id only when the caller passes empty vectors. Without a sequencer both tables stay empty and
    // every id is refused.
    void ListPorts(std::vector<std::string>& inputs, std::vector<std::string>& outputs) override
    {
        m_inputs.clear();
        m_outputs.clear();
        snd_seq_t* seq = OpenSequencer(SND_SEQ_OPEN_DUPLEX, "Quillmere");
        if (seq == nullptr)
            return;
        const int self = snd_seq_client_id(seq);
        snd_seq_client_info_t* client;
        snd_seq_port_info_t* port;
        snd_seq_client_info_alloca(&client);
        snd_seq_port_info_alloca(&port);
        // The query returns the next number above the one set, so -1 makes it start at client 0;
        // the ports below work the same way.
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(seq, client) >= 0) {
            const int id = snd_seq_client_info_get_client(client);
            // Leaves out the sequencer's own system client, this listing's client and the clients
            // of open devices, which would otherwise appear as new devices.
            if (id == SND_SEQ_CLIENT_SYSTEM || id == self || IsOwnClient(id))
                continue;
            snd_seq_port_info_set_client(port, id);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(seq, port) >= 0) {
                const unsigned caps = snd_seq_port_info_get_capability(port);
                if ((caps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0)
                    continue;
                const std::string name =
                    std::string(snd_seq_client_info_get_name(client)) + ":" + snd_seq_port_info_get_name(port);
                const PortAddress address{id, snd_seq_port_info_get_port(port)};
                // Both bits are needed: a port that can be read but not subscribed to cannot be
                // connected. A port that passes both tests is in both lists, with a separate id in
                // each.
                constexpr unsigned readable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
                constexpr unsigned writable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
                if ((caps & readable) == readable) {
                    m_inputs.push_back(address);
                    inputs.push_back(name);
                }
                if ((caps & writable) == writable) {
                    m_outputs.push_back(address);
                    outputs.push_back(name);
                }
            }
        }
        snd_seq_close(seq);
    }

    // Sets error only on failure. The connection closes itself on any early return, but the
    // decoder is a bare pointer and must be freed by hand until CAlsaInput takes it over.
    std::unique_ptr<IMidiInputPort> OpenInput(UINT id, IMidiByteSink& sink, MMRESULT& error) override
    {
        if (id >= m_inputs.size()) {
            error = MMSYSERR_BADDEVICEID;
            return nullptr;
        }
        auto connection = std::make_unique<Connection>();
        snd_midi_event_t* decoder = nullptr;
        // Capabilities are given from the other clients' side: our input is a port that the device
        // writes to. The decoder is made only if the client opened.
        if (!connection->Open(SND_SEQ_OPEN_INPUT, "Quillmere MIDI In",
                              SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE)
            || snd_midi_event_new(kShortEventBytes, &decoder) < 0) {
            error = MMSYSERR_NODRIVER;
            return nullptr;
        }
        snd_midi_event_no_status(decoder, 1); // every message with its status
        if (snd_seq_connect_from(connection->seq, connection->port, m_inputs[id].client, m_inputs[id].port) < 0) {
            snd_midi_event_free(decoder);
            error = MMSYSERR_ALLOCATED;
            return nullptr;
        }
        auto input = std::make_unique<CAlsaInput>(std::move(connection), decoder, sink);
        if (!input->Start()) {
            error = MMSYSERR_NOMEM;
            return nullptr;
        }
        return input;
    }

    // Mirrors OpenInput with the direction turned: our port is one that others read from, and it
    // is connected towards the device.
    std::unique_ptr<IMidiOutputPort> OpenOutput(UINT id, MMRESULT& error) override
    {
        if (id >= m_outputs.size()) {
            error = MMSYSERR_BADDEVICEID;
            return nullptr;
        }
        auto connection = std::make_unique<Connection>();
        snd_midi_event_t* encoder = nullptr;
        if (!connection->Open(SND_SEQ_OPEN_OUTPUT, "Quillmere MIDI Out",
                              SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ)
            || snd_midi_event_new(kShortEventBytes, &encoder) < 0) {
            error = MMSYSERR_NODRIVER;
            return nullptr;
        }
        if (snd_seq_connect_to(connection->seq, connection->port, m_outputs[id].client, m_outputs[id].port) < 0) {
            snd_midi_event_free(encoder);
            error = MMSYSERR_ALLOCATED;
            return nullptr;
        }
        return std::make_unique<CAlsaOutput>(std::move(connection), encoder);
    }

private:
    std::vector<PortAddress> m_inputs; // the last listing; the MIDI functions' lock guards both
    std::vector<PortAddress> m_outputs;
};

} // namespace

// Does not touch the sequencer, so it gives a driver on a machine without one too; ListPorts then
// finds no devices.
std::unique_ptr<IMidiDriver> CreateAlsaMidiDriver()
{
    return std::make_unique<CAlsaDriver>();
}
