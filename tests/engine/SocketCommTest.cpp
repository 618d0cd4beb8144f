// The socket object against real peers on 127.0.0.1 (nc and socat, which
// make.sh installs), on ports the system chose free: a server that nc
// talks to, hex mode, a client of a socat echo server, a broadcast to three
// socat listeners, and peers that misbehave (gone mid-message, 1 MB without
// a newline, 20 MB faster than the component handles it, 1,000 connections).

#include "GuiLoopFixture.h"
#include "engine/SocketComm.h"
#include "engine/SyncEventQueue.h"
#include "engine/SyncInst.h"
#include "engine/SyncInstSocket.h"
#include "platform/WinError.h"

#include "tests/support/FileBytes.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScopedXdgFolders.h"
#include "tests/support/Valgrind.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using qmtest::FreePort;
using qmtest::Peer;

// The component: every event as "index:text" (records by their code).
struct Receiver : CSyncInst {
    Receiver() : CSyncInst(960, nullptr, nullptr, 0, 0) {}
    void HandleSyncEvent(SyncEvent* event) override
    {
        // Datagrams come in batches, each one a piece.
        if (const auto* batch = dynamic_cast<const CSyncInstSocket::ReceivedText*>(event);
            batch && !event->AsString()) {
            std::size_t droppedNow = 0;
            for (const CString& datagram : batch->TakeTexts(droppedNow)) {
                received += datagram.GetString();
                ++pieces;
                largest = std::max(largest, static_cast<std::size_t>(datagram.GetLength()));
            }
            return;
        }
        std::string text = std::to_string(event->GetIndex()) + ":";
        if (const bool* b = event->AsBool())
            text += *b ? "true" : "false";
        else if (const CString* s = event->AsString())
            text += std::string(s->GetString(), static_cast<std::size_t>(s->GetLength()));
        else if (const int* address = event->AsInt()) {
            auto* record = reinterpret_cast<CSocketEventRecord*>(static_cast<std::uintptr_t>(*address));
            text += "code " + std::to_string(record->code);
            delete record; // the handler owns it
        }
        if (event->GetIndex() == 2) {
            received += text.substr(2);
            ++pieces;
            largest = std::max(largest, text.size() - 2);
            return;
        }
        events.push_back(text);
    }
    std::vector<std::string> events; // all but received data
    std::string received;
    int pieces = 0;
    std::size_t largest = 0;
};

int PortOf(const CSocketComm& socket)
{
    sockaddr_in address{};
    EXPECT_TRUE(socket.GetLocalAddress(address));
    return ntohs(address.sin_port);
}

class SocketCommTest : public GuiLoopFixture {
protected:
    void SetUp() override
    {
        GuiLoopFixture::SetUp();
        socket.SetComponent(&receiver);
    }
    void TearDown() override
    {
        socket.Close();
        DrainSyncEvents();
        GuiLoopFixture::TearDown();
    }
    // Drains until done says so or 10 seconds have passed.
    // Gives up after 10 s (5 minutes under valgrind, where the 20 MB flood
    // takes minutes to pass).
    bool DrainUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + (RunningOnValgrind() ? 300s : 10s);
        while (std::chrono::steady_clock::now() < end) {
            DrainSyncEvents();
            if (done())
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    bool Saw(const std::string& event)
    {
        return std::find(receiver.events.begin(), receiver.events.end(), event) != receiver.events.end();
    }
    // A TCP server for one client on a free port of 127.0.0.1.
    int Serve()
    {
        socket.SetServer(true);
        EXPECT_TRUE(socket.OpenServer("127.0.0.1", "0", AF_INET, SOCK_STREAM, CSocketComm::kReuseAddress));
        EXPECT_TRUE(socket.StartReader());
        return PortOf(socket);
    }
    std::string Nc(int port) { return " | nc -q 0 127.0.0.1 " + std::to_string(port) + " > /dev/null"; }

    ScopedXdgFolders folders;
    Receiver receiver;
    CSyncInstSocket socket;
};

TEST_F(SocketCommTest, AServerTakesAClientOfNcAndPostsWhatHappens)
{
    const int port = Serve();
    Peer nc("printf 'hello\\nworld'" + Nc(port));
    ASSERT_TRUE(DrainUntil([&] { return Saw("4:code 2"); })) << receiver.events.size();
    EXPECT_EQ(receiver.events, (std::vector<std::string>{"3:Client connection established", "4:code 0",
                                                         "3:Client connection terminated", "4:code 2"}));
    EXPECT_EQ(receiver.received, "hello\nworld");
}

TEST_F(SocketCommTest, HexModeGivesTwoUpperCaseDigitsPerByte)
{
    socket.SetHexMode(true);
    const int port = Serve();
    Peer nc("printf '\\n\\377'" + Nc(port));
    ASSERT_TRUE(DrainUntil([&] { return Saw("4:code 2"); }));
    EXPECT_EQ(receiver.received, "0AFF");

    const struct {
        std::string bytes;
        const char* hex;
    } cases[] = {{"", ""}, {std::string("\0", 1), "00"}, {"\x01\xab", "01AB"}, {"Az", "417A"}};
    for (const auto& c : cases)
        EXPECT_EQ(socket.MakeReceivedText(c.bytes.data(), static_cast<int>(c.bytes.size())), CString(c.hex));
}

TEST_F(SocketCommTest, AClientConnectsInTheBackgroundAndTalksToAnEchoServer)
{
    const int port = FreePort(SOCK_STREAM);
    Peer echo("exec socat TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr EXEC:cat");
    // socat needs a moment to listen; a refused attempt is tried again.
    bool connected = false;
    for (int attempt = 0; attempt < 200 && !connected; ++attempt) {
        receiver.events.clear();
        socket.Close();
        ASSERT_TRUE(socket.OpenClient("127.0.0.1", std::to_string(port).c_str(), nullptr, AF_INET, SOCK_STREAM));
        ASSERT_TRUE(DrainUntil([&] { return receiver.events.size() >= 2; }));
        connected = receiver.events[1] == "0:true";
        if (!connected)
            std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(connected) << receiver.events[1];
    EXPECT_EQ(receiver.events[0], "5:Trying to connect...");
    ASSERT_TRUE(socket.StartReader());
    const std::string ping = "ping\n";
    EXPECT_EQ(socket.Write(reinterpret_cast<const BYTE*>(ping.data()), static_cast<int>(ping.size()), 1000), 5);
    ASSERT_TRUE(DrainUntil([&] { return receiver.received == ping; })) << receiver.received;
}

TEST_F(SocketCommTest, AConnectThatFindsNoServerIsReportedOnce)
{
    const int port = FreePort(SOCK_STREAM);
    ASSERT_TRUE(socket.OpenClient("127.0.0.1", std::to_string(port).c_str(), nullptr, AF_INET, SOCK_STREAM));
    ASSERT_TRUE(DrainUntil([&] { return receiver.events.size() >= 2; }));
    std::this_thread::sleep_for(50ms);
    DrainSyncEvents();
    EXPECT_EQ(receiver.events, (std::vector<std::string>{"5:Trying to connect...", "3:Could not connect to server"}));
    EXPECT_FALSE(socket.IsOpen());
}

// Smart addressing: each datagram arrives with its sender's address in
// front, and a send to 255.255.255.255 reaches every peer heard so far.
TEST_F(SocketCommTest, ABroadcastReachesThreeSocatListeners)
{
    socket.SetSmartAddressing(true);
    ASSERT_TRUE(socket.OpenServer("127.0.0.1", "0", AF_INET, SOCK_DGRAM, 0));
    ASSERT_TRUE(socket.StartReader());
    const std::string port = std::to_string(PortOf(socket));
    std::vector<std::unique_ptr<Peer>> listeners;
    for (int i = 0; i < 3; ++i)
        listeners.push_back(std::make_unique<Peer>("(printf 'peer" + std::to_string(i)
                                                   + "'; sleep 5) | socat -T 5 - UDP:127.0.0.1:" + port + " > "
                                                   + folders.Path("out" + std::to_string(i))));
    ASSERT_TRUE(DrainUntil([&] { return socket.GetPeers().size() == 3; }));
    ASSERT_TRUE(DrainUntil([&] { return receiver.pieces == 3; }));
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(receiver.received.find("peer" + std::to_string(i)), std::string::npos) << receiver.received;

    std::string message(CSocketComm::kAddressSize, '\0');
    sockaddr_in all{};
    all.sin_family = AF_INET;
    all.sin_addr.s_addr = htonl(0xFFFFFFFFu);
    std::memcpy(message.data(), &all, sizeof all);
    message += "to all";
    EXPECT_EQ(socket.Write(reinterpret_cast<const BYTE*>(message.data()), static_cast<int>(message.size()), 1000), 6);
    const auto heard = [&] {
        for (int i = 0; i < 3; ++i)
            if (ReadWholeFile(folders.Path("out" + std::to_string(i))) != "to all")
                return false;
        return true;
    };
    EXPECT_TRUE(DrainUntil(heard));

    // An empty datagram is too small to carry a message.
    const SOCKET empty = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<WORD>(std::stoi(port)));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(empty, "", 0, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    EXPECT_TRUE(DrainUntil([&] { return Saw("3:Message too small"); }));
    EXPECT_EQ(socket.GetPeers().size(), 4u) << "the empty datagram's sender is heard too";
    closesocket(empty);
}

TEST_F(SocketCommTest, APeerThatLeavesMidMessageEndsTheConnectionCleanly)
{
    const int port = Serve();
    Peer nc("printf 'half a li'" + Nc(port));
    ASSERT_TRUE(DrainUntil([&] { return Saw("4:code 2"); }));
    EXPECT_EQ(receiver.received, "half a li");
    // The connection is over; writing to it does no harm.
    const BYTE bytes[] = {'x'};
    socket.Write(bytes, 1, 100);
}

// A megabyte without a newline arrives whole, in pieces no larger than a
// read; twenty megabytes sent faster than the component handles them wait
// in the connection, not in memory.
TEST_F(SocketCommTest, LongAndFastInputIsDeliveredWholeInBoundedPieces)
{
    const int port = Serve();
    Peer one("head -c 1048576 /dev/zero | tr '\\0' 'x'" + Nc(port));
    ASSERT_TRUE(DrainUntil([&] { return Saw("4:code 2"); }));
    EXPECT_EQ(receiver.received, std::string(1048576, 'x'));
    EXPECT_LE(receiver.largest, static_cast<std::size_t>(CSocketComm::kReceiveCapacity));

    socket.Close();
    receiver.received.clear();
    receiver.events.clear();
    const int again = Serve();
    constexpr std::size_t kTotal = 20u << 20;
    Peer flood("head -c " + std::to_string(kTotal) + " /dev/zero" + Nc(again));
    // Nothing is handled while the queue fills: it must reach half its
    // limit (however slowly this machine runs) and never pass the limit.
    std::size_t mostQueued = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (mostQueued < CSyncInstSocket::kMaxQueuedBytes / 2 && std::chrono::steady_clock::now() < deadline) {
        mostQueued = std::max(mostQueued, socket.GetQueuedBytes());
        std::this_thread::sleep_for(5ms);
    }
    for (int i = 0; i < 20; ++i) {
        mostQueued = std::max(mostQueued, socket.GetQueuedBytes());
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GE(mostQueued, CSyncInstSocket::kMaxQueuedBytes / 2) << "the reader read ahead";
    EXPECT_LE(mostQueued, CSyncInstSocket::kMaxQueuedBytes + CSocketComm::kReceiveCapacity);
    ASSERT_TRUE(DrainUntil([&] { return Saw("4:code 2"); }));
    EXPECT_EQ(receiver.received.size(), kTotal);
    EXPECT_EQ(socket.GetQueuedBytes(), 0u);
}

// A server takes one client; its listening socket is gone after that, so
// the other 999 of a thousand connections are refused or reset by the
// system, and nothing of them reaches the component.
TEST_F(SocketCommTest, AThousandConnectionsGiveOneClient)
{
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 1100 && files.rlim_max >= 1100) {
        files.rlim_cur = 1100;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    const int port = Serve();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<WORD>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<SOCKET> clients;
    int connected = 0;
    for (int i = 0; i < 1000; ++i) {
        const SOCKET client = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_NE(client, INVALID_SOCKET) << i;
        connected += connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        clients.push_back(client);
    }
    EXPECT_GE(connected, 1);
    ASSERT_TRUE(DrainUntil([&] { return Saw("4:code 0"); }));
    const SOCKET late = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(connect(late, reinterpret_cast<sockaddr*>(&to), sizeof to), 0) << "nobody listens any more";
    closesocket(late);
    for (SOCKET client : clients)
        closesocket(client);
    ASSERT_TRUE(DrainUntil([&] { return Saw("4:code 2"); }));
    EXPECT_EQ(std::count(receiver.events.begin(), receiver.events.end(), "4:code 0"), 1);
}

TEST_F(SocketCommTest, ModesCannotChangeUnderARunningReaderAndCloseEndsItAtOnce)
{
    Serve();
    socket.SetServer(false);
    socket.SetSmartAddressing(true);
    EXPECT_TRUE(socket.IsServer());
    EXPECT_FALSE(socket.IsSmartAddressing());
    const auto start = std::chrono::steady_clock::now();
    socket.Close(); // the reader waits in accept
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(socket.IsOpen());
    DrainSyncEvents();
    EXPECT_TRUE(receiver.events.empty()) << "closing is no failure";
}

// The record of an event that its component never handles is freed with
// the event (memcheck watches this one).
TEST_F(SocketCommTest, RecordsOfEventsLeftUnhandledAreFreed)
{
    auto gone = std::make_unique<Receiver>();
    CSyncInstSocket orphan;
    orphan.SetComponent(gone.get());
    orphan.SetServer(true);
    ASSERT_TRUE(orphan.OpenServer("127.0.0.1", "0", AF_INET, SOCK_STREAM, 0));
    ASSERT_TRUE(orphan.StartReader());
    Peer nc("printf x" + Nc(PortOf(orphan)));
    std::this_thread::sleep_for(200ms);
    orphan.Close();
    gone.reset();
    DrainSyncEvents();
    EXPECT_EQ(GetSyncEventQueue().Size(), 0u);
}

TEST(SocketAddressTest, ServicesAndHostsResolveAsTheSystemSays)
{
    const struct {
        const char* host;
        const char* service;
        DWORD address;
        int port;
        bool result;
    } cases[] = {
        {nullptr, "telnet", INADDR_ANY, 23, true},
        {nullptr, "8080", INADDR_ANY, 8080, true},
        {"127.0.0.1", "0", 0x7F000001, 0, true},
        {"localhost", "http", 0x7F000001, 80, true},
        {"0.0.0.0", "0", 0, 0, false},
        {"255.255.255.255", nullptr, 0xFFFFFFFF, 0, true},
        {"no-such-host.invalid", "99999", 0xFFFFFFFF, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host ? c.host : "(none)") + " " + (c.service ? c.service : "(none)"));
        sockaddr_in address{};
        EXPECT_EQ(CSocketComm::SetSockAddr(address, c.host, c.service, AF_INET), c.result);
        EXPECT_EQ(ntohl(address.sin_addr.s_addr), c.address);
        EXPECT_EQ(ntohs(address.sin_port), c.port);
        EXPECT_EQ(address.sin_family, AF_INET);
    }
    char text[16];
    EXPECT_FALSE(GetLocalHostAddressText(nullptr, 16));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    if (GetLocalHostAddressText(text, sizeof text)) {
        in_addr parsed{};
        EXPECT_EQ(inet_pton(AF_INET, text, &parsed), 1) << text;
        EXPECT_FALSE(GetLocalHostAddressText(text, 3));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    }
}

} // namespace
