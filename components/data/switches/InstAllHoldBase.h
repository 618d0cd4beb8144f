#pragma once

// CInstAllHoldBase: the type-adaptive components whose output offers one
// held value (the latching switch, the sample-and-hold switch and the
// select). Every pull first lets the class bring its value up to date
// (Refresh), then answers with the held value when it is of the pull's type
// and the output has that type, else with 0, false, null or the empty
// string. Pens and fonts are handed out as new objects at the caller's
// scale; the component owns the last one of each it handed out.

#include "components/data/switches/HeldValue.h"
#include "model/InstAllBase.h"

#include <memory>

class CInstAllHoldBase : public CInstAllBase {
public:
    CInstAllHoldBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstAllHoldBase() override;

    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    RectF* R2L_GetArea(int id, short index) override;
    Gdiplus::StringFormat* R2L_GetStringFormat(int id, short index) override;
    Gdiplus::Color* R2L_GetColor(int id, short index) override;
    Gdiplus::Pen* R2L_GetPen(int id, float scale, short index) override;
    Gdiplus::Font* R2L_GetFont(int id, float scale, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;

    const CHeldValue& GetHeldValue() const { return m_held; }
    // Leaves no held value (FreeHeldValue).
    void FreeHeldValue() { m_held.Free(); }

protected:
    // Called by every pull of a held kind before it answers.
    virtual void Refresh(int /*id*/) {}
    // The input's value, pulled with the id by the input's connector type.
    void CaptureInput(short input, int id, bool drawingKinds, bool copyFormat);

    CHeldValue m_held;

private:
    // Refreshes, then whether output index has the type and the held value
    // is of the kind.
    bool Answers(int id, short index, int type, CHeldValue::Kind kind);

    std::unique_ptr<Gdiplus::Pen> m_lastPen;
    std::unique_ptr<Gdiplus::Font> m_lastFont;
};
