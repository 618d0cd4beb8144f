#pragma once

// The makers of pens (214), fonts (215) and string formats (216): each
// keeps a description built from its inputs, its property panel or its
// saved record, and hands out drawing objects made from it. Pens and
// fonts are made anew at the scale of each pull (widths and sizes kept in
// grid units); the last one handed out stays valid until the next pull.
// The string format is made when the settings change and is null until
// then. GUI thread only.

#include "drawing/FontPenDesc.h"
#include "model/InstProperty.h"

#include <memory>

// The three makers' shared reactions: a rebuild from the inputs on any
// trigger (then the open panel is told), and records older than file
// version 159 that hold nothing, after which the inputs rebuild it.
class CInstDrawingProperty : public CInstProperty {
public:
    static constexpr WORD kFirstRecordVersion = 159;

    CInstDrawingProperty(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, int panelResource);
    void L2R_TriggerId(int id, short index) override;
    void Initialise() override;
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void CreatePropertyGui() override;

protected:
    virtual void Rebuild(int id) = 0;
    virtual void LoadRecord(CArchive& ar) = 0;
    virtual void SaveRecord(CArchive& ar) = 0;
    // The id output 0 is triggered with after a rebuild.
    virtual int OutputId(int id) { return id; }

private:
    int m_panelResource;
    bool m_needsRebuild = false;
};

class CInstPen : public CInstDrawingProperty {
public:
    CInstPen(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    Gdiplus::Pen* R2L_GetPen(int id, float scale, short index) override;
    void OnPropertyChanged(int id, int index) override;

    const CPenDesc& GetDesc() const { return m_desc; }
    // The dash style a text names: "1" or "dash" ... "4" or "dashdotdot",
    // any letter case; anything else is solid.
    static int DashStyleOf(const CString& text);

private:
    void Rebuild(int id) override;
    void LoadRecord(CArchive& ar) override;
    void SaveRecord(CArchive& ar) override;

    CPenDesc m_desc{0.2f, 0xFF000000, 0};
    std::unique_ptr<Gdiplus::Pen> m_pen;
};

class CInstFont : public CInstDrawingProperty {
public:
    CInstFont(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    Gdiplus::Font* R2L_GetFont(int id, float scale, short index) override;
    void OnPropertyChanged(int id, int index) override;

    const CFontDesc& GetDesc() const { return m_desc; }
    // Style bits from a text: a number other than 0 as it stands, else the
    // sum of bold 1, italic 2, underline 4 and strike 8 found anywhere in it.
    static int StyleOf(const CString& text);

private:
    void Rebuild(int id) override;
    void LoadRecord(CArchive& ar) override;
    void SaveRecord(CArchive& ar) override;
    int OutputId(int id) override;

    CFontDesc m_desc;
    std::unique_ptr<Gdiplus::Font> m_font;
};

class CInstStringFormat : public CInstDrawingProperty {
public:
    CInstStringFormat(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    Gdiplus::StringFormat* R2L_GetStringFormat(int id, short index) override;
    void OnPropertyChanged(int id, int index) override;

    // The settings the keyword texts give (a number other than 0 as it stands).
    static int FlagsOf(const CString& text);
    static int AlignmentOf(const CString& text);
    static int LineAlignmentOf(const CString& text);

private:
    void Rebuild(int id) override;
    void LoadRecord(CArchive& ar) override;
    void SaveRecord(CArchive& ar) override;
    void Make(int flags, int alignment, int lineAlignment);

    std::unique_ptr<Gdiplus::StringFormat> m_format;
};
