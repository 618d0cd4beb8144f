#pragma once

// CConnectorBase: one pin of a component. It knows its owner, its index
// among the owner's inputs or outputs, its offset from the owner's position,
// its label and its connector type, and it keeps the ordered list of the
// links attached to it. Connectors are the middle layer of every call
// between components (CConnectorIn, CConnectorOut).
//
// The virtual operations follow their fixed slot order.

#include "model/InstTypes.h"
#include "model/LinkList.h"

#include <vector>

class CConnectorType;
struct CSymbolPin;

class CConnectorBase {
public:
    CConnectorBase(CInst* owner, int index, short xOffset, short yOffset);
    CConnectorBase(const CConnectorBase&) = delete;
    CConnectorBase& operator=(const CConnectorBase&) = delete;

    // Deletes the links still attached (each leaves its other end and its module).
    virtual ~CConnectorBase();
    virtual bool IsInput() = 0;
    virtual bool IsOutput() { return !IsInput(); }
    virtual CString GetName();
    virtual void SetName(const CString& name) { m_label = name; }
    virtual CString GetHint();
    virtual CPoint GetPos();
    virtual RectF GetHitRect();
    virtual bool IsOwnedBy(const CInst* component) { return m_owner == component; }
    virtual short GetOwnerId();
    virtual CInst* GetOwner() { return m_owner; }
    virtual void SetIndex(int index) { m_index = index; }
    virtual int GetIndex() { return m_index; }
    // Draws the type icon centred at (x + x offset, y + y offset), grid units.
    virtual void DrawTypeIcon(Gdiplus::Graphics& g, float zoom, float x, float y, bool shadowPass);
    virtual void SetType(int type);
    virtual int GetType();
    virtual int GetPreviousType() { return m_previousType; }
    virtual bool IsType(int type) { return GetType() == type; }
    virtual void SetTypeRecord(const CConnectorType* record) { m_type = record; }
    virtual const CConnectorType* GetTypeRecord() { return m_type; }
    virtual int RemoveLink(CLink* link) = 0;
    virtual DWORD GetColour(float intensity);
    virtual ULONGLONG GetTriggerCount() { return m_triggerCount; }
    virtual CString GetValueText();
    // The last 256 samples of the stream at this connector as four lane
    // arrays of 256 (oldest first), and the probe's two summaries (four
    // lanes each) where asked for; false until the audio side has written
    // one (ConnectorStreamData.cpp).
    virtual bool GetProbeSamples(float* samples, float* summaryA, float* summaryB);
    virtual bool GetProbeSamplesDouble(double* samples, double* summaryA, double* summaryB);
    virtual bool IsPartOfProcess(CMonoSoundProcess* process) = 0;
    virtual void Trigger(int /*id*/) { ++m_triggerCount; }
    virtual int GetInt(int id) = 0;
    virtual float GetFloat(int id) = 0;
    virtual bool GetBoolean(int id) = 0;
    virtual CString GetString(int id) = 0;
    virtual IntArray* GetIntArray(int id) = 0;
    virtual FloatArray* GetFloatArray(int id) = 0;
    virtual StringArray* GetStringArray(int id) = 0;
    virtual Gdiplus::Color* GetColor(int id) = 0;
    virtual Gdiplus::Bitmap* GetBitmap(int id) = 0;
    virtual int GetOffset(int id) = 0;

    // ---- Non-virtual ---------------------------------------------------------
    const CLinkList& GetLinks() const { return m_links; }
    int GetLinkCount() const { return static_cast<int>(m_links.size()); }
    bool HasLinks() const { return !m_links.empty(); }
    CLink* GetLink(int position) const;
    // The link's position in the list, or -1 when it is not listed.
    int FindLink(const CLink* link);
    // Sets every link's order index to its position; the contents loader
    // calls it once the links of a module are read.
    void RenumberLinks() { RenumberLinks(0); }
    const CString& GetLabel() const { return m_label; }
    short GetXOffset() const { return m_xOffset; }
    short GetYOffset() const { return m_yOffset; }
    void SetOffset(short x, short y)
    {
        m_xOffset = x;
        m_yOffset = y;
    }
    void CountTrigger() { ++m_triggerCount; }
    // Deletes the connector's links and lets go of what else it is tied
    // to outside its owner, so that the connector may be destroyed later,
    // on another thread, after what it was tied to has gone.
    virtual void Disconnect() { DeleteLinks(); }

protected:
    // The owner's symbol pin of this connector's index (input or output
    // pins by IsInput), or null.
    const CSymbolPin* GetSymbolPin();
    // Link order. Each link has an order index at each end; this end's is
    // the target order of an input and the source order of an output.
    // Outside a load it is the link's position in the list, which finds a
    // listed link without a search and lets a change renumber only the
    // positions it moves.
    int GetLinkOrder(const CLink* link);
    void SetLinkOrder(CLink* link, int order);
    // Sets the order index of every link from position first on to its position.
    void RenumberLinks(int first);
    // Appends the link; renumbers all, or puts it in order by stored order
    // index, or numbers only the new one.
    int AppendLink(CLink* link, bool renumber, bool sort);
    // Stable sort by stored order index.
    void SortLinksByOrder();
    // Takes the link off the list and renumbers; true when found.
    bool UnlistLink(CLink* link);
    // Puts the link back at its stored order index (appended at or past the end).
    int ListLinkAtOrder(CLink* link);

    // Deletes every link still listed; the subclass destructors call it
    // while the connector can still take links off its list.
    void DeleteLinks();
    // "%g", or "%.8g" when exact floats are displayed.
    static CString FormatFloat(float value);
    // The link list stays in the order that AddLink, SortLinks, MoveLink and
    // RemoveLink give it; the connector borrows the links.
    CLinkList m_links;

private:
    const CConnectorType* m_type = nullptr; // record of the current type; never owned
    CInst* m_owner;                         // not owned
    int m_index;
    CString m_label;
    short m_xOffset;
    short m_yOffset;
    int m_previousType = 0;
    ULONGLONG m_triggerCount = 0;
};
