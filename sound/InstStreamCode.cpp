/*
 * Turns a text, either assembly or DSP code, into x86 code that runs as a stream component, and
 * shapes the symbol's pins after the inputs and outputs which that code declares. The text lives
 * in m_state; TakeAssemblyText derives m_assemblyText from it, and CompileCode compiles that into
 * m_code, then refits the connectors and binds the non-stream inputs to code variables. Output 0
 * carries a string, so the code's output k sits on connector k + 1 throughout. Typing, undo data
 * and file loading feed the same chain, except that a load may take over code stored in the file
 * and skip the compile. The L2R and R2L methods then carry values, stream types and memory offsets
 * between the code and its neighbours, with the engine lock held while code or variable data is
 * replaced.
 */
#include "sound/InstStreamCode.h"

#include "asm/CAsmCompiler.h"
#include "drawing/DrawingSwitches.h"
#include "drawing/HatchFrame.h"
#include "dspcode/CDspTranslator.h"
#include "dspcode/DspRegisterReuse.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/ModelEngine.h"
#include "model/RunTimeId.h"
#include "model/ViewMouseEvent.h"
#include "platform/Archive.h"
#include "platform/DebugOutput.h"
#include "platform/TextException.h"
#include "sound/EngineMutex.h"
#include "sound/SavedCodeTarget.h"
#include "sound/SoundEngine.h"
#include "sound/devices/AudioDriverEngine.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

REGISTER_COMPONENT_CLASS(CInstStreamCode, CreateComponentOf<CInstStreamCode>);

namespace {

// The oldest file version whose record has the present form, and the last
// ones whose texts still need an upgrade.
constexpr WORD kFirstPresentRecordVersion = 154;
constexpr WORD kLastStageOneVersion = 112;
// Texts older than this get kCompatibilityLine in front when they are loaded.
constexpr WORD kFirstVersionWithoutCompatibility = 139;
// Versions 144 to 152 store one marker value per text line, zero meaning none; older records hold
// no markers at all.
constexpr WORD kFirstMarkerListVersion = 144;
constexpr WORD kFirstMarkerPairVersion = 153;

// Ends in CR LF so that the old first line keeps a line of its own. Markers cannot be shifted by
// it, because the versions that get it (below 139) store none.
constexpr const char* kCompatibilityLine = "# COMPATIBILITY_3_0_8 // remove this line and check for errors\r\n";

// Only outputs declared with one of these types let a neighbour decide the component's stream
// type; see IsOutputStream.
bool IsGenericStream(int type)
{
    return type == ctStream || type == ctStreamBoolean || type == ctStreamDouble;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but white space must leave here, since substr would throw on a start of
    // npos.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Files before version 113 counted the per-sample stage 1 where the
// language now says 2. Answers how many "stage 1" it rewrote.
int UpgradeStageOne(std::string& text, bool dspCode)
{
    int count = 0;
    // The search resumes one character past the last hit, so text that was just rewritten is not
    // matched a second time.
    for (std::size_t at = text.find("stage"); at != std::string::npos; at = text.find("stage", at + 1)) {
        std::size_t open = at + 5;
        const char* close = ";";
        if (dspCode) {
            // DSP code needs a parenthesis after the word, with spaces or tabs allowed between; in
            // assembly the number follows directly and a semicolon closes it.
            while (open < text.size() && (text[open] == ' ' || text[open] == '\t'))
                ++open;
            if (open >= text.size() || text[open] != '(')
                continue;
            ++open;
            close = ")";
        }
        const std::size_t end = text.find(close, open);
        // Only a bare 1 counts: "stage 1 ;" yields " 1 ", trims to "1" and becomes "stage2;",
        // while "stage0;" yields "0" and is left alone.
        if (end == std::string::npos || Trimmed(text.substr(open, end - open)) != "1")
            continue;
        // The replaced range runs through the closing character, which is why both replacements
        // bring their own.
        text.replace(at, end + 1 - at, dspCode ? "stage(2)" : "stage2;");
        ++count;
    }
    return count;
}

// "line N" of an offset, from 1, and the text from there to the line end.
CString WhereTextStops(const CString& text, int offset)
{
    const std::string source = text.Str();
    const std::size_t at = std::min(static_cast<std::size_t>(offset), source.size());
    const long line = 1 + std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    std::size_t end = source.find_first_of("\r\n", at);
    if (end == std::string::npos)
        end = source.size();
    CString where;
    where.Format("line %ld: %s", line, source.substr(at, end - at).c_str());
    return where;
}

// A count of the record; a negative one is a damaged record.
LONG ReadCount(CArchive& ar)
{
    LONG count = 0;
    ar >> count;
    // Without this check the callers' loops would simply run zero times and the load would go on
    // as if the record were sound.
    if (count < 0)
        throw CArchiveException(CArchiveException::badIndex);
    return count;
}

// The line markers as (line, value) pairs after their count.
std::map<LONG, LONG> ReadMarkerPairs(CArchive& ar)
{
    std::map<LONG, LONG> markers;
    const LONG count = ReadCount(ar);
    for (LONG n = 0; n < count; ++n) {
        LONG line = 0;
        LONG value = 0;
        ar >> line >> value;
        // When a line occurs twice, the later pair wins.
        markers[line] = value;
    }
    return markers;
}

} // namespace

// Any type id other than kDspCodeTypeId gives assembler mode. The code is not compiled here:
// Initialise does that, unless LoadData has taken over stored code by then.
CInstStreamCode::CInstStreamCode(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstStreamBase(typeId, engine, parent, x, y), m_mode(typeId == kDspCodeTypeId ? kDspCodeMode : kAssemblerMode),
      m_streamType(ctStream)
{
    // Output 0, the string output, is the symbol's one pin.
    if (GetOutputCount() == 0)
        AddOutput(std::make_unique<CConnectorOut>(this, 0, static_cast<short>(m_textWidth + 2), 1))->SetType(ctString);
    QueueForInit();
}

// Clears the variables' pointers while both the code and the sources still exist, so the order in
// which the members are destroyed does not matter.
CInstStreamCode::~CInstStreamCode()
{
    DetachVariableSources();
}

// The variables hold plain pointers to objects owned by m_variableSources, so every pointer is set
// to null before the list is emptied. Call this before replacing m_code or rebuilding the list.
void CInstStreamCode::DetachVariableSources()
{
    if (m_code) {
        for (int v = 0; v < m_code->GetVariableCount(); ++v)
            m_code->GetVariable(v)->SetConnector(nullptr);
    }
    m_variableSources.clear();
}

// A null input pulls every source; otherwise only the sources that read the given input are
// pulled.
void CInstStreamCode::PullVariableSources(int id, const CConnectorIn* input)
{
    for (const auto& source : m_variableSources)
        if (!input || source->GetInput() == input)
            source->Pull(id);
}

// ---- Texts and compiling ---------------------------------------------------------------

bool CInstStreamCode::KeepsSources()
{
    ISoundEngine* engine = SoundEngineOf(GetEngine());
    // Without a sound engine to ask, the text is kept rather than dropped.
    return !engine || engine->KeepsStreamCodeSources();
}

// Brings m_assemblyText and m_translationError in line with m_state.text but compiles nothing, so
// m_code may lag behind until CompileCode runs. If sources are not kept, both end up empty.
void CInstStreamCode::TakeAssemblyText()
{
    m_translationError.Empty();
    if (!KeepsSources()) {
        m_assemblyText.Empty();
        return;
    }
    if (m_mode == kAssemblerMode) {
        m_assemblyText = m_state.text;
        return;
    }
    m_assemblyText = CDspTranslator::Translate(m_state.text);
    // The translator reports through static getters, so they have to be read before anything else
    // is translated. An error text outranks a stop offset, and an offset of 0 or more marks where
    // parsing ended.
    if (!CDspTranslator::GetErrorText().IsEmpty()) {
        m_translationError = "DSP code translation failed: " + CDspTranslator::GetErrorText();
    } else if (CDspTranslator::GetStopOffset() >= 0) {
        m_translationError =
            "DSP code does not parse from " + WhereTextStops(m_state.text, CDspTranslator::GetStopOffset());
        OutputDebugStringA((CString("DSP Code Error near: ") + m_translationError + "\r\n").GetString());
    }
}

// Without an engine this leaves the previous code and bindings untouched.
void CInstStreamCode::CompileCode()
{
    if (!GetEngine())
        return;
    CEngineLock lock;
    // The old code goes away at the assignment below, so its variables must first let go of the
    // sources.
    DetachVariableSources();
    if (m_code)
        m_code->DetachAll();
    m_code = CAsmCompiler::Compile(CompiledText(), CAsmCode::kTargetX86);
    m_storedCode = false;
    // The connectors come first: binding goes by their types and labels, and UpdateConnectors sets
    // type and name from the new declarations.
    UpdateConnectors(false);
    BindConnectorVariables();
    UpdateCodeError();
}

// Both CompileCode and the x64 branch of SaveData take their text from here, so the two targets
// are built from the same source.
CString CInstStreamCode::CompiledText() const
{
    // Assembly text written by hand is compiled as it stands.
    return m_mode == kDspCodeMode ? ReuseHeldRegisters(m_assemblyText) : m_assemblyText;
}

void CInstStreamCode::UpdateCodeError()
{
    // A translation error outranks a failed assembly, because the assembly text is only the
    // product of that translation. Having no code at all does not count as an error.
    m_codeErrorText = m_translationError;
    if (m_codeErrorText.IsEmpty() && m_code && m_code->IsCompileFailed())
        m_codeErrorText = "The assembly text does not assemble";
    if (m_codeErrorText.IsEmpty())
        ClearCodeError();
    else
        SetCodeError();
}

void CInstStreamCode::TriggerStringOutput()
{
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(NewTriggerId());
}

void CInstStreamCode::Initialise()
{
    for (int i = 0; i < GetInputCount(); ++i) {
        // Before any code exists DeclaredInputType answers -1, so this pass matters mainly for
        // code that came stored with the file.
        if (IsConnectorTypeOfClass(DeclaredInputType(i), ctcMonoOrPoly))
            L2R_UpdateStreamType(NewTriggerId(), static_cast<short>(i));
    }
    // Stored code stays in use; compiling here would replace it.
    if (m_storedCode || !GetEngine())
        return;
    CompileCode();
    TriggerStringOutput();
}

void CInstStreamCode::SetData(CStateData* data)
{
    // Null or state of another kind fails the cast and changes nothing.
    const auto* state = dynamic_cast<const CMultiLineStateData*>(data);
    if (!state)
        return;
    m_state = *state;
    // Setting the state from outside ends an edit in progress, so its start must not be reported
    // by the next OnEditorStateChange.
    m_editStart.reset();
    // Editors not made yet need nothing here, because the first DrawAt hands them the state.
    if (m_editors)
        m_editors->SetState(m_state);
    TakeAssemblyText();
    CompileCode();
    if (GetEngine())
        TriggerStringOutput();
}

CStateData* CInstStreamCode::GetData()
{
    // A separate copy: later edits do not reach it, and this component keeps no pointer to it.
    return new CMultiLineStateData(m_state);
}

// Called when an edit ends. It settles the final text, compiles it if needed, and records one step
// that spans the whole edit, not each keystroke.
void CInstStreamCode::OnEditorStateChange(const CMultiLineStateData& before, const CMultiLineStateData& after)
{
    // Read before m_state changes: a caller may pass the component's own
    // state as before.
    const bool textEdited = before.text != after.text;
    // The step starts where typing began if OnEditorTextChange noted that, else at the present
    // state. It is copied because m_state is overwritten just below.
    const CMultiLineStateData start = m_editStart ? *m_editStart : m_state;
    m_editStart.reset();
    m_state = after;
    // An edit that left the text as it was keeps its bytes (the editor
    // gives its lines back joined with CR LF, whatever they were).
    if (!textEdited)
        m_state.text = start.text;
    ISoundEngine* engine = SoundEngineOf(GetEngine());
    // Without "Compile as you type" the typed text has not been compiled
    // yet: the edit's end is where it takes effect.
    const bool compiledAsTyped = engine && engine->CompilesAsYouType();
    // With compiling as typed, this runs even if the text ends as it began, since the last compile
    // may have seen an intermediate text. Otherwise an unchanged text, such as after a mere marker
    // change, costs no compile.
    if (compiledAsTyped || start.text != m_state.text) {
        TakeAssemblyText();
        CompileCode();
        RebuildSound();
    }
    InvalidateView();
    // The schematic window keeps the edit as a step to undo.
    if (engine)
        engine->RecordCodeEdit(this, nullptr, start, m_state);
}

// Called for each change while typing. The state follows at once, but the running code follows
// only when the engine compiles as you type.
void CInstStreamCode::OnEditorTextChange(const CMultiLineStateData& now)
{
    // Only the first change of an edit stores the start; overwriting it later would shorten the
    // undo step to the last keystroke.
    if (!m_editStart)
        m_editStart = m_state;
    m_state = now;
    // Done even without a compile, because in DSP mode the string output shows the translation.
    TakeAssemblyText();
    ISoundEngine* engine = SoundEngineOf(GetEngine());
    if (engine && engine->CompilesAsYouType()) {
        CompileCode();
        RebuildSound();
    }
    if (GetEngine())
        TriggerStringOutput();
    InvalidateView();
}

void CInstStreamCode::RebuildSound()
{
    if (IAudioDriverEngine* engine = DriverEngineOf(GetEngine()))
        engine->Rebuild();
}

void CInstStreamCode::InvalidateView()
{
    if (ISoundEngine* engine = SoundEngineOf(GetEngine()))
        engine->InvalidateView(this);
}

// ---- Editors and drawing ------------------------------------------------------------------

IStreamCodeEditors* CInstStreamCode::GetEditors()
{
    // Made on first use. The result may be null, and callers check for it.
    if (!m_editors)
        m_editors = MakeStreamCodeEditors(*this);
    return m_editors.get();
}

float CInstStreamCode::GetEditorZoom()
{
    // Twice the parent's zoom: at a parent zoom of 1.5 this gives 3, and without a parent 2.
    return 2.0f * (m_parent ? m_parent->GetZoom() : 1.0f);
}

void CInstStreamCode::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int /*value*/)
{
    if (zoom == 0.0f)
        return;
    IStreamCodeEditors* editors = GetEditors();
    // The state is handed over once, and again after LoadData clears the flag.
    if (editors && !m_drawn) {
        editors->SetState(m_state);
        m_drawn = true;
    }
    const float x = position.X * zoom;
    const float y = position.Y * zoom;
    // The body is the text area plus a frame of one unit left and right and 0.4 units above and
    // below. With a text width of 10 and a zoom of 8 it is 96 wide, and the text starts 8 in.
    const RectF body(x, y - 0.4f * zoom, (m_textWidth + 2.0f) * zoom, (m_textHeight + 0.8f) * zoom);
    if (GetDrawShadowsFlag()) {
        Gdiplus::SolidBrush shadow(Color(128, 128, 128, 128));
        g.FillRectangle(&shadow, RectF(body.X + 0.4f * zoom, body.Y + 0.4f * zoom, body.Width, body.Height));
        DrawConnectorsAt(g, position, zoom, true);
    }
    Gdiplus::SolidBrush fill(m_mode == kAssemblerMode ? Color(255, 0, 96, 0) : Color(255, 0, 0, 96));
    g.FillRectangle(&fill, body);
    // Drawn after the fill and before the white text area, so the hatch shows on the frame and
    // leaves the text readable.
    if (HasError())
        DrawHatchedRoundRect(&g, kErrorHatch, body, zoom, 0.0f);
    DrawConnectorsAt(g, position, zoom, false);
    const RectF text(x + zoom, y, m_textWidth * zoom, m_textHeight * zoom);
    Gdiplus::SolidBrush white(Color(255, 255, 255, 255));
    g.FillRectangle(&white, text);
    if (editors) {
        const RECT area{static_cast<LONG>(std::lround(text.X)), static_cast<LONG>(std::lround(text.Y)),
                        static_cast<LONG>(std::lround(text.X + text.Width)),
                        static_cast<LONG>(std::lround(text.Y + text.Height))};
        editors->DrawText(g, area, zoom);
    }
    DrawLabel(g, position, zoom);
}

// The point is relative to the symbol, in units. Hits on the frame answer null, since x must lie
// from 1 up to but not including the text width plus 1. The answer points to a member that each
// hit reuses.
CHitRecord* CInstStreamCode::HitTestItem(const PointF& point)
{
    if (point.X < 1.0f || point.X >= m_textWidth + 1.0f || point.Y < 0.0f || point.Y >= m_textHeight)
        return nullptr;
    m_hit.m_item = 1;
    return &m_hit;
}

void CInstStreamCode::OnItemClick(CViewMouseEvent& event)
{
    if (event.m_kind != CViewMouseEvent::leftPressed)
        return;
    IModelEngine* engine = GetEngine();
    const HWND window = engine ? engine->GetViewWindow() : nullptr;
    IStreamCodeEditors* editors = GetEditors();
    if (!window || !editors)
        return;
    // Set before opening is tried, so the click counts as handled even if the editor does not
    // open.
    event.m_handled = true;
    // The text area in the window's pixels: the module's zoom and scroll.
    const float zoom = m_parent ? m_parent->GetZoom() : 1.0f;
    const PointF scroll = m_parent ? m_parent->GetViewOffset() : PointF();
    // The added unit is the left frame, the same one that DrawAt leaves beside the text.
    const float left = (static_cast<float>(m_x) + 1.0f) * zoom - scroll.X;
    const float top = static_cast<float>(m_y) * zoom - scroll.Y;
    const RECT area{static_cast<LONG>(std::lround(left)), static_cast<LONG>(std::lround(top)),
                    static_cast<LONG>(std::lround(left + m_textWidth * zoom)),
                    static_cast<LONG>(std::lround(top + m_textHeight * zoom))};
    // An editor that is already open is not opened again; the press is just passed on to it.
    const bool opened = editors->IsInPlaceOpen();
    if (!opened && !editors->OpenInPlace(window, area, m_state))
        return;
    // From model units to the text area's own origin, then to pixels. With m_x at 10, a click at
    // 15 and a zoom of 2, inside.X is 4 and the press lands at pixel 8.
    const PointF inside(event.m_point.X - static_cast<float>(m_x) - 1.0f, event.m_point.Y - static_cast<float>(m_y));
    if (inside.X >= 0.0f && inside.Y >= 0.0f && inside.X < m_textWidth && inside.Y < m_textHeight)
        editors->PressInPlace(
            CPoint(static_cast<int>(std::lround(inside.X * zoom)), static_cast<int>(std::lround(inside.Y * zoom))));
}

// ---- Connectors ----------------------------------------------------------------------------

int CInstStreamCode::DeclaredInputType(int index) const
{
    // -1 stands for no declaration, which includes connectors kept beyond those the code declares.
    if (!m_code || index < 0 || index >= static_cast<int>(m_code->GetInputs().size()))
        return -1;
    return m_code->GetInputs()[static_cast<std::size_t>(index)].type;
}

// The index counts the code's outputs from 0, so callers pass the connector's index less one.
int CInstStreamCode::DeclaredOutputType(int index) const
{
    if (!m_code || index < 0 || index >= static_cast<int>(m_code->GetOutputs().size()))
        return -1;
    return m_code->GetOutputs()[static_cast<std::size_t>(index)].type;
}

void CInstStreamCode::AddCodeInput(int type)
{
    const int index = GetInputCount();
    std::unique_ptr<CConnectorIn> input;
    // Connectors are parked from the last one downward and taken back from the end of the list, so
    // they return in their old order: 3 and 2 are parked in turn, then 2 comes back before 3.
    if (!m_removedInputs.empty()) {
        input = std::move(m_removedInputs.back());
        m_removedInputs.pop_back();
        input->SetIndex(index);
    } else {
        input = std::make_unique<CConnectorIn>(this, index, 0, static_cast<short>(2 * index + 3));
    }
    AddInput(std::move(input))->SetType(type);
}

void CInstStreamCode::AddCodeOutput(int type)
{
    const int index = GetOutputCount();
    const auto x = static_cast<short>(m_textWidth + 2);
    std::unique_ptr<CConnectorOut> output;
    if (!m_removedOutputs.empty()) {
        output = std::move(m_removedOutputs.back());
        m_removedOutputs.pop_back();
        output->SetIndex(index);
        // Resize moves only the outputs present at the time, so a parked one may still carry the x
        // of an older width.
        output->SetOffset(x, output->GetYOffset());
    } else {
        output = std::make_unique<CConnectorOut>(this, index, x, static_cast<short>(2 * index + 1));
    }
    AddOutput(std::move(output))->SetType(type);
}

// Fits the connectors to the code's declarations. Missing ones are added; surplus ones are taken
// off the end and parked for reuse, and with keep set none is taken off.
void CInstStreamCode::UpdateConnectors(bool keep)
{
    if (!m_code)
        return;
    bool changed = false;
    const auto& outputs = m_code->GetOutputs();
    const int declaredOutputs = static_cast<int>(outputs.size());
    // The string output is subtracted to compare like with like: 3 connectors serve 2 declared
    // outputs.
    while (GetOutputCount() - 1 < declaredOutputs) {
        AddCodeOutput(outputs[static_cast<std::size_t>(GetOutputCount() - 1)].type);
        changed = true;
    }
    // Linked connectors stay, and so does every one before them.
    while (!keep && GetOutputCount() - 1 > declaredOutputs && !m_outputs.back()->HasLinks()) {
        m_removedOutputs.push_back(std::move(m_outputs.back()));
        m_outputs.pop_back();
        changed = true;
    }
    // A linked connector beyond the declared ones is not touched here and keeps its former type
    // and name.
    for (int k = 0; k < declaredOutputs; ++k) {
        CConnectorOut* output = GetOutput(k + 1);
        output->SetType(outputs[static_cast<std::size_t>(k)].type);
        output->SetIndex(k + 1);
        output->SetName(outputs[static_cast<std::size_t>(k)].name);
    }

    const auto& inputs = m_code->GetInputs();
    const int declaredInputs = static_cast<int>(inputs.size());
    while (GetInputCount() < declaredInputs) {
        AddCodeInput(inputs[static_cast<std::size_t>(GetInputCount())].type);
        changed = true;
    }
    while (!keep && GetInputCount() > declaredInputs && !m_inputs.back()->HasLinks()) {
        m_removedInputs.push_back(std::move(m_inputs.back()));
        m_inputs.pop_back();
        changed = true;
    }
    for (int i = 0; i < declaredInputs; ++i) {
        CConnectorIn* input = GetInput(i);
        const int type = inputs[static_cast<std::size_t>(i)].type;
        input->SetType(type);
        input->SetIndex(i);
        input->SetName(inputs[static_cast<std::size_t>(i)].name);
        input->SetInOutType(NewTriggerId(), type);
    }
    // Applies the remembered stream type to connectors that were just added or given a new
    // declaration.
    SetStreamTypes(m_streamType, NewTriggerId());
    if (changed)
        m_textHeight =
            std::max(m_textHeight, 2.0f * static_cast<float>(std::max(GetOutputCount(), GetInputCount() + 1)));
}

void CInstStreamCode::BindConnectorVariables()
{
    if (!m_code)
        return;
    DetachVariableSources();
    for (int i = 0; i < GetInputCount(); ++i) {
        CConnectorIn* input = GetInput(i);
        const int type = input->GetType();
        // Stream inputs are not fed through a source; R2L_AllocateOffsets points their variables
        // at the incoming stream's memory instead.
        if (IsConnectorTypeOfClass(type, ctcAnyStream) || type == ctTemplate)
            continue;
        CVar* variable = m_code->FindVariable(input->GetLabel());
        if (!variable)
            continue;
        m_variableSources.push_back(std::make_unique<CConnectorVarSource>(input));
        // The variable keeps a plain pointer. It stays valid while the vector grows, because only
        // the owning pointers move, not the sources themselves.
        variable->SetConnector(m_variableSources.back().get());
    }
    PullVariableSources(NewTriggerId());
}

void CInstStreamCode::SetStreamTypes(int type, int id)
{
    // Remembered even without code, so that UpdateConnectors can apply it once code exists.
    m_streamType = type;
    if (!m_code)
        return;
    for (int k = 0; k < static_cast<int>(m_code->GetOutputs().size()); ++k)
        SetOutputStreamType(k + 1, type, DeclaredOutputType(k));
    // Connectors and declarations can differ in number, as when a linked surplus input was kept,
    // so only the common part is visited.
    const int inputs = std::min(GetInputCount(), static_cast<int>(m_code->GetInputs().size()));
    for (int j = 0; j < inputs; ++j)
        SetInputStreamType(j, type, id, DeclaredInputType(j));
}

bool CInstStreamCode::IsOutputStream(short index)
{
    return index > 0 && IsGenericStream(DeclaredOutputType(index - 1));
}

void CInstStreamCode::OnInputLinksChanged(short index)
{
    // A link that came back to an input the code no longer declares (an
    // undone removal) brings that input back.
    const int beyond = index - GetInputCount();
    if (beyond >= 0 && beyond < static_cast<int>(m_removedInputs.size())
        && m_removedInputs[m_removedInputs.size() - 1 - static_cast<std::size_t>(beyond)]->HasLinks()) {
        // Brings back those before it too, since connector indices have no gaps.
        while (GetInputCount() <= index)
            AddCodeInput(m_removedInputs.back()->GetType());
    }
    UpdateConnectors(IsLoadingSchematic());
}

void CInstStreamCode::OnOutputLinksChanged(short index)
{
    if (index > 0 && IsOutputStream(index)) {
        const int id = NewTriggerId();
        // Falls back to the plain stream type first; otherwise a type set through a link that is
        // now gone would stick. The outputs are then updated under the same id.
        SetStreamTypes(ctStream, id);
        for (int k = 1; k < GetOutputCount(); ++k) {
            if (IsOutputStream(static_cast<short>(k)))
                GetOutput(k)->UpdateStreamType(id);
        }
    }
    UpdateConnectors(IsLoadingSchematic());
}

bool CInstStreamCode::IsLoadingSchematic()
{
    // While links are being made, a connector not linked yet may be about
    // to be: none is removed.
    IModelEngine* engine = GetEngine();
    return engine && engine->IsLoading();
}

// ---- Geometry -----------------------------------------------------------------------------

RectF CInstStreamCode::GetRect(float zoom)
{
    // One unit of margin around the body horizontally, and the sum that Resize undoes by taking
    // off 4 and 2.
    return RectF((m_x - 1.0f) * zoom, (m_y - 1.0f) * zoom, (m_textWidth + 4.0f) * zoom, (m_textHeight + 2.0f) * zoom);
}

RectF CInstStreamCode::GetLabelRect(const PointF& position)
{
    // Ends 0.5 units above the position, just clear of the body, whose top is at 0.4 above.
    return RectF(position.X - 1.0f, position.Y - 2.5f, m_textWidth + 4.0f, 2.0f);
}

void CInstStreamCode::Resize(float width, float height)
{
    m_textWidth = std::max(width - 4.0f, 1.0f);
    // Never lower than the connectors need, whatever height is asked for.
    m_textHeight = std::max(height - 2.0f, 2.0f * static_cast<float>(std::max(GetOutputCount(), GetInputCount() + 1)));
    // Outputs sit on the right edge and must follow the width; inputs stay at the left.
    for (int j = 0; j < GetOutputCount(); ++j) {
        CConnectorOut* output = GetOutput(j);
        output->SetIndex(j);
        output->SetOffset(static_cast<short>(m_textWidth + 2.0f), output->GetYOffset());
    }
}

// ---- Streams -------------------------------------------------------------------------------

bool CInstStreamCode::IsInputVariableName(const CString& name)
{
    if (!m_code)
        return false;
    for (const CodePortDecl& input : m_code->GetInputs()) {
        if (input.name == name && IsConnectorTypeOfClass(input.type, ctcAnyStream))
            return true;
    }
    return false;
}

// Unlike inputs, outputs of every type qualify, because each one is given a lane in
// R2L_AllocateOffsets.
bool CInstStreamCode::IsOutputVariableName(const CString& name)
{
    if (!m_code)
        return false;
    for (const CodePortDecl& output : m_code->GetOutputs()) {
        if (output.name == name)
            return true;
    }
    return false;
}

CString CInstStreamCode::R2L_GetString(int /*id*/, short /*index*/)
{
    if (!m_code)
        return CString();
    // DSP mode shows the translated assembly; assembler mode, whose assembly is the user's own
    // text, shows the code's dump.
    return m_mode == kDspCodeMode ? m_assemblyText : m_code->GetDumpText();
}

int CInstStreamCode::R2L_GetOffset(int /*id*/, short index)
{
    // The string output has no offset, and neither has an output before the first allocation; both
    // answer 0.
    if (index <= 0 || index - 1 >= static_cast<int>(m_outOffsets.size()))
        return 0;
    return m_outOffsets[static_cast<std::size_t>(index - 1)];
}

// Lays out memory in order: this code's outputs, whatever the inputs' sources need, then the
// code's own variables. The offset is passed by reference and grows along the way, so each part
// starts where the one before ended.
void CInstStreamCode::R2L_AllocateOffsets(int id, int& offset, short /*index*/)
{
    // A call that is turned down here must not move the offset, or one pass would lay the same
    // variables out twice.
    if (!UpdateIfChanged(id, m_allocateId))
        return;
    m_outOffsets.clear();
    if (!m_code) {
        // Even without code the request goes on to the inputs, so that what is connected there
        // still gets its memory.
        for (int i = 0; i < GetInputCount(); ++i)
            GetInput(i)->AllocateOffsets(id, offset);
        return;
    }
    for (const CodePortDecl& output : m_code->GetOutputs()) {
        m_code->BindVariable(output.name, static_cast<DWORD>(offset));
        m_outOffsets.push_back(offset);
        offset += GetStreamLaneBytes(output.type);
    }
    for (int i = 0; i < GetInputCount(); ++i)
        GetInput(i)->AllocateOffsets(id, offset);
    for (int v = 0; v < m_code->GetVariableCount(); ++v) {
        CVar* variable = m_code->GetVariable(v);
        if (IsInputVariableName(variable->GetName()) || IsOutputVariableName(variable->GetName()))
            continue;
        m_code->BindVariable(variable->GetName(), static_cast<DWORD>(offset));
        // Rounded up to a multiple of 16: 4 bytes take 16, and 20 bytes take 32.
        offset += static_cast<int>((variable->GetByteSize() + 15) & ~15u);
    }
    // Comes last because the inputs' offsets are settled only by the AllocateOffsets calls above.
    // These variables get no memory here but share that of the incoming stream.
    const auto& inputs = m_code->GetInputs();
    for (int i = 0; i < static_cast<int>(inputs.size()) && i < GetInputCount(); ++i) {
        if (IsConnectorTypeOfClass(inputs[static_cast<std::size_t>(i)].type, ctcAnyStream))
            m_code->BindVariable(inputs[static_cast<std::size_t>(i)].name,
                                 static_cast<DWORD>(GetInput(i)->GetOffset(id)));
    }
}

void CInstStreamCode::R2L_SetInOutType(int id, int type, short index)
{
    if (!UpdateIfChanged(id, m_setInOutTypeId))
        return;
    // A request on the string output, or on an output with a fixed type, leaves the component's
    // stream type alone.
    if (IsOutputStream(index))
        SetStreamTypes(type, id);
}

void CInstStreamCode::L2R_UpdateStreamType(int id, short index)
{
    CConnectorIn* input = GetInput(index);
    if (!input)
        return;
    // A mono-or-poly input settles its own type and does not pass it on, so neither the base class
    // nor the other connectors hear of it.
    if (IsConnectorTypeOfClass(DeclaredInputType(index), ctcMonoOrPoly)) {
        if (UpdateIfChanged(id, m_updateStreamTypeId))
            input->SetInOutType(NewTriggerId(), input->GetType());
        return;
    }
    // RefreshVariable uses m_code without checking it, so its callers must.
    if (m_code)
        RefreshVariable(id, *input);
    CInstStreamBase::L2R_UpdateStreamType(id, index);
}

void CInstStreamCode::L2R_TriggerId(int id, short index)
{
    CConnectorIn* input = GetInput(index);
    if (!m_code || !input)
        return;
    const int type = input->GetType();
    // A trigger on a stream or template input has no variable value to refresh.
    if (!IsConnectorTypeOfClass(type, ctcAnyStream) && type != ctTemplate)
        RefreshVariable(id, *input);
}

void CInstStreamCode::RefreshVariable(int id, const CConnectorIn& input)
{
    // The audio side runs the code over these variables under the engine
    // lock; a trigger may come on any thread.
    CEngineLock lock;
    // Pulled before the variable is set up again, so that the new data starts from the input's
    // present value.
    PullVariableSources(id, &input);
    m_code->InitVariableData(input.GetLabel(), id);
}

void CInstStreamCode::R2L_InitData(int id, CMonoSoundProcess* process, short index)
{
    // The sources are brought up to date before the base class sets up its data.
    PullVariableSources(id);
    CInstStreamBase::R2L_InitData(id, process, index);
}

void CInstStreamCode::R2L_InitSound(int id, CPolyInitInfo* info, short index)
{
    PullVariableSources(id);
    CInstStreamBase::R2L_InitSound(id, info, index);
}

// ---- Record --------------------------------------------------------------------------------

void CInstStreamCode::SaveData(CArchive& ar)
{
    // The counts are bytes in the record.
    if (GetInputCount() > 255 || GetOutputCount() - 1 > 255)
        throw CTextException("Stream code with more than 255 inputs or outputs cannot be saved");
    std::unique_ptr<CAsmCode> wide;
    const CAsmCode* code = m_code.get();
    // For an x64 target the text is compiled separately and m_code stays as it is, so saving does
    // not disturb the running code.
    if (SavedCodeTarget().load() == CAsmCode::kTargetX64) {
        CEngineLock lock;
        wide = CAsmCompiler::Compile(CompiledText(), CAsmCode::kTargetX64);
        code = wide.get();
    }
    ar << m_textWidth << m_textHeight << static_cast<BYTE>(GetInputCount()) << static_cast<BYTE>(GetOutputCount() - 1);
    // An empty string takes the text's place when sources are not kept, so the record has the same
    // fields either way.
    ar << (KeepsSources() ? m_state.text : CString());
    ar << static_cast<LONG>(m_state.markers.size());
    for (const auto& [line, value] : m_state.markers)
        ar << line << value;
    // LoadData reads this byte as the number of code objects that follow, not as a mere flag.
    ar << static_cast<BYTE>(code ? 1 : 0);
    if (code)
        code->Save(ar);
}

void CInstStreamCode::LoadData(CArchive& ar, WORD version)
{
    // Drops the present code in the same order as CompileCode does: sources first, then the code.
    DetachVariableSources();
    if (m_code) {
        m_code->DetachAll();
        m_code.reset();
    }
    m_storedCode = false;

    float width = 0;
    float height = 0;
    BYTE inputs = 0;
    BYTE outputs = 0;
    CString text;
    std::map<LONG, LONG> markers;
    if (version >= kFirstPresentRecordVersion) {
        ar >> width >> height >> inputs >> outputs >> text;
        markers = ReadMarkerPairs(ar);
        BYTE codes = 0;
        ar >> codes;
        for (int n = 0; n < codes; ++n) {
            auto code = std::make_unique<CAsmCode>();
            // Each code object must be read, even one that is not used, or the reads after it
            // would start at the wrong place.
            code->Load(ar, version);
            // Only code of this file version is the code the text makes now.
            if (!m_code && code->GetTarget() == CAsmCode::kTargetX86 && version == CInstCustom::kCurrentFileVersion) {
                // Stored variables beyond the data bound are never laid
                // out: the code stands as one that did not assemble.
                if (code->GetDataByteSize() > CAsmCode::kMaxDataBytes) {
                    code->Reset();
                    code->SetCompileFailed(true);
                }
                m_code = std::move(code);
                m_storedCode = true;
            }
        }
    } else {
        // Older records: their code objects are read and dropped, the text
        // is upgraded and compiled afresh.
        BYTE present = 0;
        ar >> present;
        // Loaded into a temporary only to move the archive past it.
        if (present)
            CAsmCode().Load(ar, version);
        ar >> text;
        UpgradeOldSource(text, version);
        CString unused;
        BYTE skipped = 0;
        ar >> width >> height >> inputs >> outputs >> unused >> skipped;
        // From version 86 on, a second code object may follow.
        if (version > 85) {
            ar >> present;
            if (present)
                CAsmCode().Load(ar, version);
        }
        if (version >= kFirstMarkerPairVersion) {
            markers = ReadMarkerPairs(ar);
        } else if (version >= kFirstMarkerListVersion) {
            // The position is the line number, counted from 0. The values 0, 0, 5 become the
            // single marker 2 with value 5.
            const LONG count = ReadCount(ar);
            for (LONG line = 0; line < count; ++line) {
                LONG value = 0;
                ar >> value;
                if (value != 0)
                    markers[line] = value;
            }
        }
    }

    // Resize expects the outer size and takes 4 and 2 off again. It runs before the connectors are
    // added because AddCodeOutput places them by the text width.
    Resize(width + 4.0f, height + 2.0f);
    // Placeholders, so that the saved number of connectors exists before any code has declared
    // their types.
    for (int i = 0; i < inputs; ++i)
        AddCodeInput(ctTemplate);
    for (int k = 0; k < outputs; ++k)
        AddCodeOutput(ctTemplate);
    m_state.text = KeepsSources() ? text : CString();
    m_state.markers = std::move(markers);

    if (m_storedCode)
        UpdateConnectors(true);
    TakeAssemblyText();
    BindConnectorVariables();
    // This must follow TakeAssemblyText, which sets the translation error it reads. Without stored
    // code, CompileCode reports the errors instead.
    if (m_storedCode)
        UpdateCodeError();
    m_drawn = false;
}

// The steps add up: a version 112 text has its stage numbers raised and also gets the
// compatibility line, while a version 120 text gets only the line.
void CInstStreamCode::UpgradeOldSource(CString& text, WORD version)
{
    std::string upgraded = text.Str();
    if (version <= kLastStageOneVersion) {
        const int rewritten = UpgradeStageOne(upgraded, m_mode == kDspCodeMode);
        ISoundEngine* engine = SoundEngineOf(GetEngine());
        // The engine is told only if something was really rewritten, not for each old file.
        if (rewritten > 0 && engine)
            engine->SetStageNumbersUpgraded();
    }
    if (version < kFirstVersionWithoutCompatibility)
        upgraded = kCompatibilityLine + upgraded;
    text = CString(upgraded);
}
