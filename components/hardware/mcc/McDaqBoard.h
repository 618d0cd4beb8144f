#pragma once

// The Measurement Computing USB data-acquisition boards, reached through
// the Universal Library (McUniversalLibrary) by the board number under
// which the library knows them. A board object opens nothing: it keeps the
// last values read (analog inputs in engineering units, digital bits, one
// counter) and the configuration sent (channel mode, input ranges,
// digital directions, temperature scales), and sends a setting only when
// it differs from the one stored.
//
// - CMCDAQBoard1208FS: 8 single-ended or 4 differential channels, 16 bits
//   on ports A and B with a direction per port, counter 1.
// - CMCDAQBoard1608FS: 8 single-ended channels, 8 bits on the auxiliary
//   port with a direction per bit, counter 1.
// - CMCDAQBoardUSBTEMP: 8 temperature channels (4 to 7 may read volts), the
//   auxiliary port's 8 bits as the 1608FS, no counter.
//
// Threads: the owning component's tick and triggers; no lock.

#include <array>

struct McUniversalLibrary;

class CMCDAQBoard {
public:
    using Ranges = std::array<int, 8>;
    using Directions = std::array<bool, 8>;
    static constexpr int kDefaultRange = 1; // +-10 V
    // The last error while the library is missing.
    static constexpr int kNoLibrary = -1;

    virtual void Poll();
    virtual void ReadDigitalInputs() {}
    virtual void ReadAnalogInputs();
    virtual void ReadCounter();
    virtual void WriteDigitalBit(int bit, bool state);

    void WriteAnalog(int channel, int value);
    void SetAnalogConfig(const Ranges& ranges, bool singleEnded);
    bool GetAnalog(int channel, float& value) const;
    bool GetDigital(int bit, bool& state) const;

    // The last values read, whatever the channel mode.
    float AnalogValue(int channel) const { return m_analog[static_cast<std::size_t>(channel)]; }
    bool DigitalState(int bit) const { return m_digital[static_cast<std::size_t>(bit)]; }
    bool IsSingleEnded() const { return m_singleEnded; }
    const Ranges& GetRanges() const { return m_ranges; }

    int boardNumber = 0;
    bool counterResetPending = false;
    unsigned int counterValue = 0;
    int lastError = 0;

protected:
    CMCDAQBoard();
    ~CMCDAQBoard() = default; // a member of its component, never deleted through the base

    // The library, or null after recording kNoLibrary as the last error.
    const McUniversalLibrary* Library();

    std::array<bool, 16> m_digital{};
    std::array<float, 8> m_analog{};
    bool m_singleEnded = true;
    Ranges m_ranges;
};

class CMCDAQBoard1208FS final : public CMCDAQBoard {
public:
    void ReadDigitalInputs() override;
    void WriteDigitalBit(int bit, bool state) override;
    void ConfigurePorts(bool portAInput, bool portBInput, bool singleEnded, const Ranges& ranges);

    bool portAInput = true;
    bool portBInput = true;
};

class CMCDAQBoard1608FS : public CMCDAQBoard {
public:
    CMCDAQBoard1608FS();
    void ReadDigitalInputs() override;
    void ConfigureBits(const Directions& directions, const Ranges& ranges);

    const Directions& GetDirections() const { return m_bitInput; }

protected:
    // Sends the directions that differ from the stored ones.
    void SendDirections(const Directions& directions);

    Directions m_bitInput;
};

class CMCDAQBoardUSBTEMP final : public CMCDAQBoard1608FS {
public:
    using Scales = std::array<int, 8>;

    void ReadAnalogInputs() override;
    void ReadCounter() override {}
    void Configure(const Directions& directions, const Scales& scales, const Ranges& ranges, bool voltageMode);

    const Scales& GetScales() const { return m_scales; }

private:
    Scales m_scales{}; // Celsius
    bool m_voltageMode = false;
};
