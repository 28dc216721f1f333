#pragma once

// The per-user settings file, Settings.ini in Arkelo/1.0 below the configuration folder
// (section General). Each key is declared once, with its default and its range; reading
// clamps to the range, so a hand-edited file can never hand the program a wild value.

#include <QPoint>
#include <QSettings>
#include <QString>

#include <algorithm>
#include <optional>
#include <type_traits>

namespace arkelo {

// The folder Arkelo below the user's configuration folder (created when missing).
QString AppDataFolder();
// Full path of Settings.ini (its folders created when missing).
QString SettingsFilePath();

template <typename T>
class SettingValue {
public:
    constexpr SettingValue(const char16_t *key, T defaultValue, T minimum, T maximum)
        : m_key(key), m_default(defaultValue), m_min(minimum), m_max(maximum) {}

    QString key() const { return QString::fromUtf16(m_key); }
    T defaultValue() const { return m_default; }
    T clamp(T value) const { return std::clamp(value, m_min, m_max); }

    T read(const QSettings &ini) const
    {
        bool ok = false;
        const QVariant raw = ini.value(key());
        if constexpr (std::is_same_v<T, bool>) {
            const QString text = raw.toString().trimmed();
            if (text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0)
                return true;
            if (text == u"0" || text.compare(u"false", Qt::CaseInsensitive) == 0)
                return false;
            return m_default;
        } else {
            const T value = static_cast<T>(raw.toLongLong(&ok));
            return ok ? clamp(value) : m_default;
        }
    }

    // Booleans go out as 0 or 1, as the file has always held them.
    void write(QSettings &ini, T value) const
    {
        if constexpr (std::is_same_v<T, bool>)
            ini.setValue(key(), value ? 1 : 0);
        else
            ini.setValue(key(), clamp(value));
    }

private:
    const char16_t *m_key;
    T m_default;
    T m_min;
    T m_max;
};

// Keys of the main window. ListViewStyle: 1 large icons, 2 small icons, 3 list, 4 details;
// any other number means details.
namespace MainKeys {
inline constexpr SettingValue<bool> DoNotDisplay{u"DoNotDisplay", false, false, true};
inline constexpr SettingValue<int> ListViewStyle{u"ListViewStyle", 4, 1, 4};
inline constexpr SettingValue<bool> MaxState{u"MaxState", false, false, true};
inline constexpr SettingValue<int> FolderWidth{u"FolderWidth", 240, 0, 100000};
inline constexpr SettingValue<int> Width{u"Width", 780, 200, 100000};
inline constexpr SettingValue<int> Height{u"Height", 580, 150, 100000};
// Where the window was: the top left of its inside and the name of its screen.
inline constexpr SettingValue<int> Left{u"Left", 0, -100000, 100000};
inline constexpr SettingValue<int> Top{u"Top", 0, -100000, 100000};
// Minutes without input before the open archive locks; 0 = never.
inline constexpr SettingValue<int> LockMinutes{u"LockMinutes", 10, 0, 1440};
} // namespace MainKeys

// The main window's settings as one value. Sizes and places are in device-independent
// pixels, so that they mean the same at every scale factor.
struct MainSettings {
    bool DoNotDisplay = MainKeys::DoNotDisplay.defaultValue();
    int ListViewStyle = MainKeys::ListViewStyle.defaultValue();
    bool MaxState = MainKeys::MaxState.defaultValue();
    int FolderWidth = MainKeys::FolderWidth.defaultValue();
    int Width = MainKeys::Width.defaultValue();
    int Height = MainKeys::Height.defaultValue();
    // None until the window was closed once: it then opens centred.
    std::optional<QPoint> Position;
    QString Screen;
    int LockMinutes = MainKeys::LockMinutes.defaultValue();
};

// Keys of the player window. TopState: 0 never on top, 1 on top while playing, 2 always on
// top; any other number means never.
namespace PlayerKeys {
inline constexpr SettingValue<int> TopState{u"TopState", 0, 0, 2};
inline constexpr SettingValue<bool> AudioMute{u"AudioMute", false, false, true};
inline constexpr SettingValue<int> AudioVolume{u"AudioVolume", 128, 0, 128};
// Long video and audio items go on where they were stopped.
inline constexpr SettingValue<bool> ResumePlayback{u"ResumePlayback", true, false, true};
} // namespace PlayerKeys

struct PlayerSettings {
    int TopState = PlayerKeys::TopState.defaultValue();
    bool AudioMute = PlayerKeys::AudioMute.defaultValue();
    int AudioVolume = PlayerKeys::AudioVolume.defaultValue();
    bool ResumePlayback = PlayerKeys::ResumePlayback.defaultValue();
};

// Keys of the photo viewer's slideshow. SlideshowInterval is in milliseconds; SlideshowVideos 0
// leaves the videos among the items out, 1 plays them through.
namespace SlideshowKeys {
inline constexpr SettingValue<int> SlideshowInterval{u"SlideshowInterval", 5000, 500, 3600000};
inline constexpr SettingValue<bool> SlideshowLoop{u"SlideshowLoop", true, false, true};
inline constexpr SettingValue<bool> SlideshowShuffle{u"SlideshowShuffle", false, false, true};
inline constexpr SettingValue<int> SlideshowVideos{u"SlideshowVideos", 0, 0, 1};
} // namespace SlideshowKeys

struct SlideshowSettings {
    int SlideshowInterval = SlideshowKeys::SlideshowInterval.defaultValue();
    bool SlideshowLoop = SlideshowKeys::SlideshowLoop.defaultValue();
    bool SlideshowShuffle = SlideshowKeys::SlideshowShuffle.defaultValue();
    int SlideshowVideos = SlideshowKeys::SlideshowVideos.defaultValue();
};

// Settings.ini opened as an INI file; keys outside any group land in [General].
class SettingsFile {
public:
    explicit SettingsFile(const QString &path = SettingsFilePath());

    MainSettings readMain() const;
    void writeMain(const MainSettings &settings);
    PlayerSettings readPlayer() const;
    void writePlayer(const PlayerSettings &settings);
    SlideshowSettings readSlideshow() const;
    // Where the installation report goes; empty (the default) means no report is sent.
    QString reportUrl() const;
    // The interface language, "zh" or "en"; empty (the default) or anything else follows the
    // desktop's locale. Read at start only.
    QString language() const;

    QSettings &ini() { return m_ini; }

private:
    QSettings m_ini;
};

} // namespace arkelo
