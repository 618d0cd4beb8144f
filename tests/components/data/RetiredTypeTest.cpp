// Retired component types: the stand-in modules, the old data after the old
// component record, and what is saved afterwards.

#include "components/data/ports/InstDeprecated.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/InstModuleGui.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>
#include "../../support/ArchiveBytes.h"

#include <functional>

namespace {

using Bytes = std::vector<BYTE>;
using qmtest::SavedBytes;

// Written straight after the old data. It reads back intact only if the loader consumed exactly
// the bytes that belong to the record.
constexpr int kSentinel = 0x5EC0DE;

// Builds components from retired ids through the ordinary factory and feeds them records in the
// old layout. The engine is declared before the root so that it outlives the module built on it.
class RetiredTypeTest : public ::testing::Test {
protected:
    std::unique_ptr<CInst> Create(short typeId, int x = 3, int y = 4)
    {
        return CreateComponentById(typeId, &synth, root.get(), x, y);
    }
    // Reads an old component record (behind its type id) and the sentinel after it.
    std::unique_ptr<CInst> ReadOld(short typeId, WORD version, const CString& label,
                                   const std::function<void(CArchive&)>& oldData, bool& aligned)
    {
        // Created at (0, 0), so finding (7, 9) later shows that the position came from the record.
        std::unique_ptr<CInst> component = Create(typeId, 0, 0);
        Bytes bytes = SavedBytes([&](CArchive& ar) {
            // The width of the position fields depends on the version; writing the wrong one would
            // shift everything after it and spoil the sentinel.
            if (version < 121)
                ar << BYTE{7} << BYTE{9}; // positions were bytes then
            else
                ar << WORD{7} << WORD{9};
            ar << label;
            oldData(ar);
            ar << kSentinel;
        });
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        // Load begins behind the type id, which is why the bytes above do not contain one.
        component->Load(ar, version);
        int sentinel = 0;
        ar >> sentinel;
        // Handed back through a parameter because the component is the return value. It stays
        // untouched if the load throws.
        aligned = sentinel == kSentinel;
        return component;
    }

    CSynth synth;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
};

// Writes the count as an int and then that many floats: a count of 3 gives 0, 0.5 and 1.
void WriteFloatArray(CArchive& ar, int count)
{
    ar << count;
    for (int i = 0; i < count; ++i)
        ar << 0.5f * static_cast<float>(i);
}

} // namespace

TEST_F(RetiredTypeTest, RetiredIdsBecomeTheirStandInModules)
{
    const struct {
        short id;
        int resource;
        const char* label;
    } cases[] = {
        {50, 4501, "ADSR"},
        {31, 4500, "Dummy"},
        {201, 4500, "Dummy"},
        {7, 4549, ""},
        {120, 4537, "Dead Primitive"},
        {1190, 4555, "XBox360"},
        {452, 4544, "Wave Array Read"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CInstDeprecated::GetReplacementModuleId(c.id), c.resource) << c.id;
        std::unique_ptr<CInst> component = Create(c.id);
        ASSERT_NE(component, nullptr) << c.id;
        EXPECT_TRUE(component->IsModule());
        EXPECT_EQ(component->GetTypeId(), CInstCustom::kTypeId);
        EXPECT_EQ(component->GetLabel(), c.label) << c.id;
        EXPECT_EQ(component->GetX(), 3);
        EXPECT_EQ(component->GetY(), 4);
        // The type id reports an ordinary module, so the old id can only be had from the class
        // itself; hence the cast.
        EXPECT_EQ(static_cast<CInstDeprecated*>(component.get())->GetRetiredTypeId(), c.id);
    }
    EXPECT_EQ(CInstDeprecated::GetReplacementModuleId(999), 4500);
    // Every stand-in resource is there.
    for (int id = 4500; id <= 4582; ++id) {
        // A fresh module for each id keeps the contents of one resource from mixing with those of
        // the next.
        CInstCustom module(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
        EXPECT_NO_THROW(module.LoadModuleResource(id)) << id;
    }
}

TEST_F(RetiredTypeTest, OldDataIsPassedOverOrHandedOn)
{
    const struct {
        short id;
        // The version decides how much is read: id 526 has no data at 114 but one byte at 115, and
        // a loader that ignored this would miss the sentinel in one of the two cases.
        WORD version;
        const char* label;
        std::function<void(CArchive&)> data;
        const char* expectedLabel;
    } cases[] = {
        {50, 160, "", [](CArchive& ar) { ar << 1.0 << 2.0 << 3.0; }, "ADSR"}, // 24 bytes
        {50, 160, "mine", [](CArchive& ar) { ar << 1.0 << 2.0 << 3.0; }, "mine"},
        {26, 160, "", [](CArchive& ar) { ar << 1.0; }, "FFT Display"},                 // 8 bytes
        {71, 160, "", [](CArchive& ar) { ar << 1 << 2 << 3; }, "Slider - Horizontal"}, // 12 bytes
        {538, 160, "", [](CArchive& ar) { ar << 1; }, "Fruity Controller"},
        {120, 160, "", [](CArchive& ar) { ar << 3 << 1 << 2 << 3 << 2 << 4 << 5; }, "Dead Primitive"},
        {156, 160, "",
         [](CArchive& ar) {
             // The length depends on the count in front: 4 bytes for it and 30 doubles of 8 bytes
             // make 244 bytes to pass over.
             ar << 30;
             for (int i = 0; i < 30; ++i)
                 ar << 1.5;
         },
         "WFile"},
        {526, 114, "", [](CArchive&) {}, "FLStudio"}, // no byte yet
        {526, 115, "", [](CArchive& ar) { ar << BYTE{1}; }, "FLStudio"},
        {87, 160, "", [](CArchive& ar) { WriteFloatArray(ar, 3); }, "FltArray"},
        {479, 160, "",
         [](CArchive& ar) {
             // Two arrays follow each other, each with its own count, so skipping just the first
             // would leave the reader 20 bytes short.
             WriteFloatArray(ar, 4);
             WriteFloatArray(ar, 4);
         },
         "FFT"},
        {31, 160, "", [](CArchive&) {}, "Dummy"}, // nothing
    };
    for (const auto& c : cases) {
        bool aligned = false;
        std::unique_ptr<CInst> component = ReadOld(c.id, c.version, c.label, c.data, aligned);
        EXPECT_TRUE(aligned) << c.id << " at " << c.version;
        EXPECT_EQ(component->GetLabel(), c.expectedLabel) << c.id;
        EXPECT_EQ(component->GetX(), 7);
        EXPECT_EQ(component->GetY(), 9);
    }
}

TEST_F(RetiredTypeTest, TheOldPanelsDataGoesToTheStandInsPanelPort)
{
    bool aligned = false;
    // The values differ from one another so that each can be recognised later: the second float,
    // 3, must turn up as the panel's Y and the third, 14, as its body width.
    std::unique_ptr<CInst> component = ReadOld(
        146, 160, "", [](CArchive& ar) { ar << 2.0f << 3.0f << 14.0f << 9.0f << BYTE{0} << BYTE{0x0F} << BYTE{1}; },
        aligned);
    EXPECT_TRUE(aligned);
    auto* module = static_cast<CInstCustom*>(component.get());
    auto* gui = static_cast<CInstModuleGui*>(module->FindComponentByType(CInstModuleGui::kFrontPanelTypeId));
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->GetBodyWidth(), 14.0f);
    EXPECT_EQ(gui->GetPanelPosition().Y, 3.0f);
    EXPECT_EQ(module->GetCurrentGui(), gui);
    EXPECT_EQ(module->GetInputCount(), 2);
}

TEST_F(RetiredTypeTest, DamagedOldDataEndsWithTheArchiveError)
{
    bool aligned = false;
    // The count promises far more doubles than the single one present, and the count times 8 does
    // not fit in 32 bits. The load has to end with the archive's exception rather than a huge
    // allocation or a wrapped size.
    EXPECT_THROW(ReadOld(
                     156, 160, "", [](CArchive& ar) { ar << 0x7FFFFFFF << 1.0; }, aligned),
                 CArchiveException);
    // A million floats are announced, but only the sentinel's 4 bytes follow.
    EXPECT_THROW(ReadOld(
                     87, 160, "", [](CArchive& ar) { ar << 1000000; }, aligned),
                 CArchiveException);
}

TEST_F(RetiredTypeTest, SavedAgainItIsAnOrdinaryModule)
{
    // The root owns the component from here on; the pointer stays valid for the label comparison
    // because nothing removes it.
    CInst* component = root->GetContents().AddComponent(Create(50, 12, 14));
    const Bytes bytes = SavedBytes([&](CArchive& ar) { root->Save(ar); });
    CInstCustom copy(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
    // The memory file wants a writable buffer, but this archive only loads, so the bytes are not
    // changed.
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    short typeId;
    // Save writes the type id first and Load does not expect it, so it has to be read off before
    // the call.
    ar >> typeId;
    copy.Load(ar, 160);
    CInst* loaded = copy.GetContents().GetComponent(0);
    ASSERT_NE(loaded, nullptr);
    // The saved record keeps no trace of the retirement: what comes back is a plain module with
    // the same label and position.
    EXPECT_EQ(dynamic_cast<CInstDeprecated*>(loaded), nullptr);
    EXPECT_TRUE(loaded->IsModule());
    EXPECT_EQ(loaded->GetLabel(), component->GetLabel());
    EXPECT_EQ(loaded->GetX(), 12);
}
