#include "WorkerRun.h"

#include <QThread>

#include <utility>

namespace arkelo {

WorkerRun::WorkerRun(QObject *owner, std::atomic<bool> &cancel, std::function<void()> ended)
    : m_owner(owner), m_cancel(cancel), m_ended(std::move(ended))
{
}

WorkerRun::~WorkerRun()
{
    // A dialog stays open while its job runs; this covers an owner destroyed first.
    if (m_worker) {
        m_cancel = true;
        m_hold.releaseAll();
        m_worker->wait();
        delete m_worker;
        --s_running;
    }
}

void WorkerRun::start(std::function<void()> job)
{
    // A cancel confirmed before the job began is not kept.
    m_cancel = false;
    m_endedWhileHeld = false;
    m_worker = QThread::create(std::move(job));
    ++s_running;
    QObject::connect(m_worker, &QThread::finished, m_owner, [this] { jobReturned(); });
    m_worker->start();
}

void WorkerRun::jobReturned()
{
    if (m_hold.held()) {
        m_endedWhileHeld = true;
        return;
    }
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    --s_running;
    m_ended();
}

void WorkerRun::release()
{
    m_hold.release();
    if (!m_hold.held() && std::exchange(m_endedWhileHeld, false))
        jobReturned();
}

void WorkerRun::ask(const std::function<void()> &question)
{
    m_hold.hold();
    question();
    release();
}

} // namespace arkelo
