#pragma once

// A schematic for the network component tests: the data components'
// fixture (root module, value sources, trigger sinks) plus the sync-event
// queue drained from the test's thread, which stands in for the GUI
// thread, peers started by the test, and a temporary folder for what they
// write.

#include "../../support/FileBytes.h"
#include "../../support/PeerProcess.h"
#include "../../support/ScopedXdgFolders.h"
#include "../data/adaptive/AdaptiveFixture.h"
#include "engine/SyncEventQueue.h"
#include "engine/WindowsTimer.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qmtest {

// A 10 ms thread timer on the GUI loop that counts its ticks: the rate at
// which the loop goes on while a peer keeps the network busy.
struct TickCounter : IWindowsTimer {
    void OnTimer() override { ++ticks; }
    int ticks = 0;
    CWindowsTimer timer{10, this};
};

class NetworkFixture : public AdaptiveFixture {
protected:
    ~NetworkFixture() override { DrainSyncEvents(); }

    // Drains until done says so or seconds have passed.
    bool DrainUntil(const std::function<bool()>& done, int seconds = 20)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            DrainSyncEvents();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Waits (draining) until the file holds at least size bytes.
    std::string WaitForFile(const std::string& path, std::size_t size)
    {
        std::string bytes;
        DrainUntil([&] { return (bytes = ReadWholeFile(path)).size() >= size; });
        return bytes;
    }

    // A source linked to input of c, of the given type.
    CSource* Into(CInst* c, int input, int type)
    {
        CSource* source = Source(type);
        Link(source, 0, c, input);
        return source;
    }
    CSource* Text(CInst* c, int input, const char* text)
    {
        CSource* source = Into(c, input, ctString);
        source->s = text;
        return source;
    }
    CSource* Number(CInst* c, int input, int value)
    {
        CSource* source = Into(c, input, ctInt);
        source->i = value;
        return source;
    }
    CSource* Flag(CInst* c, int input, bool value)
    {
        CSource* source = Into(c, input, ctBoolean);
        source->b = value;
        return source;
    }

    static std::vector<std::string> Lines(const CString& log)
    {
        std::vector<std::string> lines;
        const std::string text(log.GetString(), static_cast<std::size_t>(log.GetLength()));
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end - at));
            at = end == std::string::npos ? text.size() : end + 2;
        }
        return lines;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // What a shell command prints, its last newline removed.
    static std::string Output(const std::string& command)
    {
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                text.append(buffer, n);
            pclose(pipe);
        }
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    std::string Path(const std::string& name) { return folders.Path(name); }

    ScopedXdgFolders folders;
};

} // namespace qmtest
