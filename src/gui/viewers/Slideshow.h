#pragma once

// The photo viewer's slideshow, without a screen: which item comes next and when. Items (a
// folder's photos, or a selection) are shown one after another at an interval, from the one
// the show starts at, in their order or shuffled, once through or in a loop (shuffled anew
// each round); the show pauses and resumes. A video among them is either left out or played
// through: the show hands it over and goes on once its length has passed (or at once when
// the player says it ended). The window does the showing.

#include "gui/session/NodeHandle.h"

#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

#include <vector>

namespace arkelo {

struct SlideshowOptions {
    int intervalMs = 5000;
    bool loop = false;
    bool shuffle = false;
    bool playVideos = false;  // else videos are left out
};

// The order of one round through `count` items, as indexes, beginning with `first` (-1: any).
// In order, the round runs on from `first` and wraps around to the items before it. Shuffled,
// the items after the first are in a random order.
std::vector<int> SlideshowRound(int count, int first, bool shuffle, QRandomGenerator &random);

class Slideshow final : public QObject {
    Q_OBJECT
public:
    explicit Slideshow(QObject *parent = nullptr);

    // Starts the show over `items` (photos, and videos when they are played) at items[first],
    // which is shown at once. Items whose node is gone when their turn comes are passed over.
    void start(std::vector<NodeHandle> items, int first, const SlideshowOptions &options,
               quint32 seed = QRandomGenerator::global()->generate());
    void stop();
    // Pauses, or resumes with a whole interval for the item shown.
    void togglePause();
    // The video handed over ended: the show goes on now.
    void videoEnded();

    // The item that comes next, when the order already says (for reading it ahead).
    NodeHandle upcoming() const;

    bool running() const { return m_running; }
    bool paused() const { return m_paused; }

Q_SIGNALS:
    void showPhoto(const arkelo::NodeHandle &node);
    void playVideo(const arkelo::NodeHandle &node);
    // The show ended: stopped, or through its last item without a loop.
    void stopped();

private:
    void advance();
    // Starts the wait for the item shown: the interval, or a video's length.
    void wait();

    std::vector<NodeHandle> m_items;
    SlideshowOptions m_options;
    QRandomGenerator m_random;
    std::vector<int> m_round;
    size_t m_next = 0;  // in m_round
    bool m_running = false;
    bool m_paused = false;
    NodeHandle m_shown;
    QTimer m_timer;
};

} // namespace arkelo
