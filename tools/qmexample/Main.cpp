// qmexample [--kind KIND [--count N] | --dspcode FILE] OUT.qms: writes an
// example module through the component model and saves it as a module file
// (a 32-bit length of what follows the version, the 16-bit file version
// 160, the module's type id and its record); qmexport turns it into a
// plug-in with one audio input and one audio output. The module's mono
// input port feeds its mono output port through the kind's stream
// components:
//   through  the input unchanged
//   half     the input multiplied by a constant 0.5
//   square   the input multiplied by itself
//   sum      the input twice, two links into the output port: summed
//   chain    N multipliers in a row, each multiplying by a constant 1.0:
//            the input unchanged after N steps
//   fanout   the input feeds N multipliers by 1.0, and all of them feed the
//            output port: the input summed N times
//   maths    the input multiplied by a factor that data components compute
//            and hand to the stream code through its value slot:
//            (0 == 0) / ((0 == 0) + (0 == 0)), true read as 1.0: 0.5
//   logic    the factor ((0 == 0) xor not (0 == 0)) + ((0 == 0) and not
//            (0 == 0)): 1.0
//   convert  the factor length(chr(1)) + x(area of nothing): 1
//   afterload the factor counts the after-load component's triggers: 1
//            when it fires once as the plug-in starts
//   wireless the input and its square sent by two wireless transmitters on
//            one channel to a receiver in a sub-module: mixed into
//            input + input x input
//   bus      the input and its square as the items "a" and "b" of a bus
//            group, opened by a bus end with the names "b, a" whose two
//            outputs both feed the output port: input x input + input
//   select   a selector of two stream inputs, the input and the input
//            halved, whose index (0 == 0) read as an Int is 1: the input
//            halved, through the second branch only
//   matrix   a modulation matrix with the routing "0,0,1,0": the input and
//            the input halved, both routed to output 0: 1.5 x the input
//   synth    a poly synth played from the input, made a MIDI port, into
//            two output ports, with a knob for each host parameter on its
//            front panel (SynthExample.h); export it with --synth
//   knob     the input times the value of a knob on the front panel
//            (KnobExample.h), 0.5 until it is turned
//   sampler  an instrument that plays the regions of the SFZ file given
//            with --sfz PATH from the input, made a MIDI port
//            (SamplerExample.h); export it with --synth
//   controls the input times the lengths of the texts of a drop list and
//            an edit box on the front panel (ControlsExample.h), 1 at first
//   rubytranspose MIDI notes from the input, made a MIDI port, transposed
//            by Ruby code and sent to the host (RubyTransposeExample.h)
//   rubyslider the input times the value of a slider that Ruby code draws
//            on the front panel and moves with the mouse
//            (RubySliderExample.h), 0.5 until it is moved
// With --dspcode the input port feeds the first input of a DSP code
// component with the text of FILE, whose first stream output feeds the
// output port; a text that does not compile is refused with the line and
// column where it stops.
// --panel W,H gives the module a front panel of W x H grid units; the panel
// shows no views.
// --system-module NAME writes instead the module file of a System module
// the editor ships (SystemModules.h): "Bitmap", what dropped pictures become.
// The constants are made of stream components too: a comparison of two
// unlinked inputs (0 == 0) is true, which a float input reads as 1.0; two
// links of it into one input sum to 2.0, and 1.0 / 2.0 is 0.5 exactly.
// chain and fanout are sized for measuring how loading and compiling grow
// with a schematic (--count, 1 to 10000); their routines need a code size
// limit of about 128 bytes per component (qmexport --code-size-limit).

#include "components/data/ports/InstAllEdit.h"
#include "components/data/wireless/InstBusEnd.h"
#include "components/data/wireless/InstBusGroup.h"
#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstModuleGui.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "sound/InstStreamCode.h"
#include "tools/common/CodeDiagnostics.h"
#include "tools/common/SchematicFiles.h"
#include "tools/common/ToolCommandLine.h"
#include "tools/qmexample/ExampleBuilding.h"
#include "tools/qmexample/ControlsExample.h"
#include "tools/qmexample/KnobExample.h"
#include "tools/qmexample/RubySliderExample.h"
#include "tools/qmexample/RubyTransposeExample.h"
#include "tools/qmexample/SamplerExample.h"
#include "tools/qmexample/SynthExample.h"
#include "tools/qmexample/SystemModules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr short kStreamMultiply = 20;
constexpr short kStreamDivide = 294;
constexpr short kStreamEqual = 1123;
constexpr short kAdd = 1042;
constexpr short kDivide = 1045;
constexpr short kEqual = 1048;
constexpr short kAnd = 439;
constexpr short kXor = 1020;
constexpr short kNot = 256;
constexpr short kCharacter = 431;
constexpr short kLength = 1172;
constexpr short kAreaToFloat = 130;
constexpr short kAfterLoad = 258;
constexpr short kCounter = 326;
constexpr short kSelector = 137;
constexpr short kModMatrix = 541;

constexpr int kMaxCount = 10000;

const char* const kUsage =
    "usage: qmexample [--kind "
    "through|half|square|sum|chain|fanout|maths|logic|convert|afterload|wireless|bus|select|matrix|synth|knob|sampler|"
    "controls|rubytranspose|rubyslider [--count N] [--sfz PATH] | --dspcode FILE] [--panel W,H] OUT.qms\n"
    "       qmexample --system-module Bitmap OUT.hom\n";

// Grid places for the many components of chain and fanout, 100 to a row,
// inside the coordinates that a schematic keeps (0 to 1020).
int GridX(int i)
{
    return 60 + (i % 100) * 9;
}
int GridY(int i)
{
    return 50 + (i / 100) * 9;
}

// A data component whose inputs the user typed (set types are kept).
CInst* AddTyped(CInstCustom& module, CSynth& engine, short typeId, int x, int y, std::initializer_list<int> types)
{
    CInst* component = Add(module, engine, typeId, x, y);
    short input = 0;
    for (int type : types)
        component->SetInputType(input++, type);
    return component;
}

// The data kinds: the input multiplied by a factor computed by data
// components, which reaches the multiplier through its value slot.
bool WireDataKind(const std::string& kind, CInstCustom& module, CSynth& engine, CInst* in, CInst* out)
{
    CInst* factor = nullptr;
    // An equality of two unlinked Ints: true.
    auto truth = [&](int y) { return AddTyped(module, engine, kEqual, 10, y, {ctInt}); };
    if (kind == "maths") {
        CInst* sum = AddTyped(module, engine, kAdd, 20, 40, {ctFloat, ctFloat});
        CInst* one = truth(40);
        module.CreateLink(one, sum, 0, 0);
        module.CreateLink(truth(44), sum, 0, 1);
        factor = AddTyped(module, engine, kDivide, 30, 40, {ctFloat, ctFloat});
        module.CreateLink(truth(48), factor, 0, 0);
        module.CreateLink(sum, factor, 0, 1);
    } else if (kind == "logic") {
        CInst* no = Add(module, engine, kNot, 20, 44);
        module.CreateLink(truth(44), no, 0, 0);
        CInst* differ = Add(module, engine, kXor, 30, 40);
        module.CreateLink(truth(40), differ, 0, 0);
        module.CreateLink(no, differ, 0, 1);
        CInst* both = Add(module, engine, kAnd, 30, 48);
        module.CreateLink(truth(48), both, 0, 0);
        module.CreateLink(no, both, 0, 1);
        factor = AddTyped(module, engine, kAdd, 40, 44, {ctFloat, ctFloat});
        module.CreateLink(differ, factor, 0, 0);
        module.CreateLink(both, factor, 0, 1);
    } else if (kind == "convert") {
        CInst* code = Add(module, engine, kAreaToFloat, 10, 50);
        CInst* character = Add(module, engine, kCharacter, 10, 40);
        CInst* length = AddTyped(module, engine, kLength, 20, 40, {ctString});
        module.CreateLink(truth(36), character, 0, 0); // true as an Int: 1
        module.CreateLink(character, length, 0, 0);
        factor = AddTyped(module, engine, kAdd, 30, 44, {ctFloat, ctFloat});
        module.CreateLink(length, factor, 0, 0);
        module.CreateLink(code, factor, 0, 1);
    } else if (kind == "afterload") {
        CInst* counter = Add(module, engine, kCounter, 20, 40);
        module.CreateLink(Add(module, engine, kAfterLoad, 10, 40), counter, 0, 0);
        factor = AddTyped(module, engine, kAdd, 30, 40, {ctFloat, ctFloat});
        module.CreateLink(counter, factor, 0, 0);
    } else {
        return false;
    }
    CInst* multiply = Add(module, engine, kStreamMultiply, 50, 10);
    module.CreateLink(in, multiply, 0, 0);
    module.CreateLink(factor, multiply, 0, 1);
    module.CreateLink(multiply, out, 0, 0);
    return true;
}

// The kinds that carry streams over a wireless channel or a bus: the input
// and its square, summed on the way to the output port.
bool WireCarrierKind(const std::string& kind, CInstCustom& module, CSynth& engine, CInst* in, CInst* out)
{
    if (kind != "wireless" && kind != "bus")
        return false;
    CInst* square = Add(module, engine, kStreamMultiply, 10, 20);
    module.CreateLink(in, square, 0, 0);
    module.CreateLink(in, square, 0, 1);
    if (kind == "wireless") {
        for (CInst* source : {in, square}) {
            CInst* transmitter = Add(module, engine, CInstWirelessOut::kTypeId, 20, source == in ? 10 : 20);
            transmitter->SetLabel("mix");
            transmitter->SetInputType(0, ctMono);
            module.CreateLink(source, transmitter, 0, 0);
        }
        // A transmitter serves the modules inside its own.
        auto* mix = static_cast<CInstCustom*>(Add(module, engine, CInstCustom::kTypeId, 30, 10));
        mix->SetLabel("Mix");
        CInst* receiver = Add(*mix, engine, CInstWirelessIn::kTypeId, 10, 10);
        receiver->SetLabel("mix");
        receiver->SetOutputType(0, ctMono);
        CInst* port = Add(*mix, engine, CInstAllOut::kTypeId, 30, 10);
        port->SetInputType(0, ctMono);
        mix->CreateLink(receiver, port, 0, 0);
        module.CreateLink(mix, out, 0, 0);
        module.RefreshWirelessOuts();
        return true;
    }
    const auto names = [&](const char* text, int y) {
        auto* edit = static_cast<CInstAllEdit*>(Add(module, engine, CInstAllEdit::kStringEdit, 10, y));
        edit->SetText(text);
        edit->ApplyText();
        return edit;
    };
    CInst* group = Add(module, engine, CInstBusGroup::kTypeId, 20, 10);
    module.CreateLink(names("a, b", 30), group, 0, 0);
    group->Initialise();
    module.CreateLink(in, group, 0, 1);
    module.CreateLink(square, group, 0, 2);
    CInst* end = Add(module, engine, CInstBusEnd::kTypeId, 30, 10);
    module.CreateLink(names("b, a", 40), end, 0, 0);
    module.CreateLink(group, end, 0, 1);
    end->Initialise();
    module.CreateLink(end, out, 0, 0);
    module.CreateLink(end, out, 1, 0);
    end->Initialise();
    return true;
}

// The input times 1.0 / 2.0.
CInst* AddHalf(CInstCustom& module, CSynth& engine, CInst* in)
{
    CInst* one = Add(module, engine, kStreamEqual, 10, 30);
    CInst* half = Add(module, engine, kStreamDivide, 20, 30);
    CInst* multiply = Add(module, engine, kStreamMultiply, 30, 30);
    module.CreateLink(one, half, 0, 0);
    module.CreateLink(one, half, 0, 1);
    module.CreateLink(one, half, 0, 1);
    module.CreateLink(in, multiply, 0, 0);
    module.CreateLink(half, multiply, 0, 1);
    return multiply;
}

// The matrix's routes from a String edit box: both inputs into output 0.
void WireMatrixKind(CInstCustom& module, CSynth& engine, CInst* in, CInst* out)
{
    CInst* multiply = AddHalf(module, engine, in);
    auto* routing = static_cast<CInstAllEdit*>(Add(module, engine, CInstAllEdit::kStringEdit, 30, 50));
    routing->SetText("0,0,1,0");
    routing->ApplyText();
    CInst* matrix = Add(module, engine, kModMatrix, 40, 20);
    LinkAndNotify(module, routing, matrix, 0, 0);
    LinkAndNotify(module, in, matrix, 0, 1);
    LinkAndNotify(module, multiply, matrix, 0, 2);
    LinkAndNotify(module, matrix, out, 0, 0);
}

// The selector's second data input: the input halved.
void WireSelectKind(CInstCustom& module, CSynth& engine, CInst* in, CInst* out)
{
    CInst* multiply = AddHalf(module, engine, in);
    CInst* selector = Add(module, engine, kSelector, 40, 20);
    LinkAndNotify(module, AddTyped(module, engine, kEqual, 30, 50, {ctInt}), selector, 0, 0);
    LinkAndNotify(module, in, selector, 0, 1);
    LinkAndNotify(module, multiply, selector, 0, 2);
    LinkAndNotify(module, selector, out, 0, 0);
}

// Wires the kind between the input and output ports; false for an unknown kind.
bool WireKind(const std::string& kind, int count, CInstCustom& module, CSynth& engine, CInst* in, CInst* out)
{
    if (kind == "through") {
        module.CreateLink(in, out, 0, 0);
    } else if (kind == "sum") {
        module.CreateLink(in, out, 0, 0);
        module.CreateLink(in, out, 0, 0);
    } else if (kind == "square") {
        CInst* multiply = Add(module, engine, kStreamMultiply, 20, 10);
        module.CreateLink(in, multiply, 0, 0);
        module.CreateLink(in, multiply, 0, 1);
        module.CreateLink(multiply, out, 0, 0);
    } else if (kind == "half") {
        CInst* one = Add(module, engine, kStreamEqual, 10, 30);
        CInst* half = Add(module, engine, kStreamDivide, 20, 30);
        CInst* multiply = Add(module, engine, kStreamMultiply, 30, 10);
        module.CreateLink(one, half, 0, 0);
        module.CreateLink(one, half, 0, 1);
        module.CreateLink(one, half, 0, 1);
        module.CreateLink(in, multiply, 0, 0);
        module.CreateLink(half, multiply, 0, 1);
        module.CreateLink(multiply, out, 0, 0);
    } else if (kind == "select") {
        WireSelectKind(module, engine, in, out);
    } else if (kind == "matrix") {
        WireMatrixKind(module, engine, in, out);
    } else if (kind == "synth") {
        WireSynthExample(module, engine, in, out);
    } else if (kind == "knob") {
        WireKnobExample(module, engine, in, out);
    } else if (kind == "rubytranspose") {
        WireRubyTransposeExample(module, engine, in, out);
    } else if (kind == "rubyslider") {
        WireRubySliderExample(module, engine, in, out);
    } else if (kind == "controls") {
        WireControlsExample(module, engine, in, out);
    } else if (kind == "chain" || kind == "fanout") {
        CInst* one = Add(module, engine, kStreamEqual, 10, 30);
        CInst* previous = in;
        for (int i = 0; i < count; ++i) {
            CInst* multiply = Add(module, engine, kStreamMultiply, GridX(i), GridY(i));
            module.CreateLink(kind == "chain" ? previous : in, multiply, 0, 0);
            module.CreateLink(one, multiply, 0, 1);
            if (kind == "fanout")
                module.CreateLink(multiply, out, 0, 0);
            previous = multiply;
        }
        if (kind == "chain")
            module.CreateLink(previous, out, 0, 0);
    } else {
        return WireDataKind(kind, module, engine, in, out) || WireCarrierKind(kind, module, engine, in, out);
    }
    return true;
}

// Wires a DSP code component with the text between the ports.
void WireDspCode(const std::string& text, CInstCustom& module, CSynth& engine, CInst* in, CInst* out)
{
    auto* code = static_cast<CInstStreamCode*>(Add(module, engine, CInstStreamCode::kDspCodeTypeId, 20, 10));
    CMultiLineStateData state;
    state.text = CString(text);
    code->SetData(&state);
    module.CreateLink(in, code, 0, 0);
    module.CreateLink(code, out, 1, 0);
}

// The command line, checked whole before anything is built.
struct Options {
    std::string kind = "through";
    int count = 1;
    int panelWidth = 0, panelHeight = 0;
    std::optional<std::string> dspCode; // the text of the --dspcode file
    std::string sfz;                    // the sampler's instrument
    std::string systemModule;           // a System module to write instead
    std::string path;
};

Options Parse(const std::vector<std::string>& arguments)
{
    CToolArguments args(arguments);
    Options options;
    std::optional<std::string> dspCodeFile;
    while (!args.Done()) {
        if (const auto kind = args.Value("--kind")) {
            options.kind = *kind;
        } else if (const auto count = args.Value("--count")) {
            options.count = ParseWholeNumber("--count", *count, 1, kMaxCount);
        } else if (const auto panel = args.Value("--panel")) {
            char end = 0;
            if (std::sscanf(panel->c_str(), "%d,%d%c", &options.panelWidth, &options.panelHeight, &end) != 2
                || options.panelWidth < 1 || options.panelHeight < 1)
                throw CUsageError("--panel takes W,H, two numbers from 1, not \"" + *panel + "\"");
        } else if (const auto sfz = args.Value("--sfz")) {
            options.sfz = *sfz;
        } else if (const auto system = args.Value("--system-module")) {
            options.systemModule = *system;
        } else if (const auto file = args.Value("--dspcode")) {
            dspCodeFile = *file;
        } else {
            args.OperandInto({&options.path});
        }
    }
    if (options.path.empty())
        throw CUsageError("the module file to write is missing");
    if (options.kind == "sampler" && options.sfz.empty())
        throw CUsageError("the sampler plays the SFZ file that --sfz names");
    if (dspCodeFile) {
        options.dspCode = ReadInputFile(*dspCodeFile);
        if (const std::optional<std::string> error = DspCodeError(CString(*options.dspCode)))
            throw CToolError(InText(*dspCodeFile, *error));
    }
    CheckOutputFile(options.path);
    return options;
}

int WriteExample(const std::vector<std::string>& arguments)
{
    const Options options = Parse(arguments);
    if (!options.systemModule.empty()) {
        if (options.systemModule != SystemModuleNames())
            throw CUsageError("unknown System module \"" + options.systemModule + "\"");
        if (!WriteSystemModule(options.systemModule, options.path))
            throw CToolError("cannot write " + options.path);
        return 0;
    }
    CSynth engine;
    CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
    module.SetLabel("Example");
    auto* in = static_cast<CInstAllIn*>(Add(module, engine, CInstAllIn::kTypeId, 2, 10));
    auto* out = static_cast<CInstAllOut*>(Add(module, engine, CInstAllOut::kTypeId, 40, 10));
    in->SetLabel("In");
    out->SetLabel("Out");
    in->SetOutputType(0, ctMono);
    out->SetInputType(0, ctMono);
    if (options.dspCode)
        WireDspCode(*options.dspCode, module, engine, in, out);
    else if (options.kind == "sampler")
        WireSamplerExample(module, engine, in, out, options.sfz.c_str());
    else if (!WireKind(options.kind, options.count, module, engine, in, out))
        throw CUsageError("unknown kind \"" + options.kind + "\"");

    const int panelWidth = options.panelWidth, panelHeight = options.panelHeight;
    if (panelWidth > 0) {
        auto* gui = static_cast<CInstModuleGui*>(Add(module, engine, CInstModuleGui::kFrontPanelTypeId, 20, 2));
        // The body leaves the title frame around the panel.
        gui->SetBodySize(static_cast<float>(panelWidth + 4), static_cast<float>(panelHeight + 2));
        gui->SetArea(1, 1, static_cast<float>(panelWidth), static_cast<float>(panelHeight), true);
    }

    const std::string bytes = ModuleFileBytes(module);
    CFile file(options.path.c_str(), CFile::modeCreate | CFile::modeWrite);
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return RunTool("qmexample", kUsage, argc, argv, WriteExample);
}
