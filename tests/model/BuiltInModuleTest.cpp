// Built-in modules from the MODULE resources.

#include "ModelFixture.h"

#include "model/InstAllIn.h"
#include "platform/TextException.h"

using qmtest::ModelTest;

// Loads built-in modules by resource id into a parentless CInstCustom on the stack and checks what
// each load leaves behind. A successful load brings the label, ports and height from the resource,
// resets the sync id and puts the engine's loading mark back as it was. An id with no resource
// throws and leaves the module without components.
TEST_F(ModelTest, PropertyPanelsLoadWithTheirLabels)
{
    const struct {
        int id;
        const char* label;
    } cases[] = {
        {4000, "editcontrol"},   {4001, "colourcontrol"}, {4002, "pushbutton"},
        {4003, "checkbox"},      {4004, "droplist"},      {4005, ""},
        {4006, "fontcontrol"},   {4007, "pencontrol"},    {4008, "stringformatcontrol"},
        {4009, "bitmapcontrol"},
    };
    for (const auto& c : cases) {
        CInstCustom module(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
        module.SetSyncId(9);
        module.LoadModuleResource(c.id);
        EXPECT_EQ(module.GetLabel(), c.label) << c.id;
        // The 9 set before the load must not survive it.
        EXPECT_EQ(module.GetSyncId(), 0) << c.id;
    }
}

TEST_F(ModelTest, ListPanelShowsItsPorts)
{
    // The mark is raised beforehand because a load that merely cleared it at the end would go
    // unnoticed if it started out false.
    engine.SetLoading(true);
    CInstCustom module(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
    module.LoadModuleResource(4004);
    EXPECT_TRUE(engine.IsLoading()); // the loading mark is back
    ASSERT_EQ(module.GetInputCount(), 4);
    ASSERT_EQ(module.GetOutputCount(), 1);
    EXPECT_EQ(module.GetInput(0)->GetType(), ctTrigger);
    EXPECT_EQ(module.GetInput(2)->GetType(), ctTemplate);
    EXPECT_EQ(module.GetInput(3)->GetType(), ctTrigger);
    EXPECT_EQ(module.GetOutput(0)->GetType(), ctInt);
    EXPECT_EQ(module.GetInputPort(3)->GetInIndex(), 3);
    EXPECT_EQ(module.GetGuiHeight(), 10);
    engine.SetLoading(false);
}

TEST_F(ModelTest, MissingBuiltInModuleIsReported)
{
    CInstCustom module(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
    try {
        module.LoadModuleResource(4010);
        // Reached only when nothing was thrown.
        FAIL();
    } catch (const CTextException& error) {
        EXPECT_EQ(error.GetText(), "Built-in module 4010 not found");
    }
    EXPECT_EQ(module.GetContents().GetComponentCount(), 0);
}
