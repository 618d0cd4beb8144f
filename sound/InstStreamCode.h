#pragma once

// CInstStreamCode: the component in which a user writes stream code, as
// assembly text (type 22) or in the DSP code language (type 154), which the
// DSP code translator turns into assembly text first. It compiles the
// assembly text into its own code object, makes an input for every input
// the code declares and an output for every output (after output 0, its
// string output), and then takes part in sound processes like every stream
// component. Its record keeps the text and the compiled code object, so
// that a plug-in runs the stored code without its source.
//
// Code variables that the code declares as stream inputs or outputs are
// the connectors' streams; a variable named like a non-stream input is
// fed by that input (a float or int array). Every other variable is the
// component's own state.
//
// The text is shown in the component's body by a display editor and edited
// in place by a second editor that a click on the body opens over it
// (StreamCodeEditors.h); both are made when first needed.
//
// Threads: everything runs on the thread that owns the schematic; compiling
// and replacing the code object hold EngineMutex, as the audio thread may
// run a routine linked from the old object while a rebuild reads it.

#include "model/CodeTextSource.h"
#include "model/HitRecord.h"
#include "model/StateData.h"

#include <optional>
#include "sound/ConnectorVarSource.h"
#include "sound/InstStreamBase.h"
#include "sound/StreamCodeEditors.h"

#include <memory>
#include <vector>

class CInstStreamCode : public CInstStreamBase, public ICodeTextSource, private IStreamCodeEditorOwner {
public:
    static constexpr short kAssemblerTypeId = 22;
    static constexpr short kDspCodeTypeId = 154;
    enum Mode {
        kAssemblerMode = 0,
        kDspCodeMode = 1,
    };

    CInstStreamCode(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstStreamCode() override;

    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void Initialise() override;
    // Applies a state (undo and redo of code changes): the text is
    // translated (DSP code) and compiled at once.
    void SetData(CStateData* data) override;
    // A copy of the state, owned by the caller.
    CStateData* GetData() override;

    RectF GetRect(float zoom) override;
    RectF GetLabelRect(const PointF& position) override;
    bool CanResize() override { return true; }
    void Resize(float width, float height) override;
    // Draws the body, its connectors and the code in the text area.
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;
    // Item 1 is the text area.
    CHitRecord* HitTestItem(const PointF& point) override;
    // A press opens the in-place editor over the text area and puts its
    // caret where the press was.
    void OnItemClick(CViewMouseEvent& event) override;

    bool IsOutputStream(short index) override;
    void OnInputLinksChanged(short index) override;
    void OnOutputLinksChanged(short index) override;

    CString R2L_GetString(int id, short index) override;
    int R2L_GetOffset(int id, short index) override;
    void R2L_AllocateOffsets(int id, int& offset, short index) override;
    void R2L_SetInOutType(int id, int type, short index) override;
    void L2R_UpdateStreamType(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    // The compile takes the arrays and blocks of the inputs that feed
    // variables, which voices that start later write into their lanes.
    void R2L_InitData(int id, CMonoSoundProcess* process, short index) override;
    void R2L_InitSound(int id, CPolyInitInfo* info, short index) override;

    // A variable the code declares as a stream input, or as an output.
    bool IsInputVariableName(const CString& name) override;
    bool IsOutputVariableName(const CString& name) override;

    // Compiles the assembly text into a new code object (an empty one when
    // it does not assemble) and fits the connectors to its declarations.
    // A translation is compiled with its registers reused between
    // statements: the same results, fewer loads. Needs an engine.
    void CompileCode();
    // Adds the connectors the code declares and gives every declared one
    // its type, index and name; unless keep, removes unlinked connectors
    // beyond the declared ones from the end (they are kept for re-use).
    void UpdateConnectors(bool keep);
    // Feeds every variable named like a non-stream input from that input.
    void BindConnectorVariables();
    // The type the generic stream pins follow, passed on to them.
    void SetStreamTypes(int type, int id);
    // The end of an edit in the in-place editor: the component keeps the
    // new state and compiles its text when it changed and was not compiled
    // as it was typed.
    void OnEditorStateChange(const CMultiLineStateData& before, const CMultiLineStateData& after) override;
    // Typing in the in-place editor: the component takes the editor's state
    // and assembly text, compiles with "Compile as you type" and fires its
    // string output.
    void OnEditorTextChange(const CMultiLineStateData& now) override;
    // The editors, made on first use; null in a program without them.
    IStreamCodeEditors* GetEditors();

    Mode GetMode() const { return m_mode; }
    const CString& GetAssemblyText() const { return m_assemblyText; }
    // The code as the user wrote it.
    CString GetCodeText() const override { return m_state.text; }
    const CMultiLineStateData& GetState() const { return m_state; }
    // Set while the code object is the one the record held.
    bool HasStoredCode() const { return m_storedCode; }
    float GetTextWidth() const { return m_textWidth; }
    float GetTextHeight() const { return m_textHeight; }
    // Why the text gave no working code, or empty: where the DSP code stops
    // parsing, the translator's error, or that the assembly text does not
    // assemble. The component's error flag is set meanwhile.
    const CString& GetCodeErrorText() const { return m_codeErrorText; }

private:
    int GetCodeLanguage() const override { return m_mode; }
    // Twice the zoom of the module that holds the component.
    float GetEditorZoom() override;
    // Assembly text from the state's text: the text itself, or its
    // translation; empty when the engine keeps no sources.
    void TakeAssemblyText();
    // What CompileCode assembles: the assembly text, with the registers of
    // a translation reused between its statements (dspcode/DspRegisterReuse.h).
    CString CompiledText() const;
    // Texts of files before version 113 count the per-sample stage as 1;
    // texts before version 139 get the compatibility directive.
    void UpgradeOldSource(CString& text, WORD version);
    void AddCodeInput(int type);
    void AddCodeOutput(int type);
    void UpdateCodeError();
    // No variable reads an input any more.
    void DetachVariableSources();
    // The sources take their inputs' values again: the one of input, or
    // all of them.
    void PullVariableSources(int id, const CConnectorIn* input = nullptr);
    // The variable of input takes its source's value again, and the code's
    // processes are given it.
    void RefreshVariable(int id, const CConnectorIn& input);
    void TriggerStringOutput();
    // The sound processes are compiled again with the new code.
    void RebuildSound();
    void InvalidateView();
    bool KeepsSources();
    bool IsLoadingSchematic();
    int DeclaredInputType(int index) const;
    int DeclaredOutputType(int index) const;

    CString m_assemblyText;
    Mode m_mode;
    CMultiLineStateData m_state;
    // The state an edit in the in-place editor began with, as the
    // component held it (the editor joins its lines with CR LF): what an
    // undo of the edit gives back. Empty while no text was typed.
    std::optional<CMultiLineStateData> m_editStart;
    bool m_storedCode = false;
    float m_textWidth = 20.0f;
    float m_textHeight = 18.0f;
    // Connectors the code no longer declares, last removed at the back.
    std::vector<std::unique_ptr<CConnectorIn>> m_removedInputs;
    std::vector<std::unique_ptr<CConnectorOut>> m_removedOutputs;
    int m_streamType;
    int m_updateStreamTypeId = -1;
    std::vector<std::unique_ptr<CConnectorVarSource>> m_variableSources;
    CString m_codeErrorText;
    // Whether the last translation failed, and its message.
    CString m_translationError;
    std::unique_ptr<IStreamCodeEditors> m_editors;
    // The display editor has taken the state since the record was loaded.
    bool m_drawn = false;
    CHitRecord m_hit;
};
