// Undo and redo over random editing: sequences of creating, deleting,
// moving, linking, renaming and grouping components, deleting, moving,
// reordering and bending links, changing connector types, resizing modules,
// switching their automatic front and properties panels and changing their
// sync ids, renaming, moving, adding and taking out the parameter
// connectors of a scripted component, and resizing, moving, reordering and
// aligning the items of a front panel and resizing panel areas, editing
// the code of a DSP code and an assembler component (texts with LF, CR LF
// and mixed line ends), inside a
// module that has a synchronised copy with a front panel. Undoing a whole
// sequence gives back the schematic's record byte for byte, redoing it the
// record it ended with, and the copy follows every step.

#include "GuiPanelFixture.h"

#include "../support/ArchiveBytes.h"
#include "components/media/InstExternalDll.h"
#include "editor/actions/ActionChangeCode.h"
#include "editor/actions/ActionChangeSync.h"
#include "editor/actions/ActionCreateNewLink.h"
#include "editor/actions/ActionDeleteSelected.h"
#include "editor/actions/ActionDropItems.h"
#include "editor/actions/ActionMakeModule.h"
#include "editor/actions/ActionModuleToggles.h"
#include "editor/actions/ActionOffsetSelected.h"
#include "editor/actions/ActionRenameComponent.h"
#include "editor/actions/ActionResizeSelected.h"
#include "editor/actions/ConnectorActions.h"
#include "editor/actions/GuiPanelActions.h"
#include "editor/panel/GuiEditState.h"
#include "model/InstCustom.h"
#include "editor/actions/LinkActions.h"
#include "model/ConnectorTypeId.h"
#include "model/Link.h"
#include "sound/InstStreamCode.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <functional>
#include <string>
#include <tuple>

namespace qmtest {
namespace {

constexpr int kSequences = 1000;
constexpr int kMostActions = 10;
constexpr int kMostComponents = 17;
constexpr int kSyncId = 7;
// Float maths components (one Float input, one Float output) and plain modules.
constexpr short kTypes[] = {410, 411, 412, CInstCustom::kTypeId};
// With a second text after the separator: a port shows it as its name in
// the module around it ("<0>" for an empty one).
const char* const kLabels[] = {"", "a", "Gain", "long label", "Gain\\nLevel", "In\\n"};
// The code edits' texts: each keeps the connectors, its line ends differ.
const char* const kDspTexts[] = {
    "streamin in; streamout out;\nout = in * 0.5;\n",
    "streamin in; streamout out;\r\nout = in * 2;\r\n",
    "streamin in;\r\nstreamout out;\nout = in;",
    "streamin in; streamout out;\n\n\r\nout = in - 1;\r",
};
const char* const kAsmTexts[] = {
    "streamin in;\nstreamout out;\nmovaps xmm0,in;\nmovaps out,xmm0;\n",
    "streamin in;\r\nstreamout out;\r\nmovaps xmm0,in;\r\nmovaps out,xmm0;",
    "streamin in;\nstreamout out;\r\nmovaps xmm0,in;\nmovaps out,xmm0;\r\n",
};

class UndoSequenceTest : public GuiPanelTest {
protected:
    UndoSequenceTest()
    {
        root->SetZoom(8);
        edited = AddPanelModule(10, 60, editedPanel);
        copy = AddPanelModule(40, 60, copyPanel);
        // Both start with four components and links among them, so that the
        // links a step takes out have links before and after them that the
        // sequence did not make.
        for (CInstCustom* module : {edited, copy}) {
            module->SetSyncId(kSyncId);
            module->SetZoom(8);
            CInst* parts[] = {module->CreateComponentAt(16, 16, 410, 8), module->CreateComponentAt(80, 24, 411, 8),
                              module->CreateComponentAt(144, 16, 412, 8), module->CreateComponentAt(208, 40, 410, 8)};
            // A module among them, for the steps that change modules.
            module->CreateComponentAt(16, 160, CInstCustom::kTypeId, 8);
            // And an input and an output port of a type of their own, for
            // the steps that give connectors another type.
            for (CInst* port :
                 {module->CreateComponentAt(16, 240, 138, 8), module->CreateComponentAt(400, 240, 139, 8)})
                CModuleRef(port).SetConnectorType(0, ctFloat);
            const int links[][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}, {1, 3}};
            for (const auto& link : links)
                module->CreateLink(parts[link[0]], parts[link[1]], 0, 0);
        }
        // A scripted component, whose connectors the editor lets one rename
        // and move: the external-library caller with a Float and an Int
        // parameter pair.
        for (CInstCustom* module : {edited, copy}) {
            auto* dll =
                static_cast<CInstExternalDll*>(module->CreateComponentAt(272, 160, CInstExternalDll::kTypeId, 8));
            dll->AddPair(ctFloat, "x");
            dll->AddPair(ctInt, "n");
        }
        // Code components, whose edits must come back byte for byte.
        for (CInstCustom* module : {edited, copy})
            for (auto [type, text, y] : {std::tuple{CInstStreamCode::kDspCodeTypeId, kDspTexts[0], 320},
                                         std::tuple{CInstStreamCode::kAssemblerTypeId, kAsmTexts[0], 400}}) {
                CInst* code = module->CreateComponentAt(16, y, type, 8);
                CMultiLineStateData state;
                state.text = text;
                code->SetData(&state);
            }
        // Each front panel shows two sub-modules' panels, for the steps
        // that change panel items, and two more through a View transmitter,
        // whose receivers' order the reordering steps change.
        for (auto [module, gui] : {std::pair{edited, editedPanel}, std::pair{copy, copyPanel}}) {
            AddItemTo(module, gui, "A", RectF(1, 1, 4, 3));
            AddItemTo(module, gui, "B", RectF(8, 2, 5, 4));
            CInstWirelessOut* views = AddViewTransmitterTo(module, gui, 336, 240);
            AddItemTo(module, gui, "C", RectF(2, 6, 6, 4), views);
            AddItemTo(module, gui, "D", RectF(5, 7, 4, 3), views);
        }
        EXPECT_TRUE(Model().EnterModule(CModuleRef(edited)));
        window.GetGuiEditState().SetViewedModule(CModuleRef(edited));
        // Without a window on screen no step redraws: the steps are what is
        // tested here, and a thousand sequences of them stay quick.
        window.DestroyWindow();
    }

    std::vector<BYTE> Record()
    {
        return SavedBytes([this](CArchive& ar) { root->Save(ar); });
    }

    // Runs the steps through the window, then undoes them one by one and
    // redoes them again: each undo gives back the record of the step
    // before, each redo the record of its step.
    void ExpectStepsUndoAndRedo(const std::vector<std::function<void()>>& steps)
    {
        std::vector<std::vector<BYTE>> records{Record()};
        for (const auto& step : steps) {
            step();
            records.push_back(Record());
        }
        for (std::size_t s = records.size() - 1; s > 0; --s) {
            ASSERT_TRUE(window.UndoStep());
            EXPECT_EQ(Record(), records[s - 1]) << "undoing step " << s;
        }
        for (std::size_t s = 1; s < records.size(); ++s) {
            ASSERT_TRUE(window.RedoStep());
            EXPECT_EQ(Record(), records[s]) << "redoing step " << s;
        }
        for (std::size_t s = 1; s < records.size(); ++s)
            ASSERT_TRUE(window.UndoStep());
    }

    // A step resizing the sub-module through the schematic by (dx, dy).
    std::function<void()> ResizeStep(CInstCustom* sub, float dx, float dy)
    {
        return [this, sub, dx, dy] {
            const RectF before = CModuleRef(sub).GetGridRect();
            window.DoAction(std::make_unique<CActionResizeSelected>(
                &Model(), before, RectF(before.X, before.Y, before.Width + dx, before.Height + dy),
                std::vector<CModuleRef>{CModuleRef(sub)}));
        };
    }

    // A step dragging an edge of the module's panel area (0 left, 1 top,
    // 2 right, 3 bottom) by d grid units, as the window's edge drag does:
    // the area follows the pointer, and the release puts it back as it was
    // and records the change.
    std::function<void()> PanelAreaStep(const CModuleRef& module, int edge, float d)
    {
        return [this, module, edge, d] {
            const float z = Model().GetZoom();
            const RectF start = module.GetGuiViewRect(z);
            RectF area = start;
            switch (edge) {
            case 0: area.X += d * z, area.Width -= d * z; break;
            case 1: area.Y += d * z, area.Height -= d * z; break;
            case 2: area.Width += d * z; break;
            default: area.Height += d * z; break;
            }
            const BYTE edges = module.GetGuiEdgeFlags();
            module.SetGuiViewRect(area, z);
            const RectF end = module.GetGuiViewRect(z);
            module.SetGuiViewRect(start, z);
            module.SetGuiEdgeFlags(edges);
            window.DoAction(std::make_unique<CActionResizeGuiClientArea>(&Model(), module, start, end));
        };
    }

    std::vector<CModuleRef> Components() const
    {
        std::vector<CModuleRef> handles;
        CModuleContents& contents = edited->GetContents();
        for (int i = 0; i < contents.GetComponentCount(); ++i)
            handles.emplace_back(contents.GetComponent(i));
        return handles;
    }

    // The edited module's components of the type, in the module's order.
    std::vector<CModuleRef> ComponentsOfType(short typeId) const
    {
        std::vector<CModuleRef> handles = Components();
        handles.erase(std::remove_if(handles.begin(), handles.end(),
                                     [typeId](const CModuleRef& c) { return c.GetTypeId() != typeId; }),
                      handles.end());
        return handles;
    }

    // One random action in the edited module; false when none applies.
    bool RandomAction(std::mt19937& random)
    {
        const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        const std::vector<CModuleRef> all = Components();
        const int count = static_cast<int>(all.size());
        const int kind =
            count == 0 ? 0 : pick(count >= kMostComponents ? kKinds - 1 : kKinds) + (count >= kMostComponents ? 1 : 0);
        CSchematicModifier* model = &Model();
        ++kinds[kind];
        lastKind = kind;
        const auto someComponents = [&]() {
            std::vector<CModuleRef> chosen{all[pick(count)]};
            if (count > 1 && pick(2) == 0) {
                const CModuleRef other = all[pick(count)];
                if (!(other == chosen.front()))
                    chosen.push_back(other);
            }
            return chosen;
        };
        switch (kind) {
        case 0: { // create, as a placing gesture puts a component in and records it
            const float x = static_cast<float>(8 * pick(60)), y = static_cast<float>(8 * pick(40));
            CInst* made = edited->CreateComponentAt(x, y, kTypes[pick(4)], 8);
            if (!made)
                return false;
            const float dx = static_cast<float>(8 * pick(3)), dy = static_cast<float>(8 * pick(3));
            window.DoAction(
                std::make_unique<CActionDropItems>(model, std::vector<CModuleRef>{CModuleRef(made)}, dx, dy));
            return true;
        }
        case 1: {
            window.DoAction(std::make_unique<CActionDeleteSelected>(model, someComponents()));
            return true;
        }
        case 2: {
            const float dx = static_cast<float>(8 * (pick(9) - 4)), dy = static_cast<float>(8 * (pick(9) - 4));
            window.DoAction(std::make_unique<CActionOffsetSelected>(model, someComponents(), dx, dy));
            return true;
        }
        case 3: {
            // Never a link that closes a feedback loop: each change would
            // run round it to the feedback limit. And only between
            // connectors of one type: Float ones, or a panel's View output
            // and a sub-module's View input.
            const int a = pick(count), b = pick(count);
            const CModuleRef from = all[std::min(a, b)], to = all[std::max(a, b)];
            if (a == b || from.GetComponent()->GetOutputCount() == 0 || to.GetComponent()->GetInputCount() == 0
                || from.GetComponent()->GetOutput(0)->GetType() != to.GetComponent()->GetInput(0)->GetType()
                || Feeds(to, from))
                return false;
            window.DoAction(std::make_unique<CActionCreateNewLink>(model, from, 0, true, to, 0));
            return true;
        }
        case 4: {
            const CModuleRef renamed = all[pick(count)];
            window.DoAction(std::make_unique<CActionRenameComponent>(
                model, renamed, kLabels[pick(static_cast<int>(std::size(kLabels)))]));
            return true;
        }
        case 5: return RandomLinkAction(random, all);
        case 12: return RandomConnectorAction(random);
        case 13:
        case 14:
        case 15:
        case 16:
        case 17: return RandomPanelAction(random, kind - 13, all);
        case 20: { // the end of an edit in a code component's editor, as the window records it
            std::vector<CModuleRef> codes;
            for (const CModuleRef& c : all)
                if (dynamic_cast<CInstStreamCode*>(c.GetComponent()))
                    codes.push_back(c);
            if (codes.empty())
                return false;
            const CModuleRef code = codes[static_cast<std::size_t>(pick(static_cast<int>(codes.size())))];
            const std::unique_ptr<CStateData> held(code.GetComponent()->GetData());
            const auto& before = dynamic_cast<const CMultiLineStateData&>(*held);
            CMultiLineStateData after = before;
            const bool dsp = code.GetTypeId() == CInstStreamCode::kDspCodeTypeId;
            after.text = dsp ? kDspTexts[pick(4)] : kAsmTexts[pick(3)];
            after.topLine = pick(3);
            if (pick(2) == 0)
                after.markers[pick(3)] = 1;
            window.DoAction(std::make_unique<CActionChangeCode>(model, code, before, after));
            return true;
        }
        case 6: {
            // The new module takes over the group's links to the rest: a
            // component outside that the group feeds and that feeds the
            // group would close a loop through it.
            const std::vector<CModuleRef> group = someComponents();
            if (ClosesALoop(group))
                return false;
            window.DoAction(std::make_unique<CActionMakeModule>(model, group));
            return true;
        }
        case 7: {
            const CModuleRef component = all[pick(count)];
            std::vector<int> changeable;
            for (int n = 0; n < component.GetConnectorCount(); ++n)
                if (component.CanChangeConnectorType(n))
                    changeable.push_back(n);
            if (changeable.empty())
                return false;
            const int n = changeable[static_cast<std::size_t>(pick(static_cast<int>(changeable.size())))];
            // Never back to following the links: a port that does takes its
            // type from whatever change of the module comes next.
            std::vector<int> types = component.GetAllowedTypes(n);
            types.erase(std::remove(types.begin(), types.end(), static_cast<int>(ctTemplate)), types.end());
            if (types.empty())
                return false;
            window.DoAction(std::make_unique<CActionChangeConnectorType>(
                model, component, n, types[static_cast<std::size_t>(pick(static_cast<int>(types.size())))]));
            return true;
        }
        }
        // The module kinds: on one of the edited module's modules.
        std::vector<CModuleRef> modules;
        for (const CModuleRef& c : all)
            if (c.IsModule())
                modules.push_back(c);
        if (modules.empty())
            return false;
        const CModuleRef module = modules[pick(static_cast<int>(modules.size()))];
        ++moduleSteps;
        switch (kind) {
        case 8: {
            const RectF before = module.GetGridRect();
            const RectF after(before.X, before.Y, before.Width + static_cast<float>(pick(9) - 4),
                              before.Height + static_cast<float>(pick(9) - 4));
            window.DoAction(
                std::make_unique<CActionResizeSelected>(model, before, after, std::vector<CModuleRef>{module}));
            return true;
        }
        case 9: window.DoAction(std::make_unique<CActionToggleAutoMGUI>(model, module)); return true;
        case 10: window.DoAction(std::make_unique<CActionToggleAutoPGUI>(model, module)); return true;
        case 18: window.DoAction(std::make_unique<CActionToggleMinimize>(model, module)); return true;
        case 19: {
            std::vector<CModuleRef> group{module};
            if (modules.size() > 1 && pick(2) == 0)
                group.push_back(modules[pick(static_cast<int>(modules.size()))]);
            window.DoAction(std::make_unique<CActionToggleShowInParent>(model, group));
            return true;
        }
        default:
            // Never the edited module's own id: that would make the module a copy.
            ++syncSteps;
            window.DoAction(std::make_unique<CActionChangeSync>(model, std::vector<CModuleRef>{module},
                                                                static_cast<short>(pick(2) * 9)));
            return true;
        }
    }

    // One random change of a front panel, made the way the window's panel
    // gestures and commands make it: an item resized by a corner, the
    // selection moved, a view moved in the drawing order, a module's panel
    // area resized by an edge, or an item's edge alignment switched. The
    // items are the edited module's panel's; a panel area is the edited
    // module's or one of its modules'. False when the panel has nothing to
    // change.
    bool RandomPanelAction(std::mt19937& random, int panelKind, const std::vector<CModuleRef>& all)
    {
        const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        const auto units = [&pick](int most) { return static_cast<float>(pick(2 * most + 1) - most); };
        CGuiEditState& state = window.GetGuiEditState();
        CSchematicModifier* model = &Model();
        const float z = model->GetZoom();
        ++panelKinds[panelKind];
        if (panelKind == 3) {
            // Edge drags of the panel area: the area follows the pointer,
            // and the release records the whole change.
            std::vector<CModuleRef> panels{CModuleRef(edited)};
            for (const CModuleRef& c : all)
                if (c.IsModule() && c.GetModule()->GetCurrentGui())
                    panels.push_back(c);
            const CModuleRef module = panels[static_cast<std::size_t>(pick(static_cast<int>(panels.size())))];
            state.SetViewedModule(module);
            state.LoadItems(module);
            const int edge = pick(4);
            PanelAreaStep(module, edge, units(3))();
            state.SetViewedModule(CModuleRef(edited));
            return true;
        }
        state.SetViewedModule(CModuleRef(edited));
        state.LoadItems(CModuleRef(edited));
        const std::vector<CViewUpdate> items = state.GetItems();
        if (items.empty())
            return false;
        const CViewUpdate item = items[static_cast<std::size_t>(pick(static_cast<int>(items.size())))];
        state.SetSelection({item});
        switch (panelKind) {
        case 0: {
            // A corner dragged by whole units; the item keeps a unit of each side.
            const RectF start = item.GetRect();
            float left = start.X, top = start.Y, right = start.GetRight(), bottom = start.GetBottom();
            const int corner = pick(4);
            if (corner % 2 == 0)
                left = std::min(left + units(3), right - 1);
            else
                right = std::max(right + units(3), left + 1);
            if (corner < 2)
                top = std::min(top + units(3), bottom - 1);
            else
                bottom = std::max(bottom + units(3), top + 1);
            window.DoAction(
                std::make_unique<CActionChangeGuiItemArea>(model, item, RectF(left, top, right - left, bottom - top)));
            return true;
        }
        case 1: {
            // One item or two, dragged or moved by the arrow keys: by whole
            // units or by eighths of one.
            std::vector<CViewUpdate> selection{item};
            const CViewUpdate other = items[static_cast<std::size_t>(pick(static_cast<int>(items.size())))];
            if (!(other == item))
                selection.push_back(other);
            state.SetSelection(selection);
            const float step = pick(2) == 0 ? z : z * 0.125f;
            const float dx = units(4) * step;
            const PointF offset(dx, units(4) * step);
            if (offset.X == 0 && offset.Y == 0)
                return false;
            window.DoAction(std::make_unique<CActionOffsetGuiSelection>(model, state.GetSelection(), offset));
            return true;
        }
        case 2: {
            // A right click on a view, then one of the four order commands
            // of its menu, where the menu offers it.
            const std::vector<CGuiViewRef> views = state.GetViews();
            if (views.empty())
                return false;
            const CGuiViewRef view = views[static_cast<std::size_t>(pick(static_cast<int>(views.size())))];
            const std::vector<RectF> areas = view.GetAreas();
            if (areas.empty())
                return false;
            const PointF origin = state.GetPanelOrigin(z);
            const RectF& a = areas.front();
            if (!state.SelectByView(PointF(origin.X + (a.X + a.Width / 2) * z, origin.Y + (a.Y + a.Height / 2) * z), z))
                return false;
            const UINT command = 17005 + static_cast<UINT>(pick(4));
            if (!(command < 17007 ? state.CanRaiseContextView() : state.CanLowerContextView()))
                return false;
            return window.OnViewOrderCommand(command);
        }
        default: {
            const int bits = 1 << pick(4);
            window.DoAction(
                std::make_unique<CActionToggleGuiItemEdgeAlignement>(model, item, bits, !item.TestFlag(bits)));
            return true;
        }
        }
    }

    // One random change of an existing link of the edited module; false
    // when it has none.
    bool RandomLinkAction(std::mt19937& random, const std::vector<CModuleRef>& all)
    {
        const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        const std::vector<CLink*> links = edited->GetContents().GetLinks();
        if (links.empty())
            return false;
        const CLinkRef link(links[static_cast<std::size_t>(pick(static_cast<int>(links.size())))]);
        const CModuleRef source = link.GetSource(), target = link.GetTarget();
        const int input = link.GetInputIndex();
        CSchematicModifier* model = &Model();
        const int kind = pick(kLinkKinds);
        ++linkKinds[kind];
        switch (kind) {
        case 0:
            window.DoAction(
                std::make_unique<CActionDeleteLink>(model, source, link.GetOutputPinNumber(), target, input));
            return true;
        case 1: window.DoAction(std::make_unique<CActionDeleteTopLink>(model, target, input)); return true;
        case 2: {
            // The top link moves on to an input of its type of a component
            // after its source in the contents that does not feed the source.
            const CModuleRef top = target.GetLastInputLink(input).GetSource();
            const int after = top.GetComponent()->GetIndex() + 1 + pick(static_cast<int>(all.size()));
            if (after >= static_cast<int>(all.size()) || all[static_cast<std::size_t>(after)].GetInputCount() == 0
                || all[static_cast<std::size_t>(after)].GetComponent()->GetInput(0)->GetType()
                       != target.GetComponent()->GetInput(static_cast<short>(input))->GetType()
                || Feeds(all[static_cast<std::size_t>(after)], top))
                return false;
            window.DoAction(
                std::make_unique<CActionMoveLink>(model, target, input, all[static_cast<std::size_t>(after)], 0));
            return true;
        }
        case 3: {
            const int n = target.GetComponent()->GetInput(static_cast<short>(input))->GetLinkCount();
            window.DoAction(std::make_unique<CActionMoveLinkPos>(model, target, input, pick(n + 1) - 1, pick(n)));
            return true;
        }
        default: {
            std::vector<PointF> points;
            for (int p = pick(3); p > 0; --p)
                points.emplace_back(static_cast<float>(8 * pick(60)), static_cast<float>(8 * pick(40)));
            window.DoAction(
                std::make_unique<CActionChangeLinkPoints>(model, link, link.GetBendPoints(Model().GetZoom()), points));
            return true;
        }
        }
    }

    // One random rename or move of a parameter connector of the edited
    // module's scripted component; false when it has none, or the chosen
    // connector cannot move that way. The fixed connectors keep their
    // names and places: the component calls by them.
    bool RandomConnectorAction(std::mt19937& random)
    {
        const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        const std::vector<CModuleRef> dlls = ComponentsOfType(CInstExternalDll::kTypeId);
        if (dlls.empty())
            return false;
        const CModuleRef& dll = dlls.front();
        const int inputs = dll.GetInputCount(), pairs = inputs - CInstExternalDll::kFixedPins;
        if (pairs <= 0)
            return false;
        const int index = pick(2) * inputs + CInstExternalDll::kFixedPins + pick(pairs);
        CSchematicModifier* model = &Model();
        const int kind = pick(kConnectorKinds);
        ++connectorKinds[kind];
        if (kind == 2) {
            // A pair added at the end or the last one taken out, as the component's resize
            // drag makes it: two commands, the second joined to the first.
            const bool add = pick(2) == 0;
            if (!add && pairs == 1)
                return false;
            const int outputs = dll.GetOutputCount();
            ++joinedSteps;
            if (add)
                return window.OnConnectorCommand(dll, inputs - 1, "*Add")
                       && window.OnConnectorCommand(dll, inputs + outputs, "*Add$");
            return window.OnConnectorCommand(dll, inputs + outputs - 1, "*Delete")
                   && window.OnConnectorCommand(dll, inputs - 1, "*Delete$");
        }
        if (kind == 0) {
            window.DoAction(std::make_unique<CActionRenameConnector>(model, dll, index, kLabels[pick(4)]));
            return true;
        }
        // Among the parameters only: the first one never moves up.
        const bool up = pick(2) == 0;
        if ((up && (index == CInstExternalDll::kFixedPins || index == inputs + CInstExternalDll::kFixedPins))
            || !dll.CanMoveConnector(index, up))
            return false;
        window.DoAction(std::make_unique<CActionMoveConnector>(model, dll, index, up));
        return true;
    }

    // Whether a path of the edited module's links leads from one component
    // to the other; a module counts as feeding each of its outputs from
    // each of its inputs.
    bool Feeds(const CModuleRef& from, const CModuleRef& to) const
    {
        const std::vector<CLink*> links = edited->GetContents().GetLinks();
        std::vector<CInst*> open{from.GetComponent()};
        std::set<CInst*> seen;
        while (!open.empty()) {
            CInst* component = open.back();
            open.pop_back();
            if (component == to.GetComponent())
                return true;
            if (!seen.insert(component).second)
                continue;
            for (CLink* link : links)
                if (CLinkRef(link).GetSource().GetComponent() == component)
                    open.push_back(CLinkRef(link).GetTarget().GetComponent());
        }
        return false;
    }

    bool ClosesALoop(const std::vector<CModuleRef>& group) const
    {
        const auto fromGroup = [&](const CModuleRef& other) {
            return std::any_of(group.begin(), group.end(), [&](const CModuleRef& c) { return Feeds(c, other); });
        };
        const auto intoGroup = [&](const CModuleRef& other) {
            return std::any_of(group.begin(), group.end(), [&](const CModuleRef& c) { return Feeds(other, c); });
        };
        for (const CModuleRef& other : Components())
            if (std::find(group.begin(), group.end(), other) == group.end() && fromGroup(other) && intoGroup(other))
                return true;
        return false;
    }

    CInstCustom* edited = nullptr;
    CInstCustom* copy = nullptr;
    CInstModuleGui* editedPanel = nullptr;
    CInstModuleGui* copyPanel = nullptr;
    static constexpr int kKinds = 21;
    static constexpr int kPanelKinds = 5;
    static constexpr int kLinkKinds = 5;
    static constexpr int kConnectorKinds = 3;
    int connectorKinds[kConnectorKinds] = {}; // the connector changes tried, by kind
    int linkKinds[kLinkKinds] = {};           // the link changes tried, by kind
    int panelKinds[kPanelKinds] = {};         // the front-panel changes tried, by kind
    int kinds[kKinds] = {};                   // the actions tried, by kind
    unsigned syncSteps = 0;                   // the sync-id changes of a sequence: steps without a clone
    unsigned joinedSteps = 0;                 // the steps of a sequence made of two joined actions
    int moduleSteps = 0;                      // the steps on a module of the edited module
    int lastKind = 0;                         // the kind of the latest step
};

// Deleting a component takes its links out of the module's list; undoing
// puts them back in their old places, ahead of the links made after them.
TEST_F(UndoSequenceTest, UndoingADeleteKeepsTheOrderOfTheModulesLinks)
{
    const std::vector<CModuleRef> parts = Components();
    const std::vector<BYTE> start = Record();
    // Five links among the Float components, two from the panel to its
    // items and one to its View transmitter.
    ASSERT_EQ(edited->GetContents().GetLinkCount(), 8);
    window.DoAction(std::make_unique<CActionDeleteSelected>(&Model(), std::vector<CModuleRef>{parts[0]}));
    EXPECT_EQ(edited->GetContents().GetLinkCount(), 5) << "the panel's three went";
    EXPECT_EQ(copy->GetContents().GetLinkCount(), 5) << "the copy's first component went too";
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(edited->GetContents().GetLinkCount(), 8);
    EXPECT_EQ(Record(), start);
}

// Grouping the panel away leaves the module shown without one: its size
// still holds its ports, so a later move, undone, gives back its record.
TEST_F(UndoSequenceTest, AMoveAfterThePanelWentIntoAModuleUndoesToItsRecord)
{
    window.DoAction(std::make_unique<CActionMakeModule>(&Model(), std::vector<CModuleRef>{CModuleRef(editedPanel)}));
    ASSERT_FALSE(edited->HasFrontPanelGui());
    // One input and one output port: two rows of two units and a unit above and below.
    EXPECT_GE(edited->GetGuiHeight(), 4);
    const std::vector<BYTE> grouped = Record();
    window.DoAction(
        std::make_unique<CActionOffsetSelected>(&Model(), std::vector<CModuleRef>{Components().front()}, 16.0f, 16.0f));
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(Record(), grouped);
}

// The external-library caller's last pair taken out through the window's
// connector commands, as its resize drag does, then undone and redone: its
// pair count follows its connectors each way, and so does its record.
TEST_F(UndoSequenceTest, TakingOutAScriptedComponentsPairUndoesAndRedoes)
{
    const std::vector<CModuleRef> dlls = ComponentsOfType(CInstExternalDll::kTypeId);
    ASSERT_FALSE(dlls.empty());
    const CModuleRef& found = dlls.front();
    auto* dll = static_cast<CInstExternalDll*>(found.GetComponent());
    const int inputs = dll->GetInputCount();
    const std::vector<BYTE> start = Record();
    ASSERT_TRUE(window.OnConnectorCommand(found, 2 * inputs - 1, "*Delete"));
    ASSERT_TRUE(window.OnConnectorCommand(found, inputs - 1, "*Delete$"));
    EXPECT_EQ(dll->GetPairCount(), 1);
    const std::vector<BYTE> taken = Record();
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(dll->GetPairCount(), 2);
    EXPECT_EQ(Record(), start);
    ASSERT_TRUE(window.RedoStep());
    EXPECT_EQ(dll->GetPairCount(), 1);
    EXPECT_EQ(Record(), taken);
}

// A panel item given a new area and back: each undo gives the record of
// the step before, whatever size the item's module had to take for it.
TEST_F(UndoSequenceTest, UndoingAPanelItemsNewAreasGivesBackEachRecord)
{
    CInstModuleGui* port = subs.front()->FindFrontPanelGui();
    ASSERT_EQ(subs.front()->GetParent(), edited);
    const RectF areas[] = {RectF(1, 1, 1, 1), RectF(0, 0, 6, 6), RectF(3, 2, 1, 2), RectF(1, 1, 4, 3)};
    std::vector<std::vector<BYTE>> records{Record()};
    for (const RectF& area : areas) {
        window.DoAction(std::make_unique<CActionChangeGuiItemArea>(&Model(), CViewUpdate(port), area));
        records.push_back(Record());
    }
    for (std::size_t step = records.size() - 1; step > 0; --step) {
        ASSERT_TRUE(window.UndoStep());
        EXPECT_EQ(Record(), records[step - 1]) << "undoing step " << step;
    }
}

// A sub-module resized in the schematic gives its panel a new size without
// placing the panel anew, and so does a resize of its panel area, which
// leaves the body as large as it was; a change of that panel as an item of
// the front panel, undone, gives back the body's size and where the panel's
// edges lay from the front panel's edges as well as its area.
TEST_F(UndoSequenceTest, APanelItemChangedAfterItsModuleOrPanelAreaWasResizedUndoesToEachRecord)
{
    CInstCustom* a = subs.front();
    const CViewUpdate item(a->FindFrontPanelGui());
    CSchematicModifier* model = &Model();
    const struct {
        const char* what;
        std::function<void()> step;
    } resizes[] = {
        {"a larger module", ResizeStep(a, 3, 3)},
        {"a smaller module", ResizeStep(a, -2, -1)},
        {"a narrower panel area", PanelAreaStep(CModuleRef(a), 2, -2)},
    };
    const struct {
        const char* what;
        std::function<std::unique_ptr<CAction>()> make;
    } changes[] = {
        {"a new area", [&] { return std::make_unique<CActionChangeGuiItemArea>(model, item, RectF(2, 2, 5, 2)); }},
        {"moved", [&] { return std::make_unique<CActionOffsetGuiSelection>(model, std::vector{item}, PointF(16, 8)); }},
        {"right edge aligned",
         [&] { return std::make_unique<CActionToggleGuiItemEdgeAlignement>(model, item, 4, !item.TestFlag(4)); }},
    };
    for (const auto& change : changes) {
        for (const auto& resize : resizes) {
            SCOPED_TRACE(std::string(change.what) + " after " + resize.what);
            ExpectStepsUndoAndRedo({resize.step, [&] { window.DoAction(change.make()); }});
        }
    }
}

// The panel's View transmitter and the receivers of its views take their
// type from their links until the user gives them one: an undone type
// change leaves them following their links again.
TEST_F(UndoSequenceTest, AWirelessEndsUndoneTypeChangeLeavesItFollowingItsLinks)
{
    const std::vector<CModuleRef> transmitters = ComponentsOfType(CInstWirelessOut::kTypeId);
    ASSERT_FALSE(transmitters.empty());
    const CModuleRef& transmitter = transmitters.front();
    ASSERT_EQ(subs[2]->GetLabel(), CString("C"));
    const CModuleRef receiver(subs[2]->GetContents().GetComponent(0));
    ASSERT_EQ(receiver.GetComponent()->GetTypeId(), CInstWirelessIn::kTypeId);
    for (const CModuleRef& end : {transmitter, receiver}) {
        SCOPED_TRACE(end.GetComponent()->GetTypeId());
        const int connector = end.GetComponent()->GetInputCount() > 0 ? 0 : end.GetInputCount();
        ExpectStepsUndoAndRedo({[&] {
            window.DoAction(std::make_unique<CActionChangeConnectorType>(&Model(), end, connector, ctFloat));
        }});
    }
}

// A sub-module resized in the schematic lays its panel out on its new
// body; its panel area resized by an edge afterwards and undone keeps the
// edges that follow the body's edges, so that undoing the resize too gives
// back its record.
TEST_F(UndoSequenceTest, APanelAreaResizedAfterItsModuleWasResizedUndoesToEachRecord)
{
    // Four units narrower the body leaves no room for the panel's width:
    // the panel keeps one unit, past the body's right edge.
    const CModuleRef a(subs.front());
    for (const auto& [dx, dy] : {std::pair{-4.0f, 0.0f}, std::pair{-3.0f, -2.0f}, std::pair{3.0f, 3.0f}}) {
        for (int edge = 0; edge < 4; ++edge) {
            for (float d : {1.0f, -3.0f}) {
                SCOPED_TRACE("edge " + std::to_string(edge) + " by " + std::to_string(static_cast<int>(d))
                             + " after a resize by " + std::to_string(static_cast<int>(dx)));
                ExpectStepsUndoAndRedo({ResizeStep(a.GetModule(), dx, dy), PanelAreaStep(a, edge, d)});
            }
        }
    }
}

// The panel grouped into a new module becomes the module's panel and takes
// the height the module's ports leave it; the items it still shows outside
// follow it where they are anchored. Undone, the grouping gives back the
// items' placements from before it; redone, the ones it left, though the
// module put back keeps its size. Each edge of an item is tried, and the
// panel goes alone or with a component beside it.
TEST_F(UndoSequenceTest, AnAnchoredItemOfAGroupedPanelUndoesAndRedoesToEachRecord)
{
    const std::vector<CModuleRef> floats = ComponentsOfType(411);
    ASSERT_FALSE(floats.empty());
    const CModuleRef& floatPart = floats.front();
    const CViewUpdate item(subs[1]->FindFrontPanelGui());
    ASSERT_EQ(subs[1]->GetLabel(), CString("B"));
    for (const std::vector<CModuleRef>& group :
         {std::vector{CModuleRef(editedPanel)}, std::vector{CModuleRef(editedPanel), floatPart}}) {
        for (int bits : {1, 2, 4, 8}) {
            SCOPED_TRACE("edge " + std::to_string(bits) + ", group of " + std::to_string(group.size()));
            ExpectStepsUndoAndRedo(
                {[&] {
                     window.DoAction(std::make_unique<CActionToggleGuiItemEdgeAlignement>(&Model(), item, bits, true));
                 },
                 [&] { window.DoAction(std::make_unique<CActionMakeModule>(&Model(), group)); }});
        }
    }
}

// A sub-module holding one of the View transmitter's receivers deleted, and
// then a step that makes the transmitter look for its receivers again: the
// deleted receiver is not among them, and undoing both gives it back its
// place in the list, which the record holds as the receiver's path.
TEST_F(UndoSequenceTest, AReceiverDeletedWithItsModuleComesBackToItsTransmitterWhenUndone)
{
    const std::vector<CModuleRef> transmitters = ComponentsOfType(CInstWirelessOut::kTypeId);
    ASSERT_FALSE(transmitters.empty());
    const CModuleRef& found = transmitters.front();
    auto* views = static_cast<CInstWirelessOut*>(found.GetComponent());
    ASSERT_EQ(views->CountReceivers(), 2);
    CInstCustom* c = subs[2];
    ASSERT_EQ(c->GetLabel(), CString("C"));
    const std::vector<CModuleRef> floats = ComponentsOfType(411);
    ASSERT_FALSE(floats.empty());
    const struct {
        const char* what;
        std::function<void()> search;
    } searches[] = {
        {"the transmitter grouped",
         [&] { window.DoAction(std::make_unique<CActionMakeModule>(&Model(), std::vector<CModuleRef>{found})); }},
        {"the transmitter renamed",
         [&] { window.DoAction(std::make_unique<CActionRenameComponent>(&Model(), found, "Gain")); }},
        {"another component grouped", [&] { window.DoAction(std::make_unique<CActionMakeModule>(&Model(), floats)); }},
    };
    for (const auto& search : searches) {
        SCOPED_TRACE(search.what);
        const std::vector<BYTE> start = Record();
        ExpectStepsUndoAndRedo({[&] {
                                    window.DoAction(std::make_unique<CActionDeleteSelected>(
                                        &Model(), std::vector<CModuleRef>{CModuleRef(c)}));
                                    EXPECT_EQ(views->CountReceivers(), 1) << "the deleted one left the list";
                                },
                                search.search});
        EXPECT_EQ(views->CountReceivers(), 2);
        EXPECT_EQ(Record(), start);
    }
}

TEST_F(UndoSequenceTest, UndoingASequenceGivesTheStartBackAndRedoingItTheEnd)
{
    const std::vector<BYTE> start = Record();
    ASSERT_TRUE(CModuleRef(edited).CanSyncWith(CModuleRef(copy)));
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        std::mt19937 random(static_cast<unsigned>(sequence) + 1);
        const int length = std::uniform_int_distribution<int>(1, kMostActions)(random);
        int steps = 0;
        std::string made; // the kinds of the steps, for a failure's message
        syncSteps = 0;
        joinedSteps = 0;
        for (int tries = 0; steps < length && tries < 4 * length; ++tries)
            if (RandomAction(random)) {
                ++steps;
                made += " " + std::to_string(lastKind);
            }
        ASSERT_TRUE(CModuleRef(edited).CanSyncWith(CModuleRef(copy))) << "the copy followed, sequence " << sequence;
        if (steps == 0)
            continue;
        ASSERT_EQ(window.GetUndoStack().GetUndoCount(),
                  2u * static_cast<unsigned>(steps) - syncSteps + 2u * joinedSteps)
            << "each with its clone, but a change of sync ids; a pair of connectors two";
        const std::vector<BYTE> end = Record();

        for (int s = 0; s < steps; ++s)
            ASSERT_TRUE(window.UndoStep()) << "sequence " << sequence << " step " << s;
        ASSERT_EQ(Record(), start) << "undo, sequence " << sequence << ", steps of kinds" << made;
        EXPECT_FALSE(synth.IsModified()) << sequence;
        for (int s = 0; s < steps; ++s)
            ASSERT_TRUE(window.RedoStep()) << "sequence " << sequence << " step " << s;
        ASSERT_EQ(Record(), end) << "redo, sequence " << sequence << ", steps of kinds" << made;
        EXPECT_TRUE(synth.IsModified()) << sequence;
        // Back to the start: the next sequence's first step drops these.
        for (int s = 0; s < steps; ++s)
            ASSERT_TRUE(window.UndoStep());
        ASSERT_FALSE(window.UndoStep());
    }
    EXPECT_EQ(Record(), start);
    // Each kind of action was tried at least half as often as an even
    // share of the tries would give it.
    const int tries = std::accumulate(std::begin(kinds), std::end(kinds), 0);
    for (int kind : kinds)
        EXPECT_GT(kind, tries / (2 * kKinds)) << "every kind of action ran often";
    // So was each kind of link, connector and front-panel change among
    // the changes of its group.
    const auto often = [](const int* counts, int n) {
        const int all = std::accumulate(counts, counts + n, 0);
        return std::all_of(counts, counts + n, [&](int count) { return count > all / (2 * n); });
    };
    EXPECT_TRUE(often(linkKinds, kLinkKinds)) << "every kind of link change ran often";
    EXPECT_TRUE(often(connectorKinds, kConnectorKinds)) << "every kind of connector change ran often";
    EXPECT_TRUE(often(panelKinds, kPanelKinds)) << "every kind of front-panel change ran often";
    EXPECT_GT(moduleSteps, kSequences / 2) << "modules were there to change";
}

} // namespace
} // namespace qmtest
