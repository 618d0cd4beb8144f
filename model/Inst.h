#pragma once

// CInst: the base of every component. It holds the component's place in its
// module, label, grid position, primitive symbol, connectors and the id of
// the last propagation wave it handled, and it declares the one table of
// virtual operations through which components, connectors, links, modules
// and the engine talk to each other.
//
// The operations are declared in their fixed slot order, first row first;
// each group below follows one group of the table, the relay operations
// one row each of RelayOperations.inc. Base bodies that do more than answer
// the neutral value live in Inst*.cpp. Conventions:
// - R2L_* travel from a consuming input back to the producer; their index
//   is that of the output they arrive at.
// - L2R_* and T_Event travel from an output to every linked consumer; their
//   index is that of the input they arrive at.
// - id is a run-time id (RunTimeId.h). Object results are owned by the
//   answering component and valid until its next answer; null is no value.

#include "model/InstTypes.h"
#include "model/RelayTable.h"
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

    // ---- Non-virtual services of the base ------------------------------------
    // They stand before the relay table: clang-format takes any function
    // after a preprocessor line in a class body for one outside a class and
    // breaks its body over several lines.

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
    // Hands the new state to the engine's schematic window as a step to
    // undo (IModelEngine::RecordStateChange); nothing without an engine.
    void RecordStateChange(std::unique_ptr<CStateData> state);
    bool IsTriggerLimitModeNormal();
    bool IsInMultiLinkTrigger();

    // Plain forms that also tell the component it leaves or joins the engine.
    void DetachRemoveAndUnregister();
    void AttachInsertAndRegister();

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

    // ---- The relay operations, from the sound code to the last slot ----------
    // RelayOperations.inc, one row per slot: the neutral answer inline, the
    // slots marked Own in Inst*.cpp.
#define QM_R2L(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_CAT(QM_INST_SLOT_, base)(result, R2L_##name, __VA_ARGS__)
#define QM_L2R(name, result, base, module, input, output, link, ...)                                                   \
    QM_RELAY_CAT(QM_INST_SLOT_, base)(result, L2R_##name, __VA_ARGS__)
#define QM_INST_SLOT_Neutral(result, slot, ...)                                                                        \
    virtual result slot QM_RELAY_UNUSED_PARAMS(__VA_ARGS__)                                                            \
    {                                                                                                                  \
        return RelayNeutral<result>();                                                                                 \
    }
#define QM_INST_SLOT_Own(result, slot, ...) virtual result slot QM_RELAY_INSTANCE_PARAMS(__VA_ARGS__);
#define QM_SLOT(name, result, params)                                                                                  \
    virtual result name params                                                                                         \
    {                                                                                                                  \
        return RelayNeutral<result>();                                                                                 \
    }
#define QM_EVENT_SLOT void T_Event(CTimedEventBase* event, short index) override;
#include "model/RelayOperations.inc"
#undef QM_INST_SLOT_Neutral
#undef QM_INST_SLOT_Own
    // Subclasses add their own operations after this row.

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
