#pragma once

// The Grisbox board's firmware as the hub tests play it: a small state
// machine over the byte protocol ("#", a letter, a payload), written from
// the board's side of the protocol, not from the hub's code. It takes the
// host's bytes, keeps what they said (digital outputs, announced modules,
// the buzzer), logs every host message as hexadecimal text, and answers:
// V with its version, H with its revision, and every HID report with its
// state (inputs, flags, analog values, module data).
//
// Two transports carry it: HidLink answers each output report of the fake
// HID library with one input report and streams state reports while the
// test ticks; PtyLink plays it over a pseudo-terminal, where host messages
// end with E and the board ends each answer with E and a zero byte.

#include "FakeHid.h"
#include "PtyDevice.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qmtest {

using Bytes = std::vector<unsigned char>;

inline std::string Hex(const Bytes& bytes)
{
    std::string text;
    char pair[3];
    for (unsigned char b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += pair;
    }
    return text;
}

inline Bytes FromHex(const std::string& hex)
{
    Bytes bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(at, 2), nullptr, 16)));
    return bytes;
}

struct FirmwareVersion {
    int major = 1, minor = 2, claws = 4, revision = 7;
};

class FakeGrisboxFirmware {
public:
    FakeGrisboxFirmware() = default;
    explicit FakeGrisboxFirmware(FirmwareVersion version) : m_version(version) {}

    // ---- The board's side, set by the test ---------------------------------
    void SetInputs(int bits)
    {
        Locked([&] { m_inputs = bits; });
    }
    void SetFlags(int bits)
    {
        Locked([&] { m_flags = bits; });
    }
    void SetAnalog(int k, int value)
    {
        Locked([&] { m_analog[static_cast<std::size_t>(k)] = value; });
    }
    // Board data of the module on a port, sent as a C record (hex digits).
    void SetModuleData(int port, const std::string& hex)
    {
        Locked([&] { m_moduleData[port] = hex; });
    }
    // Whether the exclusive module (the buzzer) sounds: its Z record.
    void SetSounding(bool on)
    {
        Locked([&] { m_sounding = on; });
    }
    // A silent board still hears (and logs) but answers and streams nothing.
    void SetSilent(bool silent) { m_silent = silent; }
    bool IsSilent() const { return m_silent; }

    // ---- What the host said ------------------------------------------------
    // Every host message as hex text (a HID report's records, or the
    // records up to E on the serial link).
    std::vector<std::string> Messages()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_messages;
    }
    // The messages whose text begins with prefix.
    std::vector<std::string> MessagesStartingWith(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& message : Messages())
            if (message.compare(0, prefix.size(), prefix) == 0)
                found.push_back(message);
        return found;
    }
    void ClearMessages()
    {
        Locked([&] { m_messages.clear(); });
    }
    int DigitalOutputs()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_digitalOutputs;
    }
    // Module type announced on a port, -1 for none.
    int AnnouncedType(int port)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto at = m_announced.find(port);
        return at == m_announced.end() ? -1 : at->second;
    }

    // ---- The protocol ------------------------------------------------------
    // One host message (records back to back, up to the end of the bytes,
    // a byte that begins no record, or E); the board's answer.
    Bytes Receive(const Bytes& bytes)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        Bytes answer, message;
        for (std::size_t at = 0; at + 1 < bytes.size() && bytes[at] == '#';) {
            const std::size_t length = std::min(RecordLength(bytes, at), bytes.size() - at);
            const Bytes record(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                               bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
            at += length;
            if (record[1] == 'E')
                break;
            message.insert(message.end(), record.begin(), record.end());
            Obey(record, answer);
        }
        if (!message.empty())
            m_messages.push_back(Hex(message));
        return answer;
    }

    // Bytes up to and with the first E record, 0 while no E has come.
    static std::size_t MessageEnd(const Bytes& bytes)
    {
        std::size_t at = 0;
        while (at + 1 < bytes.size()) {
            if (bytes[at] != '#') {
                ++at; // noise between messages
                continue;
            }
            const std::size_t length = RecordLength(bytes, at);
            if (at + length > bytes.size())
                return 0;
            at += length;
            if (bytes[at - length + 1] == 'E')
                return at;
        }
        return 0;
    }

    // The board's state report: the version from a V until the H, the
    // revision from the H on (a host over HID sees only the newest report,
    // so the board repeats them), B, D and A records, a C record per module
    // with data, and a Z record for the buzzer.
    Bytes State()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        Bytes state;
        if (m_versionAsked && !m_revisionAsked)
            Append(state, VersionRecord());
        if (m_revisionAsked)
            Append(state, RevisionRecord());
        Append(state, {'#', 'B', Byte(m_inputs), '#', 'D', Byte(m_flags), '#', 'A'});
        for (int value : m_analog)
            Append(state, {Byte(value >> 8), Byte(value)});
        for (const auto& [port, hex] : m_moduleData) {
            const auto type = m_announced.find(port);
            Append(state, {'#', 'C', Byte(port), Byte(type == m_announced.end() ? 0 : type->second)});
            Append(state, FromHex(hex));
        }
        for (const auto& [port, type] : m_announced)
            if (type == kBuzzerType)
                Append(state, {'#', 'Z', 0, Byte(m_sounding ? 1 : 0)});
        return state;
    }

    static constexpr int kBuzzerType = 1;

private:
    Bytes VersionRecord() const
    {
        return {'#', 'V', Byte(m_version.major), Byte(m_version.minor), Byte(m_version.claws), 0, 0};
    }
    Bytes RevisionRecord() const { return {'#', 'H', Byte(m_version.revision)}; }
    static unsigned char Byte(int value) { return static_cast<unsigned char>(value & 0xFF); }
    static void Append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

    // The whole length of the record at at: "#", the letter, the payload
    // (a module command's by its module type; the 8x8 matrix's by its
    // mode and text). Past the end of the bytes where the payload says so.
    static std::size_t RecordLength(const Bytes& bytes, std::size_t at)
    {
        const auto byte = [&](std::size_t i) { return at + i < bytes.size() ? bytes[at + i] : 0; };
        switch (byte(1)) {
        case 'L': return 3;
        case 'P': return 4;
        case 'S': return 5;
        case 'X': return 4;
        case 'C':
            switch (byte(3)) {
            case 0:
            case 1: return 6; // 7-segment: number, flag; buzzer: a word
            case 6:
            case 8: return 5;   // relay, digital I/O: a bit byte
            case 12: return 7;  // internal module: a word and a byte
            case 13: return 10; // LED strip
            case 3:             // 8x8 matrix: mode, then by mode
                return byte(4) == 1 ? 6 : byte(4) == 2 ? 13 : 6u + byte(5);
            default: return 4;
            }
        default: return 2; // V, R, H, E
        }
    }

    // What a record makes the board do.
    void Obey(const Bytes& record, Bytes& answer)
    {
        const auto byte = [&](std::size_t i) { return i < record.size() ? record[i] : 0; };
        switch (record[1]) {
        case 'V':
            Append(answer, VersionRecord());
            m_versionAsked = true; // a new exchange
            m_revisionAsked = false;
            break;
        case 'H':
            Append(answer, RevisionRecord());
            m_revisionAsked = true;
            break;
        case 'L': m_digitalOutputs = byte(2); break;
        case 'X': m_announced[byte(2)] = byte(3); break;
        default: break;
        }
    }

    template <class F>
    void Locked(F f)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        f();
    }

    FirmwareVersion m_version;
    std::mutex m_lock; // guards everything below: the links' threads answer
    int m_inputs = 0, m_flags = 0, m_digitalOutputs = 0;
    std::array<int, 5> m_analog{};
    std::map<int, std::string> m_moduleData;
    std::map<int, int> m_announced;
    bool m_sounding = false;
    bool m_versionAsked = false, m_revisionAsked = false;
    std::vector<std::string> m_messages;
    std::atomic<bool> m_silent{false};
};

// The firmware behind a fake HID device: each output report is answered
// with one input report (its state, answers included), and Stream pushes a
// state report when the device has none waiting.
class HidLink {
public:
    HidLink(FakeHid& hid, FakeGrisboxFirmware& firmware, int device)
        : m_hid(hid), m_firmware(firmware), m_device(device)
    {
        m_hid.setResponder(device, &HidLink::Respond, this);
    }
    ~HidLink() { m_hid.setResponder(m_device, nullptr, nullptr); }

    void Stream()
    {
        if (!m_firmware.IsSilent() && m_hid.inputCount(m_device) == 0)
            Push(m_firmware.State());
    }
    void Push(const Bytes& bytes)
    {
        Bytes report(bytes.begin(),
                     bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), 64)));
        report.resize(64, 0);
        m_hid.Push(m_device, report);
    }

private:
    static void Respond(int /*device*/, const unsigned char* report, int size, void* context)
    {
        auto* link = static_cast<HidLink*>(context);
        if (size < 1)
            return;
        link->m_firmware.Receive(Bytes(report + 1, report + size)); // after the report id
        if (!link->m_firmware.IsSilent())
            link->Push(link->m_firmware.State()); // the answers are part of it
    }

    FakeHid& m_hid;
    FakeGrisboxFirmware& m_firmware;
    int m_device;
};

// The firmware behind a pseudo-terminal: a thread reads the host's bytes,
// cuts them into messages at E, and writes each answer followed by E and a
// zero byte.
class PtyLink {
public:
    PtyLink(PtyDevice& pty, FakeGrisboxFirmware& firmware) : m_pty(pty), m_firmware(firmware)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~PtyLink() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Bytes written as they stand, for bad input.
    void Write(const Bytes& bytes)
    {
        std::lock_guard<std::mutex> lock(m_writeLock);
        m_pty.Write(std::string(bytes.begin(), bytes.end()));
    }
    // A board message: the records, E and the zero byte.
    void WriteMessage(Bytes records)
    {
        records.insert(records.end(), {'#', 'E', 0});
        Write(records);
    }

private:
    void Run()
    {
        Bytes pending;
        while (!m_stop && m_pty.IsOpen()) {
            const Bytes bytes = m_pty.Read(4096, 20);
            pending.insert(pending.end(), bytes.begin(), bytes.end());
            for (std::size_t end; (end = FakeGrisboxFirmware::MessageEnd(pending)) != 0;) {
                const Bytes message(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(end));
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(end));
                const Bytes answer = m_firmware.Receive(message);
                if (!answer.empty() && !m_firmware.IsSilent())
                    WriteMessage(answer);
            }
        }
    }
    PtyDevice& m_pty;
    FakeGrisboxFirmware& m_firmware;
    std::mutex m_writeLock;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace qmtest
