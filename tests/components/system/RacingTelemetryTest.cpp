// The racing telemetry component reading a shared-memory telemetry object
// that another process (python3) writes in the documented layout.

#include "SystemFixture.h"
#include "components/system/InstRacing.h"
#include "engine/SyncEventQueue.h"

#include <chrono>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace qmtest;

// Writes the telemetry object: header, variable table, one data set.
// Arguments: path, status, tick.
constexpr const char* kWriter = R"(
import struct, sys, os
path, status, tick = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
variables = [  # name, type, count, packed values
    ("Speed", 4, 3, struct.pack("<3f", 1.0, 2.5, 3.0)),
    ("Driver", 0, 16, b"Ann".ljust(16, b"\0")),
    ("Gear", 2, 1, struct.pack("<i", -1)),
    ("Flags", 3, 1, struct.pack("<I", 0x10000004)),
    ("OnTrack", 1, 1, b"\x01"),
    ("LapTime", 5, 2, struct.pack("<2d", 7.25, -0.5)),
]
table_offset = 32
data_offset = table_offset + 48 * len(variables)
table, data = b"", b""
for name, kind, count, values in variables:
    table += struct.pack("<3i36s", kind, len(data), count, name.encode())
    data += values
header = struct.pack("<7i", 1, status, tick, len(variables), table_offset, len(data), data_offset)
blob = header.ljust(table_offset, b"\0") + table + data
mode = "r+b" if os.path.exists(path) else "wb"
with open(path, mode) as f:
    f.write(blob)
)";

// What the writer's six variables must become. Several values stand in brackets, a single one
// without; floats and doubles get two decimals, the text ends at its first zero byte, and the
// flags are in hex. A comma follows each entry but the last.
const char* const kExpectedText = "{\r\n"
                                  "\"Speed\"=>[1.00, 2.50, 3.00],\r\n"
                                  "\"Driver\"=>Ann,\r\n"
                                  "\"Gear\"=>-1,\r\n"
                                  "\"Flags\"=>0x10000004,\r\n"
                                  "\"OnTrack\"=>1,\r\n"
                                  "\"LapTime\"=>[7.25, -0.50]\r\n"
                                  "}\r\n";

class RacingTest : public SystemFixture {
protected:
    RacingTest()
    {
        // The process id keeps test programs running at the same time from sharing one telemetry
        // object.
        name = "/qm-telemetry-" + std::to_string(getpid());
        script = folders.Path("writer.py");
        std::ofstream(script) << kWriter;
        racing = Add<CInstRacing>(CInstRacing::kTypeId);
        // The name is set before any enable, so the worker looks for this test's object from its
        // start.
        racing->SetTelemetryName(name);
        enable = SourceInto(racing, 0, ctBoolean);
        active = SinkOf(racing, 0);
        data = SinkOf(racing, 1);
    }
    ~RacingTest() override
    {
        // Clearing the root removes the component before the object's name goes. A test that never
        // published has no object, and the failed unlink is ignored.
        root->GetContents().Clear();
        shm_unlink(name.c_str());
    }
    // Linux keeps shared-memory objects as files in /dev/shm, so the script can write one as a
    // plain file. An existing file is overwritten in place, which lets a reader that has it mapped
    // see the new set. The call returns once python3 has ended.
    void Publish(int status, int tick)
    {
        const std::string command = "/usr/bin/python3 " + script + " /dev/shm" + name + " " + std::to_string(status)
                                    + " " + std::to_string(tick);
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void Enable(bool on)
    {
        enable->b = on;
        Trigger(racing, 0);
    }
    // Drains the sync events until done holds (at most about 30 s).
    bool DrainUntil(const std::function<bool()>& done)
    {
        // Each pass delivers what the worker has queued, then sleeps 10 ms to give it time; 3000
        // passes make the bound of 30 s.
        for (int i = 0; i < 3000 && !done(); ++i) {
            DrainSyncEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Asked once more, because the last drain may have met the condition after the loop's
        // final check.
        return done();
    }
    std::string Text() { return racing->R2L_GetString(0, 1).GetString(); }

    std::string name, script;
    CInstRacing* racing;
    CSource* enable;
    CSink *active, *data;
};

} // namespace

TEST_F(RacingTest, EachDataSetBecomesOneHashTextUntilTheSimulatorGoes)
{
    // Published before the enable, so the worker finds a simulator at once.
    Publish(1, 1);
    Enable(true);
    Enable(true);
    EXPECT_TRUE(racing->IsWorkerRunning()) << "two enables start one worker";
    // The first set only sizes the worker's copy: active, and an empty text.
    ASSERT_TRUE(DrainUntil([&] { return racing->R2L_GetBoolean(0, 0); }));
    EXPECT_EQ(active->triggers.size(), 1u);
    EXPECT_EQ(Text(), "");

    // The same values under a new tick, which makes them a new data set for the worker.
    Publish(1, 2);
    ASSERT_TRUE(DrainUntil([&] { return !Text().empty(); }));
    EXPECT_EQ(Text(), kExpectedText);

    // The simulator quitting stops the worker and clears the active output.
    Publish(0, 3);
    ASSERT_TRUE(DrainUntil([&] { return !racing->R2L_GetBoolean(0, 0); }));
    EXPECT_FALSE(racing->IsWorkerRunning());
    // One trigger for going active and one for going inactive; the data sets between them add
    // none.
    EXPECT_EQ(active->triggers.size(), 2u);
    EXPECT_EQ(Text(), kExpectedText) << "the last text stays";
}

TEST_F(RacingTest, WithoutASimulatorTheWorkerWaitsAndADisableStopsIt)
{
    Enable(true);
    // Time for the worker to look for the object and find none. The drain that follows delivers
    // anything it reported, so the checks do not pass merely because an event was still queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    DrainSyncEvents();
    EXPECT_TRUE(racing->IsWorkerRunning()) << "no simulator: it keeps waiting";
    EXPECT_FALSE(racing->R2L_GetBoolean(0, 0));
    EXPECT_EQ(data->triggers.size(), 0u);

    Publish(1, 1);
    ASSERT_TRUE(DrainUntil([&] { return racing->R2L_GetBoolean(0, 0); }));
    Enable(false);
    // No drain comes before these checks: a disable has stopped the worker and cleared the active
    // output by the time the trigger returns.
    EXPECT_FALSE(racing->IsWorkerRunning());
    EXPECT_FALSE(racing->R2L_GetBoolean(0, 0));
}

TEST(RacingTelemetry, WithoutHeaderOrDataTheTextSaysSo)
{
    CRacingTelemetryClient client("/qm-telemetry-none");
    // The members not listed are zero too, so this header describes no variables and a single data
    // byte is enough.
    const TelemetryHeader header{0, 0};
    const BYTE data[1] = {};
    EXPECT_EQ(FormatTelemetry(client, nullptr, data), CString("No header or data"));
    EXPECT_EQ(FormatTelemetry(client, &header, nullptr), CString("No header or data"));
    // With no variables the braces remain, and the line break before the closing one is written
    // all the same, which leaves an empty line.
    EXPECT_EQ(FormatTelemetry(client, &header, data), CString("{\r\n\r\n}\r\n"));
}
