// The component factory and the type table: all 1,200 ids, legacy and
// retired ids, the creation contract and the insert letters.

#include "ModelFixture.h"

#include "model/ComponentTypeTable.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"

#include <iostream>
#include <set>
#include <string>

namespace {

using qmtest::ModelTest;

// The ids that create nothing, as the type table lists them.
const std::vector<std::pair<int, int>> kEmptyRanges = {
    {0, 0},     {14, 14},   {21, 21},   {69, 70},   {140, 140}, {142, 143}, {150, 153}, {155, 155},   {161, 161},
    {285, 285}, {351, 354}, {369, 369}, {371, 371}, {384, 399}, {429, 430}, {462, 466}, {594, 594},   {617, 617},
    {619, 620}, {627, 639}, {641, 643}, {651, 652}, {654, 656}, {658, 659}, {664, 999}, {1018, 1018}, {1094, 1108},
};

// Both ends of a range belong to it, so a single empty id is a pair of equal numbers: 69 and 70
// match {69, 70}, while 71 matches no pair and counts as filled.
bool IsListedEmpty(int id)
{
    for (const auto& [first, last] : kEmptyRanges)
        if (id >= first && id <= last)
            return true;
    return false;
}

} // namespace

// One walk over the rows gathers the counts and checks where each id leads; a second walk over the
// slots compares the gaps with kEmptyRanges.
TEST(ComponentTypeTable, FillsTheIdsOfTheTableAndNoOthers)
{
    std::set<std::string_view> classes;
    int retired = 0, legacy = 0;
    for (const ComponentTypeRow& row : ComponentTypeRows()) {
        classes.insert(row.className);
        retired += row.className == kRetiredTypeClass;
        // Each comparison adds 0 or 1. Retired rows are kept out of the legacy count because they
        // too are created under another id, as 31 is under 1.
        legacy += row.className != kRetiredTypeClass && row.createdAs != row.id;
        // A legacy id becomes an id of its own class.
        const ComponentTypeRow* current = FindComponentTypeRow(row.createdAs);
        // An assertion, since the row is dereferenced below.
        ASSERT_NE(current, nullptr) << row.id;
        // A retired row leads to an id of a different class: 31 is CInstDeprecated, but its target
        // 1 is CInstCustom.
        if (row.className != kRetiredTypeClass) {
            EXPECT_EQ(current->className, row.className) << row.id;
            // Conversion takes a single step: 59 leads to 1042, and 1042 must lead to itself, not
            // on to a third id.
            EXPECT_EQ(current->createdAs, current->id) << row.id;
        }
    }
    // The ranges in kEmptyRanges cover 423 ids, and 423 + 777 gives the 1200 slots. A type added
    // to the table changes this number, the ranges and perhaps the class count together.
    EXPECT_EQ(ComponentTypeRows().size(), 777u);
    EXPECT_EQ(classes.size(), 496u);
    EXPECT_EQ(retired, 91);
    // Comparing the two answers catches both errors, a filled id that is listed as empty and an
    // empty id that is not listed.
    for (int id = 0; id < kComponentTypeSlots; ++id)
        EXPECT_EQ(FindComponentTypeRow(id) == nullptr, IsListedEmpty(id)) << id;
    std::cout << "[ type table ] " << ComponentTypeRows().size() << " filled ids, " << legacy << " legacy, " << retired
              << " retired, " << kComponentTypeSlots - 777 << " empty\n";
}

TEST(ComponentTypeTable, SharedClassesAndLegacyIds)
{
    const struct {
        int id;
        std::string_view className;
        int createdAs;
    } cases[] = {
        {1199, "CInstAllHypot", 1199},    {1, "CInstCustom", 1},
        {542, "CInstCustom", 1},          {59, "CInstAllAdd", 1042},
        {127, "CInstAllAdd", 1042},       {39, "CInstFloatMaths", 412},
        {322, "CInstStreamCompare", 318}, {1123, "CInstStreamCompare", 1123},
        {117, "CInstAllEdit", 88},        {406, "CInstAllEdit", 406},
        {31, "CInstDeprecated", 1},       {201, "CInstDeprecated", 1},
        {3, "CInstAllIn", 138},           {419, "CInstWirelessOut", 419},
        {187, "CInstWirelessOut", 401},
    };
    // A class may keep several current ids: 322 is converted to 318, yet 1123 has the same class
    // and stays 1123. So the class name alone does not give the id to create.
    for (const auto& c : cases) {
        const ComponentTypeRow* row = FindComponentTypeRow(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->className, c.className) << c.id;
        EXPECT_EQ(row->createdAs, c.createdAs) << c.id;
    }
    EXPECT_EQ(FindComponentTypeRow(302)->className, FindComponentTypeRow(304)->className);

    // 59 and 127 are both created as 1042. The pin row is what still tells them apart: 59 fixes
    // two float inputs.
    const LegacyPinRow* add = FindLegacyPinRow(59);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->firstInputType, ctFloat);
    EXPECT_EQ(add->secondInputType, ctFloat);
    EXPECT_TRUE(add->fixed);
    EXPECT_EQ(FindLegacyPinRow(127), nullptr); // 127 fixes nothing
    EXPECT_EQ(FindLegacyPinRow(359)->secondInputType, ctFloat);
    EXPECT_FALSE(FindLegacyPinRow(1008)->fixed); // the array builder only sets its input type
}

TEST_F(ModelTest, FactoryCreatesEveryRegisteredClassUnderItsCurrentId)
{
    int created = 0, waiting = 0;
    std::set<std::string_view> waitingClasses;
    for (int id = 0; id < kComponentTypeSlots; ++id) {
        // The position 3, 4 is arbitrary but not zero, so that a lost x shows up below.
        std::unique_ptr<CInst> component = CreateComponentById(id, &engine, nullptr, 3, 4);
        const ComponentTypeRow* row = FindComponentTypeRow(id);
        if (!row) {
            // Ids that IsTestType claims are exempt, as they may create a component without having
            // a row.
            if (!qmtest::IsTestType(id)) {
                EXPECT_EQ(component, nullptr) << id;
            }
            continue;
        }
        // A row whose class is not registered is no failure. The factory must return null for it,
        // and the id is only counted and reported.
        if (!IsComponentClassRegistered(row->className)) {
            EXPECT_EQ(component, nullptr) << id;
            ++waiting;
            waitingClasses.insert(row->className);
            continue;
        }
        ASSERT_NE(component, nullptr) << id;
        ++created;
        // The component carries the id it was created as, not the one asked for: 59 comes back as
        // 1042.
        EXPECT_EQ(component->GetTypeId(), row->createdAs) << id;
        EXPECT_EQ(component->GetX(), 3);
        if (row->className == kRetiredTypeClass) {
            EXPECT_TRUE(component->IsModule()) << id;
        }
    }
    // Without this the test would pass with no class registered at all.
    EXPECT_GT(created, 0);
    std::cout << "[ factory ] " << created << " ids create their class, " << waiting << " ids wait for "
              << waitingClasses.size() << " classes\n";
    // Covers the first id below and above the table, a far larger one, and ids inside empty
    // ranges.
    for (int id : {-1, 1200, 65535, 0, 14, 999, 429, 1018})
        EXPECT_EQ(CreateComponentById(id, &engine, nullptr, 0, 0), nullptr) << id;
}

TEST_F(ModelTest, ModulePortsGetTheirOuterConnectorFromTheFactory)
{
    // Without a parent module there is no outer connector to bind to, so the index stays -1.
    std::unique_ptr<CInst> unbound = CreateComponentById(CInstAllIn::kTypeId, &engine, nullptr, 0, 0);
    EXPECT_EQ(static_cast<CInstAllIn*>(unbound.get())->GetInIndex(), -1);

    auto* module = static_cast<CInstCustom*>(AddComponent(CInstCustom::kTypeId));
    for (int i = 0; i < 2; ++i)
        module->GetContents().AddComponent(module->CreateComponent(CInstAllIn::kTypeId, &engine, 0, 0));
    // Two ports are already there, so this one must get index 2 and the module a third input.
    auto* third = static_cast<CInstAllIn*>(
        module->GetContents().AddComponent(module->CreateComponent(CInstAllIn::kTypeId, &engine, 0, 0)));
    EXPECT_EQ(third->GetInIndex(), 2);
    ASSERT_EQ(module->GetInputCount(), 3);
    EXPECT_EQ(module->GetInput(2)->GetXOffset(), -1);
    EXPECT_EQ(module->GetInput(2)->GetYOffset(), 6);
    EXPECT_EQ(module->GetInputForPort(third), module->GetInput(2));

    // 5 is a legacy id of the output port: the component reports the current type id, but its
    // input stays float and its port flags are 1.
    auto* legacyOut =
        static_cast<CInstAllOut*>(module->GetContents().AddComponent(module->CreateComponent(5, &engine, 0, 0)));
    EXPECT_EQ(legacyOut->GetTypeId(), CInstAllOut::kTypeId);
    EXPECT_EQ(legacyOut->GetInput(0)->GetType(), ctFloat);
    EXPECT_EQ(legacyOut->GetPortFlags(), 1);
    EXPECT_EQ(module->GetOutput(0)->GetXOffset(), 5);
}

// The two lookups signal absence differently: 0 for a type without a letter, -1 for a letter
// without a type. Letters are case-sensitive, so 'M' finds 1 and 'm' finds nothing.
TEST(ComponentFactory, ShortcutLetters)
{
    EXPECT_EQ(GetShortcutLetter(1191), 'G');
    EXPECT_EQ(GetShortcutLetter(2), 0);
    EXPECT_EQ(FindTypeByShortcutLetter('M'), 1);
    EXPECT_EQ(FindTypeByShortcutLetter('I'), 138);
    EXPECT_EQ(FindTypeByShortcutLetter('H'), -1);
    EXPECT_EQ(FindTypeByShortcutLetter('m'), -1);
    EXPECT_FALSE(RegisterComponentClass("CInstNoSuchClass", nullptr));
}
