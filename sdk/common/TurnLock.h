// CTurnLock: a recursive lock that threads get in the order they asked for
// it. A thread that leaves it and asks again at once queues behind those
// already waiting, so a caller that repeats a long call cannot keep another
// from its turn. The thread that holds it may enter it again and must leave
// it as often as it entered.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class CTurnLock {
  public:
    CTurnLock() = default;
    CTurnLock(const CTurnLock&) = delete;
    CTurnLock& operator=(const CTurnLock&) = delete;

    // BasicLockable, for std::lock_guard.
    void lock() {
        std::unique_lock<std::mutex> guard(m_mutex);
        const std::thread::id self = std::this_thread::get_id();
        if (m_nDepth > 0 && m_owner == self) {
            ++m_nDepth;
            return;
        }
        const uint64_t nTicket = m_nNextTicket++;
        m_turnChanged.wait(guard, [&] { return m_nServing == nTicket; });
        m_owner = self;
        m_nDepth = 1;
    }
    // True on the thread that holds it.
    bool HeldByThisThread() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_nDepth > 0 && m_owner == std::this_thread::get_id();
    }
    void unlock() {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (--m_nDepth == 0) {
            m_owner = std::thread::id();
            ++m_nServing;
            m_turnChanged.notify_all();
        }
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_turnChanged;
    uint64_t m_nNextTicket = 0;  // the ticket the next thread to ask draws
    uint64_t m_nServing = 0;     // the ticket whose thread holds it or may take it
    std::thread::id m_owner;
    int m_nDepth = 0;
};

using TurnLockGuard = std::lock_guard<CTurnLock>;
