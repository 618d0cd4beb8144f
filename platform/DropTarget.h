#pragma once

// Drag and drop from other programs onto a window of ours. A window that
// wants what is dragged over it registers a drop target; the display's back
// end hands every step of a drag over that window to it: enter, the moves
// over it, the drop, and the leave (also when the drag ends elsewhere or is
// cancelled). What is dragged is a data object: file names, text and a
// picture, each there or not. Windows without a target still hear file drags
// as WM_FILEDRAG (platform/FileDrops.h).
//
// Threads: the window layer's thread.

#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/Handles.h"
#include "platform/WinTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using DROPEFFECT = DWORD;
inline constexpr DROPEFFECT DROPEFFECT_NONE = 0;
inline constexpr DROPEFFECT DROPEFFECT_COPY = 1;

// The formats a drag may offer.
inline constexpr UINT CF_TEXT = 1;   // CP1252 text in a block that may run on past its end (a zero byte)
inline constexpr UINT CF_BITMAP = 2; // a picture
inline constexpr UINT CF_HDROP = 15; // file names

// What is dragged. Each part is offered or not; the text and the picture
// are fetched from the other program when first asked for (a drag over the
// window only looks at what is offered), then kept.
class COleDataObject {
public:
    // Fetches the text block or the picture's file bytes; nullopt when the
    // other program does not deliver them.
    using Fetch = std::function<std::optional<std::string>()>;

    COleDataObject() = default;
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    void SetFiles(std::vector<CString> files);
    void SetText(std::string block);
    void SetTextSource(Fetch fetch);
    // The picture as the bytes of an image file (PNG).
    void SetPicture(std::string bytes);
    void SetPictureSource(Fetch fetch);

    bool IsDataAvailable(UINT format) const;
    // The file names; empty without CF_HDROP.
    const std::vector<CString>& GetFiles() const { return m_files; }
    // The whole text block (it may hold zero bytes); empty without CF_TEXT.
    const std::string& GetTextBlock();
    // The picture's file bytes; empty without CF_BITMAP.
    const std::string& GetPictureBytes();

private:
    struct Part {
        bool offered = false;
        std::string bytes;
        Fetch fetch; // empty once fetched
    };
    static const std::string& Take(Part& part);

    bool m_hasFiles = false;
    std::vector<CString> m_files;
    Part m_text;
    Part m_picture;
};

// The receiving side. Point: the pointer in the window's client
// coordinates; key state: the MK_ bits of the buttons and modifiers held.
class COleDropTarget {
public:
    COleDropTarget() = default;
    virtual ~COleDropTarget();
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    // The window's drags come here from now on, until Revoke or until the
    // window is destroyed; false for no window.
    bool Register(HWND window);
    void Revoke();
    HWND GetWindow() const { return m_window; }

    virtual DROPEFFECT OnDragEnter(HWND window, COleDataObject* data, DWORD keyState, CPoint point) = 0;
    virtual DROPEFFECT OnDragOver(HWND window, COleDataObject* data, DWORD keyState, CPoint point) = 0;
    // True when the drop was taken.
    virtual bool OnDrop(HWND window, COleDataObject* data, DROPEFFECT effect, CPoint point) = 0;
    virtual void OnDragLeave(HWND window) = 0;

private:
    HWND m_window = nullptr;
};

namespace qm {

// The target registered for the window; null for none.
COleDropTarget* FindDropTarget(HWND window);

} // namespace qm
