#pragma once

// The mouse components that hold the mouse: a capture on request (426), a
// drag from a press to the end of the capture (55) and a follower of drags
// that others captured (102). The engine's capturing component and its
// capture list (CSynth) say who holds the mouse; the window releases every
// listed capture on a left-button release. GUI thread only.

#include "model/Inst.h"
#include "platform/WinTypes.h"

// While captured (a trigger on input 1 until one on input 2), drags reach
// the components behind it as plain moves and the end of the capture as a
// plain release.
class CInstMouseCapture : public CInst {
public:
    CInstMouseCapture(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstMouseCapture() override;
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    int m_lastTriggerId = -1;
    bool m_captured = false;
};

// A press starts a drag that holds the mouse until the capture ends: the
// point on outputs 0 and 1, dragging on output 2, a trigger on output 3 at
// every step. The cursor mode of input 1 (read at the press): 0 leaves the
// cursor alone, 1 hides it and puts it back where the press was, any other
// value hides it and leaves it where the drag ended.
class CInstMouseDrag : public CInst {
public:
    CInstMouseDrag(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    // A drag cut short by the component's removal gives the mouse and the
    // cursor back.
    ~CInstMouseDrag() override;
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    float R2L_GetFloat(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    bool R2L_GetBoolean(int id, short index) override;

private:
    void End();

    POINT m_pressScreen{0, 0};
    float m_x = 0.0f, m_y = 0.0f;
    bool m_dragging = false;
    int m_cursorMode = 0;
};

// Follows drags that another component captured, from a press that no
// component had claimed; asks for a redraw at every step.
class CInstMouseDragAbs : public CInst {
public:
    CInstMouseDragAbs(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    float R2L_GetFloat(int id, short index) override;
    int R2L_GetInt(int id, short index) override;

private:
    bool m_armed = false;
    float m_x = 0.0f, m_y = 0.0f;
};
