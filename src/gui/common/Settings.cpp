/*
 * Moves settings between one QSettings object in INI format and plain structs, one struct for each
 * group of keys. Names, defaults and ranges come from the SettingValue constants in the header, so
 * a missing or out-of-range number is settled while it is read. Two enumerated values are checked
 * by hand instead. Both write methods end in sync(), which pushes the new values to the file at
 * once.
 */
#include "Settings.h"

#include <QDir>
#include <QStandardPaths>

namespace arkelo {

namespace {
// Free text without a range, so these keys go straight through QSettings and not through a
// SettingValue.
const QString LanguageKey = QStringLiteral("Language");
const QString ReportUrlKey = QStringLiteral("ReportUrl");
const QString ScreenKey = QStringLiteral("Screen");
}

QString AppDataFolder()
{
    // GenericConfigLocation carries no application name, so the folder is appended here.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                           + QStringLiteral("/Arkelo");
    QDir().mkpath(folder);
    return folder;
}

QString SettingsFilePath()
{
    const QString folder = AppDataFolder() + QStringLiteral("/1.0");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/Settings.ini");
}

SettingsFile::SettingsFile(const QString &path)
    : m_ini(path, QSettings::IniFormat)
{
}

MainSettings SettingsFile::readMain() const
{
    MainSettings s;
    s.DoNotDisplay = MainKeys::DoNotDisplay.read(m_ini);
    // Any number outside 1..4 selects details rather than a clamped neighbour.
    const int style = m_ini.value(MainKeys::ListViewStyle.key(), 4).toInt();
    // A stored 0 gives 4 here, where clamping would give 1. Text that is no number becomes 0 in
    // toInt() and so ends at 4 too.
    s.ListViewStyle = style >= 1 && style <= 4 ? style : 4;
    s.MaxState = MainKeys::MaxState.read(m_ini);
    s.FolderWidth = MainKeys::FolderWidth.read(m_ini);
    s.Width = MainKeys::Width.read(m_ini);
    s.Height = MainKeys::Height.read(m_ini);
    // Both coordinates must be present. With only one of them Position stays empty, so the missing
    // one is not taken as 0.
    if (m_ini.contains(MainKeys::Left.key()) && m_ini.contains(MainKeys::Top.key()))
        s.Position = QPoint(MainKeys::Left.read(m_ini), MainKeys::Top.read(m_ini));
    s.Screen = m_ini.value(ScreenKey).toString();
    s.LockMinutes = MainKeys::LockMinutes.read(m_ini);
    return s;
}

void SettingsFile::writeMain(const MainSettings &s)
{
    MainKeys::DoNotDisplay.write(m_ini, s.DoNotDisplay);
    // Writing does clamp, unlike the read: a 0 passed in is stored as 1.
    MainKeys::ListViewStyle.write(m_ini, s.ListViewStyle);
    MainKeys::MaxState.write(m_ini, s.MaxState);
    MainKeys::FolderWidth.write(m_ini, s.FolderWidth);
    MainKeys::Width.write(m_ini, s.Width);
    MainKeys::Height.write(m_ini, s.Height);
    // Without a position the Left and Top already in the file stay as they are.
    if (s.Position) {
        MainKeys::Left.write(m_ini, s.Position->x());
        MainKeys::Top.write(m_ini, s.Position->y());
    }
    m_ini.setValue(ScreenKey, s.Screen);
    MainKeys::LockMinutes.write(m_ini, s.LockMinutes);
    m_ini.sync();
}

SlideshowSettings SettingsFile::readSlideshow() const
{
    SlideshowSettings s;
    // A stored 100 is read as 500, the minimum, and a missing key as 5000.
    s.SlideshowInterval = SlideshowKeys::SlideshowInterval.read(m_ini);
    s.SlideshowLoop = SlideshowKeys::SlideshowLoop.read(m_ini);
    s.SlideshowShuffle = SlideshowKeys::SlideshowShuffle.read(m_ini);
    s.SlideshowVideos = SlideshowKeys::SlideshowVideos.read(m_ini);
    return s;
}

PlayerSettings SettingsFile::readPlayer() const
{
    PlayerSettings s;
    // Like ListViewStyle: an unknown mode means never rather than a clamped neighbour.
    const int topState = m_ini.value(PlayerKeys::TopState.key(), 0).toInt();
    // A stored 3 gives 0, where clamping would give 2 and keep the window always on top.
    s.TopState = topState == 1 || topState == 2 ? topState : 0;
    s.AudioMute = PlayerKeys::AudioMute.read(m_ini);
    s.AudioVolume = PlayerKeys::AudioVolume.read(m_ini);
    s.ResumePlayback = PlayerKeys::ResumePlayback.read(m_ini);
    return s;
}

void SettingsFile::writePlayer(const PlayerSettings &s)
{
    PlayerKeys::TopState.write(m_ini, s.TopState);
    PlayerKeys::AudioMute.write(m_ini, s.AudioMute);
    PlayerKeys::AudioVolume.write(m_ini, s.AudioVolume);
    PlayerKeys::ResumePlayback.write(m_ini, s.ResumePlayback);
    m_ini.sync();
}

QString SettingsFile::reportUrl() const
{
    // Trimming makes a value of blanks alone count as empty.
    return m_ini.value(ReportUrlKey).toString().trimmed();
}

QString SettingsFile::language() const
{
    return m_ini.value(LanguageKey).toString().trimmed();
}

} // namespace arkelo
