#pragma once

// What the tool tests that need a display share: an X server of the test's
// own and the pixel comparison of a screenshot with its reference.

#include <gtest/gtest.h>
#include <cairo.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

// An Xvfb that picks a free display number and reports it on a pipe.
// Two servers starting at once can pick the same number, and the later one
// exits: it is started again, a few times.
class TestXServer {
public:
    TestXServer()
    {
        for (int attempt = 0; attempt < 5 && m_display.empty(); ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
            Start();
        }
    }
    ~TestXServer() { Stop(); }
    TestXServer(const TestXServer&) = delete;
    TestXServer& operator=(const TestXServer&) = delete;

    const std::string& Display() const { return m_display; }

private:
    void Start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char text[16] = {};
        std::size_t got = 0;
        while (got < sizeof text - 1) {
            const ssize_t n = read(fds[0], text + got, sizeof text - 1 - got);
            if (n <= 0 || text[got + n - 1] == '\n') {
                got += n > 0 ? n : 0;
                break;
            }
            got += n;
        }
        close(fds[0]);
        if (got > 0)
            m_display = ":" + std::string(text, text + got - (text[got - 1] == '\n' ? 1 : 0));
        else
            Stop();
    }

    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

    pid_t m_pid = -1;
    std::string m_display;
};

// Every pixel of the image against the reference; the actual image stays
// in the output folder on failure.
inline ::testing::AssertionResult SamePixels(const std::string& actualPath, const std::string& referencePath)
{
    cairo_surface_t* actual = cairo_image_surface_create_from_png(actualPath.c_str());
    cairo_surface_t* reference = cairo_image_surface_create_from_png(referencePath.c_str());
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (cairo_surface_status(actual) || cairo_surface_status(reference)) {
        result = ::testing::AssertionFailure() << "cannot read " << actualPath << " or " << referencePath;
    } else if (cairo_image_surface_get_width(actual) != cairo_image_surface_get_width(reference)
               || cairo_image_surface_get_height(actual) != cairo_image_surface_get_height(reference)) {
        result = ::testing::AssertionFailure() << "the sizes differ";
    } else {
        const int width = cairo_image_surface_get_width(actual), height = cairo_image_surface_get_height(actual);
        int differing = 0;
        for (int y = 0; y < height; ++y) {
            const auto* a = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(actual)
                                                                   + y * cairo_image_surface_get_stride(actual));
            const auto* r = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(reference)
                                                                   + y * cairo_image_surface_get_stride(reference));
            for (int x = 0; x < width; ++x)
                differing += (a[x] & 0xFFFFFF) != (r[x] & 0xFFFFFF);
        }
        if (differing)
            result = ::testing::AssertionFailure() << differing << " pixels differ";
    }
    cairo_surface_destroy(actual);
    cairo_surface_destroy(reference);
    if (!result) {
        const std::string kept = std::string(QM_BINARY_DIR) + "/tests/output/tools";
        std::filesystem::create_directories(kept);
        std::filesystem::copy_file(actualPath, kept + "/" + std::filesystem::path(referencePath).filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return result;
}
