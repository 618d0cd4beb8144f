#pragma once

// The Measurement Computing DAQ components: CInstMCDAQ1208FS (type 1025),
// CInstMCDAQ1608FS (1031) and CInstMCDAQUSBTEMP (1073). Each owns one board
// object (McDaqBoard.h) addressed by the board number on input 0,
// configures it from the text of input 1 when input 2 fires and once after
// loading, polls it every 10 ms tick and fires each output whose value
// changed. Output 0 shows the library's last error as a status text ("OK",
// "NOBOARD", "ERROR (n)"), one tick behind the poll that left it.
//
// Digital bit b has the input pin (first digital input + b) and the output
// pin 9 + b; analog channel c the output 1 + c. The pin that a bit's
// direction, or a channel the mode does not read, leaves idle turns grey.
//
// Threads: ticks, Initialise and drawing on the GUI thread; triggers and
// pulls on the thread that delivers them. Saves nothing beyond its record.

#include "components/hardware/InstIOComponentBases.h"
#include "components/hardware/mcc/McDaqBoard.h"

#include <span>

class CDeviceLineMarks;

class CInstMCDAQ : public CInstIOComponentTickerBase {
public:
    void Initialise() override;
    bool IsInputActive(int index) override;
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;
    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void OnTick() override;

    virtual void ApplyConfig(const CString& text) = 0;
    virtual CMCDAQBoard& Board() = 0;

    static CString StatusText(int code);

    // What DrawAt draws over the body (DeviceLineMarks.h), in rows from the
    // row of output 1 on: on the USB-1208FS a box over each idle pin (the
    // odd channels' outputs in differential mode; for each bit, the pin its
    // port's direction leaves idle), and on every board its terminal
    // numbers.
    void DrawLineMarks(Gdiplus::Graphics& g, const PointF& position, float zoom);

protected:
    // The pins that differ between the boards; -1: none.
    struct Layout {
        int digitalBits;
        int firstDigitalInput;
        int counterOutput;
        int counterResetInput;
        int firstAnalogOutputInput;
    };

    CInstMCDAQ(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, const Layout& layout);

    // The board's terminal numbers and the mark row of the first.
    struct Terminals {
        std::span<const int> numbers;
        int firstRow;
    };
    virtual Terminals GetTerminals() const = 0;
    virtual void DrawIdlePins(CDeviceLineMarks& /*marks*/) {}

    // Whether a poll compares the bit's state: the boards with a direction
    // per bit compare only their input bits.
    virtual bool ComparesBit(int /*bit*/) const { return true; }
    // Retypes the bit's pins for its direction; the eight bits of the
    // auxiliary port at once, then the view is redrawn.
    void RetypeBit(int bit, bool input);
    void RetypeAuxBits(const CMCDAQBoard::Directions& inputs);

private:
    void PollBoard();

    Layout m_layout;
    int m_status = 0;
    std::array<bool, 16> m_lastDigital{};
    std::array<float, 8> m_lastAnalog{};
    unsigned int m_lastCounter = 0;
};

class CInstMCDAQ1208FS final : public CInstMCDAQ {
public:
    static constexpr short kTypeId = 1025;

    CInstMCDAQ1208FS(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "USB-1208FS"; }
    CString GetDescription() override { return "Analog and digital I/O and a counter on a USB-1208FS board"; }
    void ApplyConfig(const CString& text) override;
    CMCDAQBoard& Board() override { return m_board; }
    CMCDAQBoard1208FS& GetBoard() { return m_board; }

private:
    Terminals GetTerminals() const override;
    void DrawIdlePins(CDeviceLineMarks& marks) override;

    CMCDAQBoard1208FS m_board;
};

class CInstMCDAQ1608FS final : public CInstMCDAQ {
public:
    static constexpr short kTypeId = 1031;

    CInstMCDAQ1608FS(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "USB-1608FS"; }
    CString GetDescription() override { return "Analog inputs, digital I/O and a counter on a USB-1608FS board"; }
    void ApplyConfig(const CString& text) override;
    CMCDAQBoard& Board() override { return m_board; }
    CMCDAQBoard1608FS& GetBoard() { return m_board; }

private:
    bool ComparesBit(int bit) const override { return m_board.GetDirections()[static_cast<std::size_t>(bit)]; }
    Terminals GetTerminals() const override;

    CMCDAQBoard1608FS m_board;
};

class CInstMCDAQUSBTEMP final : public CInstMCDAQ {
public:
    static constexpr short kTypeId = 1073;

    CInstMCDAQUSBTEMP(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "USB-TEMP"; }
    CString GetDescription() override { return "Temperature or voltage inputs and digital I/O on a USB-TEMP board"; }
    void ApplyConfig(const CString& text) override;
    CMCDAQBoard& Board() override { return m_board; }
    CMCDAQBoardUSBTEMP& GetBoard() { return m_board; }

private:
    bool ComparesBit(int bit) const override { return m_board.GetDirections()[static_cast<std::size_t>(bit)]; }
    Terminals GetTerminals() const override;

    CMCDAQBoardUSBTEMP m_board;
};
