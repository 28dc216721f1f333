// The player tests' entry: an event loop for the player's queued signals, a sound card that
// only keeps time, and a temporary folder of their own so that the test of what reaches the
// disk sees nothing but the player's doing.

#include "MediaFixtures.h"
#include "core/media/MediaPack.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QTemporaryDir temp;
    if (!temp.isValid())
        return 2;
    qputenv("TMPDIR", temp.path().toUtf8());
    qputenv("SDL_AUDIODRIVER", "dummy");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!arkelo::LoadMediaPack(arkelo::test::BuiltPackFolder()))
        return 2;
    return RUN_ALL_TESTS();
}
