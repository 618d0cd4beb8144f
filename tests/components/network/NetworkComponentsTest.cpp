// The network client and server components against peers on 127.0.0.1
// (socat, and sockets of the test's own), on ports the system chose free:
// pins and records, hexadecimal texts, the log lines of a TCP exchange,
// a UDP server's peers, the control texts, and many clients at once.

#include "../../support/GuiLoopScope.h"
#include "NetworkFixture.h"
#include "components/network/InstNetworkClient.h"
#include "components/network/InstNetworkServer.h"
#include "components/network/NetworkTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace {

using namespace qmtest;

enum ClientPin { cHost, cPort, cLocal, cProtocol, cConnect, cDisconnect, cData, cHex, cSend, cLogging, cClear };
enum ServerPin { sAddress, sPort, sProtocol, sStart, sStop, sData, sHex, sSend, sLogging, sClearLog };

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

class NetworkComponentTest : public NetworkFixture {
protected:
    // A client of 127.0.0.1:port with logging on; data and hex from sources.
    CInstNetworkClient* Client(int port, const char* protocol = "tcp")
    {
        auto* client = Add<CInstNetworkClient>(CInstNetworkClient::kTypeId);
        Text(client, cHost, "127.0.0.1");
        Number(client, cPort, port);
        Number(client, cLocal, 0);
        Text(client, cProtocol, protocol);
        clientData = Text(client, cData, "");
        clientHex = Flag(client, cHex, false);
        Flag(client, cLogging, true);
        client->Initialise();
        return client;
    }
    // Connects, trying again while the peer does not listen yet.
    bool ConnectClient(CInstNetworkClient* client)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            client->L2R_TriggerId(Id(), cConnect);
            if (DrainUntil([&] { return client->R2L_GetBoolean(Id(), 0) || !client->GetSocket().IsOpen(); }, 5)
                && client->R2L_GetBoolean(Id(), 0))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void SendFromClient(CInstNetworkClient* client, const char* text, bool hex)
    {
        clientData->s = text;
        clientHex->b = hex;
        client->L2R_TriggerId(Id(), cHex);
        client->L2R_TriggerId(Id(), cSend);
    }

    // A server on 127.0.0.1:port with logging on, started.
    CInstNetworkServer* Server(int port, const char* protocol = "tcp")
    {
        auto* server = Add<CInstNetworkServer>(CInstNetworkServer::kTypeId);
        Text(server, sAddress, "127.0.0.1");
        Number(server, sPort, port);
        Text(server, sProtocol, protocol);
        serverData = Text(server, sData, "");
        Flag(server, sHex, false);
        Flag(server, sLogging, true);
        server->Initialise();
        server->L2R_TriggerId(Id(), sStart);
        EXPECT_TRUE(server->R2L_GetBoolean(Id(), 0));
        return server;
    }
    void SendFromServer(CInstNetworkServer* server, const char* text)
    {
        serverData->s = text;
        server->L2R_TriggerId(Id(), sSend);
    }
    std::vector<std::string> ClientLog(CInstNetworkClient* c) { return Lines(c->R2L_GetString(Id(), 3)); }
    std::vector<std::string> ServerLog(CInstNetworkServer* s) { return Lines(s->R2L_GetString(Id(), 4)); }

    CSource* clientData = nullptr;
    CSource* clientHex = nullptr;
    CSource* serverData = nullptr;
};

TEST_F(NetworkComponentTest, PinsFollowTheSymbolsAndRecordsSaveUnderTheNewIds)
{
    const std::vector<int> clientPins = {ctString,  ctInt,     ctInt,     ctString,  ctTrigger,
                                         ctTrigger, ctString,  ctBoolean, ctTrigger, ctBoolean,
                                         ctTrigger, ctBoolean, ctString,  ctTrigger, ctString};
    const std::vector<int> serverPins = {ctString,  ctInt,     ctString,  ctTrigger, ctTrigger,
                                         ctString,  ctBoolean, ctTrigger, ctBoolean, ctTrigger,
                                         ctBoolean, ctString,  ctString,  ctTrigger, ctString};
    const struct {
        short created;
        short saved;
        const std::vector<int>& pins;
    } cases[] = {{1116, 1116, clientPins}, {647, 1116, clientPins}, {1115, 1115, serverPins}, {646, 1115, serverPins}};
    for (const auto& c : cases) {
        CInst* component = Add(c.created);
        ASSERT_NE(component, nullptr) << c.created;
        EXPECT_EQ(component->GetTypeId(), c.saved);
        std::vector<int> types = TypesOf(*component);
        EXPECT_EQ(types, c.pins) << c.created;
        component->SetLabel("net");
        component->SetPosition(12, 34);
        EXPECT_TRUE(SaveDataOf(*component).empty()) << "nothing beyond the component record";

        // The record: type id, position, label; read back into a new one.
        const std::vector<BYTE> record = SavedBytes([&](CArchive& ar) { component->Save(ar); });
        ASSERT_GE(record.size(), 2u);
        EXPECT_EQ(record[0] | record[1] << 8, c.saved) << c.created;
        std::vector<BYTE> rest(record.begin() + 2, record.end());
        CMemFile file(rest.data(), static_cast<UINT>(rest.size()));
        CArchive ar(&file, CArchive::load);
        CInst* loaded = Add(c.saved);
        loaded->Load(ar, 250);
        EXPECT_EQ(loaded->GetLabel(), "net");
        EXPECT_EQ(loaded->GetX(), 12);
        EXPECT_EQ(loaded->GetY(), 34);
        EXPECT_EQ(SavedBytes([&](CArchive& a) { loaded->Save(a); }), record);
    }
}

TEST_F(NetworkComponentTest, HexadecimalTextsBecomeBytes)
{
    const struct {
        const char* text;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"41420A", {0x41, 0x42, 0x0A}},
        {"41420", {0x41, 0x42}}, // an odd length drops the last character
        {"ff00", {0xFF, 0x00}},
        {"zz41", {0x00, 0x41}}, // not a digit: the byte before, 0 at first
        {"41zz7F", {0x41, 0x41, 0x7F}},
        {"4G", {0x04}}, // reading stops at the first other character
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexTextToBytes(c.text), c.bytes) << c.text;
    EXPECT_EQ(BytesToSend(CString('x', 300000), false).size(), 262143u);
    EXPECT_EQ(BytesToSend("a\x01z", false), (std::vector<unsigned char>{'a', 1, 'z'}));
}

TEST_F(NetworkComponentTest, ATcpServerReceivesFromSocatAndLogsTheExchange)
{
    const int port = FreePort(SOCK_STREAM);
    CInstNetworkServer* server = Server(port);
    CSink* received = Sink(server, 2);
    // The address and name the system's resolver gives this host.
    const std::string host =
        Output("/usr/bin/python3 -c \"import socket; i = socket.getaddrinfo(socket.gethostname(), "
               "None, socket.AF_INET, 0, 0, socket.AI_CANONNAME)[0]; print(i[3]); print(i[4][0])\"");
    const std::string name = host.substr(0, host.find('\n')), address = host.substr(host.find('\n') + 1);
    EXPECT_EQ(server->R2L_GetString(Id(), 1), address.c_str());

    Peer socat("printf hello | socat -t 5 - TCP:127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(DrainUntil([&] { return Has(ServerLog(server), "Client connection terminated"); }));
    EXPECT_EQ(server->R2L_GetString(Id(), 2), "hello");
    EXPECT_EQ(received->triggers.size(), 1u);
    EXPECT_EQ(ServerLog(server),
              (std::vector<std::string>{
                  "Server now running on: " + name + ", IP: " + address + " Port: " + std::to_string(port),
                  "Client connection established",
                  "Received 5 bytes : " + Quoted("hello"),
                  "Client connection terminated",
              }));
    EXPECT_EQ(server->GetListeningSlot(), 1) << "the next slot took the listener over";

    // A second client is served by the slot that listens now.
    Peer again("printf again | socat -t 5 - TCP:127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(DrainUntil([&] { return server->R2L_GetString(Id(), 2) == "again"; }));

    server->L2R_TriggerId(Id(), sStop);
    EXPECT_FALSE(server->R2L_GetBoolean(Id(), 0));
    EXPECT_EQ(server->R2L_GetString(Id(), 1), "");
    EXPECT_EQ(ServerLog(server).back(), "Server stopped running");
}

TEST_F(NetworkComponentTest, AClientSendsHexAndTextToASocatListener)
{
    const int port = FreePort(SOCK_STREAM);
    const std::string file = Path("received.bin");
    Peer socat("socat -u TCP-LISTEN:" + std::to_string(port) + ",reuseaddr,bind=127.0.0.1 OPEN:" + file + ",creat");
    CInstNetworkClient* client = Client(port);
    CSink* sent = Sink(client, 2);

    SendFromClient(client, "41420A", true);
    EXPECT_EQ(ClientLog(client), (std::vector<std::string>{"No connection - cannot send data"}));
    EXPECT_TRUE(sent->triggers.empty());

    ASSERT_TRUE(ConnectClient(client));
    EXPECT_EQ(ClientLog(client).back(),
              "Connection established with server: 127.0.0.1 on port " + std::to_string(port));
    EXPECT_TRUE(Has(ClientLog(client), "Trying to connect..."));

    const struct {
        const char* text;
        bool hex;
        const char* bytes;
        int count;
    } sends[] = {
        {"41420A", true, "\x41\x42\x0a", 3},
        {"", false, "", 0}, // nothing: no trigger, no log line
        {"4142434", true, "ABC", 3},
        {"a=1 b", false, "a=1 b", 5},
    };
    std::string expected;
    std::size_t logLines = ClientLog(client).size(), triggers = 0;
    for (const auto& s : sends) {
        SendFromClient(client, s.text, s.hex);
        expected += s.bytes;
        if (s.count) {
            ++logLines;
            ++triggers;
            EXPECT_EQ(ClientLog(client).back(), "Sent " + std::to_string(s.count) + " bytes : " + Quoted(s.text));
        }
        EXPECT_EQ(ClientLog(client).size(), logLines) << s.text;
        EXPECT_EQ(sent->triggers.size(), triggers) << s.text;
    }
    // Linking a trigger to the send input while connected sends once more.
    CSource* again = Into(client, cSend, ctTrigger);
    expected += "a=1 b";
    EXPECT_EQ(WaitForFile(file, expected.size()), expected);

    client->L2R_TriggerId(Id(), cDisconnect);
    EXPECT_FALSE(client->R2L_GetBoolean(Id(), 0));
    EXPECT_EQ(ClientLog(client).back(), "Socket closed");
    (void)again;
}

TEST_F(NetworkComponentTest, AClientInHexModeShowsReceivedBytesAsDigitsAndTextModeCutsAtZero)
{
    const struct {
        bool hex;
        const char* peerSends; // printf format
        const char* received;
        int count;
    } cases[] = {
        {true, "\\005", "05", 1},
        {true, "\\001\\253\\000A", "01AB0041", 4},
        {false, "ab\\000cd", "ab", 2},
        {false, "\\000ab", "", 0}, // nothing at all
    };
    for (const auto& c : cases) {
        const int port = FreePort(SOCK_STREAM);
        Peer socat("printf '" + std::string(c.peerSends) + "' | socat -t 30 - TCP-LISTEN:" + std::to_string(port)
                   + ",reuseaddr,bind=127.0.0.1");
        CInstNetworkClient* client = Client(port);
        CSink* received = Sink(client, 1);
        clientHex->b = c.hex;
        client->L2R_TriggerId(Id(), cHex);
        ASSERT_TRUE(ConnectClient(client));
        // The peer closes after its bytes: a TCP client disconnects.
        ASSERT_TRUE(DrainUntil([&] { return !client->R2L_GetBoolean(Id(), 0); }));
        EXPECT_EQ(received->triggers.size(), c.count ? 1u : 0u) << c.received;
        EXPECT_EQ(client->R2L_GetString(Id(), 1), c.received);
        EXPECT_EQ(Has(ClientLog(client), "Received " + std::to_string(c.count) + " bytes : " + Quoted(c.received)),
                  c.count > 0)
            << c.received;
        EXPECT_TRUE(Has(ClientLog(client), "Connection with server terminated"));
        EXPECT_EQ(ClientLog(client).back(), "Socket closed");
    }
}

TEST_F(NetworkComponentTest, AUdpServerAnswersEveryPeerItHasHeardFrom)
{
    const int port = FreePort(SOCK_DGRAM);
    CInstNetworkServer* server = Server(port, "UDP");
    const std::string one = Path("one.bin"), two = Path("two.bin");
    auto peer = [&](const char* says, const std::string& file) {
        return "(printf '" + std::string(says) + "'; sleep 60) | socat - UDP:127.0.0.1:" + std::to_string(port)
               + ",sourceport=" + std::to_string(FreePort(SOCK_DGRAM)) + " > " + file;
    };
    Peer first(peer("one", one));
    ASSERT_TRUE(DrainUntil([&] { return server->R2L_GetString(Id(), 2) == "one"; }));
    Peer second(peer("two", two));
    ASSERT_TRUE(DrainUntil([&] { return server->R2L_GetString(Id(), 2) == "two"; }));
    EXPECT_EQ(server->GetSocket(server->GetListeningSlot()).GetPeers().size(), 2u);

    SendFromServer(server, "fan");
    EXPECT_EQ(ServerLog(server).back(), "Sent 3 bytes : " + Quoted("fan"));
    EXPECT_EQ(WaitForFile(one, 3), "fan");
    EXPECT_EQ(WaitForFile(two, 3), "fan");

    // The handshake request is answered, neither stored nor logged.
    const std::size_t lines = ServerLog(server).size();
    const std::string asker = Path("asker.bin");
    Peer third("(printf '" + std::string(kHandshakeRequest)
               + "'; sleep 60) | socat - UDP:127.0.0.1:" + std::to_string(port) + " > " + asker);
    EXPECT_EQ(WaitForFile(asker, std::strlen(kRunningAnswer)), kRunningAnswer);
    EXPECT_EQ(server->R2L_GetString(Id(), 2), "two");
    EXPECT_EQ(ServerLog(server).size(), lines);

    // The answer went to every peer; stopping tells every peer too.
    server->L2R_TriggerId(Id(), sStop);
    const std::string heard = std::string("fan") + kRunningAnswer + kStoppedNotice;
    EXPECT_EQ(WaitForFile(one, heard.size()), heard);
    EXPECT_EQ(WaitForFile(two, heard.size()), heard);
    EXPECT_EQ(WaitForFile(asker, heard.size() - 3), std::string(kRunningAnswer) + kStoppedNotice);
}

// Datagrams of 60,000 bytes with logging on: the log keeps its newest lines
// within its bound instead of growing with every datagram.
TEST_F(NetworkComponentTest, TheLogOfLargeDatagramsStaysWithinItsBound)
{
    const int port = FreePort(SOCK_DGRAM);
    CInstNetworkServer* server = Server(port, "UDP");
    const SOCKET sender = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<unsigned short>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Each one sent again until it came, as a datagram may be lost.
    auto deliver = [&](const std::string& datagram) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            if (DrainUntil([&] { return server->R2L_GetString(Id(), 2) == CString(datagram.c_str()); }, 2))
                return true;
        }
        return false;
    };
    for (int k = 0; k < 30; ++k)
        ASSERT_TRUE(deliver(std::to_string(k) + std::string(60000, static_cast<char>('a' + k % 26)))) << k;
    ASSERT_TRUE(deliver("end"));
    closesocket(sender);
    const CString log = server->R2L_GetString(Id(), 4);
    EXPECT_LE(log.GetLength(), CInstNetworkServer::kMaxLogLength);
    EXPECT_GT(log.GetLength(), CInstNetworkServer::kMaxLogLength - 61000);
    EXPECT_EQ(ServerLog(server).back(), "Received 3 bytes : " + Quoted("end"));
}

// What the system says of the UDP socket bound to port: the bytes waiting
// to be read and the datagrams it dropped itself (/proc/net/udp).
struct UdpSocketState {
    long waiting = -1;
    long systemDrops = 0;
};
UdpSocketState UdpSocketOf(int port)
{
    std::istringstream table(ReadWholeFile("/proc/net/udp"));
    std::string line;
    char portHex[8];
    std::snprintf(portHex, sizeof portHex, ":%04X", port);
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, field;
        fields >> slot >> local >> remote >> state >> queues;
        if (!local.ends_with(portHex))
            continue;
        UdpSocketState found;
        found.waiting = std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
        for (int i = 0; i < 7; ++i)
            fields >> field;
        fields >> found.systemDrops;
        return found;
    }
    return {};
}

// A Python peer sends 6,000 numbered datagrams while the schematic takes
// none: the newest 4,096 wait, the older ones are dropped and counted (a
// log line), and the reader kept reading, so the system dropped none of
// what it could have kept (a datagram it dropped is not counted as ours).
TEST_F(NetworkComponentTest, DatagramsTheSchematicDoesNotTakeInTimeDropTheOldestAndAreCounted)
{
    constexpr int kSent = 6000;
    const int port = FreePort(SOCK_DGRAM);
    CInstNetworkServer* server = Server(port, "UDP");
    // The sender keeps the reader's system queue short (a reader that
    // runs slowly, as under valgrind, would otherwise lose most to the
    // system): every 10 datagrams it waits until at most 32 KB wait there.
    std::ofstream(Path("send.py")) << "import socket, time\n"
                                      "def waiting():\n"
                                      "    for line in open('/proc/net/udp').readlines()[1:]:\n"
                                      "        f = line.split()\n"
                                      "        if f[1].endswith(':%04X' % "
                                   << port
                                   << "): return int(f[4].split(':')[1], 16)\n"
                                      "    return 0\n"
                                      "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                                      "for n in range("
                                   << kSent
                                   << "):\n"
                                      "    while n % 10 == 0 and waiting() > 32768: time.sleep(0.0005)\n"
                                      "    s.sendto(b'd%05d' % n, ('127.0.0.1', "
                                   << port << "))\n";
    Peer sender("/usr/bin/python3 " + Path("send.py"));
    // The schematic takes nothing until the sender is done and the system
    // holds no datagram for the reader any more.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!(sender.HasEnded() && UdpSocketOf(port).waiting == 0) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(sender.HasEnded());
    ASSERT_EQ(UdpSocketOf(port).waiting, 0);
    const long systemDrops = UdpSocketOf(port).systemDrops;
    DrainSyncEvents();

    std::vector<int> received;
    std::string droppedLine;
    for (const std::string& line : ServerLog(server)) {
        if (line.starts_with("Received 6 bytes : "))
            received.push_back(std::stoi(line.substr(line.size() - 6, 5)));
        else if (line.find("datagrams dropped") != std::string::npos)
            droppedLine = line;
    }
    const long read = kSent - systemDrops;
    ASSERT_GT(read, static_cast<long>(CSyncInstSocket::kMaxQueuedDatagrams)) << "the system dropped most";
    ASSERT_EQ(received.size(), CSyncInstSocket::kMaxQueuedDatagrams);
    EXPECT_TRUE(std::is_sorted(received.begin(), received.end()));
    EXPECT_EQ(std::adjacent_find(received.begin(), received.end()), received.end());
    const long dropped = read - static_cast<long>(CSyncInstSocket::kMaxQueuedDatagrams);
    EXPECT_EQ(droppedLine, std::to_string(dropped) + " datagrams dropped: they came faster than they were taken");
    EXPECT_EQ(server->GetDroppedDatagrams(), static_cast<std::size_t>(dropped));
    if (systemDrops == 0) {
        // None lost on the way: exactly the newest arrived.
        EXPECT_EQ(received.front(), kSent - static_cast<int>(CSyncInstSocket::kMaxQueuedDatagrams));
        EXPECT_EQ(received.back(), kSent - 1);
    }
}

TEST_F(NetworkComponentTest, AServerThatCannotOpenItsPortSaysSo)
{
    // The test's own socket holds the port.
    const SOCKET holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    socklen_t length = sizeof address;
    getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    auto* server = Add<CInstNetworkServer>(CInstNetworkServer::kTypeId);
    Text(server, sAddress, "127.0.0.1");
    Number(server, sPort, port);
    Flag(server, sLogging, true);
    serverData = Text(server, sData, "");
    server->L2R_TriggerId(Id(), sStart);
    EXPECT_FALSE(server->R2L_GetBoolean(Id(), 0));
    EXPECT_EQ(ServerLog(server), (std::vector<std::string>{"Could not start server, port may already be in use"}));
    SendFromServer(server, "x");
    EXPECT_EQ(ServerLog(server).back(), "No connection - cannot send data");
    closesocket(holder);
}

// A server that also notes which socket each piece of received text came
// from, so that a test can put every client's stream back together.
class RecordingServer : public CInstNetworkServer {
public:
    using CInstNetworkServer::CInstNetworkServer;
    void HandleSyncEvent(SyncEvent* event) override
    {
        if (const auto* text = dynamic_cast<const CSyncInstSocket::ReceivedText*>(event)) {
            const CString* bytes = text->AsString();
            streams[text->GetSocket()].append(bytes->GetString(), static_cast<std::size_t>(bytes->GetLength()));
        }
        CInstNetworkServer::HandleSyncEvent(event);
    }
    std::map<const CSyncInstSocket*, std::string> streams;
};

SOCKET ConnectTo(int port)
{
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<WORD>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 ? s : (closesocket(s), INVALID_SOCKET);
}

void SendAll(SOCKET s, const std::string& bytes)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        ASSERT_GT(n, 0);
        sent += static_cast<std::size_t>(n);
    }
}

// 200 clients connect at once and each sends 1,000 numbered lines. Ten are
// served at a time; the others wait in the backlog, with what they sent,
// until a slot is free. Every slot's stream, cut into lines, must hold each
// client's lines whole and in order.
TEST_F(NetworkComponentTest, TwoHundredClientsAtOnceLoseNoLineAndKeepTheirOrder)
{
    constexpr int kClients = 200, kLines = 1000;
    RegisterComponentCreator(962, CreateComponentOf<RecordingServer>);
    auto* server = Add<RecordingServer>(962);
    const int port = FreePort(SOCK_STREAM);
    Text(server, sAddress, "127.0.0.1");
    Number(server, sPort, port);
    server->L2R_TriggerId(Id(), sStart);
    ASSERT_TRUE(server->R2L_GetBoolean(Id(), 0));

    std::vector<SOCKET> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.push_back(ConnectTo(port));
        ASSERT_NE(clients.back(), INVALID_SOCKET) << c;
    }
    for (int c = 0; c < kClients; ++c) {
        std::string lines;
        for (int n = 0; n < kLines; ++n)
            lines += "c" + std::to_string(c) + " " + std::to_string(n) + "\n";
        SendAll(clients[static_cast<std::size_t>(c)], lines);
        shutdown(clients[static_cast<std::size_t>(c)], SHUT_WR);
    }

    // Each client's next expected line number, from all streams.
    std::map<int, int> next;
    auto complete = [&] {
        std::size_t total = 0;
        for (const auto& [socket, stream] : server->streams)
            total += static_cast<std::size_t>(std::count(stream.begin(), stream.end(), '\n'));
        return total == static_cast<std::size_t>(kClients * kLines);
    };
    ASSERT_TRUE(DrainUntil(complete, 300));
    for (const auto& [socket, stream] : server->streams) {
        std::istringstream in(stream);
        for (std::string line; std::getline(in, line);) {
            int client = -1, number = -1;
            ASSERT_EQ(std::sscanf(line.c_str(), "c%d %d", &client, &number), 2) << line;
            ASSERT_EQ(number, next[client]) << "client " << client;
            ++next[client];
        }
    }
    ASSERT_EQ(next.size(), static_cast<std::size_t>(kClients));
    for (const auto& [client, count] : next)
        EXPECT_EQ(count, kLines) << client;
    for (SOCKET client : clients)
        closesocket(client);
}

// Ten clients fill every slot and leave none listening; the eleventh waits
// unserved. After a stop a start chooses a free slot again.
TEST_F(NetworkComponentTest, TenClientsFillTheSlotsAndAStartAfterAStopListensAgain)
{
    const int port = FreePort(SOCK_STREAM);
    CInstNetworkServer* server = Server(port);
    std::vector<SOCKET> clients;
    for (int c = 0; c < CInstNetworkServer::kSockets; ++c)
        clients.push_back(ConnectTo(port));
    ASSERT_TRUE(DrainUntil([&] { return server->GetListeningSlot() == -1; }));
    EXPECT_TRUE(Has(ServerLog(server), "Exceeded max number of sockets (10)"));
    const SOCKET waiting = ConnectTo(port);
    SendAll(waiting, "late");
    SendAll(clients[3], "three");
    ASSERT_TRUE(DrainUntil([&] { return server->R2L_GetString(Id(), 2) == "three"; }));

    // One leaves: its slot takes the listener and serves the waiting client.
    closesocket(std::exchange(clients[3], INVALID_SOCKET));
    ASSERT_TRUE(DrainUntil([&] { return server->R2L_GetString(Id(), 2) == "late"; }));

    server->L2R_TriggerId(Id(), sStop);
    EXPECT_FALSE(server->R2L_GetBoolean(Id(), 0));
    server->L2R_TriggerId(Id(), sStart);
    EXPECT_TRUE(server->R2L_GetBoolean(Id(), 0));
    EXPECT_EQ(server->GetListeningSlot(), 0);
    for (SOCKET client : clients)
        if (client != INVALID_SOCKET)
            closesocket(client);
    closesocket(waiting);
}

// A client that never reads does not hold up the GUI thread: the server's
// sends are queued, a 10 ms timer on the GUI loop ticks on every step, and once
// the queue is full further data is dropped with a log line.
TEST_F(NetworkComponentTest, APeerThatStallsDoesNotHoldTheGuiThread)
{
    CGuiLoopScope loop;
    const int port = FreePort(SOCK_STREAM);
    CInstNetworkServer* server = Server(port);
    const SOCKET stalled = ConnectTo(port);
    ASSERT_NE(stalled, INVALID_SOCKET);
    ASSERT_TRUE(DrainUntil([&] { return Has(ServerLog(server), "Client connection established"); }));
    DrainSyncEvents();

    TickCounter ticker;
    const std::string block(200000, 'x');
    serverData->s = block.c_str();
    constexpr int kSteps = 100;
    for (int step = 0; step < kSteps; ++step) {
        server->L2R_TriggerId(Id(), sSend); // 20 MB in all, far beyond what the system buffers
        loop.Step(10);
    }
    EXPECT_GE(ticker.ticks, kSteps - 1);
    EXPECT_TRUE(Has(ServerLog(server), kSendQueueFullText));
    EXPECT_LE(server->GetSocket(0).GetQueuedWriteBytes(), CSocketComm::kMaxQueuedWrite);

    // Stopping does not wait for the stalled peer beyond its bound.
    server->L2R_TriggerId(Id(), sStop);
    EXPECT_FALSE(server->R2L_GetBoolean(Id(), 0));
    closesocket(stalled);
}

} // namespace
