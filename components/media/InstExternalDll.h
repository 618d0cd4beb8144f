#pragma once

// Type 1070: calls one exported function of a library the user writes, as
// function(pair count, input cells, output cells) with the C calling
// convention. Besides six fixed inputs and outputs the component has any
// number of parameter pairs, an input and an output of one connector type
// and name; each pair has one 32-bit cell on either side, whose contents
// docs/external-libraries.md describes (an external interface: user
// libraries are built against it). The library is found by its path
// through the engine's library cache or, in memory mode, held in the
// component's saved data and loaded from memory, so that an exported
// plug-in carries it.
//
// Inputs: 0 path, 1 function name, 2 memory mode, 3 unload, 4 call, 5 call
// for Value parameters, 6 and up the parameters. A Value parameter takes
// Ruby Frames (through the Ruby host's IFrameValueHost): both its cells
// point at the count and samples of a Frame of the component's own, which
// its output sends on after a call for Value parameters. Outputs: 0 the library is
// there, 1 the function was found, 2 memory mode, 3 to 5 unused, 6 and up
// the parameters' results.
//
// The user's function runs with m_mutex held, inside the crash guard: a
// fault in it switches the component off (it calls nothing again until it
// is created anew) and reports the fault in the debug output.
//
// Outside memory mode the component holds the cached library from its
// first call for as long as its output cells may point into it; an unload
// by any component with the same path makes every one of them let go at
// its next call or read, unless it has loaded the library anew since (the
// old library is freed when the last one has let go). Their outputs 0 and
// 1 fire on the GUI thread, through the sync-event queue, so that a
// component deleted meanwhile is never reached.
//
// Threads: triggers usually come from the GUI thread; m_mutex guards the
// path, the function name, the module, the cell arrays and every call. A
// component never takes another one's m_mutex.

#include "components/media/TypedValueSlot.h"
#include "engine/PluginExport.h"
#include "engine/SyncTarget.h"
#include "model/HitRecord.h"
#include "model/Inst.h"
#include "platform/MemoryModule.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CDllCache;

class CInstExternalDll : public CInst, public CSyncTarget, public IExportedLibrary {
public:
    static constexpr short kTypeId = 1070;
    static constexpr int kFixedPins = 6;
    static constexpr int kResizeHandleItem = 7;
    // The connector types a parameter may take, in the order offered.
    static const std::vector<int>& ParameterTypes();

    CInstExternalDll(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstExternalDll() override;

    CString GetName() override { return "External DLL"; }
    CString GetDescription() override { return "Calls a function of a library of your own with its parameters"; }
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void Initialise() override;
    RectF GetRect(float zoom) override;
    bool IsScripted() override { return true; }
    bool HasError() override { return m_switchedOff; }
    void SetInputType(short index, int type) override;
    bool CanChangeInputType(short index) override { return index >= kFixedPins; }
    std::vector<int> GetAllowedInputTypes(short index) override;
    void OnRemoved() override;
    void OnInputRemoved(short index) override;
    void OnInputInserted(short index) override;
    // The body, the parameters' name tabs and the resize handle below the
    // last row, which adds or removes one pair per two grid units dragged.
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;
    CHitRecord* HitTestItem(const PointF& point) override;
    void OnItemClick(CViewMouseEvent& event) override;

    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;
    Gdiplus::Bitmap* R2L_GetBitmap(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    // A Frame on a Value parameter's input fills its cells; any event on
    // input 5 calls the function for the Value parameters.
    void T_Event(CTimedEventBase* event, short index) override;

    // IExportedLibrary
    CString GetDllPath() override
    {
        std::lock_guard<std::mutex> lock(m_pathLock);
        return m_path;
    }
    bool HoldsEmbeddedImage() override { return m_memoryMode && !m_image.empty(); }
    bool CheckLoadsFromMemory() override;

    // Adds a parameter pair of the type and name after the last one.
    void AddPair(int type, const CString& name);
    int GetPairCount() const { return m_pairCount; }
    // GUI thread: another component dropped the library of this one's path
    // from the cache. Outside memory mode the component lets go of it
    // (unless it loaded it anew since), its output cells are emptied, and
    // outputs 0 and 1 fire.
    void OnDllUnloaded();
    void HandleSyncEvent(SyncEvent* event) override;

private:
    using UserFunction = void (*)(int count, std::uint32_t* inputs, std::uint32_t* outputs);

    void CreateCells();
    void DestroyCells();
    void FreeCell(int pair);
    void InsertCell(short index);
    void ResizeCells();
    enum class CallMode { Trigger, Value };
    void CallDll(CallMode mode);
    // Trigger mode fires every parameter output but the Value ones; Value
    // mode sends each Value parameter's Frame on its output.
    void SendOutputs(CallMode mode);
    // The samples of a Frame into the Value parameter's cells.
    void WriteFrameCell(int pair, const std::vector<float>& samples);
    // Drops the Frames this component sent that have not arrived yet,
    // before the Frame they carry goes (not while the engine closes).
    void ForgetFrameEvents();
    void Unload();
    // false when the file did not load, which switches memory mode off.
    bool LoadFromMemory();
    void CheckLoaded(int id);
    void CheckFunction(int id);
    // With m_mutex held: after an unload by another component, the held
    // library and the output cells go, unless the library is still the
    // cache's (loaded anew by this component since).
    void ForgetUnloadedLibrary();
    // With m_mutex held: empties the output cells that may point into the
    // library.
    void ForgetLibraryCells();
    // Tells the other components of this engine that use path that its
    // library left the cache.
    void NotifyUnloaded(const CString& path);
    // m_path is also read by other components' unloads, under m_pathLock.
    void SetPath(const CString& path);
    bool PathIs(const CString& path);
    bool IsAvailable();
    void SetAvailable(bool available, int id);
    void SetFound(bool found, int id);
    void WriteInputCell(int pair, int id);
    void FreeMemoryModule();
    // The paired input's type when output index is a parameter of that type.
    bool IsParameterOf(short index, int type) const;
    std::uint32_t OutputCell(short index);
    // The handle's rectangle, in grid units from the component's position.
    RectF HandleRect() const;
    // The drag's steps: through the schematic window as steps to undo
    // where it takes the connector commands, else carried out here.
    void AddPairByDrag();
    void RemovePairByDrag();
    bool SendConnectorCommand(int connector, const CString& command);
    CDllCache& DllCache();

    std::vector<std::uint32_t> m_inputCells;  // one per pair; the blocks they point to are ours
    std::vector<std::uint32_t> m_outputCells; // one per pair; the blocks belong to the library
    int m_pairCount = 0;
    CString m_path;
    CString m_function;
    CMutex m_mutex;
    std::mutex m_pathLock;
    std::vector<CTypedValueSlot> m_slots; // per output: the array last handed out
    bool m_available = false;
    bool m_found = false;
    std::vector<BYTE> m_image; // memory mode: the library file's bytes
    HMEMORYMODULE m_module = nullptr;
    std::atomic<bool> m_memoryMode{false};
    bool m_switchedOff = false; // the function crashed once
    bool m_dragging = false;    // the resize handle is held
    float m_dragOffset = 0.0f;  // grid units from the handle's row to the pointer
    CHitRecord m_hit;
    std::shared_ptr<void> m_library;            // the cached library the output cells may point into
    std::atomic<bool> m_libraryUnloaded{false}; // set by another component's unload, under the registry lock
};
