/*
 * Keeps one current item and shows it both as text drawn in the area and as the selected row of a
 * pop-up list window. A trigger on the items input rebuilds the list, a press in the area opens
 * the window, and the window's callback brings the choice back and triggers the outputs. The
 * current item is held as text, not as a row number, so the index output is looked up on request.
 * A new text has to be stored before the outputs are triggered, because receivers read it back
 * through the getters.
 */
#include "components/gui/InstGuiListBox.h"

#include "components/gui/KvGuiPopupList.h"
#include "components/gui/PanelControls.h"
#include "drawing/DrawText.h"
#include "engine/SchematicView.h"
#include "engine/Synth.h"
#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/SchematicControlArea.h"
#include "model/ViewMouseEvent.h"
#include "platform/Archive.h"
#include "platform/Gdiplus.h"
#include "platform/Utf16.h"

#include <algorithm>

REGISTER_COMPONENT_CLASS(CInstGuiPopupList, CreateComponentOf<CInstGuiPopupList>);

namespace {

// The values are connector indexes, so their order is the pin order: inView is 0 and inSelect is
// 7.
enum Input : short { inView, inArea, inFont, inTextColour, inBackColour, inItems, inRows, inSelect };
enum Output : short { outView, outText, outIndex };

} // namespace

// The callback holds a bare this pointer, so the list must not outlive the component; m_list owns
// it for that reason.
CInstGuiPopupList::CInstGuiPopupList(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstViewBase(typeId, engine, parent, x, y), m_list(std::make_unique<CKvGuiPopupList>([this] { OnItemChosen(); }))
{
    QueueForInit();
}

// Defined here because unique_ptr needs the complete CKvGuiPopupList to delete it, and the header
// only declares that class.
CInstGuiPopupList::~CInstGuiPopupList() = default;

void CInstGuiPopupList::Initialise()
{
    ParseItems(NewTriggerId());
}

void CInstGuiPopupList::ParseItems(int id)
{
    CStringVector items;
    SplitString(GetInput(inItems)->GetString(id), items, CString(","), true, true);
    // Copied before the move below hands the strings to the list window.
    m_items = items;
    m_list->SetItems(std::move(items));
    // A text still among the items stays current even if its row changed. With B current, the
    // items A,B,C keep B, while X,Y make X current; an empty list clears the text.
    if (std::find(m_items.begin(), m_items.end(), m_text) == m_items.end())
        m_text = m_items.empty() ? CString() : m_items.front();
}

void CInstGuiPopupList::L2R_TriggerId(int id, short index)
{
    if (index == inItems) {
        ParseItems(id);
    } else if (index == inSelect && GetInput(inSelect)->GetLinkCount() > 0) {
        const int i = GetInput(inSelect)->GetInt(id);
        // An index outside the list leaves the selection as it is. Selecting through this input
        // triggers no output.
        if (i >= 0 && i < static_cast<int>(m_items.size())) {
            m_list->SetSelected(i);
            m_text = m_items[i];
        }
    }
}

CString CInstGuiPopupList::R2L_GetString(int /*id*/, short index)
{
    return index == outText ? m_text : CString();
}

int CInstGuiPopupList::R2L_GetInt(int /*id*/, short index)
{
    if (index != outIndex)
        return 0;
    // The first equal item counts, so with the items A,B,A a selection of row 2 reads back as
    // index 0.
    const auto it = std::find(m_items.begin(), m_items.end(), m_text);
    return it == m_items.end() ? 0 : static_cast<int>(it - m_items.begin());
}

void CInstGuiPopupList::L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short /*index*/,
                                 const RectF* update)
{
    const RectF* area = GetInput(inArea)->GetArea(id);
    if (!area)
        return;
    const RectF box = gui::TextRect(*area, zoom, x, y);
    Gdiplus::Font* linked = GetInput(inFont)->GetFont(id, 1.0f);
    // Only the face and style come from the linked font; the size follows the box. At zoom 8 a box
    // 20 high gives 20 - 4 + 1 = 17.
    std::unique_ptr<Gdiplus::Font> font(
        CreateGdiplusFont(gui::FaceOf(linked), box.Height - zoom / 2 + zoom / 8, gui::StyleOf(linked)));
    const Gdiplus::Color* colour = GetInput(inTextColour)->GetColor(id);
    Gdiplus::SolidBrush brush(colour ? *colour : Gdiplus::Color(0xFF000000));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    const std::u16string text = Cp1252ToUtf16(m_text);
    g.DrawString(reinterpret_cast<const WCHAR*>(text.c_str()), static_cast<Gdiplus::INT>(text.size()), font.get(), box,
                 &format, &brush);
    GetOutput(outView)->Draw(id, g, x, y, zoom, update);
}

CHitRecord* CInstGuiPopupList::L2R_GetMousePositionInfo(int id, const PointF& point, short /*index*/)
{
    // Components behind the view output are asked first, so they take precedence over the list box
    // where they overlap.
    if (CHitRecord* below = GetOutput(outView)->GetMousePositionInfo(id, point))
        return below;
    const RectF* area = GetInput(inArea)->GetArea(id);
    if (!area || !area->Contains(point))
        return nullptr;
    m_hover.m_cursor = 0;
    return &m_hover;
}

void CInstGuiPopupList::L2R_MouseEvent(int id, CViewMouseEvent& event, short /*index*/)
{
    CSynth* synth = SynthOf(GetEngine());
    // While some component holds the mouse, a press belongs to it and is only passed on.
    if (event.m_kind == CViewMouseEvent::leftPressed && !(synth && synth->GetCapturingComponent())) {
        const RectF* area = GetInput(inArea)->GetArea(id);
        if (area && area->Contains(event.m_point)) {
            event.m_handled = true;
            OpenList(id);
            GetInput(inView)->SetCapture(id);
            return;
        }
    }
    GetOutput(outView)->MouseEvent(id, event);
}

void CInstGuiPopupList::OpenList(int id)
{
    const RectF* area = GetInput(inArea)->GetArea(id);
    // An existing window handle means that the list is already open, so a second press does not
    // open it again.
    if (!SynthOf(GetEngine()) || !area || m_list->GetSafeHwnd())
        return;
    CWndArea* place = GetInput(inView)->GetWndArea(id, *area, 1.0f);
    if (!place || !place->GetWindow())
        return;
    Gdiplus::Font* font = GetInput(inFont)->GetFont(id, 1.0f);
    m_list->SetColors(gui::InputColorRef(*this, inTextColour, id, 0),
                      gui::InputColorRef(*this, inBackColour, id, 0xFFFFFF));
    m_list->SetMaxRows(GetInput(inRows)->GetLinkCount() > 0 ? std::max(GetInput(inRows)->GetInt(id), 1) : kDefaultRows);
    const RectF r = place->GetRect();
    // Adding 0.5 before the cast rounds the vertical edges, which then move in by one pixel. A
    // place at Y 20.6 with height 18 gives top 22 and bottom 38.
    const RECT anchor{static_cast<LONG>(r.X), static_cast<LONG>(r.Y + 0.5f) + 1, static_cast<LONG>(r.X + r.Width) + 1,
                      static_cast<LONG>(r.Y + r.Height + 0.5f) - 1};
    m_list->SelectText(m_text);
    m_list->Open(place->GetWindow(), anchor, gui::FaceOf(font), gui::StyleOf(font));
}

void CInstGuiPopupList::OnItemChosen()
{
    // Stored first, since both triggers below make receivers pull the text or the index.
    m_text = m_list->GetSelectedText();
    GetOutput(outText)->Trigger(NewTriggerId());
    GetOutput(outIndex)->Trigger(NewTriggerId());
    if (CSynth* synth = SynthOf(GetEngine())) {
        if (ISchematicView* view = synth->GetSchematicView())
            view->RefreshPanelHost(true);
        synth->InvalidateView();
    }
}

void CInstGuiPopupList::LoadData(CArchive& ar, WORD /*version*/)
{
    // Only the text is saved; the items come from the input, and ParseItems checks the text
    // against them.
    ar >> m_text;
}

void CInstGuiPopupList::SaveData(CArchive& ar)
{
    ar << m_text;
}
