// Without the Phidget 21 library: the first component that needs it says
// so once per process, and every component then does nothing and stays
// unattached. A program of its own, since the library is looked up once
// per process.

#include "../HardwareFixture.h"
#include "engine/OptionalDlls.h"
#include "platform/MessageBox.h"
#include "platform/PhidgetLibrary.h"

#include <string>
#include <vector>

namespace {

using namespace qmtest;

class PhidgetsMissingTest : public HardwareFixture {};

TEST_F(PhidgetsMissingTest, TheMissingLibraryIsReportedOnceAndNothingOpens)
{
    std::vector<std::string> boxes;
    qm::ScopedMessageBoxHandler answer([&](const qm::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return IDOK;
    });
    ResetOptionalDllWarnings();
    UsePhidgetLibraryFile("/nonexistent/libphidget21.so.0");
    const short types[] = {566, 567, 574, 579, 571};
    for (short typeId : types) {
        CInst* component = Add(typeId);
        CSink* attached = Sink(component, 0);
        component->L2R_TriggerId(Id(), 0);
        component->L2R_TriggerId(Id(), 0);
        component->L2R_TriggerId(Id(), 3);
        DrainSyncEvents();
        EXPECT_TRUE(attached->triggers.empty()) << typeId;
        EXPECT_FALSE(component->R2L_GetBoolean(Id(), 0)) << typeId;
        component->DetachLinks();
        component->AttachLinks();
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetOptionalDllGroupRow(OptionalDllGroup::Phidgets).message);
    ResetOptionalDllWarnings();
}

} // namespace
