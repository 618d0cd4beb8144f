#pragma once

// CInst: the base of every component. It holds the component's place in its
// module, label, grid position, primitive symbol, connectors and the id of
// the last propagation wave it handled, and it declares the one table of
// virtual operations through which components, connectors, links, modules
// and the engine talk to each other.
//
// The operations are declared in their fixed slot order, first row first;
// each group below follows one group of the table. Base bodies that do more
// than answer the neutral value live in Inst*.cpp. Conventions:
// - R2L_* travel from a consuming input back to the producer; the last
//   argument is the index of the output they arrive at.
// - L2R_* and T_Event travel from an output to every linked consumer; the
//   last argument is the index of the input they arrive at.
// - id is a run-time id (RunTimeId.h). Object results are owned by the
//   answering component and valid until its next answer; null is no value.

#include "model/InstTypes.h"
#include "model/TimedEventTarget.h"

#include <memory>
#include <vector>

class CInst : public ITimedEventTarget {
public:
    // Every component constructor takes these five arguments. The engine is
    // not stored: a component finds its engine through its parent chain.
    CInst(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CInst(const CInst&) = delete;
    CInst& operator=(const CInst&) = delete;

    // ---- Lifetime, persistence and identity -------------------------------
    virtual ~CInst();
    virtual CString GetName() { return CString(); }
    virtual CString GetDescription() { return CString(); }
    virtual void Load(CArchive& ar, WORD version);
    virtual void Save(CArchive& ar);
    virtual void LoadData(CArchive& /*ar*/, WORD /*version*/) {}
    virtual void SaveData(CArchive& /*ar*/) {}
    virtual CInst* Duplicate(CInstCustom* target);
    virtual void DetachLinks();
    virtual void AttachLinks();
    virtual void OnRemoved();
    virtual void OnInserted() {}
    virtual void Initialise();
    virtual void InitialiseNoRedraw();
    // The engine of the schematic, through the parent chain; null outside one.
    virtual IModelEngine* GetEngine();
    virtual WORD GetX() { return m_x; }
    virtual WORD GetY() { return m_y; }
    virtual RectF GetRect(float zoom);
    virtual RectF GetLabelRect(const PointF& position);
    virtual bool IsInViewedModule();
    virtual bool IsAttached();
    virtual bool IsSuperseded();

    // ---- Kind queries ------------------------------------------------------
    virtual bool IsCustom() { return false; }
    virtual bool IsModule() { return false; }
    virtual bool IsPropertyOpen() { return false; }
    virtual bool IsWirelessIn() { return false; }
    virtual bool IsWirelessOut() { return false; }
    virtual bool IsComPort() { return false; }
    virtual bool IsHardwareIO() { return false; }
    virtual bool IsEditBase() { return false; }
    virtual bool WantsSchematicClicks() { return false; }
    virtual bool IsProperty() { return false; }
    virtual bool HasError() { return false; }
    virtual bool IsScripted() { return false; }

    // ---- Connectors and types ----------------------------------------------
    virtual DWORD GetRequiredDlls() { return 0; } // RequiredDll bits
    virtual void SetOutIndex(int /*index*/) {}
    virtual void SetInIndex(int /*index*/) {}
    virtual void OnInputLinksChanged(short /*index*/) {}
    virtual void OnOutputLinksChanged(short index);
    virtual void SetInputType(short index, int type);
    virtual void SetOutputType(short index, int type);
    virtual bool IsInputTemplate(short index);
    virtual bool IsOutputTemplate(short index);
    virtual bool IsInputStream(short index);
    virtual bool IsOutputStream(short index);
    virtual bool IsInputStreamBool(short index);
    virtual bool IsOutputStreamBool(short index);
    virtual bool IsInputStreamDouble(short index);
    virtual bool IsOutputStreamDouble(short index);
    virtual CConnectorIn* GetInputConnector(int index);
    virtual CConnectorIn* GetInputForLink(short index);
    virtual CConnectorOut* GetOutputForLink(short index);
    virtual bool IsInputActive(int index);
    virtual bool CanChangeOutputType(short /*index*/) { return false; }
    virtual bool CanChangeInputType(short /*index*/) { return false; }
    virtual std::vector<int> GetAllowedInputTypes(short /*index*/) { return {}; }
    virtual std::vector<int> GetAllowedOutputTypes(short /*index*/) { return {}; }
    virtual void OnInputRemoved(short /*index*/) {}
    virtual void OnInputInserted(short /*index*/) {}
    virtual void OnInputMoved(short /*from*/, short /*to*/) {}
    virtual void OnOutputRemoved(short /*index*/) {}
    virtual void OnOutputInserted(short /*index*/) {}
    virtual void OnOutputMoved(short /*from*/, short /*to*/) {}

    // ---- Drawing and user interface (zoom: pixels per grid unit) -----------
    virtual void Draw(Gdiplus::Graphics& g, float zoom, int value);
    virtual void DrawConnectors(Gdiplus::Graphics& g, float zoom);
    virtual void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value);
    virtual void DrawConnectorsAt(Gdiplus::Graphics& g, const PointF& position, float zoom, bool shadowPass);
    virtual void DrawLabel(Gdiplus::Graphics& g, const PointF& position, float zoom);
    virtual void OnItemClick(CViewMouseEvent& /*event*/) {}
    virtual CHitRecord* HitTestItem(const PointF& /*point*/) { return nullptr; }
    virtual void ReservedA(int, int, int) {}
    virtual void ReservedB(int, int, int, int) {}
    virtual void ReservedC(int, int, int, int) {}
    virtual bool IsPointInGui(const PointF& /*point*/, int /*value*/) { return false; }
    virtual void SetData(CStateData* /*data*/) {}
    // A new state record that the caller owns; the base reports the missing override.
    virtual CStateData* GetData();
    virtual bool IsInputInProcess(CMonoSoundProcess* process, short index);
    virtual bool IsOutputInProcess(CMonoSoundProcess* process, short index);
    virtual CPropertyLink* GetProperty() { return nullptr; }
    virtual void ToggleProperties() {}
    virtual void OnPropertyChanged(int /*id*/, int /*index*/) {}
    virtual void CreatePropertyGui() {}
    virtual void RefreshProperty() {}
    virtual void DestroyPropertyGui() {}
    virtual void MoveBy(int dx, int dy, int value);
    virtual void Resize(float /*width*/, float /*height*/) {}
    virtual bool CanResize() { return false; }
    virtual void ApplyEdit() {}
    virtual void Refresh() {}
    virtual void RefreshAll() {}

    // ---- MIDI ----------------------------------------------------------------
    // The index on which timed MIDI comes back to the component that queued it.
    static constexpr short kTimedMidiIndex = 99;
    virtual bool UsesTimedMidi() { return false; }
    virtual void ScheduleMidi(const CMidiMessage& message, short index);

    // ---- Sound code ----------------------------------------------------------
    virtual void R2L_AllocateOffsets(int /*id*/, int& /*offset*/, short /*index*/) {}
    virtual void R2L_BusAllocateOffsets(const CString& /*name*/, int /*id*/, int& /*offset*/, short /*index*/) {}
    virtual void R2L_Compile(int /*id*/, int /*stage*/, BYTE* /*code*/, int& /*position*/, short /*index*/) {}
    virtual void R2L_BusCompile(const CString& /*name*/, int /*id*/, int /*stage*/, BYTE* /*code*/, int& /*position*/,
                                short /*index*/)
    {}
    virtual void R2L_InitSound(int /*id*/, CPolyInitInfo* /*info*/, short /*index*/) {}
    virtual void R2L_InitData(int /*id*/, CMonoSoundProcess* /*process*/, short /*index*/) {}
    virtual void R2L_BusInitData(const CString& /*name*/, int /*id*/, CMonoSoundProcess* /*process*/, short /*index*/)
    {}
    virtual void R2L_BusInitSound(const CString& /*name*/, int /*id*/, CPolyInitInfo* /*info*/, short /*index*/) {}
    virtual int R2L_GetOffset(int /*id*/, short /*index*/) { return 0; }
    virtual int R2L_BusGetOffset(const CString& /*name*/, int /*id*/, short /*index*/) { return 0; }

    // ---- Mouse capture -------------------------------------------------------
    virtual void R2L_SetCapture(int /*id*/, CLink* /*link*/, short /*index*/) {}
    virtual void R2L_ReleaseCapture(int /*id*/, short /*index*/) {}

    // ---- Value pulls ---------------------------------------------------------
    virtual bool R2L_GetBoolean(int /*id*/, short /*index*/) { return false; }
    virtual int R2L_GetInt(int /*id*/, short /*index*/) { return 0; }
    virtual float R2L_GetFloat(int /*id*/, short /*index*/) { return 0.0f; }
    virtual CString R2L_GetString(int /*id*/, short /*index*/) { return CString(); }
    virtual RectF* R2L_GetArea(int /*id*/, short /*index*/) { return nullptr; }
    virtual Gdiplus::StringFormat* R2L_GetStringFormat(int /*id*/, short /*index*/) { return nullptr; }
    virtual PointArray* R2L_GetPointArray(int /*id*/, short /*index*/) { return nullptr; }
    virtual Gdiplus::Color* R2L_GetColor(int /*id*/, short /*index*/) { return nullptr; }
    virtual Gdiplus::Pen* R2L_GetPen(int /*id*/, float /*scale*/, short /*index*/) { return nullptr; }
    virtual Gdiplus::Font* R2L_GetFont(int /*id*/, float /*scale*/, short /*index*/) { return nullptr; }
    virtual Gdiplus::Bitmap* R2L_GetBitmap(int /*id*/, short /*index*/) { return nullptr; }
    virtual cv::Mat* R2L_GetMat(int /*id*/, short /*index*/) { return nullptr; }
    virtual CMemBlock* R2L_GetMem(int /*id*/, short /*index*/) { return nullptr; }
    virtual IntArray* R2L_GetIntArray(int /*id*/, short /*index*/) { return nullptr; }
    virtual FloatArray* R2L_GetFloatArray(int /*id*/, short /*index*/) { return nullptr; }
    virtual StringArray* R2L_GetStringArray(int /*id*/, short /*index*/) { return nullptr; }
    virtual BitmapArray* R2L_GetBitmapArray(int /*id*/, short /*index*/) { return nullptr; }
    virtual MemArray* R2L_GetMemArray(int /*id*/, short /*index*/) { return nullptr; }

    // ---- Bus pulls (one named item of a bus output) --------------------------
    virtual float R2L_BusGetFloat(const CString& /*name*/, int /*id*/, short /*index*/) { return 0.0f; }
    virtual int R2L_BusGetInt(const CString& /*name*/, int /*id*/, short /*index*/) { return 0; }
    virtual CString R2L_BusGetString(const CString& /*name*/, int /*id*/, short /*index*/) { return CString(); }
    virtual RectF* R2L_BusGetArea(const CString& /*name*/, int /*id*/, short /*index*/) { return nullptr; }
    virtual Gdiplus::Color* R2L_BusGetColor(const CString& /*name*/, int /*id*/, short /*index*/) { return nullptr; }
    virtual Gdiplus::Pen* R2L_BusGetPen(const CString& /*name*/, int /*id*/, float /*scale*/, short /*index*/)
    {
        return nullptr;
    }
    virtual IntArray* R2L_BusGetIntArray(const CString& /*name*/, int /*id*/, short /*index*/) { return nullptr; }
    virtual FloatArray* R2L_BusGetFloatArray(const CString& /*name*/, int /*id*/, short /*index*/) { return nullptr; }
    virtual StringArray* R2L_BusGetStringArray(const CString& /*name*/, int /*id*/, short /*index*/) { return nullptr; }

    // ---- Views, presets and pushes -------------------------------------------
    virtual CHitRecord* L2R_GetMousePositionInfo(int /*id*/, const PointF& /*point*/, short /*index*/)
    {
        return nullptr;
    }
    virtual CInstCustom* R2L_GetInstCustom(int /*id*/, short /*index*/) { return nullptr; }
    virtual void R2L_Redraw(int /*id*/, short /*index*/) {}
    virtual void R2L_RedrawArea(int /*id*/, const RectF& /*area*/, short /*index*/) {}
    virtual int ReservedD(int, int) { return 0; }
    virtual void R2L_PresetFloatAutomation(int /*parameter*/, float /*value*/, short /*index*/) {}
    virtual void R2L_PresetFloatAutomationRecording(int /*parameter*/, bool /*editing*/, short /*index*/) {}
    virtual void L2R_TriggerId(int /*id*/, short /*index*/) {}
    virtual void L2R_BusTriggerId(const CString& /*name*/, int /*id*/, short /*index*/) {}
    virtual void L2R_Midi(int /*id*/, const CMidiMessage& /*message*/, short /*index*/) {}
    virtual void L2R_MidiAllNotesOff(int /*id*/, short /*index*/) {}
    virtual void L2R_GetGuiItems(int /*id*/, CGuiItemList* /*items*/, short /*index*/) {}
    virtual void L2R_GetPresetInsts(InstList& /*presets*/, short /*index*/) {}
    virtual void L2R_MouseEvent(int /*id*/, CViewMouseEvent& /*event*/, short /*index*/) {}
    virtual void L2R_Draw(int /*id*/, Gdiplus::Graphics& /*g*/, float /*x*/, float /*y*/, float /*zoom*/,
                          short /*index*/, const RectF* /*update*/)
    {}
    virtual int GetTemplateInputType(int /*value*/, short /*index*/) { return 0; }
    virtual void L2R_SetVstParameter(int /*id*/, int /*parameter*/, float /*value*/, short /*index*/) {}
    virtual void L2R_SetNProgs(int /*count*/, short /*index*/, bool /*clear*/) {}
    virtual bool L2R_SetCurrentProg(int /*program*/, short /*index*/, bool /*force*/) { return false; }
    virtual void L2R_ClearCurrentProg(short /*index*/, bool /*notify*/) {}
    virtual void L2R_SaveCurrentProg(short /*index*/) {}
    virtual void L2R_SetLock(bool /*lock*/, short /*index*/) {}
    virtual CRule* L2R_GetRule(int /*id*/, short /*index*/) { return nullptr; }
    virtual void L2R_ReLink(int /*id*/, short /*index*/) {}
    virtual void L2R_OffsetChange(int /*id*/, CInst* /*component*/, short /*index*/) {}
    virtual void L2R_UpdateStreamType(int id, short index);
    virtual void L2R_BusReLink(const CString& /*name*/, int /*id*/, short /*index*/) {}
    virtual void L2R_BusOffsetChange(const CString& /*name*/, int /*id*/, CInst* /*component*/, short /*index*/) {}
    virtual void R2L_SetInOutType(int id, int type, short index);
    virtual void L2R_GetWirelessOuts(int /*id*/, InstList& /*transmitters*/, short /*index*/) {}
    virtual CWndArea* R2L_GetWndArea(int /*id*/, const RectF& /*area*/, float /*scale*/, short /*index*/)
    {
        return nullptr;
    }
    virtual RectF* R2L_GetViewArea(int /*id*/, short /*index*/) { return nullptr; }
    virtual void L2R_ViewAreaChanged(int /*id*/, short /*index*/) {}
    virtual void ReservedE(int, int, int) {}
    virtual void R2L_BusSetInOutType(const CString& /*name*/, int /*id*/, int /*type*/, short /*index*/) {}
    virtual Gdiplus::ColorMatrix* R2L_GetColorMatrix(int /*id*/, short /*index*/) { return nullptr; }
    virtual Gdiplus::ColorMatrix* R2L_BusGetColorMatrix(const CString& /*name*/, int /*id*/, short /*index*/)
    {
        return nullptr;
    }
    virtual void L2R_VoiceNew(int /*id*/, int /*voice*/, int /*note*/, float /*velocity*/, int /*tag*/,
                              IVoices* /*owner*/, short /*index*/)
    {}
    virtual void L2R_VoiceAttack(int /*id*/, int /*voice*/, int /*note*/, float /*velocity*/, int /*tag*/,
                                 short /*index*/)
    {}
    virtual void L2R_VoiceUpdate(int /*id*/, int /*voice*/, int /*note*/, float /*velocity*/, int /*tag*/,
                                 short /*index*/)
    {}
    virtual void L2R_VoiceRelease(int /*id*/, int /*voice*/, int /*note*/, float /*velocity*/, int /*tag*/,
                                  short /*index*/)
    {}
    virtual void R2L_BusGetNames(int /*id*/, StringArray& /*names*/, short /*index*/) {}
    virtual int L2R_BusGetInputType(const CString& /*name*/, int /*id*/, short /*index*/) { return 0; }
    virtual CInstModuleGui* R2L_GetModuleGui(int /*id*/, short /*index*/) { return nullptr; }
    void T_Event(CTimedEventBase* event, short index) override;
    virtual bool L2R_StreamIsActive(int /*id*/, short /*index*/) { return false; }
    virtual void L2R_GetPolyStreamEndPoints(int /*id*/, PolyStreamEndPointSet& /*set*/, short /*index*/) {}
    virtual void L2R_BusGetPolyStreamEndPoints(const CString& /*name*/, int /*id*/, PolyStreamEndPointSet& /*set*/,
                                               short /*index*/)
    {}
    virtual void R2L_GetPolyStreamEndPoints(int /*id*/, PolyStreamEndPointSet& /*set*/, short /*index*/) {}
    virtual void R2L_BusGetPolyStreamEndPoints(const CString& /*name*/, int /*id*/, PolyStreamEndPointSet& /*set*/,
                                               short /*index*/)
    {}
    // Subclasses add their own operations after this row.

    // ---- Non-virtual services of the base ------------------------------------

    // The component type id: the one the constructor was given, which is
    // also the id stored in the symbol when there is one.
    short GetTypeId() const { return m_typeId; }
    CPrimitiveSymbol* GetSymbol() const { return m_symbol; }
    CInstCustom* GetParent() const { return m_parent; }
    void SetParent(CInstCustom* parent) { m_parent = parent; }
    short GetIndex() const { return m_index; }
    void SetIndex(short index) { m_index = index; }
    const CString& GetLabel() const { return m_label; }
    void SetLabel(const CString& label) { m_label = label; }
    void SetPosition(WORD x, WORD y)
    {
        m_x = x;
        m_y = y;
    }
    CMonoSoundProcess* GetSoundProcess() const { return m_soundProcess; }
    void SetSoundProcess(CMonoSoundProcess* process) { m_soundProcess = process; }

    int GetInputCount() const { return static_cast<int>(m_inputs.size()); }
    int GetOutputCount() const { return static_cast<int>(m_outputs.size()); }
    // Null for an index outside the list.
    CConnectorIn* GetInput(int index) const;
    CConnectorOut* GetOutput(int index) const;
    // The new connector's index should equal its position.
    CConnectorIn* AddInput(std::unique_ptr<CConnectorIn> input);
    CConnectorOut* AddOutput(std::unique_ptr<CConnectorOut> output);

    bool IsEngineClosing();
    bool IsDescendantOf(const CInstCustom* module) const;
    bool SymbolHasPinOfType(int type) const;
    void QueueForInit();
    void RegisterWithParent();
    void UnregisterFromParent();
    void LockArrayMutex();
    void UnlockArrayMutex();

    int NewTriggerId();
    int AssignNewId(int& id);
    bool IsTriggerLimitModeNormal();
    bool IsInMultiLinkTrigger();

    // Plain forms that also tell the component it leaves or joins the engine.
    void DetachRemoveAndUnregister();
    void AttachInsertAndRegister();

    int m_lastId = -1; // id of the last wave handled; wave handlers test it with UpdateIfChanged

protected:
    // The grid position as a record holds it: bytes before file version
    // 121, else 16 bits; values above 1020 fold back onto the grid.
    void LoadPosition(CArchive& ar, WORD version);
    void SavePosition(CArchive& ar, bool bytes);
    // Type id, position, label and the subclass's data.
    void SaveRecord(CArchive& ar, bool bytePositions);

    // Input j's and output j's declared pin types, or -1 without such a pin.
    int DeclaredInputPinType(int j) const;
    int DeclaredOutputPinType(int j) const;

    CInstCustom* m_parent; // not owned; null for a root module
    short m_typeId;
    short m_index = -1; // position in the parent's component list
    CString m_label;
    CPrimitiveSymbol* m_symbol = nullptr; // not owned; shared by all components of the type
    WORD m_x;
    WORD m_y;
    std::vector<std::unique_ptr<CConnectorIn>> m_inputs;   // index equals position
    std::vector<std::unique_ptr<CConnectorOut>> m_outputs; // index equals position
    CMonoSoundProcess* m_soundProcess = nullptr;           // not owned
};

// The optional device libraries a component class needs (GetRequiredDlls).
enum RequiredDll : DWORD {
    rdOpenCv = 0x001,
    rdPhidgets = 0x002,
    rdDirectInput = 0x004,
    rdVlc = 0x008,
    rdLabJack = 0x010,
    rdXimea = 0x020,
    rdNetvox = 0x040,
    rdOwlBridge = 0x080,
    rdFtdi = 0x100,
};

// The mouse cursor resource for a hit record's cursor kind; 0 is the system arrow.
int KindToResourceId(int kind);
