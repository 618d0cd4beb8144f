// Datagrams as a network component takes them: the input is a run of
// datagrams, each a 16-bit little-endian length and its bytes (the first
// byte of the input chooses hex mode); each becomes the socket's received
// text and waits in the bounded datagram queue, and every 16 datagrams the
// GUI side takes them all, cuts them at their zero and logs them into the
// bounded log. The bounds of queue and log must hold.

#include "components/network/InstNetworkBase.h"
#include "components/network/NetworkTexts.h"
#include "engine/BoundedLog.h"
#include "engine/DroppingTextQueue.h"
#include "engine/SyncInstSocket.h"
#include "fuzz/FuzzTargets.h"

#include <algorithm>
#include <cstdlib>

void FuzzUdpInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return;
    const bool hex = data[0] & 1;
    CSyncInstSocket socket;
    socket.SetHexMode(hex);
    CDroppingTextQueue waiting(CSyncInstSocket::kMaxQueuedDatagrams, CSyncInstSocket::kMaxQueuedBytes);
    CBoundedLog log(CInstNetworkBase::kMaxLogLength);
    const auto take = [&] {
        std::size_t dropped = 0;
        for (const CString& text : waiting.TakeAll(dropped)) {
            const CString cut = CutAtZero(text, hex);
            if (!cut.IsEmpty())
                log.Append(TransferLogText("Received", ByteCountOf(cut, hex), cut) + "\r\n");
        }
        if (log.GetLength() > CInstNetworkBase::kMaxLogLength)
            std::abort();
    };
    std::size_t at = 1, datagrams = 0;
    while (at + 2 <= size) {
        const std::size_t length = std::min<std::size_t>(data[at] | data[at + 1] << 8, size - at - 2);
        at += 2;
        const CString text =
            socket.MakeReceivedText(reinterpret_cast<const char*>(data + at), static_cast<int>(length));
        at += length;
        if (!text.IsEmpty())
            waiting.Push(text);
        if (++datagrams % 16 == 0)
            take();
    }
    take();
}
