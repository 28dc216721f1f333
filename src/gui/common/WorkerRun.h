#pragma once

// The worker thread of a dialog that runs one job at a time, and the questions the dialog
// asks while it runs. The job's reports wait on the hold while a question or a warning is
// open; a job that ends meanwhile is taken as ended only once the last of them has been
// answered, so that the dialog never closes under its own message box.

#include "WorkerHold.h"

#include <atomic>
#include <functional>

class QObject;
class QThread;

namespace arkelo {

class WorkerRun {
public:
    // `ended` runs on `owner`'s thread once the job has returned and nothing holds it.
    // `cancel` is the job's own flag: cleared at each start, set for an owner going away.
    WorkerRun(QObject *owner, std::atomic<bool> &cancel, std::function<void()> ended);
    // Cancels a job still running, lets it go and waits for it. The owner keeps its run
    // as its last member, so that what the job uses is still there until it has returned.
    ~WorkerRun();
    WorkerRun(const WorkerRun &) = delete;
    WorkerRun &operator=(const WorkerRun &) = delete;

    // Starts `job` on a worker thread; none may be running.
    void start(std::function<void()> job);
    bool running() const { return m_worker != nullptr; }
    // Whether any dialog's job is running, on the window's thread: a lock waits for it.
    static bool anyRunning() { return s_running > 0; }

    // For the job's reports (waitWhileHeld), and for a job that holds itself until a
    // message it sent has been read; the owner lets that hold go with release().
    WorkerHold &hold() { return m_hold; }
    // On the owner's thread: lets go of one hold, and handles an end that came meanwhile.
    void release();
    // Runs `question` with the job held at its next report.
    void ask(const std::function<void()> &question);

private:
    void jobReturned();

    QObject *m_owner;
    std::atomic<bool> &m_cancel;
    std::function<void()> m_ended;
    QThread *m_worker = nullptr;
    WorkerHold m_hold;
    bool m_endedWhileHeld = false;
    static inline int s_running = 0;
};

} // namespace arkelo
