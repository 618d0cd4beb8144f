/*
 * Keeps bitmaps in numbered slots and hands them out as an array of plain pointers, and copies
 * single slots out of such an array. The makers own the bitmaps in m_slots, while m_view repeats
 * their addresses for consumers and is rebuilt after each change. A trigger on input 2 fills a
 * slot or picks one, then the outputs are triggered so that consumers pull again.
 */
#include "components/gui/InstBitmapArrays.h"

#include "components/gui/StoredImage.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "platform/File.h"
#include "platform/GdiplusImage.h"
#include "platform/Utf16.h"

REGISTER_COMPONENT_CLASS(CInstBitmapArray, CreateComponentOf<CInstBitmapArray>);
REGISTER_COMPONENT_CLASS(CInstBitmapArray2, CreateComponentOf<CInstBitmapArray2>);
REGISTER_COMPONENT_CLASS(CInstBitmapGetAt, CreateComponentOf<CInstBitmapGetAt>);

// ---- The makers' array ---------------------------------------------------------------------------

BitmapArray* CInstBitmapArrayBase::R2L_GetBitmapArray(int /*id*/, short /*index*/)
{
    return &m_view;
}

// Empty slots go in as null pointers, so an index means the same in the view as in m_slots.
void CInstBitmapArrayBase::RefreshView()
{
    m_view.clear();
    for (const auto& slot : m_slots)
        m_view.push_back(slot.get());
}

bool CInstBitmapArrayBase::Place(int slot, std::unique_ptr<Gdiplus::Bitmap> bitmap)
{
    if (slot < 0 || slot >= kMaxSlots)
        return false;
    // Placing into slot 5 of a 2-slot array grows it to 6 and leaves slots 2 to 4 empty. Assigning
    // deletes the bitmap that was in the slot, so the view has to be refreshed before anyone reads
    // it again.
    if (m_slots.size() <= static_cast<std::size_t>(slot))
        m_slots.resize(static_cast<std::size_t>(slot) + 1);
    m_slots[static_cast<std::size_t>(slot)] = std::move(bitmap);
    RefreshView();
    return true;
}

void CInstBitmapArrayBase::Clear()
{
    m_slots.clear();
    RefreshView();
}

void CInstBitmapArrayBase::TriggerOutputs()
{
    GetOutput(0)->Trigger(NewTriggerId());
    GetOutput(1)->Trigger(NewTriggerId());
}

void CInstBitmapArrayBase::SaveData(CArchive& ar)
{
    ar << static_cast<Gdiplus::INT>(m_slots.size());
    for (const auto& slot : m_slots)
        gui::SaveImageRecord(ar, slot.get(), slot ? GetInput(3)->GetString(NewTriggerId()) : CString());
}

void CInstBitmapArrayBase::LoadData(CArchive& ar, WORD /*version*/)
{
    Gdiplus::INT count = 0;
    ar >> count;
    m_slots.clear();
    // Every record takes at least a byte, so the archive's end bounds a
    // damaged count.
    for (Gdiplus::INT i = 0; i < count; ++i)
        if (std::unique_ptr<Gdiplus::Bitmap> image = gui::LoadImageRecord(ar))
            m_slots.push_back(std::move(image));
    RefreshView();
}

void CInstBitmapArray::L2R_TriggerId(int /*id*/, short index)
{
    if (index == 4) {
        Clear();
        return;
    }
    if (index != 2)
        return;
    const CString path = GetInput(0)->GetString(NewTriggerId());
    const int slot = GetInput(1)->GetInt(NewTriggerId());
    // A missing file leaves the slot as it was, yet the outputs are still triggered. The bitmap
    // opened on the file lives only inside this block, as GDI+ keeps the file locked for as long
    // as such a bitmap exists.
    if (FileExists(path)) {
        // Kept through a PNG copy in memory, so the slot does not depend on the file.
        Gdiplus::Bitmap file(Cp1252ToUtf16(path).c_str());
        Place(slot, gui::DecodeImage(gui::EncodeImage(file, "png")));
    }
    TriggerOutputs();
}

void CInstBitmapArray2::L2R_TriggerId(int /*id*/, short index)
{
    if (index == 4) {
        Clear();
        return;
    }
    if (index != 2)
        return;
    const int slot = GetInput(1)->GetInt(NewTriggerId());
    // The slot takes ownership of the copy, not of the bitmap on the link. An index outside the
    // range changes nothing, though the outputs still fire.
    Place(slot, gui::DrawingCopy(GetInput(0)->GetBitmap(NewTriggerId())));
    TriggerOutputs();
}

// ---- One slot ----------------------------------------------------------------------------------

CInstBitmapGetAt::CInstBitmapGetAt(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

bool CInstBitmapGetAt::Select()
{
    const BitmapArray* array = GetInput(0)->GetBitmapArray(NewTriggerId());
    const int index = GetInput(1)->GetInt(NewTriggerId());
    // No array, an index out of range and an empty slot all end here, with the previous m_copy
    // kept.
    if (!array || index < 0 || static_cast<std::size_t>(index) >= array->size() || !(*array)[index])
        return false;
    const Gdiplus::Bitmap* slot = (*array)[index];
    const Gdiplus::Rect whole(0, 0, static_cast<Gdiplus::INT>(slot->GetWidth()),
                              static_cast<Gdiplus::INT>(slot->GetHeight()));
    // The copy is a separate object, so it outlives a change to the source slot. The previous copy
    // is deleted here, so a pointer pulled earlier must not be used after a new selection.
    m_copy.reset(slot->Clone(whole, slot->GetPixelFormat()));
    return true;
}

void CInstBitmapGetAt::Initialise()
{
    if (!Select())
        return;
    GetOutput(0)->Trigger(NewTriggerId());
    GetOutput(1)->Trigger(NewTriggerId());
}

void CInstBitmapGetAt::L2R_TriggerId(int id, short index)
{
    if (index != 2 || !Select())
        return;
    // Both outputs share one new id, so they belong to the same trigger.
    const int out = AssignNewId(id);
    GetOutput(0)->Trigger(out);
    GetOutput(1)->Trigger(out);
}

Gdiplus::Bitmap* CInstBitmapGetAt::R2L_GetBitmap(int /*id*/, short /*index*/)
{
    // Gives the last selection without looking at the inputs; a new index takes effect only with a
    // trigger on input 2.
    return m_copy.get();
}

int CInstBitmapGetAt::R2L_GetInt(int /*id*/, short index)
{
    // Output 1 reports the width of the copy, or 0 while nothing has been selected.
    return index == 1 && m_copy ? static_cast<int>(m_copy->GetWidth()) : 0;
}
