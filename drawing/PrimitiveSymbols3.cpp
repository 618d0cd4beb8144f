// The symbols of type ids 1000 to 1199, in id order; they replace the
// second builder's records of the same ids.

#include "drawing/DataOperatorSymbols.h"
#include "drawing/SymbolPinRows.h"
#include "model/ConnectorTypeId.h"
#include "model/PrimitiveSymbol.h"

namespace {

// The hop and selective boxes: a grey box with a white letter; the poly
// input and a second input, the output and the String of the listing.
void AddLetterBox(CPrimitiveSymbol& symbol, const char* title, const char* letter, int secondInput, int output)
{
    symbol.SetTitleText(title);
    symbol.SetGeometry(-1.0f, 0.0f, 6.0f, 4.0f);
    symbol.AddFilledRect(RectF(0.5f, 1.0f, 3.0f, 2.0f), 0xFF606060);
    symbol.AddText(RectF(0.5f, 1.1f, 3.0f, 2.0f), letter, 1.375f, 0xFFFFFFFF, 1);
    symbol.AddInputConnectorSymbol(1.0f, ctPoly, CString(), CString());
    symbol.AddInputConnectorSymbol(3.0f, secondInput, CString(), CString());
    symbol.AddOutputConnectorSymbol(1.0f, output, CString(), CString());
    symbol.AddOutputConnectorSymbol(3.0f, ctString, CString(), CString());
    symbol.SetFlags(CPrimitiveSymbol::tfToolbox);
}

// The double oscillators: frequency and phase offset as doubles, the sync.
void DescribeDoubleOscillator(CPrimitiveSymbol& symbol, const char* title, Gdiplus::Graphics* context)
{
    DescribePinBox(symbol, title,
                   {{ctStreamDouble, "Freq", "Frequency / (sample rate / 2)"},
                    {ctStreamDouble, "Phase", "Phase offset in cycles"},
                    {ctStreamBoolean, "Sync", "Restarts the phase as it turns true"}},
                   {{ctStreamDouble, "Out"}}, context);
}

} // namespace

void BuildPrimitiveSymbols3(PrimitiveSymbolTable& table, Gdiplus::Graphics* context)
{
    // 1033 Ruby value to mono, 1034 mono to Ruby frames after every block.
    CPrimitiveSymbol& rubyToMono = CreatePrimitiveSymbol(table, 1033);
    rubyToMono.InitSmallOperator(ctValue, ctMono, "ToMono");
    rubyToMono.SetFlags(CPrimitiveSymbol::tfToolbox);

    CPrimitiveSymbol& toRuby = CreatePrimitiveSymbol(table, 1034);
    toRuby.InitSmallOperator(ctMono, ctValue, "ToFrame");
    toRuby.SetFlags(CPrimitiveSymbol::tfToolbox);

    // 1035 Ruby to mono that asks for each block's samples (its stream on
    // output 0, the requests on output 1); 1036 mono to Ruby frames on request.
    CPrimitiveSymbol& requesting = CreatePrimitiveSymbol(table, 1035);
    requesting.SetTitleText("Ruby To Mono");
    requesting.SetGeometry(-1.0f, 0.0f, 8.0f, 4.0f);
    requesting.AddOutputConnectorSymbol(1.0f, ctMono, CString(), CString());
    requesting.AddOutputConnectorSymbol(3.0f, ctValue, "Request", "Number of samples asked for");
    requesting.SetFlags(CPrimitiveSymbol::tfToolbox);

    CPrimitiveSymbol& onRequest = CreatePrimitiveSymbol(table, 1036);
    onRequest.SetTitleText("To Ruby");
    onRequest.SetGeometry(-1.0f, 0.0f, 8.0f, 4.0f);
    onRequest.AddInputConnectorSymbol(1.0f, ctMono, CString(), CString());
    onRequest.AddInputConnectorSymbol(3.0f, ctValue, "Request", "Number of samples to send");
    onRequest.AddOutputConnectorSymbol(1.0f, ctValue, "Frame", "The newest samples");
    onRequest.SetFlags(CPrimitiveSymbol::tfToolbox);

    // 1110 Ruby component: a code area and one String input and output;
    // the component sizes itself and keeps its own connector lists.
    CPrimitiveSymbol& ruby = CreatePrimitiveSymbol(table, 1110);
    ruby.SetTitleText("Ruby");
    ruby.SetGeometry(-1.0f, 0.0f, 22.0f, 20.0f);
    ruby.SetArea(RectF(1.0f, 0.0f, 18.0f, 18.0f), "editArea");
    ruby.AddInputConnectorSymbol(1.0f, ctString, CString(), CString());
    ruby.AddOutputConnectorSymbol(1.0f, ctString, CString(), CString());
    ruby.SetFlags(CPrimitiveSymbol::tfToolbox);

    // 1020 Boolean exclusive or.
    AddDataGlyph(table, 1020, ctBoolean, ctBoolean, ctBoolean, "Xor");

    // 1042 to 1047: the type-adaptive arithmetic; 1048 to 1052 the
    // comparisons (=, <, <=, >, >=) with their Boolean output; 1058 the
    // change detector.
    AddDataGlyph(table, 1042, ctTemplate, ctTemplate, ctTemplate, "Add");
    AddDataGlyph(table, 1043, ctTemplate, ctTemplate, ctTemplate, "Sub");
    AddDataGlyph(table, 1044, ctTemplate, ctTemplate, ctTemplate, "Mult");
    AddDataGlyph(table, 1045, ctTemplate, ctTemplate, ctTemplate, "Div");
    AddDataGlyph(table, 1046, ctTemplate, ctTemplate, ctTemplate, "M");
    AddDataGlyph(table, 1047, ctTemplate, ctTemplate, ctTemplate, "m");
    const char* const comparisons[] = {"=", "<", "<=", ">", ">="};
    for (int k = 0; k < 5; ++k)
        AddDataGlyph(table, 1048 + k, ctTemplate, ctTemplate, ctBoolean, comparisons[k]);
    AddConverter(table, 1058, ctTemplate, ctTemplate, "Change");

    // 1112 poly-to-mono minimum, 1113 maximum: operators whose second
    // output is the String of the voice source's listing.
    CPrimitiveSymbol& minimum = CreatePrimitiveSymbol(table, 1112);
    minimum.InitOperator(ctPoly, ctMono, "m");
    minimum.SetFlags(CPrimitiveSymbol::tfToolbox);

    CPrimitiveSymbol& maximum = CreatePrimitiveSymbol(table, 1113);
    maximum.InitOperator(ctPoly, ctMono, "M");
    maximum.SetFlags(CPrimitiveSymbol::tfToolbox);

    // 1117 the host's vendor, product and version (the inputs stand in for
    // them until a plug-in knows its host).
    DescribePinBox(CreatePrimitiveSymbol(table, 1117), "Host Info",
                   {{ctString, "Vendor"}, {ctString, "Product"}, {ctInt, "Version"}},
                   {{ctString, "Vendor"}, {ctString, "Product"}, {ctInt, "Version"}}, context);

    // 1141 double delay, 1143 double one-sample delay, 1144 double counter.
    DescribePinBox(CreatePrimitiveSymbol(table, 1141), "Delay",
                   {{ctStreamDouble, "In"}, {ctInt, "Len", "Delay in samples"}}, {{ctStreamDouble, "Out"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 1143), "Delay 1", {{ctStreamDouble, "In"}}, {{ctStreamDouble, "Out"}},
                   context);
    DescribePinBox(CreatePrimitiveSymbol(table, 1144), "Counter", {{ctTrigger, "Reset"}},
                   {{ctStreamDouble, "Out", "Samples since the start or the reset"}}, context);

    // 1148 double sine, 1149 double saw, 1150 double triangle.
    DescribeDoubleOscillator(CreatePrimitiveSymbol(table, 1148), "Sine", context);
    DescribeDoubleOscillator(CreatePrimitiveSymbol(table, 1149), "Saw", context);
    DescribeDoubleOscillator(CreatePrimitiveSymbol(table, 1150), "Triangle", context);

    // 1157 double biquad filter, 1158 its low-pass coefficients.
    DescribePinBox(CreatePrimitiveSymbol(table, 1157), "Biquad",
                   {{ctStreamDouble, "x", "Signal"},
                    {ctStreamDouble, "b0"},
                    {ctStreamDouble, "b1"},
                    {ctStreamDouble, "b2"},
                    {ctStreamDouble, "a1"},
                    {ctStreamDouble, "a2"}},
                   {{ctStreamDouble, "y", "Filtered signal"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 1158), "Biquad Coefs",
                   {{ctStreamDouble, "Cutoff", "Cutoff / (sample rate / 2)"}, {ctStreamDouble, "Q", "Resonance"}},
                   {{ctStreamDouble, "b0"},
                    {ctStreamDouble, "b1"},
                    {ctStreamDouble, "b2"},
                    {ctStreamDouble, "a1"},
                    {ctStreamDouble, "a2"}},
                   context);

    // 1159 to 1164: the preset components' texts and files; output 0 links
    // to the preset components like the manager's.
    const SymbolPinRow presets = {ctPreset, "Presets", "Link to the preset components"};
    const SymbolPinRow options = {ctInt, "Options", "1 no mute, 2 keep poly code, 4 re-evaluate"};
    const SymbolPinRow single = {ctBoolean, "Single", "The current program only"};
    const SymbolPinRow pluginId = {ctString, "Plug-in Id", "Four characters, padded with spaces"};
    const struct {
        int id;
        const char* title;
        std::vector<SymbolPinRow> inputs, outputs;
    } presetSymbols[] = {
        {1159,
         "Preset From Text",
         {{ctString, "Text", "The preset table"}, options, single, {ctTrigger, "Read", "Read the table"}},
         {presets,
          {ctString, "Names", "Program names read"},
          {ctTrigger, "Read", "The table was read"},
          {ctTrigger, "Failed", "The table was refused"}}},
        {1160,
         "Preset To Text",
         {{ctString, "Names", "Program names"}, single, {ctTrigger, "Write", "Write the table"}},
         {presets, {ctString, "Text", "The preset table"}, {ctTrigger, "Written", "The table was written"}}},
        {1161,
         "Preset Show Order",
         {{ctBoolean, "Host Order", "Host parameters first"}, {ctTrigger, "List", "List the names"}},
         {presets, {ctString, "Names", "Parameter names in order"}}},
        {1163,
         "Preset Load",
         {{ctString, "File", "Path of the program or bank file"},
          options,
          single,
          pluginId,
          {ctInt, "Min Version", "Lowest accepted version"},
          {ctInt, "Max Version", "Highest accepted version"},
          {ctTrigger, "Load", "Load the file"}},
         {presets,
          {ctString, "Names", "Program names read"},
          {ctTrigger, "Loaded", "The file was loaded"},
          {ctTrigger, "Failed", "The file was refused"},
          {ctInt, "Version", "Version of the loaded file"}}},
        {1164,
         "Preset Save",
         {{ctString, "File", "Path of the program or bank file"},
          {ctString, "Names", "Program names"},
          single,
          pluginId,
          {ctInt, "Version", "Version the file carries"},
          {ctTrigger, "Save", "Save the file"}},
         {presets, {ctTrigger, "Saved", "The file was saved"}, {ctTrigger, "Failed", "The file could not be saved"}}},
    };
    for (const auto& row : presetSymbols) {
        DescribePinBox(CreatePrimitiveSymbol(table, row.id), row.title, row.inputs, row.outputs, context);
    }

    // 1165 poly-to-mono hop: poly and the hop in, mono and the listing out.
    AddLetterBox(CreatePrimitiveSymbol(table, 1165), "Hop", "H", ctInt, ctMono);

    // 1167 mono to poly.
    CPrimitiveSymbol& monoToPoly = CreatePrimitiveSymbol(table, 1167);
    monoToPoly.InitSmallOperator(ctMono, ctPoly, "ToPoly");
    monoToPoly.SetFlags(CPrimitiveSymbol::tfToolbox);

    // 1166 absolute value, 1168 sum, 1170 modulo, 1172 length.
    AddConverter(table, 1166, ctTemplate, ctTemplate, "Abs");
    AddConverter(table, 1168, ctTemplate, ctTemplate, "Sum");
    AddDataGlyph(table, 1170, ctTemplate, ctTemplate, ctTemplate, "Mod");
    AddConverter(table, 1172, ctTemplate, ctInt, "Len");

    // 1173 to 1176: the packed forms of 8, 1112, 1113 and 1165 (Mono4 out).
    CPrimitiveSymbol& packed = CreatePrimitiveSymbol(table, 1173);
    packed.InitSmallOperator(ctPoly, ctMono4, "Poly");
    packed.SetGeometry(packed.GetX(), packed.GetY(), packed.GetWidth(), packed.GetHeight() + 2.0f);
    packed.AddOutputConnectorSymbol(3.0f, ctString, CString(), CString());
    packed.SetFlags(CPrimitiveSymbol::tfToolbox);

    CPrimitiveSymbol& packedMinimum = CreatePrimitiveSymbol(table, 1174);
    packedMinimum.InitOperator(ctPoly, ctMono4, "m");
    packedMinimum.SetFlags(CPrimitiveSymbol::tfToolbox);

    CPrimitiveSymbol& packedMaximum = CreatePrimitiveSymbol(table, 1175);
    packedMaximum.InitOperator(ctPoly, ctMono4, "M");
    packedMaximum.SetFlags(CPrimitiveSymbol::tfToolbox);

    AddLetterBox(CreatePrimitiveSymbol(table, 1176), "Hop", "H", ctInt, ctMono4);

    // 1177 poly-to-mono select: poly and the mono select in, one voice group out.
    AddLetterBox(CreatePrimitiveSymbol(table, 1177), "Select", "S", ctMono, ctMono4);

    // 1191 front-panel GUI port, 1192 properties-panel GUI port.
    CPrimitiveSymbol& front = CreatePrimitiveSymbol(table, 1191);
    front.SetGeometry(-1.0f, 0.0f, 8.0f, 8.0f);
    front.AddInputPin(0, ctView, "Parent");
    front.AddInputPin(1, ctBoolean, "Mouse");
    front.AddInputPin(2, ctBoolean, "No Frame");
    front.AddOutputPin(0, ctView, "View");
    front.SetFlags(CPrimitiveSymbol::tfToolbox);

    CPrimitiveSymbol& properties = CreatePrimitiveSymbol(table, 1192);
    properties.SetGeometry(-1.0f, 0.0f, 8.0f, 6.0f);
    properties.AddInputPin(0, ctView, "Parent");
    properties.AddInputPin(1, ctBoolean, "Mouse");
    properties.AddOutputPin(0, ctView, "View");
    properties.SetFlags(CPrimitiveSymbol::tfToolbox);

    // 1194 the angle of a point, 1199 the length of a vector.
    AddDataGlyph(table, 1194, ctTemplate, ctTemplate, ctTemplate, "Atan2");
    AddDataGlyph(table, 1199, ctTemplate, ctTemplate, ctTemplate, "Hypot");
}
