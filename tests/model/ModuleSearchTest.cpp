// Searches over the module tree: by type, flattened children and
// synchronisation ids.

#include "ModelFixture.h"

namespace {

using namespace qmtest;

// Sets up small module trees and checks what the searches of CInstCustom return: which component
// comes first, what counts as a match and what is left out. The tests rely on the order in which
// components are added, since the searches go through the tree depth first in that order. Some
// cases use a loose module without parent or engine to check the answer when there is no tree to
// search.
class SearchTest : public ModelTest {
protected:
    CInstCustom* Module(CInstCustom* into, const char* label = "")
    {
        auto* module = static_cast<CInstCustom*>(
            into->GetContents().AddComponent(into->CreateComponent(CInstCustom::kTypeId, &engine, 0, 0)));
        module->SetLabel(label);
        return module;
    }
};

} // namespace

TEST_F(SearchTest, FindComponentByTypeTestsAComponentBeforeItsInside)
{
    CInstCustom* outer = Module(root.get());
    CProbe* deep = AddProbe(0, 0, outer);
    CProbe* later = AddProbe();
    // The probe inside outer wins over the later one in the root, because outer's inside is
    // searched before the search moves on to its next sibling.
    EXPECT_EQ(root->FindComponentByType(kProbeType), deep);
    EXPECT_EQ(root->FindComponentByType(CInstCustom::kTypeId), outer);
    EXPECT_EQ(outer->FindComponentByType(kStreamProbeType), nullptr);
    (void)later;
}

TEST_F(SearchTest, FlattenedChildrenReplaceMarkedModules)
{
    CProbe* a = AddProbe();
    // The "(T)" in the label is the mark: this module's child takes its place in the list, while
    // the plain module is listed itself and its probe is not.
    CInstCustom* marked = Module(root.get(), "group (T)");
    CProbe* inside = AddProbe(0, 0, marked);
    CInstCustom* plain = Module(root.get(), "plain");
    AddProbe(0, 0, plain);
    InstList list;
    root->CollectFlattened(list);
    EXPECT_EQ(list, (InstList{a, inside, plain}));
}

TEST_F(SearchTest, TheFocusComponentIsFoundItselfOrAsTheChildModuleHoldingIt)
{
    CInstCustom* outer = Module(root.get());
    CInstCustom* inner = Module(outer);
    CProbe* deep = AddProbe(0, 0, inner);
    CProbe* top = AddProbe();
    EXPECT_EQ(root->FindFocusComponent(false), nullptr) << "none named";

    // The argument of FindFocusComponent picks the entry: false looks for focus[0], true for
    // focus[1].
    engine.focus[0] = deep;
    engine.focus[1] = top;
    const struct {
        CInstCustom* module;
        CInst* first;
        CInst* second;
    } cases[] = {
        {inner, deep, nullptr},
        {outer, inner, nullptr},    // its parent module lies in the module
        {root.get(), nullptr, top}, // two levels down is not found
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.module->FindFocusComponent(false), c.first);
        EXPECT_EQ(c.module->FindFocusComponent(true), c.second);
    }
    CInstCustom loose(CInstCustom::kTypeId, nullptr, nullptr, 0, 0);
    EXPECT_EQ(loose.FindFocusComponent(false), nullptr) << "no engine";
}

TEST_F(SearchTest, SyncedCopiesAcrossTheTree)
{
    CInstCustom* first = Module(root.get());
    CInstCustom* second = Module(root.get());
    CInstCustom* nested = Module(first);
    first->SetSyncId(7);
    second->SetSyncId(7);
    nested->SetSyncId(7);
    EXPECT_TRUE(first->HasSyncedCopies());
    EXPECT_EQ(first->CountSyncedCopies(), 2); // itself and second; its own inside is not searched
    // Seen from second, the others are first and nested, which with itself makes 3.
    EXPECT_EQ(second->CountSyncedCopies(), 3);
    EXPECT_TRUE(second->IsSyncedWith(first));
    // Id 0 stands for "not synchronised" and so is never found.
    EXPECT_FALSE(CInstCustom::ContainsSyncId(0, root.get(), nullptr));
    // The third argument is left out of the search together with its inside. Leaving out the start
    // module leaves nothing to search, although three modules below carry 7.
    EXPECT_FALSE(CInstCustom::ContainsSyncId(7, root.get(), root.get()));

    first->m_syncMarkSuppressed = true;
    EXPECT_FALSE(first->HasSyncedCopies());
    EXPECT_EQ(first->CountSyncedCopies(), 1);

    // Reaches nested modules too. With id 0 a module doesn't even count itself, hence 0 and not 1.
    root->ClearSyncIds();
    EXPECT_EQ(nested->GetSyncId(), 0);
    EXPECT_EQ(second->CountSyncedCopies(), 0);

    CInstCustom loose(CInstCustom::kTypeId, nullptr, nullptr, 0, 0);
    loose.SetSyncId(3);
    EXPECT_EQ(loose.CountSyncedCopies(), 1); // no engine
    EXPECT_FALSE(loose.HasSyncedCopies());
}

TEST_F(SearchTest, PresetManagerOfTheModuleOrTheFirstBelow)
{
    CInstCustom* first = Module(root.get());
    CInstCustom* second = Module(root.get());
    CInstCustom* deep = Module(first);
    CProbe* a = AddProbe(0, 0, deep);
    CProbe* b = AddProbe(0, 0, second);
    // The managers are set on deep and second. The module first has none of its own, so the search
    // goes on through it to deep before it reaches second.
    deep->SetPresetManager(a);
    second->SetPresetManager(b);
    EXPECT_EQ(root->FindPresetManager(), a); // depth first
    // A module's own manager comes before those below it, so a is no longer the answer.
    root->SetPresetManager(b);
    EXPECT_EQ(root->FindPresetManager(), b);
    EXPECT_EQ(Module(root.get())->FindPresetManager(), nullptr);
}
