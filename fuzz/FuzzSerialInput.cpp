// Bytes from a serial port, as the port component takes them: its first
// byte chooses hex mode and framing, its second is the end byte, the rest
// arrive one at a time and become texts (CSerialFraming) that wait in the
// component's dropping queue; every 256 bytes the GUI side takes them all
// into the bounded log. The bounds of text, queue and log must hold.

#include "components/hardware/InstComPortString.h"
#include "components/hardware/SerialFraming.h"
#include "engine/BoundedLog.h"
#include "engine/DroppingTextQueue.h"
#include "fuzz/FuzzTargets.h"

#include <cstdlib>
#include <deque>

void FuzzSerialInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return;
    const bool hex = data[0] & 1, framing = data[0] & 2;
    const unsigned char terminator = data[1];
    CSerialFraming framer;
    CDroppingTextQueue waiting(CInstComPortString::kMaxWaitingTexts, CInstComPortString::kMaxWaitingBytes);
    CBoundedLog log(CInstComPortString::kMaxLogLength);
    const auto take = [&] {
        std::size_t dropped = 0;
        for (const CString& text : waiting.TakeAll(dropped)) {
            if (text.GetLength() > 2 * CSerialFraming::kMaxTextLength)
                std::abort();
            log.Append(text + "\r\n");
        }
        if (log.GetLength() > CInstComPortString::kMaxLogLength)
            std::abort();
    };
    for (std::size_t i = 2; i < size; ++i) {
        framer.Take(data[i], hex, framing, terminator, [&](const CString& text) { waiting.Push(text); });
        if (framer.GetPendingLength() > CSerialFraming::kMaxTextLength)
            std::abort();
        if (i % 256 == 0)
            take();
    }
    take();
}
