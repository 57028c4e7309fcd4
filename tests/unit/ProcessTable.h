#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A file of /proc (a process's "cmdline", "stat"); empty when it cannot be read. Read
// with plain reads: a process that ends between the open and the read makes the read
// fail (ESRCH), which a file stream throws as an exception.
inline std::string ProcFileText(const std::filesystem::path& AFile) {
    std::string text;
    const int fd = ::open(AFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            text.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) text.clear();
        break;
    }
    ::close(fd);
    return text;
}

// The live processes whose command line is exactly AWords (a zombie has none).
inline std::vector<pid_t> ProcessesRunning(const std::vector<std::string>& AWords) {
    std::string wanted;
    for (const std::string& word : AWords) wanted += word + '\0';
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (ProcFileText(entry.path() / "cmdline") == wanted) found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

// Waits until ACondition holds, or the time is up; gives the condition's last answer.
template <typename TCondition>
bool HoldsWithin(TCondition ACondition, std::chrono::milliseconds ATime) {
    const auto end = std::chrono::steady_clock::now() + ATime;
    while (!ACondition()) {
        if (std::chrono::steady_clock::now() > end) return ACondition();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace testsupport
