// The scan's pool: every job runs once, in the order given, and the pieces a job shares all
// run once, an idle thread of the pool taking some.
#include "scan_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <vector>

namespace tesvane {
namespace {

TEST(ScanPool, JobsStartInOrderAndRunOnce) {
    for (const std::size_t threads : {0, 1, 3}) {
        std::mutex mutex;
        std::vector<std::size_t> started;
        {
            ScanPool pool(threads);
            pool.start(20, [&](std::size_t index) {
                std::lock_guard lock(mutex);
                started.push_back(index);
            });
        }
        ASSERT_EQ(started.size(), 20u) << threads;
        if (threads <= 1) {
            for (std::size_t index = 0; index < started.size(); ++index) {
                EXPECT_EQ(started[index], index);
            }
        }
    }
}

TEST(ScanPool, SharedPiecesRunOnceAndIdleThreadsTakeThem) {
    // Piece 0 runs on the sharing job's thread and waits for piece 1, which only the other,
    // idle thread can then run.
    std::latch second_ran(1);
    std::vector<std::atomic<int>> runs(6);
    std::atomic<bool> shared_done{false};
    {
        ScanPool pool(2);
        pool.start(1, [&](std::size_t) {
            const std::thread::id sharer = std::this_thread::get_id();
            std::atomic<bool> elsewhere{false};
            const std::function<void(std::size_t)> piece = [&](std::size_t index) {
                ++runs[index];
                if (index == 0) {
                    second_ran.wait();
                } else if (index == 1) {
                    elsewhere = std::this_thread::get_id() != sharer;
                    second_ran.count_down();
                }
            };
            pool.share(runs.size(), piece);
            EXPECT_TRUE(elsewhere);
            shared_done = true;
        });
    }
    EXPECT_TRUE(shared_done);
    for (const std::atomic<int>& count : runs) {
        EXPECT_EQ(count, 1);
    }
}

TEST(ScanPool, SharingWithoutIdleThreadsRunsEveryPieceOnTheJobsThread) {
    std::vector<std::size_t> order;
    {
        ScanPool pool(1);
        pool.start(1, [&](std::size_t) {
            pool.share(4, [&](std::size_t index) { order.push_back(index); });
        });
    }
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace tesvane
