// The guard in front of the vendors' libraries: group checks that load
// their libraries by name and report a missing group once per process, and
// the export warnings per required-library group of a module tree.

#include "engine/OptionalDlls.h"
#include "engine/Preferences.h"
#include "model/RunMode.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "platform/MessageBox.h"

#include "tests/support/ScopedXdgFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the guard at two levels: single rows built from fixture paths and checked against a
// flag the test owns, then the process-wide group table, whose flags would carry over from one
// test to the next. Message boxes land in a vector instead of on screen, so tests can count them.
// The second fixture builds a tree of components that report required-library bits and passes a
// dialog callback, which records text ids and answers for the user. From that answer the walk
// updates the mask of hidden groups.
const std::string kFixtures = std::string(QM_BINARY_DIR) + "/fixtures/";
const std::string kPresent1 = kFixtures + "libmemory_image.so";
const std::string kPresent2 = kFixtures + "libno_exports.so";
const std::string kMissing = kFixtures + "libnot_there.so";

class OptionalDllsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetOptionalDllWarnings(); }
    void TearDown() override { ResetOptionalDllWarnings(); }

    std::vector<std::string> shown;
    // Answers with IDOK at once, so no test waits for a user. It writes to shown and is therefore
    // declared after it: members are destroyed in reverse order, and the handler goes first.
    qm::ScopedMessageBoxHandler boxes{[this](const qm::MessageBoxRequest& request) {
        shown.push_back(request.text);
        return IDOK;
    }};
};

// The row is given c_str() pointers, so the strings passed in must outlive it; the constants above
// do.
OptionalDllGroupRow Row(const std::string& first, const std::string& second)
{
    return {OptionalDllGroup::Ftdi, {first.c_str(), second.c_str()}, 1, "missing"};
}

TEST_F(OptionalDllsTest, AGroupWhoseLibrariesAllLoadPassesSilently)
{
    bool warned = false;
    EXPECT_TRUE(CheckOptionalDllRow(Row(kPresent1, kPresent2), warned, true, true));
    EXPECT_FALSE(warned);
    EXPECT_TRUE(shown.empty());
}

TEST_F(OptionalDllsTest, AMissingLibraryIsReportedOnceWithOnceAndEveryTimeWithout)
{
    const OptionalDllGroupRow row = Row(kPresent1, kMissing);
    bool warned = false;
    const struct {
        bool showMessage, once;
        std::size_t messagesAfter;
        bool warnedAfter;
    } calls[] = {
        {false, true, 0, false}, // no message: the flag stays clear for a later call
        {true, true, 1, true},
        {true, true, 1, true}, // once: never again
        {true, false, 2, true},
    };
    // The calls share one flag and one list, so their order matters and the counts add up: 0, 1,
    // still 1 because the flag is set, then 2 because a call without once ignores the flag.
    for (const auto& call : calls) {
        SCOPED_TRACE(std::to_string(call.showMessage) + "/" + std::to_string(call.once));
        // The answer is false on all four calls: it tells whether the libraries load, not whether
        // a message was shown.
        EXPECT_FALSE(CheckOptionalDllRow(row, warned, call.showMessage, call.once));
        EXPECT_EQ(shown.size(), call.messagesAfter);
        EXPECT_EQ(warned, call.warnedAfter);
    }
    EXPECT_EQ(shown.front(), "missing");
}

// The process-wide groups: the Netvox library is nowhere on this machine,
// libevdev is (make.sh installs it). Each group keeps its own flag.
TEST_F(OptionalDllsTest, TheDmxGroupReportsOnceWhateverOtherGroupsReported)
{
    // Fatal on failure, because the counts below take this group's message to be the first box.
    ASSERT_FALSE(CheckOptionalDlls(OptionalDllGroup::ZigBee, true, true));
    EXPECT_TRUE(CheckOptionalDlls(OptionalDllGroup::XInput, true, true));
    EXPECT_EQ(shown.size(), 1u);
    // The DMX group's library may or may not be installed; when it is not,
    // its message comes once.
    const bool dmx = CheckOptionalDlls(OptionalDllGroup::Ftdi, true, true);
    // The second call must repeat the answer without a second message, which leaves one box in all
    // when the library loads and two when it does not.
    EXPECT_EQ(CheckOptionalDlls(OptionalDllGroup::Ftdi, true, true), dmx);
    EXPECT_EQ(shown.size(), dmx ? 1u : 2u);
    EXPECT_EQ(IsOptionalDllGroupWarned(OptionalDllGroup::Ftdi), !dmx);
    EXPECT_EQ(shown[0], GetOptionalDllGroupRow(OptionalDllGroup::ZigBee).message);
}

TEST_F(OptionalDllsTest, TheGroupTableListsEveryGroupInOrderWithItsMessageId)
{
    const auto& groups = GetOptionalDllGroups();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // A group's enum value doubles as its row index, and the message ids run on from 19210 in
        // the same order, so the row at index 2 has id 19212. A group inserted in the middle
        // shifts all that follow.
        EXPECT_EQ(static_cast<std::size_t>(groups[i].group), i);
        EXPECT_EQ(groups[i].messageId, 19210 + static_cast<int>(i));
        EXPECT_NE(groups[i].libraries[0], nullptr);
        EXPECT_NE(std::string(groups[i].message), "");
    }
}

// A component that needs the libraries of the given bits.
struct Needs : CInst {
    Needs(CSynth* synth, CInstCustom* parent, DWORD bits) : CInst(960, synth, parent, 0, 0), bits(bits) {}
    DWORD GetRequiredDlls() override { return bits; }
    DWORD bits;
};

class DllWarningTest : public ::testing::Test {
protected:
    void SetUp() override { SetRunMode(0); }

    CInst* Add(CInstCustom& module, DWORD bits)
    {
        // The module's contents take over the component; the returned pointer is only a view of
        // it.
        return module.GetContents().AddComponent(std::make_unique<Needs>(&synth, &module, bits));
    }
    CInstCustom& AddModule(CInstCustom& module)
    {
        return *static_cast<CInstCustom*>(module.GetContents().AddComponent(
            std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, &module, 0, 0)));
    }

    ScopedXdgFolders folders;
    CSynth synth;
    // Has the root as its parent but is not added to the root's contents, so the fixture destroys
    // it, and does so before the engine.
    CInstCustom module{CInstCustom::kTypeId, &synth, synth.GetRootModule(), 10, 10};
    CPreferences preferences;
    std::vector<int> dialogs;
    std::vector<int> hideNow; // the text ids whose box the user ticks
    // True means that the user ticked the box that hides this warning from now on.
    DllWarningDialog dialog = [this](int textId, const CString& text) {
        EXPECT_FALSE(text.IsEmpty()) << textId;
        dialogs.push_back(textId);
        return std::find(hideNow.begin(), hideNow.end(), textId) != hideNow.end();
    };
};

TEST_F(DllWarningTest, EachNeededGroupIsShownOnceInBitOrderNestedModulesIncluded)
{
    // The first component brings up 7503; the nested one adds only 7505, since its other bit is
    // already handled; the last two add nothing.
    Add(module, rdOpenCv);
    Add(AddModule(module), rdPhidgets | rdOpenCv);
    Add(module, rdOpenCv);
    Add(module, 0);
    EXPECT_TRUE(ShowDllWarning(module, dialog, preferences));
    EXPECT_EQ(dialogs, (std::vector<int>{7503, 7505}));
    EXPECT_EQ(preferences.m_hideDllWarning, 0);
}

TEST_F(DllWarningTest, HiddenGroupsAreNeitherShownNorLostAndNewlyHiddenOnesAreStored)
{
    // One hidden bit is needed by the tree and must stay silent; the other is not needed and must
    // survive the update of the mask. Of the two groups shown, only 7500 is ticked, so just its
    // bit is added.
    preferences.m_hideDllWarning = rdOpenCv | rdXimea;
    hideNow = {7500};
    Add(module, rdOpenCv | rdFtdi | rdPhidgets);
    EXPECT_TRUE(ShowDllWarning(module, dialog, preferences));
    EXPECT_EQ(dialogs, (std::vector<int>{7505, 7500}));
    EXPECT_EQ(preferences.m_hideDllWarning, static_cast<int>(rdOpenCv | rdXimea | rdFtdi));
    // A newly constructed object sees the new mask only if it was stored, not merely changed in
    // memory.
    CPreferences reloaded;
    EXPECT_EQ(reloaded.m_hideDllWarning, preferences.m_hideDllWarning) << "saved";
}

TEST_F(DllWarningTest, ATreeThatNeedsNothingShowsNothingAndAnswersFalse)
{
    Add(AddModule(module), 0);
    EXPECT_FALSE(ShowDllWarning(module, dialog, preferences));
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(DllWarningTest, TheWalkStopsOnceEveryBitIsHandled)
{
    // Nine bits are set, hence nine dialogs from this one component. The text ids do not rise with
    // the bits, so the expected list follows the bits.
    Add(module, 0x1FF);
    Add(module, rdOpenCv); // would be passed over anyway
    DWORD handled = 0, hidden = 0;
    CollectRequiredDllWarnings(module, handled, hidden, dialog);
    EXPECT_EQ(dialogs, (std::vector<int>{7503, 7505, 7507, 7506, 7501, 7508, 7502, 7504, 7500}));
    EXPECT_EQ(handled, 0x1FFu);
}

} // namespace
