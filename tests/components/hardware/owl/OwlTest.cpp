// The OWL bridge component against a stand-in runtime of the test's own
// (platform/OwlBridge.h) that answers "init", "available" and "query" as
// the test sets them and records the calls: the status texts, the pairs
// read from the answer text, the selected value, and the runtime dropped
// and bound again after a failed call.

#include "../FakeLibraryExports.h"
#include "../HardwareFixture.h"
#include "components/hardware/owl/InstOWL.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qmtest;

// What the stand-in answers and what it was asked.
struct FakeOwl {
    std::map<std::string, OwlAnswer> answers; // a method without an answer fails its invocation
    bool createFails = false;
    std::vector<std::string> calls;
};

class FakeBridge : public IOwlBridge {
public:
    explicit FakeBridge(std::shared_ptr<FakeOwl> owl) : m_owl(std::move(owl)) {}
    OwlCall Invoke(const char* method, OwlAnswer& answer) override
    {
        m_owl->calls.push_back(method);
        const auto found = m_owl->answers.find(method);
        if (found == m_owl->answers.end())
            return OwlCall::InvokeFailed;
        answer = found->second;
        return OwlCall::Done;
    }

private:
    // Shared: the component may release its runtime after the test's end.
    std::shared_ptr<FakeOwl> m_owl;
};

class FakeRuntime : public IOwlRuntime {
public:
    explicit FakeRuntime(std::shared_ptr<FakeOwl> owl) : m_owl(std::move(owl)) {}
    int Start() override { return m_owl->calls.push_back("Start"), 0; }
    std::unique_ptr<IOwlBridge> CreateBridge(const char* assembly, const char* type) override
    {
        m_owl->calls.push_back(std::string("CreateBridge ") + assembly + " " + type);
        return m_owl->createFails ? nullptr : std::make_unique<FakeBridge>(m_owl);
    }
    void Stop() override { m_owl->calls.push_back("Stop"); }

private:
    // Shared: the component may release its runtime after the test's end.
    std::shared_ptr<FakeOwl> m_owl;
};

enum Pin { inStart, inRead, inSelected };

class OwlTest : public HardwareFixture {
protected:
    OwlTest()
    {
        static void* library =
            dlopen((std::string(QM_BINARY_DIR) + "/fixtures/libfake_theowl.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
        EXPECT_NE(library, nullptr) << dlerror();
        SetOwlRuntimeBinder([this] {
            owl.calls.push_back("Bind");
            return std::make_unique<FakeRuntime>(shared);
        });
        component = Add<CInstOWL>(CInstOWL::kTypeId);
        selected = Number(component, inSelected, 0);
    }
    ~OwlTest() override { SetOwlRuntimeBinder(nullptr); }

    // Started and connected, with the answer text for "query".
    void StartWith(const char* query)
    {
        owl.answers["init"].number = 1;
        owl.answers["available"].number = 1;
        owl.answers["query"].text = query;
        component->L2R_TriggerId(Id(), inStart);
    }
    CString Status() { return component->R2L_GetString(Id(), 1); }

    std::shared_ptr<FakeOwl> shared = std::make_shared<FakeOwl>();
    FakeOwl& owl = *shared;
    CInstOWL* component = nullptr;
    CSource* selected = nullptr;
};

TEST_F(OwlTest, PinsFollowTheSymbolAndTheRecordRoundTrips)
{
    ExpectPinsAndRecord(CInstOWL::kTypeId,
                        {ctTrigger, ctTrigger, ctInt, ctBoolean, ctString, ctIntArray, ctFloatArray, ctFloat});
    EXPECT_EQ(component->GetRequiredDlls(), rdOwlBridge);
}

// Answer texts and selected ids, and the pairs and value they give.
struct QueryCase {
    const char* answer;
    int selected;
    std::vector<int> ids;
    std::vector<float> values;
    float value;
    const char* status;
};

TEST_F(OwlTest, TheAnswerTextBecomesIdsValuesAndTheSelectedValue)
{
    const QueryCase cases[] = {
        {"2,5,1.5,7,2.25", 7, {5, 7}, {1.5f, 2.25f}, 2.25f, "Connected - Data read successfully"},
        {"2,5,1.5,7,2.25", 0, {5, 7}, {1.5f, 2.25f}, 1.5f, "Connected - Data read successfully"},
        {"2,5,1.5,7,2.25", 9, {5, 7}, {1.5f, 2.25f}, 0.0f, "Connected - Data read successfully"},
        {"3,5,1.5", 5, {5}, {1.5f}, 1.5f, "Connected - Data read successfully"},
        {"1,5,1.5,7,2.25", 7, {5}, {1.5f}, 0.0f, "Connected - Data read successfully"},
        {"2,x,y,7,2.25", 0, {0, 7}, {0.0f, 2.25f}, 0.0f, "Connected - Data read successfully"},
        {"0", 0, {}, {}, 0.0f, "Connected - Waiting for OWL data"},
        {"", 0, {}, {}, 0.0f, "Connected - Waiting for OWL data"},
    };
    for (const QueryCase& c : cases) {
        StartWith(c.answer);
        selected->i = c.selected;
        component->L2R_TriggerId(Id(), inRead);
        EXPECT_EQ(*component->R2L_GetIntArray(Id(), 2), c.ids) << c.answer << " " << c.selected;
        EXPECT_EQ(*component->R2L_GetFloatArray(Id(), 3), c.values) << c.answer << " " << c.selected;
        EXPECT_FLOAT_EQ(component->R2L_GetFloat(Id(), 4), c.value) << c.answer << " " << c.selected;
        EXPECT_EQ(Status(), c.status) << c.answer;
    }
}

TEST_F(OwlTest, StartingBindsOnceAndReadsAskAvailableThenQuery)
{
    CSink* started = Sink(component, 0);
    CSink* values = Sink(component, 3);
    StartWith("2,5,1.5,7,2.25");
    EXPECT_EQ(owl.calls, (std::vector<std::string>{"Bind", "Start", "CreateBridge theowl owl.Bridge", "init"}));
    EXPECT_EQ(Status(), "Started");
    EXPECT_TRUE(component->R2L_GetBoolean(Id(), 0));
    EXPECT_EQ(started->triggers.size(), 1u);
    owl.calls.clear();
    component->L2R_TriggerId(Id(), inSelected); // the selected id reads too
    EXPECT_EQ(owl.calls, (std::vector<std::string>{"available", "query"}));
    EXPECT_EQ(values->triggers.size(), 2u);
    EXPECT_EQ(started->triggers.size(), 2u); // connected changed
    component->L2R_TriggerId(Id(), inRead);
    EXPECT_EQ(started->triggers.size(), 2u);
}

TEST_F(OwlTest, ReadingBeforeStartingKeepsTheStatusAndCallsNothing)
{
    component->L2R_TriggerId(Id(), inRead);
    EXPECT_TRUE(owl.calls.empty());
    EXPECT_EQ(Status(), "Not Started");
    EXPECT_TRUE(component->R2L_GetIntArray(Id(), 2)->empty());
    EXPECT_EQ(component->R2L_GetFloat(Id(), 4), 0.0f);
}

TEST_F(OwlTest, AFailedCallDropsTheRuntimeAndTheNextBindsAgain)
{
    StartWith("1,5,1.5");
    owl.answers.erase("available");
    owl.calls.clear();
    component->L2R_TriggerId(Id(), inRead);
    EXPECT_EQ(owl.calls, (std::vector<std::string>{"available", "Stop"}));
    EXPECT_EQ(Status(), "Not Connected");
    owl.answers["available"].number = 1;
    owl.calls.clear();
    component->L2R_TriggerId(Id(), inRead);
    EXPECT_EQ(owl.calls,
              (std::vector<std::string>{"Bind", "Start", "CreateBridge theowl owl.Bridge", "available", "query"}));
    EXPECT_EQ(Status(), "Connected - Data read successfully");
}

TEST_F(OwlTest, ABridgeThatCannotBeMadeIsShownAndLeavesItNotStarted)
{
    std::vector<std::string> boxes;
    qm::ScopedMessageBoxHandler answer([&](const qm::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return IDOK;
    });
    owl.createFails = true;
    component->L2R_TriggerId(Id(), inStart);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Status(), "Not Started");
    EXPECT_FALSE(component->R2L_GetBoolean(Id(), 0));
    // Without a binder the runtime is not there: "init" leaves it not started.
    SetOwlRuntimeBinder(nullptr);
    component->L2R_TriggerId(Id(), inStart);
    EXPECT_EQ(Status(), "Not Started");
}

} // namespace
