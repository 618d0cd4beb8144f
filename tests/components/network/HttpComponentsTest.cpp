// The HTTP get and post components against local servers on 127.0.0.1:
// Python's http.server serving a PNG that Python wrote, a TLS server with a
// self-signed certificate made by openssl, a socat listener that records
// the request, and a server that misbehaves on purpose (http_peer.py).

#include "../../support/GuiLoopScope.h"
#include "NetworkFixture.h"
#include "components/network/InstHttpGet.h"
#include "components/network/InstHttpPost.h"
#include "platform/HttpDownload.h"
#include "platform/HttpTransfer.h"
#include "platform/WinInet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace qmtest;

// Runs the get and post components against server processes on the local machine and checks
// pictures, answers, error texts and triggers. The fixture writes a small PNG into a folder, a
// test starts a peer that serves it, links a component to the address and sends its trigger.
// Transfers end later, so the helpers keep handling events until the component is done or a time
// limit passes. Where libcurl's own wording is expected, the curl tool is run on the same address
// to supply it.
const std::string kPeerScript = std::string(QM_SOURCE_DIR) + "/tests/components/network/http_peer.py";

// A 3 x 2 PNG of known colours, written by Python's zlib (the pixels row by
// row, each row behind a filter byte of 0).
constexpr const char* kWritePng = R"(import struct, sys, zlib
rows = [[(255, 0, 0), (0, 255, 0), (0, 0, 255)], [(255, 255, 255), (0, 0, 0), (10, 20, 30)]]
raw = b''.join(b'\0' + bytes(c for px in row for c in px) for row in rows)
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 3, 2, 8, 2, 0, 0, 0)) \
    + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
open(sys.argv[1], 'wb').write(png)
)";

// Base of the get and the post tests. It holds the GUI loop that a download needs to make
// progress, and the source of the newest get component's address.
class HttpComponentTest : public NetworkFixture {
protected:
    HttpComponentTest()
    {
        // The folder has to exist before the script runs, because Python's open does not create
        // directories.
        std::filesystem::create_directories(Path("www"));
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before Python is started on it.
        std::ofstream(Path("png.py")) << kWritePng;
        // An EXPECT, because googletest's fatal assertions cannot be used in a constructor.
        EXPECT_EQ(std::system(("/usr/bin/python3 " + Path("png.py") + " " + Path("www/pic.png")).c_str()), 0);
    }

    // The test peer on a free port, over TLS with a certificate; waits
    // until it listens. Its request log goes to peer.log.
    std::unique_ptr<Peer> StartPeer(int& port, bool tls = false)
    {
        port = FreePort(SOCK_STREAM);
        std::string command = "/usr/bin/python3 " + kPeerScript + " " + std::to_string(port) + " " + Path("www");
        // The two extra arguments make the peer speak TLS. MakeCertificate has to run beforehand,
        // since these are the files it writes.
        if (tls)
            command += " " + Path("cert.pem") + " " + Path("key.pem");
        // ready.txt is written afresh at each start, while the log is opened for appending and
        // gathers the requests.
        auto peer = std::make_unique<Peer>(command + " > " + Path("ready.txt") + " 2>> " + Path("peer.log"));
        // A request sent before the peer listens would be refused, so the port is handed out after
        // the word "ready" has appeared.
        EXPECT_TRUE(DrainUntil([&] { return ReadWholeFile(Path("ready.txt")).find("ready") != std::string::npos; }));
        return peer;
    }
    std::string Url(int port, const std::string& path, bool tls = false)
    {
        return (tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port) + path;
    }
    void MakeCertificate()
    {
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                    "-addext subjectAltName=IP:127.0.0.1 -keyout "
                                    + Path("key.pem") + " -out " + Path("cert.pem") + " 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // The error that the curl tool gives for the same URL (its first line,
    // without the "curl: (N) " in front).
    static std::string CurlError(const std::string& url, const std::string& options = "")
    {
        std::string text = Output("curl -sS -o /dev/null " + options + " '" + url + "' 2>&1 | head -n 1");
        // Cuts after the first ") ", so "curl: (28) Operation timed out" becomes "Operation timed
        // out". Text without that mark is returned whole.
        const std::size_t cut = text.find(") ");
        return cut == std::string::npos ? text : text.substr(cut + 2);
    }

    // Keeps the address source in urlSource, so that a test can point the same component at
    // another address between downloads.
    CInstHttpGet* Get(const std::string& url)
    {
        auto* get = Add<CInstHttpGet>(CInstHttpGet::kTypeId);
        urlSource = Text(get, 0, url.c_str());
        return get;
    }
    // Pumps the GUI loop (the monitor's timer and the kit's news) until the
    // download has ended.
    bool Download(CInstHttpGet* get, int seconds = 60)
    {
        // The result tells that the download ended in time, not that it succeeded; for that the
        // tests look at the error text and the triggers.
        get->L2R_TriggerId(Id(), 1);
        return PumpUntil([&] { return !get->IsBusy(); }, seconds);
    }
    // Steps the GUI loop before asking done, so that the answer already takes in what this step
    // delivered. Returns false when the seconds run out.
    bool PumpUntil(const std::function<bool()>& done, int seconds = 60)
    {
        return DrainUntil(
            [&] {
                loop.Step(100);
                return done();
            },
            seconds);
    }

    CGuiLoopScope loop;
    CSource* urlSource = nullptr;
};

// The pixels of the picture as 0xRRGGBB, row by row.
std::vector<unsigned> Pixels(Gdiplus::Bitmap* bitmap)
{
    std::vector<unsigned> pixels;
    for (int y = 0; y < static_cast<int>(bitmap->GetHeight()); ++y)
        for (int x = 0; x < static_cast<int>(bitmap->GetWidth()); ++x) {
            Gdiplus::Color c;
            bitmap->GetPixel(x, y, &c);
            // GetValue carries alpha in the top byte. The mask drops it, so opaque red,
            // 0xFFFF0000, becomes 0xFF0000.
            pixels.push_back(c.GetValue() & 0xFFFFFFu);
        }
    return pixels;
}

// The pixels that kWritePng writes, in the same order; (10, 20, 30) is 0x0A141E. A change to one
// needs the same change to the other.
const std::vector<unsigned> kPicture = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x0A141E};

// Checks the pin types, then saves a component, loads the record into a new one and saves that
// again. Equal bytes show that nothing was lost, and the label gives the record something to
// carry, as neither type adds data of its own.
TEST_F(HttpComponentTest, PinsFollowTheSymbolsAndRecordsRoundTrip)
{
    const struct {
        short id;
        std::vector<int> pins;
    } cases[] = {
        {CInstHttpGet::kTypeId, {ctString, ctTrigger, ctBitmap}},
        {CInstHttpPost::kTypeId, {ctString, ctString, ctStringArray, ctStringArray, ctTrigger, ctBoolean, ctString}},
    };
    for (const auto& c : cases) {
        CInst* component = Add(c.id);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(TypesOf(*component), c.pins) << c.id;
        component->SetLabel("web");
        EXPECT_TRUE(SaveDataOf(*component).empty());
        const std::vector<BYTE> record = SavedBytes([&](CArchive& ar) { component->Save(ar); });
        // The record opens with the type id, low byte first. The shift binds tighter than the
        // bitwise or, so no parentheses are needed.
        EXPECT_EQ(record[0] | record[1] << 8, c.id);
        // Load expects the record without its type id, so the first two bytes are left out.
        std::vector<BYTE> rest(record.begin() + 2, record.end());
        CMemFile file(rest.data(), static_cast<UINT>(rest.size()));
        CArchive ar(&file, CArchive::load);
        CInst* loaded = Add(c.id);
        loaded->Load(ar, 250);
        EXPECT_EQ(SavedBytes([&](CArchive& a) { loaded->Save(a); }), record);
    }
}

// Takes one component through a good picture, a 404 and two chains of redirects. A failed download
// must neither fire the output nor replace the picture; it changes the error text, which the next
// success empties again.
TEST_F(HttpComponentTest, APictureFromHttpServerArrivesOnceAndA404KeepsIt)
{
    int port = 0;
    auto peer = StartPeer(port);
    CInstHttpGet* get = Get(Url(port, "/pic.png"));
    CSink* arrived = Sink(get);
    const std::string temp = get->GetTempPath().GetString();
    EXPECT_TRUE(std::filesystem::exists(temp)) << "made empty at construction";

    get->L2R_TriggerId(Id(), 1);
    // The log is counted below: a single line there shows that this second trigger sent no
    // request.
    get->L2R_TriggerId(Id(), 1); // while busy: ignored
    ASSERT_TRUE(PumpUntil([&] { return !get->IsBusy(); }));
    ASSERT_EQ(arrived->triggers.size(), 1u);
    Gdiplus::Bitmap* picture = get->R2L_GetBitmap(Id(), 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 3u);
    EXPECT_EQ(picture->GetHeight(), 2u);
    EXPECT_EQ(Pixels(picture), kPicture);
    // The temporary file holds the answer byte for byte as it was served, before decoding.
    EXPECT_EQ(ReadWholeFile(temp), ReadWholeFile(Path("www/pic.png")));
    const std::string log = ReadWholeFile(Path("peer.log"));
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

    urlSource->s = Url(port, "/missing.png").c_str();
    ASSERT_TRUE(Download(get));
    EXPECT_EQ(arrived->triggers.size(), 1u);
    // Compares pointers: the earlier bitmap itself has to stay, not one that looks the same.
    EXPECT_EQ(get->R2L_GetBitmap(Id(), 0), picture);
    EXPECT_EQ(get->GetErrorText(), "The server answered 404");

    // Redirects are followed up to their limit, as the curl tool counts them.
    // /r/9 takes ten redirects, /r/10 eleven.
    urlSource->s = Url(port, "/r/9").c_str();
    ASSERT_TRUE(Download(get));
    EXPECT_EQ(arrived->triggers.size(), 2u);
    EXPECT_EQ(get->GetErrorText(), "");
    urlSource->s = Url(port, "/r/10").c_str();
    ASSERT_TRUE(Download(get));
    EXPECT_EQ(arrived->triggers.size(), 2u);
    // The curl tool gets the same limit of ten, so that its message names the same number.
    EXPECT_EQ(get->GetErrorText(), CurlError(Url(port, "/r/10"), "-L --max-redirs 10").c_str());

    // A component's end takes its temporary file along.
    auto alone = std::make_unique<CInstHttpGet>(CInstHttpGet::kTypeId, &engine, root.get(), 0, 0);
    const std::string aloneTemp = alone->GetTempPath().GetString();
    EXPECT_TRUE(std::filesystem::exists(aloneTemp));
    EXPECT_NE(aloneTemp, temp);
    alone.reset();
    EXPECT_FALSE(std::filesystem::exists(aloneTemp));
}

// Downloads the same address three times: with checks on and an unknown certificate, with checks
// off, and with checks on and the certificate in the trust store. The last two must succeed, which
// brings the triggers to two.
TEST_F(HttpComponentTest, HttpsRefusesAnUnknownCertificateUnlessTrustedOrToldTo)
{
    MakeCertificate();
    int port = 0;
    auto peer = StartPeer(port, true);
    const std::string url = Url(port, "/pic.png", true);
    CInstHttpGet* get = Get(url);
    CSink* arrived = Sink(get);

    ASSERT_TRUE(Download(get));
    EXPECT_TRUE(arrived->triggers.empty());
    EXPECT_EQ(get->R2L_GetBitmap(Id(), 0), nullptr);
    EXPECT_EQ(get->GetErrorText(), CurlError(url).c_str());
    // Equal texts could also come from some other shared failure, such as a refused connection, so
    // the reason itself is checked as well.
    EXPECT_NE(get->GetErrorText().Find("certificate"), -1) << get->GetErrorText().GetString();

    get->SetCertificateChecks(false);
    ASSERT_TRUE(Download(get));
    ASSERT_EQ(arrived->triggers.size(), 1u);
    EXPECT_EQ(Pixels(get->R2L_GetBitmap(Id(), 0)), kPicture);

    // Checked again, against a trust store that holds the certificate.
    get->SetCertificateChecks(true);
    // OpenSSL takes its default trust file from this variable. It applies to the whole process, so
    // it is set around this one download.
    setenv("SSL_CERT_FILE", Path("cert.pem").c_str(), 1);
    // The result is kept and asserted after unsetenv, because a failing ASSERT returns at once and
    // would leave the variable set for later tests.
    const bool done = Download(get);
    unsetenv("SSL_CERT_FILE");
    ASSERT_TRUE(done);
    EXPECT_EQ(arrived->triggers.size(), 2u);
    EXPECT_EQ(get->GetErrorText(), "");
}

// Each bad answer ends the download without a picture and with the reason;
// the component then downloads as before.
TEST_F(HttpComponentTest, BadAnswersEndTheDownloadAndNothingElse)
{
    int port = 0;
    auto peer = StartPeer(port);
    // The address is empty at first; the loop fills it in before each download. One component
    // serves for the whole test, so a bad answer that left it stuck would show in the next case.
    CInstHttpGet* get = Get("");
    CSink* arrived = Sink(get);
    const struct {
        const char* path;
        std::string error; // empty: the curl tool's own text
    } cases[] = {
        {"/big", "The response is larger than " + std::to_string(kMaxDownloadBytes) + " bytes"},
        {"/header", ""},
        {"/reset", ""},
        {"/chunked", ""},
    };
    for (const auto& c : cases) {
        const std::string url = Url(port, c.path);
        urlSource->s = url.c_str();
        ASSERT_TRUE(Download(get)) << c.path;
        EXPECT_TRUE(arrived->triggers.empty()) << c.path;
        EXPECT_EQ(get->GetErrorText(), (c.error.empty() ? CurlError(url) : c.error).c_str()) << c.path;
        // The file on disk is bounded too: bytes beyond the cap must not reach it, even when the
        // server sends more.
        EXPECT_LE(std::filesystem::file_size(get->GetTempPath().GetString()), kMaxDownloadBytes) << c.path;
        EXPECT_EQ(get->R2L_GetBitmap(Id(), 0), nullptr) << c.path;
    }
    urlSource->s = Url(port, "/pic.png").c_str();
    ASSERT_TRUE(Download(get));
    EXPECT_EQ(arrived->triggers.size(), 1u);
    EXPECT_EQ(Pixels(get->R2L_GetBitmap(Id(), 0)), kPicture);
}

// A server that never answers: the transfer ends after the stated 30
// seconds without a byte.
TEST_F(HttpComponentTest, AServerThatNeverAnswersTimesOut)
{
    int port = 0;
    auto peer = StartPeer(port);
    CInstHttpGet* get = Get(Url(port, "/silent"));
    CSink* arrived = Sink(get);
    // The wait of 120 seconds leaves ample room above the 30 after which the transfer should give
    // up by itself.
    ASSERT_TRUE(Download(get, 120));
    EXPECT_TRUE(arrived->triggers.empty());
    EXPECT_NE(get->GetErrorText().Find("Operation too slow"), -1) << get->GetErrorText().GetString();
}

// An answer that is no picture arrives with the reason instead of a
// picture; the next good one clears it.
TEST_F(HttpComponentTest, AnAnswerThatIsNoPictureArrivesWithItsReason)
{
    int port = 0;
    auto peer = StartPeer(port);
    CInstHttpGet* get = Get(Url(port, "/junk.png"));
    CSink* arrived = Sink(get);
    ASSERT_TRUE(Download(get));
    // Unlike a 404, an answer that arrives but cannot be decoded does fire the output.
    EXPECT_EQ(arrived->triggers.size(), 1u);
    EXPECT_EQ(get->GetErrorText(), "The answer of 100 bytes is no picture that can be decoded");
    Gdiplus::Bitmap* none = get->R2L_GetBitmap(Id(), 0);
    // Both forms of "no picture" are accepted: no bitmap, or one without width.
    EXPECT_TRUE(none == nullptr || none->GetWidth() == 0);
    urlSource->s = Url(port, "/pic.png").c_str();
    ASSERT_TRUE(Download(get));
    EXPECT_EQ(arrived->triggers.size(), 2u);
    EXPECT_EQ(get->GetErrorText(), "");
}

// A server that drips a byte now and then never stalls the transfer: the
// total time ends it, as the curl tool's --max-time does.
TEST_F(HttpComponentTest, ADrippingServerIsCutOffByTheTotalTime)
{
    int port = 0;
    auto peer = StartPeer(port);
    HttpTransferOptions options;
    options.url = "http://127.0.0.1:" + std::to_string(port) + "/drip";
    // The transfer function is called directly here because the short limit is set through its
    // options; 1.5 seconds keeps the test quick.
    options.totalTimeoutMs = 1500;
    std::size_t received = 0;
    const HttpTransferResult result = PerformHttpTransfer(
        options,
        [&](const char*, std::size_t size) {
            received += size;
            return true;
        },
        [] { return false; });
    EXPECT_FALSE(result.ok);
    EXPECT_LT(received, 1000u);
    const std::string curl = Output("curl -sS -o /dev/null --max-time 1.5 '" + options.url + "' 2>&1 | head -n 1");
    EXPECT_NE(curl.find("Operation timed out"), std::string::npos) << curl;
    // Searched for instead of compared whole, because the message goes on with the elapsed time
    // and the bytes received, which differ between two runs.
    EXPECT_NE(result.error.find("Operation timed out"), std::string::npos) << result.error;
}

// Adds a post component with sinks on both outputs. The two sink members belong to the component
// made last, so Posted has to be given that one.
class HttpPostTest : public HttpComponentTest {
protected:
    CInstHttpPost* Post(const char* host, const char* path, StringArray names, StringArray values)
    {
        auto* post = Add<CInstHttpPost>(CInstHttpPost::kTypeId);
        Text(post, 0, host);
        Text(post, 1, path);
        // Names and values are separate lists, paired by position, and may differ in length.
        Into(post, 2, ctStringArray)->strings = std::move(names);
        Into(post, 3, ctStringArray)->strings = std::move(values);
        success = Sink(post, 0);
        response = Sink(post, 1);
        return post;
    }
    // Waits for one more trigger on the response output. A failed post fires it too, so true means
    // that the post ended, not that it succeeded.
    bool Posted(CInstHttpPost* post, int seconds = 60)
    {
        // Read before the trigger is sent, so that an answer cannot slip in ahead of the count.
        const std::size_t before = response->triggers.size();
        post->L2R_TriggerId(Id(), 4);
        return DrainUntil([&] { return response->triggers.size() > before; }, seconds);
    }
    CSink* success = nullptr;
    CSink* response = nullptr;
};

TEST_F(HttpPostTest, AFormReachesASocatListenerAsItWasPosted)
{
    // socat takes the connection; a small Python program behind it keeps
    // the request and answers.
    std::ofstream(Path("answer.py")) << R"(import sys
data = b''
while b'\r\n\r\n' not in data:
    data += sys.stdin.buffer.read1(4096)
head, body = data.split(b'\r\n\r\n', 1)
length = [int(l.split(b':')[1]) for l in head.split(b'\r\n') if l.lower().startswith(b'content-length:')][0]
while len(body) < length:
    body += sys.stdin.buffer.read1(4096)
open(sys.argv[1], 'wb').write(head + b'\r\n\r\n' + body)
sys.stdout.buffer.write(b'HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nthanks')
)";
    const int port = FreePort(SOCK_STREAM);
    // Without socat's fork option the listener takes one connection and then ends, so request.txt
    // holds a single request.
    Peer socat("socat TCP-LISTEN:" + std::to_string(port) + ",reuseaddr,bind=127.0.0.1 SYSTEM:'/usr/bin/python3 "
               + Path("answer.py") + " " + Path("request.txt") + "'");
    const std::string host = "http://127.0.0.1:" + std::to_string(port);
    // Three names meet two values: "c" has no partner and must be missing from the body checked at
    // the end. The path has no leading slash, and the request line shows one added.
    CInstHttpPost* post = Post(host.c_str(), "form.php", {"a", "b", "c"}, {"1", "2"});
    // socat needs a moment to listen: a refused post is tried again.
    for (int attempt = 0; attempt < 50 && !post->R2L_GetBoolean(Id(), 0); ++attempt)
        ASSERT_TRUE(Posted(post));
    ASSERT_TRUE(post->R2L_GetBoolean(Id(), 0));
    EXPECT_EQ(post->R2L_GetString(Id(), 1), "thanks");
    // The first member of a recorded trigger is the wave it belongs to, so equal values show that
    // both outputs fired in the same one.
    EXPECT_EQ(success->triggers.back().first, response->triggers.back().first) << "one wave, output 0 first";

    const std::string request = ReadWholeFile(Path("request.txt"));
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "POST /form.php HTTP/1.1");
    EXPECT_NE(request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nUser-Agent: Posting\r\n"), std::string::npos) << request;
    // The body starts four characters after the start of the blank line's "\r\n\r\n".
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), "a=1&b=2");
}

TEST_F(HttpPostTest, PostsWithoutHostOrPathOrAnswerFailAndStillFireBothOutputs)
{
    int port = 0;
    auto peer = StartPeer(port);
    const std::string host = "127.0.0.1:" + std::to_string(port);
    // Success means that an answer came, whatever its status, so the 404 counts as one. An empty
    // host, an empty path or a refused connection fails, yet both outputs still fire. An empty
    // answer text means that the response is not compared.
    const struct {
        std::string host;
        const char* path;
        bool success;
        std::string answer;
    } cases[] = {
        {host, "/echo", true, "x=1"}, {host, "", false, ""},
        {"", "/echo", false, ""},     {"127.0.0.1:1", "/echo", false, ""}, // nobody listens
        {host, "/missing", true, ""},                                      // a 404 is an answer
    };
    for (const auto& c : cases) {
        // A new component with new sinks per case, which is why exactly one trigger is expected
        // below.
        CInstHttpPost* post = Post(c.host.c_str(), c.path, {"x"}, {"1"});
        ASSERT_TRUE(Posted(post)) << c.host << c.path;
        EXPECT_EQ(success->triggers.size(), 1u);
        EXPECT_EQ(post->R2L_GetBoolean(Id(), 0), c.success) << c.host << c.path;
        if (!c.answer.empty()) {
            EXPECT_EQ(post->R2L_GetString(Id(), 1), c.answer.c_str());
        }
    }
}

// A post to a server that never answers: the trigger returns at once, the
// GUI loop goes on (a 10 ms timer keeps ticking), and after the stated 30 seconds
// the post fails.
TEST_F(HttpPostTest, APostToAServerThatNeverAnswersNeitherBlocksNorHangs)
{
    int port = 0;
    auto peer = StartPeer(port);
    const std::string host = "127.0.0.1:" + std::to_string(port);
    CInstHttpPost* post = Post(host.c_str(), "/silent", {"x"}, {"1"});
    TickCounter ticker;
    post->L2R_TriggerId(Id(), 4);
    // Twenty steps of 10 ms should bring about twenty ticks; one may fall outside the window. Had
    // the post blocked the loop, the ticks would be missing.
    for (int step = 0; step < 20; ++step)
        loop.Step(10);
    EXPECT_GE(ticker.ticks, 19);
    EXPECT_TRUE(response->triggers.empty()) << "the server has not answered";
    // The peer stays silent, so this trigger comes from the post's own time limit.
    ASSERT_TRUE(DrainUntil([&] { return !response->triggers.empty(); }, 120));
    EXPECT_FALSE(post->R2L_GetBoolean(Id(), 0));
}

// An answer beyond the cap is reported as a failure, yet the part received up to the cap is still
// handed out.
TEST_F(HttpPostTest, AHugeAnswerIsCutAtTheCapAndFails)
{
    int port = 0;
    auto peer = StartPeer(port);
    const std::string host = "127.0.0.1:" + std::to_string(port);
    CInstHttpPost* post = Post(host.c_str(), "/big", {"x"}, {"1"});
    ASSERT_TRUE(Posted(post, 120));
    EXPECT_FALSE(post->R2L_GetBoolean(Id(), 0));
    const CString answer = post->R2L_GetString(Id(), 1);
    EXPECT_EQ(answer.GetLength(), static_cast<int>(kMaxResponseBytes));
    EXPECT_EQ(answer.Left(4), "aaaa");
    // The next post goes through as ever.
    CInstHttpPost* next = Post(host.c_str(), "/echo", {"y"}, {"2"});
    ASSERT_TRUE(Posted(next));
    EXPECT_EQ(next->R2L_GetString(Id(), 1), "y=2");
}

TEST_F(HttpPostTest, TheFormTakesHostPathAndPairsAsTheyCome)
{
    const struct {
        const char* host;
        const char* path;
        StringArray names, values;
        bool made;
        const char* formHost;
        const char* formPath;
        const char* body;
    } cases[] = {
        {"http://example.test:8080",
         "form.php",
         {"a", "b"},
         {"1", "2"},
         true,
         "example.test:8080",
         "/form.php",
         "a=1&b=2"},
        {"HTTP://example.test", "/f", {"a", "b", "c"}, {"1", "2"}, true, "HTTP://example.test", "/f", "a=1&b=2"},
        {"h", "/f", {"n m"}, {"v&w"}, true, "h", "/f", "n m=v&w"}, // nothing is encoded
        {"h", "/f", {}, {"1"}, true, "h", "/f", ""},
        {"h", "", {"a"}, {"1"}, false, "", "", ""},
        {"", "/f", {"a"}, {"1"}, false, "", "", ""},
    };
    for (const auto& c : cases) {
        CInstHttpPost::Form form;
        EXPECT_EQ(CInstHttpPost::MakeForm(c.host, c.path, &c.names, &c.values, form), c.made) << c.host;
        // When no form is made its fields are not looked at; the empty strings in those rows just
        // fill the columns.
        if (!c.made)
            continue;
        EXPECT_EQ(form.host, c.formHost);
        EXPECT_EQ(form.path, c.formPath);
        EXPECT_EQ(form.body, c.body);
    }
}

} // namespace
