#pragma once

// CInstCustom: a module, the component that holds a schematic of its own.
//
// A module has no connectors of its own design: input connector i belongs
// to the input port component m_inPorts[i] inside it (CInstAllIn), output
// connector i to the output port m_outPorts[i] (CInstAllOut). Pulls that
// arrive at output i are answered by the inside through output port i;
// pushes that arrive at input i leave through input port i. Out-of-range
// indexes and missing ports give the neutral answer.
//
// Instead of its box a module can show a panel: a front-panel or a
// properties-panel GUI port inside it (CInstModuleGui); without one of its
// own a hidden port set stands in for it.
//
// InstCustom.cpp: life, ports and sizes; InstCustomGui.cpp: panels and
// hidden port sets; InstCustomTypes.cpp: port types and stream waves;
// InstCustomRecord.cpp: the module record and built-in modules;
// InstCustomSearch.cpp: searches over the module tree.

#include "model/InstRelays.h"
#include "model/ModuleContents.h"

class CInstAllIn;
class CInstAllOut;
class CInstModuleGui;
class CInstWirelessIn;
class CInstWirelessOut;
class CModuleGuiPorts;
class CModulePropertiesPorts;

class CInstCustom : public TPushRelay<TPullRelay<CInst>> {
public:
    static constexpr short kTypeId = 1;
    static constexpr WORD kCurrentFileVersion = 160;
    // Module records nested deeper than this end the load with a message.
    static constexpr int kMaxLoadDepth = 1000;

    // Ids 542 and 543 make a plain module; classes derived from the module
    // pass their own ids, the engine's root module 0.
    CInstCustom(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstCustom() override;

    // ---- Operations of the component table ---------------------------------------
    // The type's name and help text, as the toolbox lists the empty module.
    CString GetName() override;
    CString GetDescription() override;
    void Load(CArchive& ar, WORD version) override;
    void Save(CArchive& ar) override;
    CInst* Duplicate(CInstCustom* target) override;
    void DetachLinks() override;
    void AttachLinks() override;
    void OnRemoved() override;
    void OnInserted() override;
    void Initialise() override;
    void InitialiseNoRedraw() override;
    IModelEngine* GetEngine() override { return m_engine; }
    RectF GetRect(float zoom) override;
    RectF GetLabelRect(const PointF& position) override;
    bool IsCustom() override { return true; }
    bool IsModule() override { return true; }
    bool HasError() override { return m_hasError; }
    void OnInputLinksChanged(short index) override;
    void OnOutputLinksChanged(short index) override;
    bool IsInputTemplate(short index) override;
    bool IsInputStream(short index) override;
    bool IsOutputTemplate(short index) override;
    bool IsOutputStream(short index) override;
    bool IsInputInProcess(CMonoSoundProcess* process, short index) override;
    bool IsOutputInProcess(CMonoSoundProcess* process, short index) override;
    void Resize(float width, float height) override { SetSize(width, height); }
    bool CanResize() override { return true; }
    void Refresh() override;
    void RefreshAll() override;
    void R2L_InitData(int id, CMonoSoundProcess* process, short index) override;
    void R2L_SetInOutType(int id, int type, short index) override;
    void L2R_UpdateStreamType(int id, short index) override;
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;
    CConnectorIn* GetPullTarget(short index, LPCSTR operation) override;
    CConnectorOut* GetPushTarget(short index, LPCSTR operation) override;
    // The module's own slot: orders the ports by their position inside.
    virtual void SortPorts();

    // ---- Creation ---------------------------------------------------------------
    // A new component of the type with this module as parent (not yet in the
    // contents), through the factory; null for an id without a creator.
    std::unique_ptr<CInst> CreateComponent(short typeId, IModelEngine* engine, int x, int y);
    // At the grid point nearest to a pixel position, added to the contents;
    // null for a negative position or an unknown type.
    CInst* CreateComponentAt(float px, float py, short typeId, float zoom);
    // A link from output o of source to input i of target, both inside this
    // module; null when an index is out of range.
    CLink* CreateLink(CInst* source, CInst* target, int output, int input);
    // A display instance without engine or parent, for types whose symbol
    // offers one (type flag 1 or 16); null otherwise.
    static std::unique_ptr<CInst> CreateStandaloneComponent(short typeId);

    CModuleContents& GetContents() { return m_contents; }

    // ---- Ports (called by the port components) -----------------------------------
    int GetInputPortCount() const { return static_cast<int>(m_inPorts.size()); }
    int GetOutputPortCount() const { return static_cast<int>(m_outPorts.size()); }
    CInstAllIn* GetInputPort(int index) const;
    CInstAllOut* GetOutputPort(int index) const;
    CConnectorIn* GetInputForPort(const CInst* port) const;
    CConnectorOut* GetOutputForPort(const CInst* port) const;
    void AppendInputPort(CInstAllIn* port, std::unique_ptr<CConnectorIn> connector);
    void AppendOutputPort(CInstAllOut* port, std::unique_ptr<CConnectorOut> connector);
    // Takes a port and its connector out of the lists (the port keeps the
    // connector while it is removed); re-sorts.
    std::unique_ptr<CConnectorIn> TakeInputPort(CInstAllIn* port);
    std::unique_ptr<CConnectorOut> TakeOutputPort(CInstAllOut* port);
    // Puts them back at index (appended beyond the end); re-sorts.
    void PutBackInputPort(CInstAllIn* port, std::unique_ptr<CConnectorIn> connector, int index);
    void PutBackOutputPort(CInstAllOut* port, std::unique_ptr<CConnectorOut> connector, int index);

    // ---- Size (grid units) -------------------------------------------------------
    // The shown size: the current panel's body size, truncated, else the box's.
    int GetGuiWidth() const;
    int GetGuiHeight() const;
    void SetSize(float width, float height);
    // Where the current panel shows its view on the body; empty without one.
    RectF GetGuiRect() const;
    void SetGuiRect(const RectF& area);

    // ---- Panels (InstCustomGui.cpp) --------------------------------------------------
    // A GUI port announces itself when it is created or attached and leaves
    // when it is detached or destroyed.
    void SetModuleGui(CInstModuleGui* gui);
    void RemoveModuleGui(CInstModuleGui* gui);
    CInstModuleGui* GetCurrentGui() const { return m_currentGui; }
    CInstModuleGui* GetFrontPanelGui() const { return m_frontPanelGui; }
    CInstModuleGui* FindFrontPanelGui() const;
    CInstModuleGui* FindPropertiesGui() const;
    int CountFrontPanelGuis() const;
    bool HasFrontPanelGui() const { return FindFrontPanelGui() != nullptr; }
    bool HasPropertiesGui() const { return FindPropertiesGui() != nullptr; }
    bool IsShowingProperties() const;
    // What the module's front panel answers (CInstModuleGui::IsGuiVisible);
    // true while the module shows no front panel.
    bool IsGuiVisible() const;
    // How far the module moved left and up to keep its properties panel in the window.
    int GetPropertiesShiftX() const { return m_propertiesShiftX; }
    int GetPropertiesShiftY() const { return m_propertiesShiftY; }
    bool HasTitleFrame() const;
    void UpdateGuiLayout();
    // The shown panel takes the clicks on the module's body: points
    // relative to the module, events in grid units of the module's parent.
    void OnItemClick(CViewMouseEvent& event) override;
    bool IsPointInGui(const PointF& point, int value) override;
    CHitRecord* HitTestItem(const PointF& point) override;
    // Toggles between the front panel and the plain box (from a properties
    // panel: back to the front panel).
    void ShowFrontPanel();
    // Toggles between the properties panel and what was shown before it;
    // does nothing on a module without a properties panel.
    void ShowProperties();
    // Each child with an open property panel builds (or drops, or refreshes)
    // its panel, through the child modules.
    void CreatePropertyGuis();
    void DestroyPropertyGuis();
    void RefreshProperties();

    // ---- Hidden port sets -------------------------------------------------------------
    void ActivateGuiPorts();
    void ActivatePropertiesPorts();
    void DeactivateGuiPorts();
    void DeactivatePropertiesPorts();
    bool IsGuiPortsActive() const;
    bool IsPropertiesPortsActive() const;
    bool WantsGuiPorts() const;
    bool WantsPropertiesPorts() const;
    CModuleGuiPorts* GetGuiPorts() const { return m_guiPorts.get(); }
    CModulePropertiesPorts* GetPropertiesPorts() const { return m_propertiesPorts.get(); }
    CInstModuleGui* GetGuiPortsGui() const;
    CInstWirelessIn* GetGuiPortsWirelessIn() const;
    CInstWirelessOut* GetGuiPortsWirelessOut() const;
    CInstModuleGui* GetPropertiesPortsGui() const;
    CInstWirelessOut* GetPropertiesPortsWirelessOut() const;
    bool IsGuiPortsGui(const CInst* component) const;
    bool IsGuiPortsWirelessIn(const CInst* component) const;
    bool IsGuiPortsWirelessOut(const CInst* component) const;
    bool IsPropertiesPortsGui(const CInst* component) const;
    bool IsPropertiesPortsWirelessOut(const CInst* component) const;
    // The entry by which index paths name a member of a hidden port set: the
    // count of visible components plus 0 (front-panel GUI port), 1
    // (properties GUI port), 2 (front-panel receiver), 3 (front-panel
    // transmitter) or 4 (properties transmitter); -1 for any other component.
    int GetPortSetEntry(const CInst* component) const;
    // The member of an active port set that a path entry names, or null.
    CInst* GetPortSetMember(int entry) const;

    // ---- Types of ports ------------------------------------------------------------
    void UpdateInputTypes();
    void UpdateOutputTypes();
    bool IsStreamOnlyModule();
    bool IsMidiToStereoModule();

    // ---- Error mark ------------------------------------------------------------------
    // Marks this module and all its parents as holding an error.
    void SetErrorState();
    // Clears the mark when no link of the module carries a limit flag and no
    // component reports an error, then lets the parent re-evaluate.
    void UpdateErrorState();

    // ---- Drawing (InstCustomDrawing.cpp; pixels are grid units times the zoom) --------
    // The module at grid point p in its parent's schematic; clip (pixels)
    // limits the panel.
    void DrawModuleAt(Gdiplus::Graphics& g, const PointF& p, float zoom, const RectF* clip);
    // The box or the panel's frame, the hatch, the synchronisation mark and the label.
    void DrawBody(Gdiplus::Graphics& g, const PointF& p, float zoom);
    // The labels of the ports in tabs, row by row, inside the body (pixels).
    void DrawPortLabels(Gdiplus::Graphics& g, const RectF& body, float zoom);
    static void DrawWirelessMark(Gdiplus::Graphics& g, const PointF& point, float zoom, bool connected);
    // The inside: the contents drawn with the view offset (pixels), under the
    // engine's view mutex; for the editor with the module's own zoom and view
    // and the "Links on top" preference.
    void DrawContentsAt(Gdiplus::Graphics& g, float zoom, float viewX, float viewY, const InstList& include,
                        const InstList& exclude, bool linkFilter, int drawValue, bool panelsAsConnectors,
                        bool linksOnTop, bool noLinks);
    void DrawContents(Gdiplus::Graphics& g, const InstList& include, const InstList& exclude, bool linkFilter,
                      int drawValue, bool panelsAsConnectors, bool linksOnTop, bool noLinks);
    void DrawForEditor(Gdiplus::Graphics& g);

    // ---- Built-in modules ------------------------------------------------------------
    // Fills the module from the MODULE resource with this id; throws a
    // CTextException when there is none.
    void LoadModuleResource(int resourceId);

    // ---- Tree searches -----------------------------------------------------------------
    // Depth first in contents order; a component is tested before its inside.
    CInst* FindComponentByType(int typeId);
    void CollectByType(int typeId, InstList& list);
    // The first child of type 170.
    CInst* FindHelpComponent();
    // This module's preset manager, else the first one set in a module below.
    CInst* FindPresetManager();
    // Set by the plug-in object on its root module; borrowed from the contents.
    void SetPresetManager(CInst* manager) { m_presetManager = manager; }
    CInst* GetPresetManager() const { return m_presetManager; }
    // The engine's focus component (GetFocusComponent) when it is a child of
    // this module, else the child module that holds it directly, else null.
    CInst* FindFocusComponent(bool second);
    // The children in contents order; a child module labelled with "(T)"
    // stands for its own flattened children.
    void CollectFlattened(InstList& list);
    void ClearSyncIds();
    // Whether module M or a module below it (E and its inside excluded) has the id.
    static bool ContainsSyncId(int id, CInst* module, CInst* excluded);
    static void CountSyncIds(int id, CInst* module, CInst* excluded, int& counter);
    bool IsSyncedWith(CInstCustom* tree);
    bool HasSyncedCopies();
    int CountSyncedCopies();

    // ---- Wireless searches (InstCustomWireless.cpp) -------------------------------------
    // Offers the transmitter to the receivers on its channel in this module
    // and below, where no closer transmitter on the channel shadows it.
    void MatchWireless(CInstWirelessOut* transmitter);
    // From this module upward until a level finds any: the transmitters on
    // the transmitter's channel or, with type >= 0, on (type, label).
    void FindWirelessOuts(CInstWirelessOut* transmitter, InstList& list, int type, const CString& label);
    // From this module up to the root: the transmitters the receiver (or,
    // without one, the channel (type, label)) matches.
    void FindOutsForReceiver(CInstWirelessIn* receiver, InstList& list, int type, const CString& label);
    void CollectUnlinkedWirelessIns(InstList& list);
    // The type-419 transmitters among the children.
    void CollectWirelessOuts(InstList& list);
    bool HasWirelessOutComponent();
    bool HoldsSameChannelOut(CInstWirelessOut* transmitter);
    bool HoldsModuleOutInChild(CInstWirelessOut* transmitter);
    void RefreshWirelessOuts();
    // At the end of loading: every transmitter of the tree, its port sets'
    // included, takes its receivers from its stored paths.
    void ResolveLoadedWirelessOuts();
    void RefreshPropertiesWirelessOuts();
    // After the editor changed a wireless component, a module or a label.
    void LinkWirelessByLabel(CInst* component, int type, const CString& label);

    // ---- Plain data --------------------------------------------------------------------
    // The version the module was made with; older link forms depend on it.
    WORD GetRecordVersion() const { return m_version; }
    void SetRecordVersion(WORD version) { m_version = version; }
    float GetZoom() const { return m_zoom; }
    void SetZoom(float zoom) { m_zoom = zoom; }
    PointF GetViewOffset() const { return PointF(m_viewX, m_viewY); }
    void SetViewOffset(float x, float y)
    {
        m_viewX = x;
        m_viewY = y;
    }
    short GetSyncId() const { return m_syncId; }
    void SetSyncId(short id) { m_syncId = id; }

    // Children that asked to hear of the module's removal and insertion.
    void AddRegisteredChild(CInst* child);
    void RemoveRegisteredChild(CInst* child);
    const InstList& GetRegisteredChildren() const { return m_children; }

    // Raised only while the module record's reader settles port types: ports
    // that follow no link keep the type they were loaded with.
    static bool IsAdoptingTypes();

private:
    static void SetAdoptingTypes(bool adopting);
    // After a panel switch: the "Properties" transmitters and the properties
    // port set's transmitter find their receivers again.
    void FindPropertiesReceivers();
    // The end of a panel switch: a properties panel left behind drops its
    // property panels, then the target is shown.
    void ShowGui(CInstModuleGui* target, bool fromProperties);
    void AnimateSize(int fromWidth, int fromHeight, int speed);
    void KeepInsideWindow();
    void RepaintResize(int oldX, int oldY, int oldWidth, int oldHeight);

public:
    bool m_exportExcluded = false;     // written as an empty slot under the export filter
    bool m_syncMarkSuppressed = false; // set by the editor around its own work
    bool m_propertiesPinned = false;

private:
    void DrawSyncMark(Gdiplus::Graphics& g, const RectF& body, float zoom);
    void DrawPropertiesButton(Gdiplus::Graphics& g, const PointF& p, float zoom);
    void DrawErrorBadge(Gdiplus::Graphics& g, const PointF& p, float zoom);
    void RenumberPorts();
    // The receivers among the contents hear that the module left the
    // schematic (removed) or came back.
    void NotifyReceivers(bool removed);
    void SetShownSize(int width, int height);
    // Reads a port set's record when its presence byte is set; fields 14-17.
    void LoadPortSets(CArchive& ar, WORD version);
    void SavePortSets(CArchive& ar);
    void ApplyGuiMode(BYTE mode);
    BYTE GetGuiMode() const;

    std::vector<CInstModuleGui*> m_guis; // borrowed; the GUI ports in the order they announced themselves

    InstList m_children; // borrowed; registered children of the contents
    int m_width = 6;
    int m_height = 3;
    IModelEngine* m_engine; // not owned; may be null
    int m_lastStreamTypeId = -1;
    std::vector<CInstAllOut*> m_outPorts; // borrowed from the contents; entry i owns output i
    std::vector<CInstAllIn*> m_inPorts;   // borrowed from the contents; entry i owns input i
    float m_viewX = 0.0f;
    float m_viewY = 0.0f;
    CInst* m_presetManager = nullptr;          // borrowed; null below a plug-in's root
    CInstModuleGui* m_currentGui = nullptr;    // borrowed; shown instead of the box
    CInstModuleGui* m_frontPanelGui = nullptr; // borrowed; shown again when a properties panel closes
    CModuleContents m_contents;
    float m_zoom;
    WORD m_version = kCurrentFileVersion;
    BYTE m_propertiesShiftX = 0;
    BYTE m_propertiesShiftY = 0;
    short m_syncId = 0;
    std::unique_ptr<CModuleGuiPorts> m_guiPorts;
    std::unique_ptr<CModulePropertiesPorts> m_propertiesPorts;
    bool m_hasError = false;
};

// Rectangle conversions of the drawing code: the edges truncated
// (left = trunc(x), right = trunc(x + width)), each of x, y, width and
// height truncated, and each rounded to the nearest whole number.
CRect ToRectEdges(float x, float y, float width, float height);
Gdiplus::Rect ToRect(float x, float y, float width, float height);
RectF RoundRectF(const RectF& rect);
