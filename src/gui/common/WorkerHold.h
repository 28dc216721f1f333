#pragma once

// Holds a dialog's worker thread at its next report while the window waits for the user:
// a question, a warning, or both at once, one opened inside the other. Each of them holds
// on its own, so the worker goes on only when the last one has been answered.

#include <condition_variable>
#include <mutex>

namespace arkelo {

class WorkerHold {
public:
    // On the window's thread, around what the user must answer first.
    void hold();
    void release();
    // Lets the worker go whatever still holds it: for a window going away.
    void releaseAll();
    bool held() const;

    // On the worker: returns once nothing holds it.
    void waitWhileHeld();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    int m_holds = 0;
};

} // namespace arkelo
