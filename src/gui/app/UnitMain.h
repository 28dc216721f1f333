#pragma once

// TFmMain: the main window, a frame around the archive browser (which holds the open
// archive). It runs the menus and their enablement, wiring them to the archive commands and
// the viewer windows, the view settings, the status bar, the welcome dialog and the start-up
// timer, and saves its settings and cleans up on exit.

#include "gui/common/Settings.h"
#include "gui/common/WindowPlacement.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace arkelo {

class ArchiveCommands;
class ArchiveLock;
class DecryptCommands;
class EncryptCommands;
class InstallReport;
class NodeHandle;
class RecentArchives;
class RecentArchivesMenu;
class TArchiveBrowser;
class TFmImage;
class TFmPlayer;

class TFmMain final : public QMainWindow {
    Q_OBJECT
public:
    // `firstArgument` is the program's first command-line argument (empty without one).
    explicit TFmMain(const QString &firstArgument = {}, QWidget *parent = nullptr);
    ~TFmMain() override;

    // The viewer windows the browser's commands show (created after the main window).
    void setViewers(TFmImage *image, TFmPlayer *player);

    void LoadSettings();
    void SaveSettings();

    // The enablement rule of the archive commands.
    void UpdateCommandStates();

    TArchiveBrowser *browser() const { return m_browser; }
    ArchiveCommands &commands() const { return *m_commands; }
    DecryptCommands &decryptCommands() const { return *m_decryptCommands; }
    EncryptCommands &encryptCommands() const { return *m_encryptCommands; }
    QLabel *statusPanel(int index) const { return m_statusPanels[static_cast<size_t>(index)]; }
    QAction *action(const QString &objectName) const;
    QTimer *welcomeTimer() const { return TimerWelcome; }
    InstallReport *installReport() const { return m_installReport; }
    ArchiveLock &archiveLock() const { return *m_lock; }

    // Deletes the *.png files directly inside `folder` (letter case ignored, no sub-folders).
    static void DeletePngFiles(const QString &folder);

    // Close sequence: the viewer windows close and let go of their nodes, then the browser
    // forgets the archive.
    void MnCloseEncryptedArchivesClick();
    // The idle times offered in 自动锁定, the one in use checked.
    void FillAutoLockMenu();

    // Menu commands.
    void MnWelcomeClick();
    void MnAboutClick();
    void MnExitClick();
    // Applies a view style; the View menu's commands also save the settings.
    void SetViewStyle(int style);
    void MnViewStyleClick(int style);
    void MnStatusbarClick();
    void MnFolderListClick();
    // A slideshow in the photo viewer: of the list's selected items when it has the focus and
    // several are selected, else of the folder selected in the tree, or of the selected item's
    // folder from that item.
    void MnSlideshowClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Files and folders dropped from a file manager are encrypted into the current folder.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildMenus();
    void buildStatusBar();
    void TimerWelcomeTimer();
    void CheckViewStyleItem();
    void SetArchiveCommandsEnabled(bool open);
    // After an archive opened: its file name in the title bar and first among the recent ones.
    void ArchiveShown();
    void PlayNode(const NodeHandle &node);
    void ViewPhoto(const NodeHandle &node);
    void StopPlayer();
    // After a delete: the player and the photo viewer close when they show what went, and
    // the unused bytes are shown anew.
    void NodesDeleted();
    // The open archive's unused bytes in the status bar; nothing while none is open.
    void ShowUnusedBytes();

    // State
    QString m_firstArgument;
    MainSettings m_settings;
    SettingsFile m_settingsFile;
    QString m_appDataFolder;
    QString m_executableFolder;
    QString m_mediaFolder;
    RememberedSize m_size;

    // Controls
    TArchiveBrowser *m_browser = nullptr;
    std::unique_ptr<ArchiveCommands> m_commands;
    std::unique_ptr<DecryptCommands> m_decryptCommands;
    std::unique_ptr<EncryptCommands> m_encryptCommands;
    std::array<QLabel *, 4> m_statusPanels{};
    QLabel *m_unusedPanel = nullptr;
    QTimer *TimerWelcome = nullptr;
    InstallReport *m_installReport = nullptr;
    std::unique_ptr<RecentArchives> m_recent;
    ArchiveLock *m_lock = nullptr;
    TFmImage *m_fmImage = nullptr;
    TFmPlayer *m_fmPlayer = nullptr;

    // Menus
    QMenu *MnFile = nullptr;
    QMenu *MnEdit = nullptr;
    QMenu *MnView = nullptr;
    QMenu *MnHelp = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *MnCreateEncryptedArchives = nullptr;
    QAction *MnOpenEncryptedArchives = nullptr;
    QAction *MnOpen = nullptr;
    QAction *MnCloseEncryptedArchives = nullptr;
    QAction *MnLock = nullptr;
    QMenu *MnAutoLock = nullptr;
    RecentArchivesMenu *MnRecentArchives = nullptr;
    QAction *MnNewFolder = nullptr;
    QMenu *MnEncryptFile = nullptr;
    QAction *MnDecryptFile = nullptr;
    QAction *MnRename = nullptr;
    QAction *MnDelete = nullptr;
    QAction *MnCompact = nullptr;
    QAction *MnChangePassword = nullptr;
    QAction *MnExit = nullptr;
    QAction *MnStatusbar = nullptr;
    QAction *MnFolderList = nullptr;
    QAction *MnLargeIcom = nullptr;
    QAction *MnSmallIcon = nullptr;
    QAction *MnList = nullptr;
    QAction *MnDetailed = nullptr;
    QAction *MnSlideshow = nullptr;
    QAction *MnOnlineHelp = nullptr;
    QAction *MnAbout = nullptr;
    QAction *MnWelcome = nullptr;
    QAction *MnCheckforUpdate = nullptr;
    QAction *MnKeyboardMenu = nullptr;
    QAction *MnOpen1 = nullptr;
    QAction *MnNewFolder1 = nullptr;
    QMenu *MnEncryptFile1 = nullptr;
    QAction *MnDecryptFile1 = nullptr;
    QAction *MnRename1 = nullptr;
    QAction *MnDelete1 = nullptr;
};

} // namespace arkelo
