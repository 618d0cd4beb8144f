#pragma once

// CInstRubyEdit (type 1110): the component that carries Ruby source in the
// schematic. Its code runs on the Ruby thread in the context of one Ruby
// object of class RubyEdit that stands for the component; its inputs and
// outputs are whatever the user made of them and appear in Ruby as the
// Arrays @ins and @outs.
//
// Threads: the connector operations, loading, saving and the handlers'
// posts run on the thread that calls them (GUI, audio, engine timer) and
// post work items, waiting for the Ruby thread; the operations marked "Ruby
// thread" run there inside a work item. Consumers pull typed values from a
// snapshot of each output that the Ruby thread refreshes after every item
// (OutputSnapshot.h), so no other thread ever enters Ruby. The text mutex
// guards the error text and line, the result text and the watch map for
// one read or write.
//
// Deleting the component (through any owner) hands it to the Ruby thread:
// its connectors go at once, its Ruby object is released and the component
// destroyed on the Ruby thread (operator delete below).

#include "codeedit/CodeEditorWnd.h"
#include "codeedit/ColourSpanList.h"
#include "codeedit/EmbeddedEditor.h"
#include "codeedit/MultiLineEditor.h"
#include "engine/Synth.h"
#include "engine/TimedEventGuiActions.h"
#include "model/CodeTextSource.h"
#include "model/HitRecord.h"
#include "model/Inst.h"
#include "model/StateData.h"
#include "platform/GdiplusFont.h"
#include "platform/GdiplusTypes.h"
#include "platform/Sync.h"
#include "ruby/OutputSnapshot.h"
#include "ruby/RubyHandlers.h"
#include "ruby/RubyParser.h"
#include "ruby/RubySignals.h"
#include "ruby/RubyValue.h"
#include "ruby/TypedValue.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

class CInstRubyEdit;
class CKvGuiEdit;
struct CRubyDrawSurface;
class CSynth;
class CTimedEventBase;
class CTitleMenu;

// What outlives a Ruby component for the events that refer to it: the
// component while it lives (reset on the Ruby thread when it goes).
struct CRubyEditAnchor {
    CInstRubyEdit* component = nullptr;
};

// The heights of a Ruby component's status pane (stored and alternate),
// the state record of a divider gesture: SetData takes it as well as the
// code's state.
class CRubyPaneStateData : public CStateData {
public:
    CRubyPaneStateData(float height, float alternate) : height(height), alternate(alternate) {}
    std::unique_ptr<CStateData> Clone() const override { return std::make_unique<CRubyPaneStateData>(*this); }
    bool operator==(const CRubyPaneStateData& other) const
    {
        return height == other.height && alternate == other.alternate;
    }

    float height;
    float alternate;
};

class CInstRubyEdit : public CInst, public IRubyGuiActions, public ICodeTextSource, private IEmbeddedEditor {
public:
    static constexpr short kTypeId = 1110;
    // The default time limit: the preference "Ruby timeout" applies.
    static constexpr int kPreferenceTimeLimit = -1000;
    static constexpr const char* kSystemModuleName = "___SYSTEM___";

    CInstRubyEdit(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstRubyEdit() override;
    // The deletion of every owner: connectors at once, the rest on the Ruby
    // thread (the component is destroyed there, or at once when it never
    // made a Ruby object).
    static void operator delete(CInstRubyEdit* component, std::destroying_delete_t);

    // ---- Component operations ------------------------------------------------------
    CString GetName() override;
    CString GetDescription() override;
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void OnRemoved() override;
    void OnInserted() override;
    void Initialise() override;
    bool HasError() override;
    bool IsScripted() override { return true; }
    void SetInputType(short index, int type) override;
    void SetOutputType(short index, int type) override;
    bool CanChangeInputType(short /*index*/) override { return true; }
    bool CanChangeOutputType(short /*index*/) override { return true; }
    std::vector<int> GetAllowedInputTypes(short index) override;
    std::vector<int> GetAllowedOutputTypes(short index) override;
    void OnInputRemoved(short index) override;
    void OnInputInserted(short index) override;
    void OnInputMoved(short from, short to) override;
    void OnOutputRemoved(short index) override;
    void OnOutputInserted(short index) override;
    void OnOutputMoved(short from, short to) override;
    void SetData(CStateData* data) override;
    CStateData* GetData() override;
    void Resize(float width, float height) override;
    bool CanResize() override { return true; }
    bool OnEventFlood() override;

    // ---- In the schematic (InstRubyEditSchematic.cpp) ----------------------------
    // The body, in grid units relative to the component: a border of 1
    // round the code area (W x H) on the left and right, the status pane at
    // the bottom of the code area, the two connector boxes below the last
    // pins, the ON/OFF tab at the bottom right and the snippets button on
    // the top edge.
    RectF GetRect(float zoom) override;
    RectF GetLabelRect(const PointF& position) override;
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;
    CHitRecord* HitTestItem(const PointF& point) override;
    void OnItemClick(CViewMouseEvent& event) override;
    // Each rectangle of the body moved by position, scaled by factor
    // (position included) and moved back by offset.
    RectF GetCodeViewRect(const PointF& position, float factor, const PointF& offset);
    RectF GetDividerRect(const PointF& position, float factor, const PointF& offset);
    RectF GetStatusTextRect(const PointF& position, float factor, const PointF& offset);
    RectF GetSnippetsButtonRect(const PointF& position, float factor, const PointF& offset);
    RectF GetInputBoxRect(const PointF& position, float factor, const PointF& offset);
    RectF GetOutputBoxRect(const PointF& position, float factor, const PointF& offset);
    RectF GetTabHitRect(const PointF& position, float factor, const PointF& offset);
    // The text height of the status pane as last drawn, plus 2 (0 while it
    // shows only the centred message), and how far it is scrolled.
    float GetContentHeight() const { return m_contentHeight; }
    float GetScrollPosition() const { return m_scrollPosition; }
    // ---- The code editor and the snippets menu (InstRubyEditEditor.cpp) ------------
    // The live editor: a code editor window over the code view, a child of
    // the schematic window, that exists while the user edits. Every change
    // runs the code again; the end of the edit goes to the schematic window
    // as a step to undo (CodeChangeNotification.h). point (module grid
    // units) places the caret where the user clicked; (0, 0) places none.
    void OpenEditor(const PointF& point);
    bool IsEditing() const;
    CMultiLineEditor& GetLiveEditor() { return m_live; }
    const CMultiLineEditor& GetDisplayEditor() const { return m_display; }
    // The ON/OFF tab and the code view's scroll marks are drawn (not while
    // the live editor covers a low status pane).
    bool IsTabShown() const { return m_showTab; }
    // The snippets menu: the title, the snippet lists (snippets as
    // commands from kFirstSnippetCommand on, in order; folders as
    // submenus), a separator and the commands "Set Default", "Save
    // Snippet..." and "Open Snippets Folder...".
    static constexpr UINT kFirstSnippetCommand = 64000;
    std::unique_ptr<CTitleMenu> BuildSnippetsMenu() const;
    // Lists the snippets, shows the menu under the snippets button and
    // carries out the choice.
    void ShowSnippetsMenu();
    // One choice of the menu: index = command - kFirstSnippetCommand,
    // negative for none.
    void OnSnippetCommand(int index);
    // Asks for a file and writes the code there; true when written.
    bool SaveSnippetAs();

    // Carries out "*Add" (a connector after connector, inputs counted
    // first; -1 and -2 stand for before the first input and output) and
    // "*Delete" through the schematic window, or here when no window
    // takes it.
    void SendConnectorCommand(int connector, const CString& command);

    // Views: the calls travel on to the View inputs (the first for answers).
    void R2L_SetCapture(int id, CLink* link, short index) override;
    void R2L_ReleaseCapture(int id, short index) override;
    void R2L_Redraw(int id, short index) override;
    void R2L_RedrawArea(int id, const RectF& area, short index) override;
    CWndArea* R2L_GetWndArea(int id, const RectF& area, float scale, short index) override;
    RectF* R2L_GetViewArea(int id, short index) override;
    CInstModuleGui* R2L_GetModuleGui(int id, short index) override;

    // ---- On panels (InstRubyEditPanel.cpp) ---------------------------------------------
    // The views reaching the View inputs draw through the code's draw method
    // and ask its mouse handlers; every call then goes on to the View
    // outputs (mouse events and position queries first).
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                  const RectF* update) override;
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    CHitRecord* L2R_GetMousePositionInfo(int id, const PointF& point, short index) override;
    void L2R_ViewAreaChanged(int id, short index) override;
    void L2R_GetGuiItems(int id, CGuiItemList* items, short index) override;
    void L2R_GetWirelessOuts(int id, InstList& transmitters, short index) override;
    // mouseEnter and mouseLeave as the point enters or leaves input index's view.
    void UpdateHover(int id, const PointF& point, short index);
    // Whether the point is the component's own or a View output's below
    // it: the first View output's answer (given in below) or, when none
    // answers, the code's isInMousePoint.
    bool HasMousePoint(int id, const PointF& point, short index, CHitRecord*& below);
    // Ruby thread: draw with a View over the surface (the view input's
    // index and name as its connector); the View draws nothing afterwards.
    void CallDraw(int index, const CString& name, const std::shared_ptr<CRubyDrawSurface>& surface);

    // Typed pulls of output index, from its snapshot.
    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    RectF* R2L_GetArea(int id, short index) override;
    Gdiplus::Color* R2L_GetColor(int id, short index) override;
    Gdiplus::Font* R2L_GetFont(int id, float scale, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;

    // Values in.
    void L2R_TriggerId(int id, short index) override;
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;
    void T_Event(CTimedEventBase* event, short index) override;

    // GUI actions of Ruby code, on the GUI thread.
    int ShowMessageBox(int id, const CString& text, const CString& title, UINT flags) override;
    void ShowDropList(const CTimedEventCreateDropList& event) override;
    void ShowInPlaceEdit(const CTimedEventCreateEdit& event) override;
    // What the controls answer, reported to the code's handlers (GUI thread).
    void OnEditChanged();
    void OnEditFinished();
    // The chosen item's index, negative when nothing was chosen.
    void OnDropListResult(int index);
    void OnMessageBoxAnswer(int id, int answer);
    bool IsEditBoxOpen() const { return m_edit != nullptr; }
    void RefreshEditorView() override;

    // ---- Posting work (any thread but the Ruby thread) -------------------------------
    // The only way the component posts: refused (false, the item kept by
    // the caller) while the component is off, except parse and, when the
    // preference allows it, load and save.
    bool PostRubyEvent(std::unique_ptr<CTimedEventBase>& item);
    bool PostRubyEvent(std::unique_ptr<CTimedEventBase>&& item);
    // Runs the whole code again (with init when asked).
    void PostRunCode(bool callInit);
    // Clears the watches, runs the code with init, calls ready, redraws the views.
    void Restart();
    // Calls a handler method with up to eight arguments and waits for its
    // value (empty when refused or of a kind a carrier does not take).
    CTypedValue CallMethodSync(const CString& name, int count, const CTypedValue* arguments);
    // A value that reached input index at engine time time. Posted by an
    // input trigger (synchronous), it answers the outputs that Ruby code
    // sent meanwhile, with their value ids.
    using SynchronousOutputs = std::vector<std::pair<int, int>>;
    SynchronousOutputs PostInputEvent(int index, const CTypedValue& carrier, double time, bool synchronous = false);
    SynchronousOutputs PostEventMethod(int index, const CTypedValue& carrier, double time, bool synchronous = false);
    // The Ruby value's to_s, through a work item (never from the Ruby thread).
    CString ValueToText(RubyValue value);
    // Colours an editor text through the code's parse method: true when the
    // code ran, the colourings then in lines.
    bool PostParseText(const CString& text, ColourSpanLines& lines);

    // ---- State -------------------------------------------------------------------
    // Enters (on) or leaves the off state; entering with showMessage shows
    // the switched-off message as the error text.
    void SetErrorState(bool on, bool showMessage);
    // Enters the off state with message (null: none) as the error text; a
    // component already off keeps its text.
    void SwitchOff(const char* message);
    // Ruby thread, after the component's code got NoMemoryError (the memory
    // cap, RubyMemoryCap.h) in the method (empty: the code's body): the
    // error text as for any error, the off state, and the instance variables
    // of the code let go, so that what they held is collected.
    void SwitchOffForMemory(const char* method);
    bool IsOff() const { return m_off.load(); }
    CString GetErrorText() const;
    int GetErrorLine() const;
    CString GetResultText() const;
    bool HasResult() const;
    std::map<CString, CString> GetWatches() const;
    // The code text and its editor state.
    const CString& GetCode() const { return m_editorState.text; }
    CString GetCodeText() const override { return m_editorState.text; }
    const CMultiLineStateData& GetEditorState() const { return m_editorState; }
    // The editor changed the code (also switching on): a new revision, a restart.
    void OnCodeChanged();
    void RedrawStatusPane();
    bool HasHandler(RubyHandler handler) const;
    int GetTimeLimit() const { return m_timeLimit.load(); }
    // The time limit in force: the component's own, else the preference.
    int GetEffectiveTimeLimit() const;
    float GetCodeWidth() const { return m_codeWidth; }
    float GetCodeHeight() const { return m_codeHeight; }
    // The stored and the alternate status pane height, as SetData takes them back.
    CRubyPaneStateData GetPaneState() const { return {m_statusPaneHeight, m_altStatusPaneHeight}; }
    // The stored status pane height, cut so that the pins keep 2 grid
    // units per connector row beside the code view (0 when none is left).
    float GetStatusPaneHeight() const;
    // The height as saved, before that cut.
    float GetStoredStatusPaneHeight() const { return m_statusPaneHeight; }
    float GetAltStatusPaneHeight() const { return m_altStatusPaneHeight; }
    bool InSystemModule();

    // The default code of new components: "{default}.txt" in the snippet
    // folder, read once per process (ForgetDefaultSnippet reads it again).
    static CString GetDefaultSnippetText();
    static void ForgetDefaultSnippet();
    // The snippet folder: the product's application-data folder + "/Snippets".
    static CString GetSnippetFolder();
    // Fills the snippet lists: sub-folders with their depth, and each
    // snippet's title (one level deeper) and text.
    void ListSnippets();
    bool SaveDefaultSnippet();
    const std::vector<CString>& GetSnippetMenuTexts() const { return m_snippetMenuTexts; }
    const std::vector<int>& GetSnippetMenuLevels() const { return m_snippetMenuLevels; }
    const std::vector<CString>& GetSnippetTexts() const { return m_snippetTexts; }
    // Per menu entry: a folder (else a snippet).
    const std::vector<bool>& GetSnippetMenuFolders() const { return m_snippetMenuFolders; }

    // ---- Ruby thread ---------------------------------------------------------------
    void RunCode(bool callInit, bool systemModule);
    void CreateRubyObject();
    void InitValueArrays();
    void SetupInputVariables();
    void CacheHandlerMethods();
    void CallMethod(CTypedValue* result, const CString& name, int count, const CTypedValue* arguments);
    void CallScheduled(const CString& name, RubyValue arguments);
    void CallLoadSave(std::vector<BYTE>& data, bool load);
    void CallParse(const CString& text, ColourSpanLines& lines);
    void SetInputValue(int index, const CTypedValue& carrier);
    void SetOutputValue(int index, RubyValue value);
    // The value table: values that pending events carry, by value id.
    void KeepValue(int id, RubyValue value);
    RubyValue LookUpValue(int id);
    void DropValue(int id);
    void ReleaseRubyObject(bool engineClosing);
    void FormatRubyError(const char* method);
    void SetErrorText(const CString& text, int line);
    void SetResultText(const CString& text, bool hasResult);
    void ClearErrors();
    void AddWatch(const CString& name, const CString& text);
    void ClearWatches();
    // Removes the component's queued events and drops what this item deferred.
    void ClearEvents();
    void SetTimeLimit(int milliseconds) { m_timeLimit = milliseconds; }
    // After each item of the component: the outputs' snapshots.
    void OnWorkItemDone();
    RubyValue GetRubyObject() const { return m_object; }
    RubyValue GetInputArray() const { return m_ins; }
    RubyValue GetOutputArray() const { return m_outs; }
    RubyValue GetValueTable() const { return m_valueTable; }
    // The fields the Ruby globals $intern_in, $intern_ins, $intern_outs and
    // $intern_fouts read and write while the component is bound to them.
    RubyValue& InputValueField() { return m_inValue; }
    RubyValue& InputArrayField() { return m_ins; }
    RubyValue& OutputArrayField() { return m_outs; }
    RubyValue& ValueTableField() { return m_valueTable; }
    const std::shared_ptr<CRubyEditAnchor>& GetAnchor() const { return m_anchor; }
    // While an input trigger is handled synchronously: the outputs Ruby
    // code sends, with their value ids (null otherwise).
    std::vector<std::pair<int, int>>* GetSynchronousOutputs() const { return m_synchronousOutputs; }
    void SetSynchronousOutputs(std::vector<std::pair<int, int>>* outputs) { m_synchronousOutputs = outputs; }

    // The number of Ruby components of an engine with a Ruby object; the
    // last one of a closing engine to release its object collects.
    static int CountWithRubyObject(const CSynth* synth);

private:
    friend class CTimedEventCleanupRuby;

    CSynth* Synth() { return SynthOf(GetEngine()); }
    void PlaceConnectors();
    CConnectorIn* AddInputAt(int index, int type, const CString& label);
    CConnectorOut* AddOutputAt(int index, int type, const CString& label);
    void PostConnectorEdit(const CString& text);
    // Sends the outputs that Ruby code produced during a synchronous trigger.
    void SendSynchronousOutputs(const std::vector<std::pair<int, int>>& outputs);
    // The slot of output index whose snapshot the pulls read (null when the
    // output has none), under m_outputMutex.
    struct COutputSlot;
    COutputSlot* SlotOf(short index);
    void MarkParentError();
    void LoadConnectorList(CArchive& ar, bool inputs, int count);
    void RunLoadedCode(bool systemModule);
    bool OpenInPlaceEdit(const CTimedEventCreateEdit& event);
    // Closes the edit box without reporting, and stops the answers of open
    // controls from reaching the component (on the deleting thread).
    void CloseGuiControls();

    // Code area in grid units.
    float m_codeWidth = 18.0f;
    float m_codeHeight = 18.0f;

    // The five Ruby values, registered with the collector once the object
    // exists; written on the Ruby thread only.
    RubyValue m_inValue = kRubyNil;
    RubyValue m_ins = kRubyNil;
    RubyValue m_outs = kRubyNil;
    RubyValue m_object = kRubyNil;
    RubyValue m_valueTable = kRubyNil;
    bool m_registered = false;
    const CSynth* m_countedEngine = nullptr; // the engine the object was counted for
    std::atomic<bool> m_arraysCreated{false};
    std::atomic<bool> m_hasRubyObject{false};

    CMultiLineStateData m_editorState; // the code text, its line markers, the top line
    // The state an edit in the live editor began with, as the component
    // held it (the editor joins its lines with CR LF): what an undo of the
    // edit gives back. Empty while no text was typed.
    std::optional<CMultiLineStateData> m_editStart;
    std::atomic<int> m_codeRevision{1};
    int m_compiledRevision = 0; // Ruby thread

    std::atomic<bool> m_off{false};
    std::atomic<int> m_timeLimit{kPreferenceTimeLimit};
    float m_statusPaneHeight = 6.0f;
    float m_altStatusPaneHeight = 0.5f;

    // The schematic drawing and its gestures (GUI thread).
    CMultiLineEditorParser* GetParser() override { return &m_parser; }
    float GetZoom() override;
    // The live editor's text changed: the code runs again.
    void OnEditorChange() override;
    // The edit ended: the display takes the state, the schematic window the step to undo.
    void OnEditorStateChange(const CMultiLineStateData& before, const CMultiLineStateData& after) override;
    // The live editor's window rectangle (window pixels) over the code view.
    RECT LiveEditorRect();
    // The snippets button sliding out of the body's top edge (opening) or
    // back into it, drawn onto the schematic window over the editor at rect.
    void SlideSnippetsButton(const RECT& rect, bool opening);
    void DestroyLiveEditor();
    // Writes the code text to the file (created or emptied); true when written.
    bool WriteCodeTo(const CString& path) const;
    void DrawStatusPane(Gdiplus::Graphics& g, const PointF& position, float zoom, float paneHeight);
    void DrawTab(Gdiplus::Graphics& g, const PointF& position, float zoom, const Gdiplus::Color& body);
    void DrawSnippetsButton(Gdiplus::Graphics& g, const RectF& button, float zoom, const Gdiplus::Color& body);
    void DrawConnectorBox(Gdiplus::Graphics& g, const RectF& box, float zoom, const Gdiplus::Color& body, bool dragged);
    void StartDrag(bool& flag, bool moduleRedraw);
    // The end of a gesture that changed the pane's heights from before: a
    // step to undo in the schematic window.
    void RecordPaneChange(const CRubyPaneStateData& before);
    void DragConnectorBox(float pointerY, bool inputs);
    void ApplyConnectorCommand(int connector, const CString& command);
    CRubyParser m_parser{this};
    CMultiLineEditor m_display{this}; // draws the code without a window
    CMultiLineEditor m_live{this};    // edits it in a window over the code view
    std::unique_ptr<CCodeEditorWnd> m_liveWindow;
    bool m_errorAtOpen = false; // the component had an error when the live editor opened
    bool m_draggingDivider = false;
    bool m_draggingInputs = false;
    bool m_draggingOutputs = false;
    bool m_draggingThumb = false;
    bool m_showTab = true;
    CRubyPaneStateData m_paneAtPress{6.0f, 0.5f}; // the heights when the divider drag began
    float m_dragResidue = 0.0f;
    float m_grabOffset = 0.0f;
    float m_scrollPosition = 0.0f;
    float m_contentHeight = 0.0f;
    CHitRecord m_hit;
    // On panels (GUI thread): the pointer inside the view, files dragged over
    // it, and the cursor and tooltip the code chose.
    bool m_hoverInside = false;
    bool m_dragOver = false;
    CHitRecord m_panelHit;
    bool m_displayRefreshed = false; // the display editor took the code since the last load

    mutable std::recursive_mutex m_textMutex;
    CString m_errorText;
    CString m_resultText;
    int m_errorLine = -1;
    bool m_hasResult = false;
    CString m_lastErrorItemName;
    std::map<CString, CString> m_watches;

    std::array<std::atomic<bool>, kRubyHandlerCount> m_handlers{};

    // The outputs' snapshots and what the typed pulls hand out, per output.
    struct COutputSlot {
        CRubyValueSnapshot snapshot;
        RectF area;
        Gdiplus::Color colour;
        std::unique_ptr<Gdiplus::Font> font;
        FloatArray floats;
        IntArray ints;
        StringArray strings;
    };
    mutable std::mutex m_outputMutex;
    std::vector<std::unique_ptr<COutputSlot>> m_outputSlots;

    std::vector<std::pair<int, int>>* m_synchronousOutputs = nullptr; // Ruby thread
    std::shared_ptr<CRubyEditAnchor> m_anchor;
    CInterpreterChildSignal m_childSignal; // the interpreter's child-exit handler, while this lives

    // The GUI controls Ruby code opened (GUI thread). The edit box frees
    // itself when its edit ends; callbacks of open controls hold m_guiAlive
    // weakly, and it goes with the component.
    int m_openControlId = 0;
    CKvGuiEdit* m_edit = nullptr;
    bool m_editActive = false; // set once the box is set up: its own set-up changes are not reported
    CString m_dropListItems;
    // Message boxes asked for and not yet answered. Past the limit Ruby code
    // that keeps asking (from a timer, say) is switched off, instead of
    // covering the screen with boxes that each hold a thread.
    static constexpr int kOpenMessageBoxLimit = 16;
    int m_openMessageBoxes = 0;
    std::shared_ptr<bool> m_guiAlive = std::make_shared<bool>(true);
    std::vector<CString> m_snippetMenuTexts;
    std::vector<int> m_snippetMenuLevels;
    std::vector<CString> m_snippetTexts;
    std::vector<bool> m_snippetMenuFolders;
};
