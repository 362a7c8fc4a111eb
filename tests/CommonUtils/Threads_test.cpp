// Many threads at once on one logger (also built with ThreadSanitizer): no race, no lost or
// torn line, and the two lock orders (level change, critical fallback) never block each other.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "DiagTestSupport.h"
#include "support/Forwarding.h"

namespace stampra::test {

namespace {
// The in-memory clock counts its calls: threads take turns on it. The real clocks need no lock.
class LockedClock final : public ForwardingClock {
public:
    using ForwardingClock::ForwardingClock;
    template <typename F>
    auto locked(F f) -> decltype(f()) {
        std::lock_guard l(m_);
        return f();
    }
    SYSTEMTIME localNow() override { return locked([&] { return ForwardingClock::localNow(); }); }
    FILETIME utcNow() override { return locked([&] { return ForwardingClock::utcNow(); }); }
    Result<SYSTEMTIME> utcToLocal(const SYSTEMTIME& u) override {
        return locked([&] { return ForwardingClock::utcToLocal(u); });
    }
    Result<SYSTEMTIME> localToUtc(const SYSTEMTIME& l) override {
        return locked([&] { return ForwardingClock::localToUtc(l); });
    }
    Result<FILETIME> fileTimeToLocalFileTime(FILETIME u) override {
        return locked([&] { return ForwardingClock::fileTimeToLocalFileTime(u); });
    }
    std::string shortDateFormat() override { return locked([&] { return ForwardingClock::shortDateFormat(); }); }
    std::string dateSeparator() override { return locked([&] { return ForwardingClock::dateSeparator(); }); }
    std::string timeSeparator() override { return locked([&] { return ForwardingClock::timeSeparator(); }); }

private:
    std::mutex m_;
};
}  // namespace

TEST(Threads, ManyThreadsOneLogger) {
    struct {
        MemPlatform mem;
        LockedClock lockedClock{mem.memClock};
        Platform p = mem.with(lockedClock);
        StartupLog startup{mem};
        AppIdentity identity{p, "/opt/stampra/stampra"};
        std::unique_ptr<Loggers> loggers;
        std::string defaultLog() { return mem.memFacts.file(kDefaultLog); }
    } s;
    s.identity.installProduct();
    s.loggers = std::make_unique<Loggers>(s.identity, s.startup);
    TLogger& log = s.loggers->GetLogger();
    TLogger& broken = s.loggers->GetLogger("broken.log");
    s.mem.memFacts.brokenFiles.insert(broken.LogFileName());
    constexpr int kThreads = 8, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) {
                log.logInfo("thread " + std::to_string(t) + " line " + std::to_string(i) + " " + std::string(40, 'a' + t));
                if (i % 20 == 0) {
                    // Global lock, then each logger's own locks...
                    s.loggers->SetThreadLogLevel(llInfo, true);
                    // ...and a logger's write failing over to the critical log under the global lock.
                    broken.logInfo("lost " + std::to_string(t));
                    s.loggers->ClearThreadLogLevel();
                }
            }
        });
    for (auto& th : threads) th.join();

    std::regex line(R"((Info|None) \[12/12/2026 10:30:15:250\] :  \(ThreadID:\d+\) .*)");
    std::map<int, int> perThread;
    for (const std::string& l : Lines(s.defaultLog())) {
        ASSERT_TRUE(std::regex_match(l, line)) << l;
        std::smatch m;
        static const std::regex payload(R"(\) thread (\d+) line (\d+) (a+|b+|c+|d+|e+|f+|g+|h+)$)");
        if (std::regex_search(l, m, payload)) {
            EXPECT_EQ(m[3].length(), 40);
            ++perThread[std::stoi(m[1])];
        }
    }
    ASSERT_EQ(perThread.size(), static_cast<size_t>(kThreads));
    for (const auto& [t, n] : perThread) EXPECT_EQ(n, kLines) << t;
    size_t lost = 0;
    for (const std::string& l : Lines(s.mem.memFacts.file(kCriticalLog))) lost += l.find("critical error: <") != std::string::npos;
    // Each round loses three lines of the broken logger: the level change, the line, the clearing.
    EXPECT_EQ(lost, static_cast<size_t>(kThreads * kLines / 20 * 3));
}

}  // namespace stampra::test
