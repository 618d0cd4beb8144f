#pragma once

// The bitmap file component (105): an image loaded from a file, pasted
// from the clipboard or handed over by its property panel, kept as an entry
// of the schematic's shared bitmap table (the engine's, or the process-wide
// one without an engine), so that components showing the same picture
// share it and the schematic stores it once. It saves the entry's index,
// or the image itself while table references are off (a module being
// copied or written to a module file). Linking never loads, pastes or
// clears.
//
// Out of its module the component holds no reference: it remembers the
// entry's index and takes the entry again when it comes back.
//
// GUI thread only.

#include "model/InstProperty.h"

#include <memory>
#include <vector>

class CBitmapEntry;
class CBitmapTable;

class CInstBitmapFile : public CInstProperty {
public:
    static constexpr short kTypeId = 105;
    static constexpr int kPanelResource = 4009;
    // From this file version on a record starts with the property header,
    // and from the other on it may hold a table index.
    static constexpr WORD kPropertyHeaderVersion = 160;
    static constexpr WORD kTableIndexVersion = 79;

    CInstBitmapFile(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstBitmapFile() override;

    void L2R_TriggerId(int id, short index) override;
    bool IsInputActive(int index) override;
    Gdiplus::Bitmap* R2L_GetBitmap(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    void OnPropertyChanged(int id, int index) override;
    void CreatePropertyGui() override;
    void DetachLinks() override;
    void AttachLinks() override;
    void OnRemoved() override;
    void OnInserted() override;
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;

    CBitmapEntry* GetEntry() const { return m_entry; }
    // The picture of an image file, or of an image file's bytes, in place of
    // the one shown; false, the old picture kept, when they hold no image.
    bool LoadFile(const CString& path);
    bool SetFromImageBytes(std::vector<BYTE> bytes);
    // Why the last load from the file input gave no picture ("Bitmap File:
    // "PATH" cannot be opened" or "... is no picture that can be decoded",
    // also written to the debug output); empty after a load that gave one.
    const CString& GetErrorText() const { return m_errorText; }

private:
    // Takes an entry with a picture; one without is dropped.
    bool TakeEntry(std::unique_ptr<CBitmapEntry> entry);
    CBitmapTable& Table();
    void ReleaseEntry();
    void Forget();
    void TakeRemembered();
    void TriggerOutputs();
    void NoteLoadError(const CString& path);

    CBitmapEntry* m_entry = nullptr; // a reference into Table()
    int m_rememberedIndex = -1;      // the entry's index while out of the module
    CString m_errorText;
};
