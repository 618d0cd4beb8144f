// The spatial sensor's orientation, against values computed independently
// with numpy and scipy.spatial.transform (the tilt rotations as
// Rotation.from_euler('z', -t1) and ('x', -t2), the heading rule and the
// averaging written out in Python):
//   /usr/bin/python3 spatial.py (the script's steps follow the component's
//   description: g = normalise(ax, az, ay), w = (mx, mz, -my) . Rx . Rz).

#include "FakePhidgets.h"

#include "components/hardware/phidgets/InstPhidgetsSpatial.h"

#include <cmath>

namespace {

using namespace qmtest;

constexpr short kSpatial = 579;

struct Report {
    double acceleration[3];
    double magneticField[3];
};

class PhidgetsSpatialTest : public PhidgetsFixture {
protected:
    void SetUp() override
    {
        fake.plug(1, 127);
        spatial = Component(kSpatial, "1");
        device = OpenAttached(spatial);
    }
    void Send(const Report& r)
    {
        PhidgetSpatialData data{};
        std::copy_n(r.acceleration, 3, data.acceleration);
        std::copy_n(r.magneticField, 3, data.magneticField);
        data.angularRate[1] = 7.5;
        fake.fireSpatial(device, &data, 1);
        DrainSyncEvents();
    }
    float Out(int output) { return spatial->R2L_GetFloat(Id(), static_cast<short>(output)); }

    CInst* spatial = nullptr;
};

TEST_F(PhidgetsSpatialTest, FlatUpsideDownAndTiltedGiveTheDocumentedAngles)
{
    struct Case {
        Report report;
        float tiltX, tiltY, heading;
    };
    // One report on a fresh component each.
    const Case cases[] = {
        {{{0, 0, 1}, {1, 0, 0}}, 0.0f, 0.0f, 90.0f},
        {{{0, 0, -1}, {1, 0, 0}}, 0.0f, 0.0f, 270.0f},
        {{{1, 0, 1}, {1, 0, 0}}, 45.0000381f, 0.0f, 90.0f},
    };
    for (const Case& c : cases) {
        spatial = Component(kSpatial, "1");
        device = OpenAttached(spatial);
        Send(c.report);
        EXPECT_NEAR(Out(13), c.tiltX, 1e-4);
        EXPECT_NEAR(Out(14), c.tiltY, 1e-4);
        EXPECT_FLOAT_EQ(Out(15), c.heading);
    }
}

TEST_F(PhidgetsSpatialTest, AveragesFollowTheReportsAndUnwrapAcrossNorth)
{
    const Report reports[] = {
        {{0.2, -0.3, 0.9}, {0.3, 0.1, -0.5}},
        {{0.1, 0.1, 1.0}, {0.2, -0.4, 0.3}},
        {{-0.5, 0.2, 0.8}, {-0.3, 0.2, 0.1}},
        {{0.3, 0.3, -0.9}, {0.1, 0.5, 0.2}},
    };
    // x tilt, y tilt, heading after each report (numpy, float32).
    const float expected[][3] = {
        {11.9046984f, -18.0246792f, 98.5193253f},
        {8.79357052f, -6.17111826f, 128.22728f},
        {-4.54765177f, -0.124254413f, 429.985748f},
        {-7.7978425f, -4.4802947f, 409.662323f},
    };
    for (std::size_t i = 0; i < std::size(reports); ++i) {
        Send(reports[i]);
        EXPECT_NEAR(Out(13), expected[i][0], 1e-3) << i;
        EXPECT_NEAR(Out(14), expected[i][1], 1e-3) << i;
        EXPECT_NEAR(Out(15), expected[i][2], 1e-3) << i;
    }
    // The raw values pass on as they came.
    EXPECT_FLOAT_EQ(Out(4), 0.3f);
    EXPECT_FLOAT_EQ(Out(8), 7.5f);
    EXPECT_FLOAT_EQ(Out(11), 0.5f);
}

TEST_F(PhidgetsSpatialTest, HeadingsEitherSideOfNorthDoNotAverageToSouth)
{
    Send({{0, 0, 1}, {-0.1, 0, 0.5}});
    EXPECT_FLOAT_EQ(Out(15), 270.0f);
    Send({{0, 0, 1}, {0.1, 0, 0.5}});
    EXPECT_NEAR(Out(15), 0.0f, 1e-4);
}

TEST_F(PhidgetsSpatialTest, AReportWithoutACompassReadingKeepsTheField)
{
    Send({{0, 0, 1}, {1, 0, 0}});
    Send({{0, 0, 1}, {1000, 0, 0}});
    EXPECT_FLOAT_EQ(Out(10), 1.0f);
    EXPECT_FLOAT_EQ(Out(15), 90.0f);
}

TEST_F(PhidgetsSpatialTest, TheHistoryHoldsTwentyReports)
{
    // One report tilted 45 degrees, then flat ones: the tilt leaves the
    // average with the 21st report.
    Send({{1, 0, 1}, {1, 0, 0}});
    for (int i = 1; i < 20; ++i)
        Send({{0, 0, 1}, {1, 0, 0}});
    EXPECT_NEAR(Out(13), 45.0000381f / 20.0f, 1e-4);
    Send({{0, 0, 1}, {1, 0, 0}});
    EXPECT_FLOAT_EQ(Out(13), 0.0f);
}

TEST_F(PhidgetsSpatialTest, AnAllZeroAccelerationLeavesNotANumberInTheAverages)
{
    Send({{0, 0, 0}, {1, 0, 0}});
    EXPECT_TRUE(std::isnan(Out(13)));
    EXPECT_TRUE(std::isnan(Out(14)));
    EXPECT_FLOAT_EQ(Out(15), 0.0f);
}

TEST_F(PhidgetsSpatialTest, DataRateAndAttachCounts)
{
    const std::pair<int, int> rates[] = {{3, 8}, {20, 24}, {2000, 2000}, {-50, 8}};
    for (const auto& [in, out] : rates)
        EXPECT_EQ(CInstPhidgetsSpatial::DataRate(in), out) << in;
    fake.setValue("CPhidgetSpatial_getGyroAxisCount", 0, 3);
    fake.fire(device, "CPhidget_set_OnAttach_Handler", 0, 0, 0);
    DrainSyncEvents();
    EXPECT_EQ(spatial->R2L_GetInt(Id(), 2), 3);
    fake.clearLog(device);
    Number(spatial, 2, 20);
    spatial->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(fake.Calls(device, "CPhidgetSpatial_"),
              (std::vector<std::string>{"CPhidgetSpatial_setDataRate 24", "CPhidgetSpatial_zeroGyro"}));
}

TEST_F(PhidgetsSpatialTest, OnlyTheFirstReportOfABatchIsUsed)
{
    PhidgetSpatialData batch[2] = {};
    batch[0].acceleration[2] = 1;
    batch[0].magneticField[0] = 1;
    batch[1].acceleration[0] = 1;
    batch[1].acceleration[2] = 1;
    CSink* heading = Sink(spatial, 15);
    fake.fireSpatial(device, batch, 2);
    DrainSyncEvents();
    EXPECT_EQ(heading->triggers.size(), 1u);
    EXPECT_FLOAT_EQ(Out(13), 0.0f);
}

} // namespace
