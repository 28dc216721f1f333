/*
 * Draws a one-line progress display on stderr, and nothing at all when that is no terminal or the
 * user asked for quiet. Labels and byte counts may come as often as callers like, since draw drops
 * updates that follow too closely, and finish clears the line.
 */
#include "ProgressMeter.h"

#include "Console.h"
#include "Terminal.h"
#include "TextColumns.h"

#include <algorithm>
#include <cstdio>

namespace arkelo::cli {

ProgressMeter::ProgressMeter(int64_t totalBytes)
    : m_enabled(StderrIsTerminal() && CurrentVerbosity() != Verbosity::Quiet)
    , m_total(totalBytes)
{
}

ProgressMeter::~ProgressMeter()
{
    finish();
}

void ProgressMeter::setLabel(const QString &label)
{
    m_label = EscapeControlChars(label);  // drawn on a terminal only
    draw(false);
}

void ProgressMeter::advance(int64_t bytes)
{
    m_done += bytes;
    draw(false);
}

void ProgressMeter::draw(bool force)
{
    if (!m_enabled)
        return;
    // The timer runs only once a line has been drawn, so m_drawn is tested first.
    if (!force && m_drawn && m_sinceDraw.elapsed() < 100)
        return;
    // Rounded down, 3 of 8 bytes giving 37; an empty total shows 0 instead of dividing by it.
    const int percent = m_total > 0 ? static_cast<int>(std::clamp<int64_t>(m_done * 100 / m_total, 0, 100)) : 0;
    // Keep the line inside a narrow terminal: a long name is cut from its left.
    QString label = m_label;
    if (label.size() > 50)
        label = QStringLiteral("...") + label.right(47);
    const QByteArray line = QStringLiteral("\r\033[K%1%  %2 / %3 MiB  %4")
                                .arg(percent, 3)
                                .arg(m_done >> 20)
                                .arg(m_total >> 20)
                                .arg(label)
                                .toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
    m_sinceDraw.start();
    m_drawn = true;
}

void ProgressMeter::finish()
{
    if (m_enabled && m_drawn) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        m_drawn = false;
    }
}

} // namespace arkelo::cli
