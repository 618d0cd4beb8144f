#pragma once

// CInstRacing (1090): the racing simulator's live telemetry. While input 0
// is true a worker thread waits for each new data set in the simulator's
// shared memory (platform/RacingTelemetry.h) and hands it to the GUI thread
// as one text in the syntax of a Ruby hash literal; output 0 is true while
// data sets arrive and output 1 gives the last text.
//
// Threads: the worker owns the telemetry client, its copy of the data set
// and its text; it hands texts over as sync events and never touches the
// component. Start and Stop run on the GUI thread under m_lock. A worker
// that does not end within the stop wait is joined before another starts
// and when the component goes; it ends within one 16 ms wait.

#include "engine/SyncInst.h"
#include "platform/RacingTelemetry.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The text of one data set: "{\r\n", one "\"name\"=>value" line per
// variable (arrays in brackets), "\r\n}\r\n"; "No header or data" without
// either. Values outside the data set are left out.
CString FormatTelemetry(CRacingTelemetryClient& client, const TelemetryHeader* header, const BYTE* data);

class CInstRacing : public CSyncInst {
public:
    static constexpr short kTypeId = 1090;
    static constexpr int kFastStopMs = 100;
    static constexpr int kSlowStopMs = 3000;

    CInstRacing(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstRacing() override;

    CString GetName() override { return "iRacing"; }
    CString GetDescription() override { return "Allows you to collect live data from an iRacing Simulator"; }
    void OnRemoved() override;
    void Initialise() override { NewTriggerId(); }
    bool IsInputActive(int /*index*/) override { return false; }
    bool R2L_GetBoolean(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void HandleSyncEvent(SyncEvent* event) override;

    // The shared-memory name the workers read (tests give their own).
    void SetTelemetryName(const std::string& name) { m_telemetryName = name; }
    bool IsWorkerRunning() const { return m_worker != nullptr; }

private:
    struct Worker;
    static void WorkerMain(std::shared_ptr<Worker> worker);

    void Start();
    void Stop(int waitMs);
    void JoinLingering();

    static constexpr int kTextEvent = 2;
    static constexpr int kDisconnectedEvent = 3;

    BYTE m_active = 0;
    CString m_outputText;
    std::string m_telemetryName = kRacingTelemetryName;
    std::mutex m_lock;                // serialises Start and Stop
    std::shared_ptr<Worker> m_worker; // the running worker, or none
    std::thread m_thread;
    std::thread m_lingering; // a worker that outlived its stop wait
};
