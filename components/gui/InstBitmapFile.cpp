/*
 * Keeps one picture as a reference into a bitmap table and swaps it when a trigger, a direct load,
 * the property panel or an archive brings another. Each swap hands the old entry back through
 * ReleaseEntry before m_entry takes the new one, and triggers, direct loads and panel changes then
 * fire the outputs so that consumers can pull the bitmap and its size. Forget and TakeRemembered
 * turn the reference into an index and back while the component is out of its module. Loading and
 * reinserting restore the picture without firing anything.
 */
#include "components/gui/InstBitmapFile.h"

#include "components/gui/StoredImage.h"
#include "model/BitmapTable.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ModelEngine.h"
#include "model/PropertyLink.h"
#include "platform/Archive.h"
#include "platform/ClipboardImage.h"
#include "platform/DebugOutput.h"
#include "platform/File.h"

REGISTER_COMPONENT_CLASS(CInstBitmapFile, CreateComponentOf<CInstBitmapFile>);

CInstBitmapFile::CInstBitmapFile(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstProperty(typeId, engine, parent, x, y)
{
    RegisterWithParent();
}

CInstBitmapFile::~CInstBitmapFile()
{
    ReleaseEntry();
    UnregisterFromParent();
}

// The table is looked up on each call, not stored, so an entry has to be released while the engine
// still leads to the table it came from.
CBitmapTable& CInstBitmapFile::Table()
{
    IModelEngine* engine = GetEngine();
    CBitmapTable* table = engine ? engine->GetBitmapTable() : nullptr;
    return table ? *table : GlobalBitmapTable();
}

// DetachLinks, OnRemoved and the destructor can each get here for the same component. Clearing the
// pointer lets only the first of them release the entry.
void CInstBitmapFile::ReleaseEntry()
{
    if (m_entry)
        Table().Release(m_entry);
    m_entry = nullptr;
}

bool CInstBitmapFile::TakeEntry(std::unique_ptr<CBitmapEntry> entry)
{
    // Only a picture goes into the table.
    if (!entry || !entry->GetDrawingBitmap())
        return false;
    // The old entry goes only once its successor is known to hold a picture.
    ReleaseEntry();
    m_entry = Table().Add(std::move(entry));
    TriggerOutputs();
    return true;
}

bool CInstBitmapFile::LoadFile(const CString& path)
{
    // The existence test comes first, so no entry is built for a missing file. A failure here
    // leaves m_errorText alone; only the file trigger writes it.
    return FileExists(path) && TakeEntry(std::make_unique<CBitmapEntry>(path));
}

bool CInstBitmapFile::SetFromImageBytes(std::vector<BYTE> bytes)
{
    return TakeEntry(CBitmapEntry::FromImageBytes(std::move(bytes)));
}

// Judges the load by m_entry, so it has to run after the table's answer is stored. The text is
// emptied first so that a good load wipes an older message.
void CInstBitmapFile::NoteLoadError(const CString& path)
{
    m_errorText.Empty();
    if (!m_entry)
        m_errorText.Format("Bitmap File: \"%s\" cannot be opened", path.GetString());
    else if (!m_entry->GetDrawingBitmap())
        m_errorText.Format("Bitmap File: \"%s\" is no picture that can be decoded", path.GetString());
    if (!m_errorText.IsEmpty())
        OutputDebugStringA(m_errorText + "\n");
}

void CInstBitmapFile::TriggerOutputs()
{
    // The picture, its width and its height change together, so the three outputs fire under one
    // id.
    const int id = NewTriggerId();
    for (int i = 0; i < 3; ++i)
        GetOutput(i)->Trigger(id);
}

void CInstBitmapFile::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case 1: {
        const CString path = GetInput(0)->GetString(id);
        // Unlike LoadFile, this drops the old picture before trying the path. A null entry leaves
        // the component empty and fires nothing, while an entry that cannot be decoded is kept and
        // still fires.
        ReleaseEntry();
        m_entry = Table().AddFile(path);
        NoteLoadError(path);
        if (m_entry)
            TriggerOutputs();
        break;
    }
    case 2:
        // The clipboard's image, when it holds one; an empty one changes nothing.
        if (std::unique_ptr<Gdiplus::Bitmap> pasted = qm::GetClipboardImage()) {
            ReleaseEntry();
            m_entry = Table().AddImage(pasted);
            TriggerOutputs();
        }
        break;
    case 3:
        ReleaseEntry();
        TriggerOutputs();
        break;
    default: break;
    }
    // An open panel is triggered after each case, even when the load failed or the clipboard held
    // no image.
    if (IsPropertyOpen() && GetProperty())
        GetProperty()->Trigger(NewTriggerId(), 1);
}

bool CInstBitmapFile::IsInputActive(int /*index*/)
{
    return false;
}

Gdiplus::Bitmap* CInstBitmapFile::R2L_GetBitmap(int /*id*/, short index)
{
    // Null without an entry, and also for an entry whose file could not be decoded.
    return index == 0 && m_entry ? m_entry->GetDrawingBitmap() : nullptr;
}

int CInstBitmapFile::R2L_GetInt(int /*id*/, short index)
{
    if (!m_entry)
        return 0;
    return index == 1 ? m_entry->GetWidth() : index == 2 ? m_entry->GetHeight() : 0;
}

void CInstBitmapFile::OnPropertyChanged(int id, int /*index*/)
{
    CPropertyLink* link = GetProperty();
    if (!link)
        return;
    // The old entry goes before the panel is asked, so a panel that delivers no bitmap clears the
    // picture. The outputs fire either way.
    ReleaseEntry();
    if (Gdiplus::Bitmap* delivered = link->GetBitmap(id, 0)) {
        // The table keeps a copy: the panel owns what it delivered.
        std::unique_ptr<Gdiplus::Bitmap> copy = gui::DrawingCopy(delivered);
        if (copy)
            m_entry = Table().AddImage(copy);
    }
    TriggerOutputs();
}

void CInstBitmapFile::CreatePropertyGui()
{
    CreatePropertyModule(kPanelResource);
}

void CInstBitmapFile::Forget()
{
    // The index has to be read before the release gives the entry up. When a second call follows,
    // as with DetachLinks and then OnRemoved, this test keeps it from overwriting the remembered
    // index.
    if (m_entry) {
        m_rememberedIndex = Table().IndexOf(m_entry);
        ReleaseEntry();
    }
}

void CInstBitmapFile::TakeRemembered()
{
    if (m_rememberedIndex < 0)
        return;
    ReleaseEntry();
    m_entry = Table().GetAt(m_rememberedIndex);
    // Resetting the index makes the next call do nothing: with 5 remembered, AttachLinks takes
    // entry 5 and a following OnInserted returns at the first test.
    m_rememberedIndex = -1;
}

void CInstBitmapFile::DetachLinks()
{
    CInstProperty::DetachLinks();
    Forget();
    UnregisterFromParent();
}

void CInstBitmapFile::AttachLinks()
{
    CInstProperty::AttachLinks();
    TakeRemembered();
    RegisterWithParent();
}

void CInstBitmapFile::OnRemoved()
{
    CInstProperty::OnRemoved();
    Forget();
}

void CInstBitmapFile::OnInserted()
{
    CInstProperty::OnInserted();
    TakeRemembered();
}

void CInstBitmapFile::SaveData(CArchive& ar)
{
    CInstProperty::SaveData(ar);
    IModelEngine* engine = GetEngine();
    if (engine && engine->GetBitmapTable() && engine->AreBitmapTableRefsEnabled()) {
        // The leading byte tells LoadData which form follows: 1 for a table index, with -1 for no
        // entry, or 0 for a length and that many image bytes, with length 0 for no entry.
        ar << static_cast<BYTE>(1) << static_cast<int>(m_entry ? Table().IndexOf(m_entry) : -1);
        return;
    }
    ar << static_cast<BYTE>(0);
    const std::vector<BYTE> png = m_entry ? m_entry->GetImageBytes() : std::vector<BYTE>();
    ar << static_cast<int>(png.size());
    if (!png.empty())
        ar.Write(png.data(), static_cast<UINT>(png.size()));
}

void CInstBitmapFile::LoadData(CArchive& ar, WORD version)
{
    if (version >= kPropertyHeaderVersion)
        CInstProperty::LoadData(ar, version);
    ReleaseEntry();
    // Staying 0 sends records older than the flag down the embedded image path. Version 50 starts
    // at the length, version 100 has the flag but no property header, and version 160 has both.
    BYTE byIndex = 0;
    if (version >= kTableIndexVersion)
        ar >> byIndex;
    if (byIndex) {
        int index = -1;
        ar >> index;
        // The index is resolved at once, so the table has to be filled before this record is read.
        if (index >= 0)
            m_entry = Table().GetAt(index);
        return;
    }
    int length = 0;
    ar >> length;
    if (length <= 0)
        return;
    std::unique_ptr<CBitmapEntry> entry = CBitmapEntry::FromImageBytes(ReadImageBytes(ar, length));
    // Bytes that are no image leave the component without a bitmap.
    if (entry->GetDrawingBitmap())
        m_entry = Table().Add(std::move(entry));
}
