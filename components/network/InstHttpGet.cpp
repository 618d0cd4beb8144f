/*
 * Fetches a picture over HTTP into a temporary file and decodes it once the transfer is complete.
 * A trigger starts a download together with a CDownloadMonitor, whose timer appends the received
 * bytes to the file; OnDownloadFinished adds the rest, checks status and size, and replaces
 * m_bitmap before it fires the output. m_busy spans the time from the trigger to the end of that
 * method, so one transfer at a time uses the file.
 */
#include "components/network/InstHttpGet.h"

#include "components/data/memory/MemPins.h"
#include "model/ComponentFactory.h"
#include "platform/File.h"
#include "platform/Stream.h"
#include "platform/TempFiles.h"

namespace {

constexpr const char* kUserAgent =
    "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.1; WOW64; Trident/4.0; SLCC2; .NET CLR 2.0.50727; .NET CLR "
    "3.5.30729; .NET CLR 3.0.30729; Media Center PC 6.0; .NET4.0C; .NET4.0E; MS-RTC LM 8)";

} // namespace

void CDownloadMonitor::OnTimer()
{
    FCHttpDownload* download = m_owner.FindDownload(m_queue);
    if (!download) {
        m_owner.m_monitor.reset(); // deletes this monitor: nothing may follow
        return;
    }
    m_owner.AppendToFile(download->TakeReceived());
}

CInstHttpGet::CInstHttpGet(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    char folder[kMaxPath] = {};
    char name[kMaxPath] = {};
    GetTempPathA(kMaxPath, folder);
    // With a unique number of 0 the call also creates the file, which reserves the name. On
    // failure m_tempPath stays empty and the destructor has nothing to delete.
    if (GetTempFileNameA(folder, "t", 0, name) != 0)
        m_tempPath = name;
}

CInstHttpGet::~CInstHttpGet()
{
    // The monitor goes first, as its timer calls back into this object; the file is deleted after
    // the downloads that fill it are removed.
    m_monitor.reset();
    RemoveAllDownloads();
    if (!m_tempPath.IsEmpty())
        DeleteFileA(m_tempPath);
}

Gdiplus::Bitmap* CInstHttpGet::R2L_GetBitmap(int /*id*/, short /*index*/)
{
    // The component keeps ownership, and the pointer holds only until the next finished download
    // replaces the picture.
    return m_bitmap.get();
}

void CInstHttpGet::L2R_TriggerId(int id, short index)
{
    // A trigger during a transfer is dropped, not queued.
    if (index == 1 && !m_busy)
        StartDownload(id);
}

void CInstHttpGet::AppendToFile(const std::vector<BYTE>& bytes)
{
    if (bytes.empty())
        return;
    // A file that cannot take the bytes leaves the transfer incomplete,
    // which the size check at the end refuses.
    try {
        CFile file;
        // modeNoTruncate keeps what earlier calls wrote; modeCreate alone would empty the file at
        // each timer tick.
        if (!file.Open(m_tempPath, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::shareDenyNone))
            return;
        file.SeekToEnd();
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    } catch (const CFileException&) {
    }
}

void CInstHttpGet::StartDownload(int id)
{
    RemoveAllDownloads();
    {
        CFile file;
        // Opening with modeCreate empties the file. AppendToFile only adds at the end, so bytes of
        // the previous picture would otherwise precede the new ones.
        file.Open(m_tempPath, CFile::modeWrite | CFile::modeCreate);
    }
    FCHttpRequest request;
    request.url = PullString(*this, 0, id);
    request.userAgent = kUserAgent;
    request.startOffset = 0;
    request.headers = CString("Referer: ") + kRefererSite + "\r\nAccept: */*";
    if (!m_checkCertificates)
        request.flags |= SECURITY_FLAG_IGNORE_UNKNOWN_CA;
    m_busy = true;
    auto download = std::make_unique<FCHttpDownload>(request, ++m_downloadCounter, this);
    // The address is taken before the move below leaves download empty. The monitor uses it only
    // to look the download up.
    const FIDownloadMessageQueue* queue = download.get();
    AddDownload(std::move(download));
    auto monitor = std::make_unique<CDownloadMonitor>(*this, queue);
    monitor->StartTimer(kMonitorPeriodMs);
    m_monitor = std::move(monitor);
}

void CInstHttpGet::OnDownloadFinished(FCHttpDownload& download, const FCHttpDownloadResult& result)
{
    // What arrived after the monitor's last look belongs to the file too:
    // the size check compares the whole transfer.
    AppendToFile(download.TakeReceived());
    m_errorText = result.errorText;
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    const ULONGLONG size = GetFileAttributesExA(m_tempPath, GetFileExInfoStandard, &attributes)
                               ? (ULONGLONG{attributes.nFileSizeHigh} << 32) | attributes.nFileSizeLow
                               : 0;
    const bool statusOk = result.statusCode == 200 || result.statusCode == 206;
    // A stated length must match the file exactly: 999 bytes of 1000 are refused. A contentLength
    // of 0 gives nothing to compare, so the result of reading decides.
    const bool complete = result.contentLength != 0 ? result.contentLength == size : result.readOk;
    if (statusOk && complete) {
        // The stream keeps a copy of the bytes.
        CFile file;
        std::vector<BYTE> data;
        if (file.Open(m_tempPath, CFile::modeRead | CFile::shareDenyNone)) {
            data.resize(static_cast<std::size_t>(file.GetLength()));
            if (!data.empty())
                file.Read(data.data(), static_cast<UINT>(data.size()));
        }
        IStream* stream = SHCreateMemStream(data.data(), static_cast<UINT>(data.size()));
        // The old picture is deleted here, even when the new bytes turn out not to decode.
        m_bitmap.reset(stream ? Gdiplus::Bitmap::FromStream(stream) : nullptr);
        if (stream)
            stream->Release();
        // An answer that is no picture still arrives, with the reason.
        if (!m_bitmap || m_bitmap->GetLastStatus() != Gdiplus::Ok || m_bitmap->GetWidth() == 0)
            m_errorText.Format("The answer of %u bytes is no picture that can be decoded",
                               static_cast<unsigned>(data.size()));
        // The picture and the error text are set before this, so whoever the output reaches can
        // fetch the new state.
        Fire(*this, 0, NewTriggerId());
    } else if (m_errorText.IsEmpty()) {
        m_errorText.Format("The server answered %d", result.statusCode);
    }
    // Cleared after Fire, so a trigger that firing leads back to input 1 is still ignored.
    m_busy = false;
}

REGISTER_COMPONENT_CLASS(CInstHttpGet, CreateComponentOf<CInstHttpGet>);
