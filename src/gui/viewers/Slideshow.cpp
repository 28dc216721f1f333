/*
 * Orders the items into rounds of indexes and steps through them on a single-shot timer. advance()
 * takes the next index of m_round whose item can be shown, arms the timer through wait() and then
 * emits the signal for the window; the timeout, or videoEnded(), leads back to advance(). Pausing
 * only stops the timer, and m_shown stays so that wait() can time the same item again.
 */
#include "Slideshow.h"

#include "core/archive/ItemKinds.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace arkelo {

namespace {

bool isVideo(const ArchiveNode *node)
{
    return node->info().ImageIndex == int32_t(ItemKind::Video);
}

} // namespace

std::vector<int> SlideshowRound(int count, int first, bool shuffle, QRandomGenerator &random)
{
    std::vector<int> round(size_t(std::max(count, 0)));
    std::iota(round.begin(), round.end(), 0);
    if (round.empty())
        return round;
    // Shuffled without a usable first item, -1 leaves the whole round open to the draw; in order
    // the round falls back to 0. In order, count 5 and first 2 give 2, 3, 4, 0, 1.
    const int start = first >= 0 && first < count ? first : (shuffle ? -1 : 0);
    if (!shuffle) {
        std::rotate(round.begin(), round.begin() + start, round.end());
        return round;
    }
    if (start >= 0)
        std::swap(round[0], round[size_t(start)]);
    // Fisher-Yates over what follows a given first item, or over all.
    const size_t from = start >= 0 ? 1 : 0;
    for (size_t i = round.size() - 1; i > from; --i)
        std::swap(round[i], round[from + size_t(random.bounded(quint32(i - from + 1)))]);
    return round;
}

Slideshow::Slideshow(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire early by a twentieth of the interval.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Slideshow::advance);
}

void Slideshow::start(std::vector<NodeHandle> items, int first, const SlideshowOptions &options, quint32 seed)
{
    m_items = std::move(items);
    m_options = options;
    m_random.seed(seed);
    m_round = SlideshowRound(int(m_items.size()), first, options.shuffle, m_random);
    m_next = 0;
    m_running = true;
    m_paused = false;
    // With no items advance() has nothing to try and ends the show at once with stopped().
    advance();
}

void Slideshow::stop()
{
    if (!m_running)
        return;
    m_timer.stop();
    m_running = false;
    m_paused = false;
    m_shown = {};
    Q_EMIT stopped();
}

void Slideshow::togglePause()
{
    if (!m_running)
        return;
    m_paused = !m_paused;
    if (m_paused)
        m_timer.stop();
    else
        wait();
}

void Slideshow::videoEnded()
{
    const ArchiveNode *node = m_shown.get();
    if (m_running && !m_paused && node && isVideo(node)) {
        m_timer.stop();
        advance();
    }
}

NodeHandle Slideshow::upcoming() const
{
    if (!m_running)
        return {};
    if (m_next < m_round.size())
        return m_items[size_t(m_round[m_next])];
    // A shuffled next round is drawn only in advance(), so it cannot be foretold here.
    return m_options.loop && !m_options.shuffle && !m_round.empty() ? m_items[size_t(m_round.front())] : NodeHandle();
}

void Slideshow::advance()
{
    // Each item at most once per call: a show whose items are all gone ends.
    for (size_t tried = 0; m_running && tried < m_items.size(); ++tried) {
        if (m_next >= m_round.size()) {
            if (!m_options.loop || m_round.empty())
                break;
            // In order, the same round again; shuffled, a new one, without an item twice in a row.
            if (m_options.shuffle) {
                // With last 3, a new round 3, 0, 2, 1 becomes 1, 0, 2, 3.
                const int last = m_round.back();
                m_round = SlideshowRound(int(m_items.size()), -1, true, m_random);
                if (m_round.size() > 1 && m_round.front() == last)
                    std::swap(m_round.front(), m_round.back());
            }
            m_next = 0;
        }
        const NodeHandle &item = m_items[size_t(m_round[m_next++])];
        const ArchiveNode *node = item.get();
        if (!node || (isVideo(node) && !m_options.playVideos))
            continue;
        // wait() reads m_shown, so it is set first. The timer starts before the signal, so a
        // receiver that calls stop() cancels this wait too.
        m_shown = item;
        wait();
        if (isVideo(node))
            Q_EMIT playVideo(item);
        else
            Q_EMIT showPhoto(item);
        return;
    }
    stop();
}

void Slideshow::wait()
{
    const ArchiveNode *node = m_shown.get();
    // A video of 12,000,000 microseconds waits 12,500 ms: its length and half a second more.
    int ms = m_options.intervalMs;
    // A video's length in microseconds; unknown (-1) keeps the interval.
    if (node && isVideo(node) && node->info().Duration > 0)
        ms = int(std::min<int64_t>(node->info().Duration / 1000 + 500, std::numeric_limits<int>::max()));
    m_timer.start(std::max(ms, 1));
}

} // namespace arkelo
