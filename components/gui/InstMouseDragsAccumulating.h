#pragma once

// The accumulating drags (110 horizontal, 108 vertical, 111 both): a press
// starts a drag whose value moves by the distance dragged times the
// sensitivity from the value at the press, clamped to a range, the way a
// knob or a fader is dragged. The value can be set through an input and is
// saved with the schematic. Cursor mode 0 leaves the cursor alone, 1 hides
// it and puts it back at the press point whenever it nears the edge of the
// monitor's work area (so a drag never runs out of screen) and at the end,
// any other value hides it while dragging. GUI thread only.
//
// Pins, for n axes (1 or 2): input 0 the mouse; per axis a, inputs 1 + 4a
// to 4 + 4a minimum, maximum, sensitivity and value; then the cursor mode.
// Outputs 0 to n - 1 the values, then step, changed, end and dragging.

#include "model/Inst.h"
#include "platform/Geometry.h"

class CInstMouseDragAcu : public CInst {
public:
    // A drag cut short by the component's removal gives the mouse and the
    // cursor back.
    ~CInstMouseDragAcu() override;
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    void L2R_TriggerId(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    bool R2L_GetBoolean(int id, short index) override;
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;

protected:
    enum class Axes { X, Y, XY };
    CInstMouseDragAcu(Axes axes, short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

private:
    struct Axis {
        bool vertical = false; // follows y (downwards, as the panel measures it)
        float base = 0.0f;     // the value the current drag adds to
        float current = 0.0f;  // on the value output; saved
        float anchor = 0.0f;   // the pointer coordinate at the press, grid units
        float sensitivity = 0.0f;
        int lastId = -1; // the last run-time id that set the value
    };

    int AxisCount() const { return m_axisCount; }
    static int MinimumInput(int axis) { return 1 + 4 * axis; }
    static int MaximumInput(int axis) { return 2 + 4 * axis; }
    static int SensitivityInput(int axis) { return 3 + 4 * axis; }
    static int ValueInput(int axis) { return 4 + 4 * axis; }
    int CursorModeInput() const { return 1 + 4 * m_axisCount; }
    int StepOutput() const { return m_axisCount; }
    int ChangedOutput() const { return m_axisCount + 1; }
    int EndOutput() const { return m_axisCount + 2; }
    int DraggingOutput() const { return m_axisCount + 3; }

    void Press(int id, CViewMouseEvent& event);
    void Step(CViewMouseEvent& event);
    void End(int id, CViewMouseEvent& event);
    float Clamped(int axis, float value, int id);
    // Whether the cursor lies at the near edge of the work area or within
    // five pixels of the far one, on an axis this component follows.
    bool NearWorkAreaEdge(const POINT& cursor) const;
    void FireValuesAndChanged();

    int m_axisCount;
    Axis m_axes[2];
    POINT m_pressScreen{0, 0}; // the cursor's screen position at the press
    bool m_dragging = false;
    int m_cursorMode = 0;
    RECT m_workArea{0, 0, 0, 0}; // screen pixels, read at each press
};

class CInstMouseDragAcuX : public CInstMouseDragAcu {
public:
    CInstMouseDragAcuX(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstMouseDragAcu(Axes::X, typeId, engine, parent, x, y)
    {}
};

class CInstMouseDragAcuY : public CInstMouseDragAcu {
public:
    CInstMouseDragAcuY(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstMouseDragAcu(Axes::Y, typeId, engine, parent, x, y)
    {}
};

class CInstMouseDragAcuXY : public CInstMouseDragAcu {
public:
    CInstMouseDragAcuXY(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstMouseDragAcu(Axes::XY, typeId, engine, parent, x, y)
    {}
};
