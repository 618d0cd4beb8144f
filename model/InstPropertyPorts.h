#pragma once

// The module ports of a property module: they stand in for its ordinary
// input and output ports once the module is attached to its owner. An
// input port at module input n answers with the owner's output n - 1 (input
// 0: the owner's label); a trigger reaching an output port at module output
// n tells the owner that property n changed.

#include "model/InstAllIn.h"
#include "model/InstAllOut.h"

class CPropertyLink;

class CInstAllInProp : public CInstAllIn {
public:
    CInstAllInProp(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, CPropertyLink* link);
    bool IsPropertyPort() override { return true; }
    CPropertyLink* GetPropertyLink() const { return m_link; }

    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    Gdiplus::StringFormat* R2L_GetStringFormat(int id, short index) override;
    Gdiplus::Color* R2L_GetColor(int id, short index) override;
    Gdiplus::Pen* R2L_GetPen(int id, float scale, short index) override;
    Gdiplus::Font* R2L_GetFont(int id, float scale, short index) override;
    Gdiplus::Bitmap* R2L_GetBitmap(int id, short index) override;

private:
    // The owner index this port reads: its module input less one, as 16 bits.
    WORD OwnerIndex() const { return static_cast<WORD>(GetInIndex() - 1); }

    CPropertyLink* m_link; // not owned
};

class CInstAllOutProp : public CInstAllOut {
public:
    CInstAllOutProp(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, CPropertyLink* link);
    bool IsPropertyPort() override { return true; }
    CPropertyLink* GetPropertyLink() const { return m_link; }
    void L2R_TriggerId(int id, short index) override;

private:
    CPropertyLink* m_link; // not owned
};
