#pragma once

// CHidDevice: one HID device, opened by its place in the enumeration, with
// a reader thread that writes the next queued report and then waits for an
// input report. Reports are 64 data bytes, exchanged as hexadecimal text
// (two upper-case digits per byte); an output report goes out only after
// the device answered the one before.
//
// Threads: the GUI thread opens, closes and writes; the reader thread
// writes queued reports and reads. The last report, the send queue and the
// read count each have their lock; the flags are atomics. Close stops the
// reader (its read waits at most kReadWaitMs) before the device goes, so
// the thread never holds a lock or the device when it ends. ListHidDevices
// also serves the board components that find their device by hardware id.

#include "model/InstTypes.h"
#include "platform/CString.h"
#include "platform/HidLibrary.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An attached HID device that opens for reading and writing. The hardware
// id is "vid_XXXX&pid_XXXX&rev_XXXX" in lower-case hexadecimal.
struct HidDeviceEntry {
    std::string path;
    CString product;
    CString manufacturer;
    CString hardwareId;
};
std::vector<HidDeviceEntry> ListHidDevices();

// Ends a device's reader thread (whose reads wait a bounded time and which
// looks at stop between them), then closes the device.
void StopReaderAndClose(std::atomic<bool>& stop, std::thread& reader, hid_device*& device);

// 64 data bytes from the pairs of text, read as hexadecimal, behind the
// report id 0; missing bytes are 0.
std::vector<unsigned char> OutputReport(const CString& text);

class CHidDevice {
public:
    static constexpr int kReportSize = 65; // the report id and 64 data bytes
    static constexpr int kReadWaitMs = 50;

    CHidDevice() = default;
    ~CHidDevice() { Close(); }
    CHidDevice(const CHidDevice&) = delete;
    CHidDevice& operator=(const CHidDevice&) = delete;

    // Refills the lists (and the device paths behind them).
    void Enumerate(StringArray& products, StringArray& manufacturers, StringArray& hardwareIds);
    bool Open(int index);
    void StartReader(int index);
    void Close();
    void CloseIfFailed();
    int GetReadCount(); // input reports read so far
    CString GetReport();
    void QueueReport(const CString& text);
    void Unqueue(const CString& text);
    // False when the text was dropped: closed, failed, or the device has
    // not answered the report before.
    bool WriteReport(const CString& text);

    bool IsOpen() const { return m_open; }
    bool IsFailed() const { return m_failed; }
    void SetFailed() { m_failed = true; }

private:
    void ReaderLoop();
    void WriteNextQueued();
    bool ReadReport(); // true when a report came

    std::vector<std::string> m_paths; // per list entry
    hid_device* m_device = nullptr;
    std::thread m_reader;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_awaitingAnswer{false};

    std::mutex m_reportLock; // guards m_lastReport
    CString m_lastReport;
    std::mutex m_queueLock; // guards m_sendQueue
    std::vector<CString> m_sendQueue;
    std::mutex m_countLock; // guards m_readCount
    int m_readCount = 0;
};
