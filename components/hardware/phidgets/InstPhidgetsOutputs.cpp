/*
 * Connects the RFID, infrared, LED and analog output components to the Phidgets library in both
 * directions. Going out, an input trigger asks OwnInputDevice or Device for the library, gives up
 * on null, then pulls its value and passes it on, mostly converted or limited first. Coming in,
 * the static callbacks leave the component's outputs alone and post events, which OnReport takes
 * up later. The callbacks find their component's queue through the user pointer handed over in
 * RegisterHandlers.
 */
#include "components/hardware/phidgets/InstPhidgetsOutputs.h"

#include "components/data/floats/FloatPulls.h"
#include "components/hardware/phidgets/PhidgetsIrCode.h"
#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"

#include <algorithm>

namespace {

constexpr int kFirstInput = 2;

const PhidgetsKind kRfid = {&PhidgetLibrary::createRFID, {48, 49}};
const PhidgetsKind kIr = {&PhidgetLibrary::createIR, {77}};
const PhidgetsKind kLed = {&PhidgetLibrary::createLED, {74, 76}};
const PhidgetsKind kAnalog = {&PhidgetLibrary::createAnalog, {55}};

// These numbers are both output indexes and the indexes of the posted events, so the two uses must
// change together.
enum { outAntenna = 1, outTagPresent, outTag };
enum { outCode = 1, outLearned, outRepeat };

// The tag present (kind 2) and the tag text (kind 3), in that order.
void PostTag(void* user, bool present, const CString& tag)
{
    PhidgetsCallbacks& callbacks = PhidgetsCallbacks::Of(user);
    callbacks.Post(std::make_unique<SyncEventBool>(present, outTagPresent));
    callbacks.Post(std::make_unique<SyncEventString>(tag, outTag));
}

int OnTag(PhidgetHandle, void* user, unsigned char* tag, int /*protocol*/)
{
    // Two padded digits per byte keep leading zeros: the bytes 1, 10, 255, 0, 43 become
    // "010aff002b". A null tag posts nothing.
    if (tag)
        PostTag(user, true, FormatString("%02x%02x%02x%02x%02x", tag[0], tag[1], tag[2], tag[3], tag[4]));
    return 0;
}

int OnTagLost(PhidgetHandle, void* user, unsigned char* /*tag*/, int /*protocol*/)
{
    // The tag bytes of the lost tag are not used; the empty text replaces the last tag shown.
    PostTag(user, false, CString());
    return 0;
}

int OnIrCode(PhidgetHandle, void* user, unsigned char* data, int length, int /*bitCount*/, int repeat)
{
    PhidgetsCallbacks& callbacks = PhidgetsCallbacks::Of(user);
    callbacks.Post(std::make_unique<SyncEventString>(IrCodeHex(data, length), outCode));
    // The raw repeat value is posted here; CInstPhidgetsIR::OnReport turns it into a running
    // count.
    callbacks.Post(std::make_unique<SyncEventInt>(repeat, outRepeat));
    return 0;
}

int OnIrLearn(PhidgetHandle, void* user, unsigned char* data, int length, PhidgetIrCodeInfo* info)
{
    PhidgetsCallbacks& callbacks = PhidgetsCallbacks::Of(user);
    callbacks.Post(std::make_unique<SyncEventString>(IrCodeHex(data, length), outCode));
    // The learned text needs the code info, so without it only the hexadecimal code is reported.
    if (info)
        callbacks.Post(std::make_unique<SyncEventString>(IrLearnedText(data, length, *info), outLearned));
    return 0;
}

} // namespace

// ---- RFID --------------------------------------------------------------------------

CInstPhidgetsRFID::CInstPhidgetsRFID(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, engine, parent, x, y, kRfid)
{}

void CInstPhidgetsRFID::RegisterHandlers(const PhidgetLibrary& library)
{
    // The library hands this pointer back as user on each report, so the callbacks object must
    // live as long as the handlers can be called.
    library.rfidSetOnTag(GetDeviceHandle(), OnTag, &Callbacks());
    library.rfidSetOnTagLost(GetDeviceHandle(), OnTagLost, &Callbacks());
}

void CInstPhidgetsRFID::L2R_TriggerId(int id, short index)
{
    // With false, a device handle is enough; the LED and analog components pass true and so need
    // an attached device.
    const PhidgetLibrary* library = OwnInputDevice(id, index, kFirstInput, 5, false);
    if (!library)
        return;
    const bool on = PullBoolean(*this, index, id);
    switch (index) {
    case 2:
        // The output shows the requested state, not the library's answer; the next ReadAntenna
        // replaces it with what the device reports.
        Value(outAntenna).b = on;
        library->rfidSetAntennaOn(GetDeviceHandle(), on);
        Fire(outAntenna);
        break;
    case 3: library->rfidSetLEDOn(GetDeviceHandle(), on); break;
    // Input 4 switches digital output 0 and input 5 switches output 1.
    default: library->rfidSetOutputState(GetDeviceHandle(), index - 4, on); break;
    }
}

void CInstPhidgetsRFID::ReadAntenna()
{
    // Stays 0 when Device gives no library, so the antenna output then turns false.
    int on = 0;
    if (const PhidgetLibrary* library = Device(false))
        library->rfidGetAntennaOn(GetDeviceHandle(), &on);
    Value(outAntenna).b = on == 1;
    Fire(outAntenna);
}

// ---- Infrared ------------------------------------------------------------------------

CInstPhidgetsIR::CInstPhidgetsIR(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, engine, parent, x, y, kIr)
{}

void CInstPhidgetsIR::RegisterHandlers(const PhidgetLibrary& library)
{
    library.irSetOnCode(GetDeviceHandle(), OnIrCode, &Callbacks());
    library.irSetOnLearn(GetDeviceHandle(), OnIrLearn, &Callbacks());
}

void CInstPhidgetsIR::L2R_TriggerId(int id, short index)
{
    // Input 2 sends nothing when triggered: its text is pulled only when input 3 fires. Other
    // indexes go to the base class.
    if (index != 3) {
        if (index != 2)
            CInstPhidgets::L2R_TriggerId(id, index);
        return;
    }
    const PhidgetLibrary* library = GetEngine() ? Device(true) : nullptr;
    if (!library)
        return;
    std::vector<unsigned char> data;
    PhidgetIrCodeInfo info;
    // Text that cannot be parsed sends nothing; otherwise this call fills both data and info for
    // the transmission.
    if (!ParseIrLearnedText(PullString(*this, 2, NewTriggerId()), data, info))
        return;
    // The library reads as many bytes as the bit count asks for: never past the buffer.
    unsigned char code[kIrMaxCodeBytes] = {};
    std::copy(data.begin(), data.end(), code);
    info.bitCount = std::min(info.bitCount, kIrMaxCodeBytes * 8);
    library->irTransmit(GetDeviceHandle(), code, &info);
}

void CInstPhidgetsIR::OnReport(SyncEvent& event)
{
    const int* repeat = event.AsInt();
    if (event.GetIndex() != outRepeat || !repeat) {
        CInstPhidgets::OnReport(event);
        return;
    }
    // Adds up the repeats of a held key: reports of 0, 1, 1, 1 show 0, 1, 2, 3. A report of zero
    // or less starts the count again.
    Value(outRepeat).i = *repeat > 0 ? Value(outRepeat).i + *repeat : 0;
    Fire(outRepeat);
}

// ---- LED ---------------------------------------------------------------------------

CInstPhidgetsLED::CInstPhidgetsLED(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, engine, parent, x, y, kLed)
{}

int CInstPhidgetsLED::R2L_GetInt(int id, short index)
{
    // Answers from the stored brightness without asking the device, and drops the fraction: 99.6
    // is given as 99.
    return index == 2 ? static_cast<int>(m_brightness) : CInstPhidgets::R2L_GetInt(id, index);
}

void CInstPhidgetsLED::L2R_TriggerId(int id, short index)
{
    const PhidgetLibrary* library = OwnInputDevice(id, index, kFirstInput, 5, true);
    if (!library)
        return;
    PhidgetHandle device = GetDeviceHandle();
    const int value = PullInt(*this, index, id);
    switch (index) {
    case 2:
        // The selection is kept because input 3 carries only a brightness and applies it to this
        // LED. Reading the brightness at once makes output 2 match the new selection.
        m_led = value;
        library->ledGetBrightness(device, m_led, &m_brightness);
        Fire(2, id);
        break;
    case 3:
        // Limited before it is stored, so output 2 shows the value really passed on: 130 becomes
        // 100.
        m_brightness = std::clamp(value, 0, 100);
        library->ledSetBrightness(device, m_led, m_brightness);
        Fire(2, id);
        break;
    // The input's codes 0-3 become the library's 1-4, with out-of-range values moved to the
    // nearest end: 0 gives 1, 7 gives 4.
    case 4: library->ledSetVoltage(device, std::clamp(value + 1, 1, 4)); break;
    default: library->ledSetCurrentLimit(device, std::clamp(value + 1, 1, 4)); break;
    }
}

void CInstPhidgetsLED::OnAttached()
{
    // Remains 0, and is shown as such, if the library cannot be had.
    int count = 0;
    if (const PhidgetLibrary* library = Device(false))
        library->ledGetLEDCount(GetDeviceHandle(), &count);
    Value(1).i = count;
    Fire(1);
}

// ---- Analog output ---------------------------------------------------------------

CInstPhidgetsAnalog::CInstPhidgetsAnalog(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, engine, parent, x, y, kAnalog)
{}

void CInstPhidgetsAnalog::L2R_TriggerId(int id, short index)
{
    const PhidgetLibrary* library = OwnInputDevice(id, index, kFirstInput, 9, true);
    if (!library)
        return;
    // Even inputs enable and odd ones set the voltage, two per channel: 2 and 3 give channel 0, 8
    // and 9 give channel 3. A voltage of 12.5 is sent as 10.
    if (index % 2 == 0)
        library->analogSetEnabled(GetDeviceHandle(), index / 2 - 1, PullBoolean(*this, index, id));
    else
        library->analogSetVoltage(GetDeviceHandle(), (index - 1) / 2 - 1,
                                  std::clamp(PullFloat(*this, index, id), -10.0f, 10.0f));
}

REGISTER_COMPONENT_CLASS(CInstPhidgetsRFID, CreateComponentOf<CInstPhidgetsRFID>);
REGISTER_COMPONENT_CLASS(CInstPhidgetsIR, CreateComponentOf<CInstPhidgetsIR>);
REGISTER_COMPONENT_CLASS(CInstPhidgetsLED, CreateComponentOf<CInstPhidgetsLED>);
REGISTER_COMPONENT_CLASS(CInstPhidgetsAnalog, CreateComponentOf<CInstPhidgetsAnalog>);
