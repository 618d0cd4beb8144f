/*
 * Decodes the board data of the sensor modules into output values. When the hub fires the claw,
 * the base calls OnClawData, which ignores data shorter than it needs, stores the decoded fields
 * and fires their outputs. The R2L getters then read the stored fields, and some scale them only
 * at that point. RFID and speak-up fire each time, the others only on a change.
 */
#include "components/hardware/InstGbxSensorModules.h"

#include "components/data/memory/MemPins.h"
#include "components/hardware/InstGrisbox.h"
#include "model/ComponentFactory.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr char kPairTakenText[] =
    "This claw shares its pair with a module that needs the pair to itself.\n\nLink the sensor to the other pair of "
    "claws.";

// Stores value and fires output when it changed.
template <class T>
void Update(CInst& module, T& stored, T value, int output, int id)
{
    if (value == stored)
        return;
    // Stored first, so that a receiver reading the output during the trigger gets the new value.
    stored = value;
    Fire(module, output, id);
}

} // namespace

bool CInstGbxPairSensor::CanAttach(CInstGrisbox& hub, int port)
{
    // The hub refuses a port that is not a claw, and a claw whose partner is reserved unless both
    // sensors are sharable.
    return hub.ReserveClaw(port, m_sharable);
}

void CInstGbxPairSensor::ShowRefusedMessage()
{
    AfxMessageBox(kPairTakenText, MB_OK);
}

// ---- Acceleration: one byte per axis, 128 at rest ----------------------------------------

void CInstGbxAccel::OnClawData(int id)
{
    const CString data = ClawData();
    if (data.GetLength() < 6)
        return;
    // Byte k feeds output k + 1; the raw bytes are kept and scaled on reading.
    for (std::size_t k = 0; k < m_raw.size(); ++k)
        Update(*this, m_raw[k], DataByte(data, static_cast<int>(k)), static_cast<int>(k) + 1, id);
}

float CInstGbxAccel::R2L_GetFloat(int /*id*/, short index)
{
    if (index < 1 || index > 3)
        return 0.0f;
    const int v = m_raw[static_cast<std::size_t>(index - 1)];
    // Two divisors let both ends reach exactly 1: 0 gives -1, 128 gives 0 and 255 gives 127 / 127
    // = 1.
    return static_cast<float>(v - 128) / (v <= 128 ? 128.0f : 127.0f);
}

// ---- Capacitive touch --------------------------------------------------------------------

void CInstGbxCapSense::OnClawData(int id)
{
    const CString data = ClawData();
    if (data.GetLength() < 4)
        return;
    // Data "0320" turns both touch outputs on and gives a value of 32.
    const int bits = DataByte(data, 0);
    Update(*this, m_touch[0], (bits & 1) != 0, 1, id);
    Update(*this, m_touch[1], (bits & 2) != 0, 2, id);
    Update(*this, m_value, DataByte(data, 1), 3, id);
}

// Output 0 is not the attached state here.
bool CInstGbxCapSense::R2L_GetBoolean(int /*id*/, short index)
{
    return (index == 1 || index == 2) && m_touch[static_cast<std::size_t>(index - 1)];
}

int CInstGbxCapSense::R2L_GetInt(int /*id*/, short index)
{
    return index == 3 ? m_value : 0;
}

void CInstGbxCapSense::ResetValues()
{
    m_touch = {};
    m_value = 0;
}

// ---- Rotation: three offset 16-bit fields ------------------------------------------------

void CInstGbxGyro::OnClawData(int id)
{
    const CString data = ClawData();
    if (data.GetLength() < 12)
        return;
    for (std::size_t k = 0; k < m_axes.size(); ++k) {
        // k counts axes but DataWord counts bytes, hence 2 * k. 0x8001 reads 1 and 0xFFFF reads
        // 32767.
        int v = DataWord(data, 2 * static_cast<int>(k)) ^ 0x8000;
        if (v > 32767)
            v -= 65535; // the board's scale: raw 0 reads -32767
        Update(*this, m_axes[k], v, static_cast<int>(k) + 1, id);
    }
}

int CInstGbxGyro::R2L_GetInt(int /*id*/, short index)
{
    return index >= 1 && index <= 3 ? m_axes[static_cast<std::size_t>(index - 1)] : 0;
}

// ---- Proximity ---------------------------------------------------------------------------

void CInstGbxProximity::OnClawData(int id)
{
    const CString data = ClawData();
    // Kept at 0 or above, so that the logarithm in R2L_GetFloat has an argument of at least 1.
    if (data.GetLength() >= 4)
        Update(*this, m_raw, std::max(DataWord(data, 0), 0), 1, id);
}

float CInstGbxProximity::R2L_GetFloat(int /*id*/, short index)
{
    // Raw 0 gives 0, and 99 gives log10(100) * 0.2 = 0.4.
    return index == 1 ? static_cast<float>(std::log10(m_raw + 1.0) * 0.2) : 0.0f;
}

// ---- Infrared temperature: object last, ambient first, in hundredths ---------------------

void CInstGbxTempIR::OnClawData(int id)
{
    const CString data = ClawData();
    if (data.GetLength() < 8)
        return;
    // The cast is needed by the template too: stored and value must both deduce float. A raw 2350
    // gives 23.5.
    Update(*this, m_degrees[0], static_cast<float>(DataWord(data, 2) * 0.01), 1, id);
    Update(*this, m_degrees[1], static_cast<float>(DataWord(data, 0) * 0.01), 2, id);
}

float CInstGbxTempIR::R2L_GetFloat(int /*id*/, short index)
{
    return index == 1 || index == 2 ? m_degrees[static_cast<std::size_t>(index - 1)] : 0.0f;
}

// ---- RFID and speak-up: every read fires -------------------------------------------------

void CInstGbxRFID::OnClawData(int id)
{
    const CString data = ClawData();
    if (data.GetLength() < 8)
        return;
    m_tag = data.Left(8);
    // There is no comparison here, but the hub itself fires the claw for an RFID record only if
    // its digits changed or output links did.
    Fire(*this, 1, id);
}

void CInstGbxSpeakup::OnClawData(int id)
{
    const CString data = ClawData();
    if (data.GetLength() < 4)
        return;
    m_value = DataWord(data, 0);
    // The hub passes on equal speak-up records as well, so a receiver can count them.
    Fire(*this, 1, id);
}

REGISTER_COMPONENT_CLASS(CInstGbxAccel, CreateComponentOf<CInstGbxAccel>);
REGISTER_COMPONENT_CLASS(CInstGbxCapSense, CreateComponentOf<CInstGbxCapSense>);
REGISTER_COMPONENT_CLASS(CInstGbxGyro, CreateComponentOf<CInstGbxGyro>);
REGISTER_COMPONENT_CLASS(CInstGbxProximity, CreateComponentOf<CInstGbxProximity>);
REGISTER_COMPONENT_CLASS(CInstGbxTempIR, CreateComponentOf<CInstGbxTempIR>);
REGISTER_COMPONENT_CLASS(CInstGbxRFID, CreateComponentOf<CInstGbxRFID>);
REGISTER_COMPONENT_CLASS(CInstGbxSpeakup, CreateComponentOf<CInstGbxSpeakup>);
