#pragma once
// A mutex that hands itself over in the order it was asked for. The output thread
// parses chunk after chunk under the emulator lock; with a plain mutex it can take
// the lock back before a woken painter or key handler runs, and starve them. Here
// every lock() waits its turn, so the UI thread waits for at most the chunk being
// parsed.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace korvid {

class FairMutex {
public:
    void lock() {
        std::unique_lock guard(m_);
        const uint64_t ticket = next_++;
        turn_.wait(guard, [&] { return serving_ == ticket; });
    }

    bool try_lock() {
        std::lock_guard guard(m_);
        if (next_ != serving_) return false;
        ++next_;
        return true;
    }

    void unlock() {
        {
            std::lock_guard guard(m_);
            ++serving_;
        }
        turn_.notify_all();
    }

    // Whether someone is waiting for the lock.
    bool contended() {
        std::lock_guard guard(m_);
        return next_ - serving_ > 1;
    }

private:
    std::mutex m_;
    std::condition_variable turn_;
    uint64_t next_ = 0;     // the ticket the next lock() takes
    uint64_t serving_ = 0;  // the ticket that holds the lock
};

}  // namespace korvid
