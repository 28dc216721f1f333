#pragma once

// Progress of long work on stderr, only when stderr is a terminal and -q was not given: one
// line, redrawn at most ten times a second, erased at the end.

#include <QElapsedTimer>
#include <QString>

#include <cstdint>

namespace arkelo::cli {

class ProgressMeter {
public:
    explicit ProgressMeter(int64_t totalBytes);
    ~ProgressMeter();
    ProgressMeter(const ProgressMeter &) = delete;
    ProgressMeter &operator=(const ProgressMeter &) = delete;

    void setLabel(const QString &label);
    void advance(int64_t bytes);
    // Erases the line, so that the next message starts on a clean line.
    void finish();

private:
    void draw(bool force);

    bool m_enabled;
    int64_t m_total;
    int64_t m_done = 0;
    QString m_label;
    QElapsedTimer m_sinceDraw;
    bool m_drawn = false;
};

} // namespace arkelo::cli
