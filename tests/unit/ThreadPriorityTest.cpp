#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <thread>

namespace {

int ThisThreadsNice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

// Background work lowers its own thread only: the window's thread, and threads it
// starts later, keep the process's priority.
TEST(ThreadPriority, OnlyTheCallingThreadIsLowered) {
    const int before = ThisThreadsNice();
    bool lowered = false;
    int nice = before;
    std::thread([&] {
        lowered = platform::LowerThisThreadsPriority();
        nice = ThisThreadsNice();
    }).join();
    EXPECT_TRUE(lowered);
    EXPECT_EQ(nice, 19);
    EXPECT_EQ(ThisThreadsNice(), before);
    int later = -100;
    std::thread([&] { later = ThisThreadsNice(); }).join();
    EXPECT_EQ(later, before);
}

}  // namespace
