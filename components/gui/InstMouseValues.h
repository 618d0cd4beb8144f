#pragma once

// The mouse components that turn the events of a Mouse wire into values
// and triggers: the point of one kind of button event (89, 213, 334, 209,
// 333, 335), the pointer's moves (222), whether the pointer is over an
// area (225 on a View wire, 499 on a Mouse wire) and wheel steps (1111).
// Each trigger carries a fresh run-time id. GUI thread only.

#include "model/Inst.h"

// Answers one event kind: stores the point, triggers outputs 0 (x), 1 (y)
// and 2 in that order and takes the event.
class CInstMouseButton : public CInst {
public:
    CInstMouseButton(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, int kind);
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    float R2L_GetFloat(int id, short index) override;

private:
    int m_kind;
    float m_x = 0.0f, m_y = 0.0f;
};

template <int Kind>
class CInstMouseButtonOf : public CInstMouseButton {
public:
    CInstMouseButtonOf(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstMouseButton(typeId, engine, parent, x, y, Kind)
    {}
};

using CInstMouseLDown = CInstMouseButtonOf<0>;
using CInstMouseLUp = CInstMouseButtonOf<1>;
using CInstMouseLDoubleClick = CInstMouseButtonOf<7>;
using CInstMouseRDown = CInstMouseButtonOf<5>;
using CInstMouseRUp = CInstMouseButtonOf<6>;
using CInstMouseRDoubleClick = CInstMouseButtonOf<8>;

// Plain moves and drags: the point on outputs 0 and 1; never takes.
class CInstMouseMove : public CInst {
public:
    CInstMouseMove(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    float R2L_GetFloat(int id, short index) override;
    int R2L_GetInt(int id, short index) override;

private:
    float m_x = 0.0f, m_y = 0.0f;
};

// Whether the last move lay inside the area of input 1; output 0 is
// triggered when that changes.
class CInstMouseOver : public CInst {
public:
    CInstMouseOver(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    bool R2L_GetBoolean(int id, short index) override;

private:
    bool m_inside = false;
};

// The last wheel movement in notches; takes wheel events.
class CInstMouseWheel : public CInst {
public:
    CInstMouseWheel(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    float R2L_GetFloat(int id, short index) override;
    int R2L_GetInt(int id, short index) override;

private:
    float m_wheel = 0.0f;
};
