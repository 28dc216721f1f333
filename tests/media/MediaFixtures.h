#pragma once

// Small media files made on demand by the ffmpeg tool, once per test process.

#include <QString>
#include <QStringList>

#include <functional>

namespace arkelo::test {

// The folder of the pack this build made.
QString BuiltPackFolder();

// Runs `ffmpeg <arguments> <folder>/<name>` unless that file exists already and returns
// its path; an empty string (with the test failed) when ffmpeg does not make it.
QString MakeMedia(const QString &name, const QStringList &arguments);

// A scratch path in the same folder for files a test writes itself.
QString ScratchPath(const QString &name);

// Runs the event loop until `done` holds; false when it still does not after `milliseconds`.
bool WaitUntil(const std::function<bool()> &done, int milliseconds = 30000);

} // namespace arkelo::test
