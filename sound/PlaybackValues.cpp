/*
 * Keeps the transport values, their change flags and the listeners of each value. A setter
 * compares the new value with the stored double, raises the flag on a difference and stores both
 * precisions; NotifyPlaybackListeners later turns raised flags into calls. Setters therefore run
 * before the notification that is to report them. Values and flags are written without a lock by
 * the setters, while the listener lists are touched under EngineMutex.
 */
#include "sound/PlaybackValues.h"

#include "model/ModelEngine.h"
#include "sound/EngineListeners.h"
#include "sound/EngineMutex.h"
#include "sound/ListenerRegistry.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr double kInitialValues[kPlaybackValueCount] = {120.0, 0.0, 0.0, 0.0, 4.0, 4.0, 0.0, 0.0};

constexpr CPlaybackValues InitialValues()
{
    CPlaybackValues values{};
    for (int kind = 0; kind < kPlaybackValueCount; ++kind) {
        values.doubles[kind] = kInitialValues[kind];
        values.floats[kind] = static_cast<float>(kInitialValues[kind]);
    }
    return values;
}

std::array<CListenerRegistry<IPlaybackInfoListener>, kPlaybackValueCount>& Listeners()
{
    // Built on first use, so a listener that registers during static initialisation already finds
    // the lists.
    static std::array<CListenerRegistry<IPlaybackInfoListener>, kPlaybackValueCount> lists;
    return lists;
}

bool IsSlot(int kind)
{
    return kind >= 0 && kind < kPlaybackValueCount;
}

void Store(int kind, double value)
{
    PlaybackValues.doubles[kind] = value;
    PlaybackValues.floats[kind] = static_cast<float>(value);
}

void SetValue(int kind, double value)
{
    // The test must precede Store, which overwrites the old value. An equal value leaves a raised
    // flag alone: 120 to 130 and back to 120 before a notification is still reported.
    if (value != PlaybackValues.doubles[kind])
        PlaybackValues.changed[kind] = 1;
    Store(kind, value);
}

// The float copy of a mask is its own all-ones pattern, not a conversion of
// the double's NaN.
void SetMask(int kind, bool flag)
{
    // Compares truth values, because the mask for true is a NaN and differs even from itself;
    // comparing doubles would raise the flag on every call while the flag stays true.
    if (flag != IsPlaybackFlagSet(kind))
        PlaybackValues.changed[kind] = 1;
    PlaybackValues.doubles[kind] = BoolToBitMask(flag);
    const std::uint32_t bits = flag ? 0xFFFFFFFFu : 0u;
    std::memcpy(&PlaybackValues.floats[kind], &bits, sizeof bits);
}

bool AnyChanged()
{
    for (BYTE flag : PlaybackValues.changed)
        if (flag != 0)
            return true;
    return false;
}

} // namespace

// Initialised at compile time, so the record is valid before any dynamic initialiser runs.
constinit CPlaybackValues PlaybackValues = InitialValues();

double BoolToBitMask(bool flag)
{
    const std::uint64_t bits = flag ? ~std::uint64_t{0} : 0;
    double mask = 0.0;
    // Copies the bits; a conversion of the integer would give about 1.8e19 instead of the mask.
    std::memcpy(&mask, &bits, sizeof mask);
    return mask;
}

const double* GetPlaybackDoubleAddress(int kind)
{
    return IsSlot(kind) ? &PlaybackValues.doubles[kind] : nullptr;
}
const float* GetPlaybackFloatAddress(int kind)
{
    return IsSlot(kind) ? &PlaybackValues.floats[kind] : nullptr;
}
double GetPlaybackValue(int kind)
{
    return IsSlot(kind) ? PlaybackValues.doubles[kind] : 0.0;
}

// Non-zero bits: a NaN (the mask form of true) compares unequal to 0.
bool IsPlaybackFlagSet(int kind)
{
    return IsSlot(kind) && PlaybackValues.doubles[kind] != 0.0;
}
bool IsPlaybackValueChanged(int kind)
{
    return IsSlot(kind) && PlaybackValues.changed[kind] != 0;
}

void SetTransportTempo(double tempo)
{
    SetValue(kPlaybackTempo, tempo);
}
void SetTransportPpqPosition(double position)
{
    SetValue(kPlaybackPpqPosition, position);
}
void SetTransportBarStart(double position)
{
    SetValue(kPlaybackBarStart, position);
}
void SetTransportTimeSigNumerator(double numerator)
{
    SetValue(kPlaybackNumerator, numerator);
}
void SetTransportTimeSigDenominator(double denominator)
{
    SetValue(kPlaybackDenominator, denominator);
}
void SetTransportOffline(bool offline)
{
    SetMask(kPlaybackOffline, offline);
}
void SetTransportPlaying(bool playing)
{
    SetMask(kPlaybackPlaying, playing);
}

void NotifyPlaybackListeners()
{
    // Most blocks change nothing: no lock then.
    if (!AnyChanged())
        return;
    CEngineLock lock;
    bool haveId = false;
    int id = 0;
    for (int kind = 0; kind < kPlaybackValueCount; ++kind) {
        if (PlaybackValues.changed[kind] == 0)
            continue;
        // Lowered before the calls, so a change that a listener makes to this slot stays raised
        // for the next pass.
        PlaybackValues.changed[kind] = 0;
        // A listener may leave (or make others leave) while it is told: the
        // walk moves on only past a listener still at its place, so no one
        // is skipped and nothing is allocated on the audio thread.
        const std::vector<IPlaybackInfoListener*>& listeners = Listeners()[kind].Items();
        for (std::size_t i = 0; i < listeners.size();) {
            IPlaybackInfoListener* listener = listeners[i];
            // With listeners A (no engine), B (engine) and C (no engine), A is passed over, B
            // supplies the id, and both B and C are told with it. Later slots reuse that id.
            if (!haveId && listener->m_engine != nullptr) {
                id = listener->m_engine->NewRunTimeId();
                haveId = true;
            }
            if (haveId)
                listener->OnPlaybackInfoChanged(kind, id);
            // If A removes itself from A, B, C, then B moves to index 0 and i stays 0, so B is
            // next. The size is checked again because the call may have shortened the list.
            if (i < listeners.size() && listeners[i] == listener)
                ++i;
        }
    }
}

void AddPlaybackListener(int kind, IPlaybackInfoListener* listener)
{
    if (!IsSlot(kind))
        return;
    CEngineLock lock;
    // Adding raises no flag, so a new listener hears nothing until the slot's flag is next found
    // raised.
    Listeners()[kind].Add(listener);
}

void RemovePlaybackListener(int kind, IPlaybackInfoListener* listener)
{
    if (!IsSlot(kind))
        return;
    CEngineLock lock;
    Listeners()[kind].Remove(listener);
}

void ResetPlaybackValues()
{
    CEngineLock lock;
    // Assigned in place, so addresses already handed out stay valid.
    PlaybackValues = InitialValues();
    for (auto& list : Listeners())
        list = CListenerRegistry<IPlaybackInfoListener>();
}
