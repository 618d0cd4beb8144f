/*
 * Moves disk changes from one watch thread per folder into a list that the GUI thread empties. Run
 * gets names relative to the folder, PathOfChange turns them into full paths, and AddChangedPath
 * stores them under m_lock. Pause ends the threads but leaves the list, so paths reported before
 * it can still be taken.
 */
#include "editor/library/ModuleFolderWatcher.h"

#include "platform/Cp1252.h"

#include <string>
#include <utility>

namespace {

// The path of the entry in the ANSI code page, or of the nearest folder
// above it whose name survives the conversion: a name with characters the
// code page lacks would name no file, and its folder holds the change.
CString PathOfChange(const CString& folder, const std::string& relative)
{
    std::string name = relative;
    for (;;) {
        // Each round drops the last part of the name: for a/β/c.hom the first two rounds do not
        // convert back to the same name, and the result is folder/a. An empty name converts to
        // itself, so the loop ends at folder at the latest.
        const CString converted = Utf8ToCp1252(name);
        if (Cp1252ToUtf8(converted) == name)
            return name.empty() ? folder : folder + "/" + converted;
        const std::size_t slash = name.rfind('/');
        name = slash == std::string::npos ? std::string() : name.substr(0, slash);
    }
}

} // namespace

CDirectoryWatcherThread::CDirectoryWatcherThread(const CString& folder, CModuleFolderWatcher* owner)
    : m_folder(folder), m_owner(owner)
{
}

CDirectoryWatcherThread::~CDirectoryWatcherThread()
{
    m_stopEvent.SetEvent();
    m_thread.Wait(INFINITE);
}

bool CDirectoryWatcherThread::Start()
{
    if (!m_thread.Start([this] { Run(); }))
        return false;
    m_ready.Lock(INFINITE);
    return true;
}

void CDirectoryWatcherThread::Run()
{
    CDirectoryWatch watch;
    bool watching = false;
    try {
        watching = watch.Open(Cp1252ToUtf8(m_folder));
    } catch (...) {
        // Out of memory: the thread ends, and Start must not wait for ever.
    }
    // Set only after Open has returned or thrown, or Start could come back before the watch is in
    // place.
    m_ready.SetEvent();
    if (!watching)
        return;
    std::vector<std::string> names;
    for (;;) {
        names.clear();
        const CDirectoryWatch::Result result = watch.Wait(m_stopEvent, names);
        if (result == CDirectoryWatch::Stopped || result == CDirectoryWatch::Failed)
            return;
        if (result == CDirectoryWatch::Overflowed) {
            m_owner->AddChangedPath(m_folder, m_folder);
            continue;
        }
        for (const std::string& name : names)
            m_owner->AddChangedPath(PathOfChange(m_folder, name), m_folder);
    }
}

CModuleFolderWatcher::~CModuleFolderWatcher()
{
    Pause();
}

void CModuleFolderWatcher::StartWatching(const CString& folder)
{
    auto thread = std::make_unique<CDirectoryWatcherThread>(folder, this);
    if (thread->Start())
        m_threads.push_back(std::move(thread));
}

void CModuleFolderWatcher::Pause()
{
    // m_lock must not be held here: a watch thread may be waiting for it in AddChangedPath, and
    // waiting for that thread would then never end.
    m_watching = false;
    m_threads.clear(); // each thread object waits for its thread
}

void CModuleFolderWatcher::Resume()
{
    Pause();
    m_watching = true;
    for (const CString& folder : m_folders)
        StartWatching(folder);
}

std::size_t CModuleFolderWatcher::GetRunningThreadCount() const
{
    std::size_t running = 0;
    for (const auto& thread : m_threads)
        running += thread->IsRunning() ? 1 : 0;
    return running;
}

std::vector<CString> CModuleFolderWatcher::TakeChangedPaths()
{
    CSingleLock lock(&m_lock, TRUE);
    // Without this a path once taken would still count as known and never be reported again.
    m_known.clear();
    return std::exchange(m_changedPaths, {});
}

std::vector<CString> CModuleFolderWatcher::GetChangedPaths()
{
    CSingleLock lock(&m_lock, TRUE);
    return m_changedPaths;
}

void CModuleFolderWatcher::AddChangedPath(const CString& path, const CString& folder)
{
    CSingleLock lock(&m_lock, TRUE);
    if (m_known.count(path))
        return;
    // The folder itself passes even when the list is full, so the list can exceed
    // kMaxChangedPaths, but by no more than one entry for each folder.
    if (m_changedPaths.size() < kMaxChangedPaths || path == folder)
        AddOnce(path);
    else
        AddOnce(folder);
}

bool CModuleFolderWatcher::AddOnce(const CString& path)
{
    if (!m_known.insert(path).second)
        return false;
    m_changedPaths.push_back(path);
    return true;
}
