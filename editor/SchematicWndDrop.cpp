// Drops from other programs onto the schematic window. A file drag over a
// component goes to it as view mouse events (kinds 11 to 13) and it says
// whether it takes the files; what no component takes is, while editing,
// inserted into the shown module: module files become modules, text files
// and plain text text components, pictures "Bitmap" modules.
//
// A drop inserts nothing of a file that is larger than kDropFileLimit, and
// nothing at all when it holds more than kDropCountLimit files; files that
// should have been inserted and were not (unreadable, or not what their
// names say) are named in one message after the drop.

#include "editor/SchematicDropTarget.h"
#include "editor/SchematicWnd.h"
#include "editor/actions/WirelessUpkeep.h"
#include "editor/library/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "components/gui/InstBitmapFile.h"
#include "components/gui/InstMultiLineEdit.h"
#include "engine/FileUtils.h"
#include "engine/Folders.h"
#include "engine/Synth.h"
#include "model/BitmapTable.h"
#include "model/InstCustom.h"
#include "model/ModelEngine.h"
#include "model/ViewMouseEvent.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"

#include <cstring>
#include <filesystem>
#include <system_error>

using Gdiplus::PointF;

namespace {

// The size of a dropped text component in grid units.
constexpr float kTextWidth = 70.0f;
constexpr float kTextHeight = 30.0f;

// The file's size in bytes; -1 when it cannot be read.
long long FileSize(const CString& path)
{
    // The error_code overload reports a missing or unreadable file through error instead of
    // throwing, so a bad path in a drop becomes the -1 that InsertDroppedFile tests for.
    std::error_code error;
    const auto size = std::filesystem::file_size(Cp1252ToUtf8(path), error);
    return error ? -1 : static_cast<long long>(size);
}

CString LowerExtension(const CString& path)
{
    CString name = GetPathFileName(path);
    CString extension = CutFileExtension(name);
    return extension.MakeLower();
}

bool IsPictureExtension(const CString& extension)
{
    for (const char* known : {".bmp", ".gif", ".png", ".jpg", ".jpeg"})
        if (extension == known)
            return true;
    return false;
}

} // namespace

void CSchematicWnd::RegisterDropTarget()
{
    if (!m_dropTarget)
        m_dropTarget = std::make_unique<CSchematicDropTarget>(this);
    m_dropTarget->Register(m_hWnd);
}

void CSchematicWnd::RevokeDropTarget()
{
    if (m_dropTarget)
        m_dropTarget->Revoke();
    m_dropAccepted = false;
    m_dropComponent = CModuleRef();
    m_dropFiles.clear();
}

bool CSchematicWnd::OnDropEnter(COleDataObject* data, CPoint point)
{
    // The file list is read once per drag and passed with every later mouse event; OnDropOver and
    // OnDrop do not refresh it. Without CF_HDROP it is emptied, so names from an earlier drag
    // cannot remain.
    m_dropFiles = data && data->IsDataAvailable(CF_HDROP) ? data->GetFiles() : std::vector<CString>();
    return OnDropOver(data, point);
}

bool CSchematicWnd::OnDropOver(COleDataObject* data, CPoint point)
{
    CViewLock lock(m_model.GetSynth());
    TrackDropComponent(data, ToSchematic(point));
    if (m_dropAccepted)
        return true;
    if (!m_editing || !data)
        return false;
    // Only the formats are looked at here. Files with an unsupported extension are therefore
    // accepted during the drag and first sorted out by InsertDroppedFile.
    return data->IsDataAvailable(CF_HDROP) || data->IsDataAvailable(CF_TEXT) || data->IsDataAvailable(CF_BITMAP);
}

void CSchematicWnd::OnDropLeave()
{
    // A leave carries no position, so the event uses the last point TrackDropComponent stored. It
    // must go out before the fields below are cleared, since it needs the component and the file
    // list.
    if (m_dropAccepted) {
        CViewLock lock(m_model.GetSynth());
        m_dropComponent.SendMouseEvent(CViewMouseEvent::fileDragLeft, m_dropPoint, m_model.GetZoom(), 0.0f,
                                       m_dropFiles);
    }
    m_dropAccepted = false;
    m_dropComponent = CModuleRef();
    m_dropFiles.clear();
}

bool CSchematicWnd::OnDrop(COleDataObject* data, CPoint point)
{
    const PointF p = ToSchematic(point);
    // Kept outside the block below, which ends the view lock before OnDropLeave takes its own and
    // before InsertDroppedData, which can wait in a message box.
    bool handled = false;
    {
        CViewLock lock(m_model.GetSynth());
        TrackDropComponent(data, p);
        if (m_dropAccepted)
            handled =
                m_dropComponent.SendMouseEvent(CViewMouseEvent::filesDropped, p, m_model.GetZoom(), 0.0f, m_dropFiles);
    }
    // Once a component has accepted, its answer to filesDropped is final: false is returned as it
    // is and the files are not inserted into the module instead.
    if (m_dropAccepted) {
        OnDropLeave(); // the component hears the drag leave too
        return handled;
    }
    if (!m_editing || !data
        || !(data->IsDataAvailable(CF_HDROP) || data->IsDataAvailable(CF_TEXT) || data->IsDataAvailable(CF_BITMAP)))
        return false;
    return InsertDroppedData(data, p);
}

// Keeps m_dropComponent as the component last asked and m_dropAccepted as its latest answer.
// Callers hold the view lock, because events are sent from here.
void CSchematicWnd::TrackDropComponent(COleDataObject* data, const PointF& p)
{
    m_dropPoint = p;
    const float zoom = m_model.GetZoom();
    const bool childOpen = m_connectorPalette || m_labelEdit.GetSafeHwnd();
    // No component may take the drag while the connector palette or label editor is open, a mouse
    // gesture runs, or the data holds no files. One that had accepted hears the leave before it is
    // forgotten.
    if (childOpen || m_mouseMode != kMouseIdle || !data || !data->IsDataAvailable(CF_HDROP)) {
        if (m_dropAccepted)
            m_dropComponent.SendMouseEvent(CViewMouseEvent::fileDragLeft, p, zoom, 0.0f, m_dropFiles);
        m_dropAccepted = false;
        m_dropComponent = CModuleRef();
        return;
    }
    // Over empty background an earlier acceptance remains, so a drop just beside an accepting
    // component still goes to it.
    CModuleRef under = m_model.HitTestComponent(p);
    if (under.IsEmpty())
        return; // the component before and its answer stay
    // The old component must hear its leave before m_dropComponent is replaced. One that refused
    // gets none.
    if (under.GetComponent() != m_dropComponent.GetComponent()) {
        if (m_dropAccepted)
            m_dropComponent.SendMouseEvent(CViewMouseEvent::fileDragLeft, p, zoom, 0.0f, m_dropFiles);
        m_dropComponent = under;
    }
    m_dropAccepted = m_dropComponent.SendMouseEvent(CViewMouseEvent::filesDraggedOver, p, zoom, 0.0f, m_dropFiles);
}

// Tries files, then text, then a picture, and the first format present decides the result; only an
// empty text lets the picture be tried as well.
bool CSchematicWnd::InsertDroppedData(COleDataObject* data, const PointF& p)
{
    if (data->IsDataAvailable(CF_HDROP)) {
        const std::vector<CString>& files = data->GetFiles();
        if (files.size() > kDropCountLimit) {
            CString text;
            text.Format("%u files were dropped at once. No more than %u files can be inserted in one drop.",
                        static_cast<unsigned>(files.size()), static_cast<unsigned>(kDropCountLimit));
            AfxMessageBox(text, MB_OK | MB_ICONWARNING);
            return false;
        }
        bool inserted = false;
        std::vector<CString> failed;
        // InsertDroppedFile stands left of the || so it runs for every file; the other way round
        // the first success would skip the rest.
        for (const CString& path : files)
            inserted = InsertDroppedFile(path, p, failed) || inserted;
        if (!failed.empty()) {
            CString text = "These files could not be inserted:";
            for (const CString& path : failed)
                text += "\n" + path;
            AfxMessageBox(text, MB_OK | MB_ICONWARNING);
        }
        return inserted;
    }
    if (data->IsDataAvailable(CF_TEXT)) {
        // The text ends at the block's first zero byte.
        const std::string& block = data->GetTextBlock();
        // strnlen stops at the block's size, so text without a zero byte is taken whole. A block
        // of a, b, zero, c gives length 2.
        const std::size_t length = strnlen(block.c_str(), block.size());
        if (static_cast<long long>(length) > kDropFileLimit) {
            AfxMessageBox("The dropped text is too large to be inserted.", MB_OK | MB_ICONWARNING);
            return false;
        }
        const CString text(block.c_str(), static_cast<int>(length));
        if (!text.IsEmpty())
            return InsertDroppedText(text, p);
    }
    if (data->IsDataAvailable(CF_BITMAP)) {
        const std::string& bytes = data->GetPictureBytes();
        // The size tests come first in the chain, so empty or oversized data never creates a
        // module that would have to be removed.
        const bool inserted = !bytes.empty() && static_cast<long long>(bytes.size()) <= kDropFileLimit
                              && InsertBitmapModule(p, [&](CInstBitmapFile& bitmap) {
                                     return bitmap.SetFromImageBytes(std::vector<BYTE>(bytes.begin(), bytes.end()));
                                 });
        if (!inserted)
            AfxMessageBox("The dropped picture could not be inserted.", MB_OK | MB_ICONWARNING);
        return inserted;
    }
    return false;
}

// Returns whether path was inserted. An extension that is not supported returns false without
// entering failed, so the message after the drop does not name it; every later failure does enter
// it.
bool CSchematicWnd::InsertDroppedFile(const CString& path, const PointF& p, std::vector<CString>& failed)
{
    const CString extension = LowerExtension(path);
    const bool moduleFile = extension == ".hom" || extension == ".rmo";
    const bool textFile = extension == ".txt";
    const bool picture = IsPictureExtension(extension);
    if (!moduleFile && !textFile && !picture)
        return false;
    const long long size = FileSize(path);
    if (size < 0 || size > kDropFileLimit) {
        failed.push_back(path);
        return false;
    }
    bool inserted = false;
    if (moduleFile) {
        CModule module;
        WORD version = 0;
        if (module.LoadFromFile(path, false, version)) {
            CModuleRef placed = m_model.CreateModuleFromFile(p, &module);
            if (!placed.IsEmpty()) {
                InitialiseQuietly(placed);
                CommitPlacedItems({placed});
                inserted = true;
            }
        }
    } else if (textFile) {
        CString text;
        // Reading comes first, so an unreadable file leaves no empty text component behind.
        inserted = ReadTextFile(path, text) && InsertDroppedText(text, p);
    } else {
        inserted = InsertBitmapModule(p, [&](CInstBitmapFile& bitmap) { return bitmap.LoadFile(path); });
    }
    if (!inserted)
        failed.push_back(path);
    return inserted;
}

bool CSchematicWnd::InsertDroppedText(const CString& text, const PointF& p)
{
    CModuleRef placed = m_model.CreateComponentAt(p, CInstMultiLineEdit::kTypeId);
    auto* edit = dynamic_cast<CInstMultiLineEdit*>(placed.GetComponent());
    if (!edit) {
        if (!placed.IsEmpty())
            m_model.RemoveComponents({placed});
        return false;
    }
    InitialiseQuietly(placed);
    edit->SetText(text, edit->NewTriggerId());
    edit->Resize(kTextWidth, kTextHeight);
    CommitPlacedItems({placed});
    return true;
}

// The caller's load fills the picture from a file or from bytes; creation, fitting and undoing are
// shared. load runs after InitialiseQuietly and at most once.
bool CSchematicWnd::InsertBitmapModule(const PointF& p, const std::function<bool(CInstBitmapFile&)>& load)
{
    const CGOToolboxItem* item = m_toolbox ? m_toolbox->FindSystemModuleByName("Bitmap") : nullptr;
    if (!item)
        return false;
    // A copy taken before the module is created, since the failure path below restores this
    // selection.
    const std::vector<CModuleRef> selection = m_model.GetSelection();
    CModuleRef placed = m_model.CreateFromToolboxItem(p, item);
    auto* module = dynamic_cast<CInstCustom*>(placed.GetComponent());
    if (!module) {
        if (!placed.IsEmpty())
            m_model.RemoveComponents({placed});
        return false;
    }
    InitialiseQuietly(placed);
    auto* bitmap = dynamic_cast<CInstBitmapFile*>(module->FindComponentByType(CInstBitmapFile::kTypeId));
    // The order matters: load must succeed before FitDroppedImage can read the picture's size.
    if (!bitmap || !load(*bitmap) || !FitDroppedImage(placed, *bitmap)) {
        // Taken out again; the selection is as it was.
        m_model.RemoveComponents({placed});
        m_model.AddToSelection(selection, false);
        return false;
    }
    CommitPlacedItems({placed});
    return true;
}

bool CSchematicWnd::FitDroppedImage(const CModuleRef& module, const CInstBitmapFile& bitmap)
{
    // The size tests also keep the ratio below from dividing by zero.
    const CBitmapEntry* image = bitmap.GetEntry();
    if (!image || !image->GetDrawingBitmap() || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return false;
    // Grid units at 8 pixels a unit, at most 64 wide and 43 high.
    float w = image->GetWidth() * 0.125f;
    float h = image->GetHeight() * 0.125f;
    // The ratio is kept through both limits. 1024 x 512 pixels give 128 x 64 units, then 64 x 32.
    // 400 x 800 pixels give 50 x 100 units, then 21.5 x 43.
    const float ratio = w / h;
    if (w > 64.0f) {
        h = 64.0f / ratio;
        w = 64.0f;
    }
    if (h > 43.0f) {
        w = ratio * 43.0f;
        h = 43.0f;
    }
    auto* custom = dynamic_cast<CInstCustom*>(module.GetComponent());
    if (!custom)
        return false;
    // The module is 6 units wider and 2 higher than the picture, so the largest result is 70 x 45.
    custom->SetSize(w + 6.0f, h + 2.0f);
    return true;
}
