#pragma once

// TFmMain: the main window. It owns the open archive (file name, password, folder tree),
// runs the menus and their enablement, the view settings, the status bar, the welcome
// dialog and the start-up timer, and saves its settings and cleans up on exit.

#include "Settings.h"

#include <QMainWindow>
#include <QString>

#include <array>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTimer;
class QTreeView;

namespace arkelo {

class TFmImage;
class TFmPlayer;
class TItemListView;
class InstallReport;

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

    const QString &archiveFileName() const { return m_archiveFileName; }
    bool archiveOpen() const { return !m_archiveFileName.isEmpty(); }

    // Controls, for the program's own tools and tests.
    QTreeView *treeView() const { return TreeView1; }
    TItemListView *listView() const { return ListView1; }
    QStackedWidget *rightArea() const { return m_rightArea; }
    QLabel *statusPanel(int index) const { return m_statusPanels[static_cast<size_t>(index)]; }
    QAction *action(const QString &objectName) const;
    QTimer *welcomeTimer() const { return TimerWelcome; }
    InstallReport *installReport() const { return m_installReport; }

    // Deletes the *.png files directly inside `folder` (letter case ignored, no sub-folders).
    static void DeletePngFiles(const QString &folder);

    // Sequences of the welcome dialog and the menus; true when their first dialog was
    // confirmed.
    bool RunCreateSequence(QWidget *owner, bool clearFileName);
    bool RunOpenSequence(QWidget *owner, bool clearFileName);

public:
    void MnWelcomeClick();
    void MnAboutClick();
    void MnExitClick();
    void SetViewStyle(int style);
    void MnStatusbarClick();
    void MnFolderListClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildClientArea();
    void buildStatusBar();
    void TimerWelcomeTimer();
    void SetArchivePaint(bool open);
    void CheckViewStyleItem();
    void ClearStatusPanels();

    // State
    QString m_archiveFileName;
    QString m_password;
    QString m_firstArgument;
    MainSettings m_settings;
    SettingsFile m_settingsFile;
    QString m_appDataFolder;
    QString m_executableFolder;
    QString m_mediaFolder;
    int m_hiddenTreeWidth = 0;

    // Controls
    QSplitter *Splitter1 = nullptr;
    QTreeView *TreeView1 = nullptr;
    QStackedWidget *m_rightArea = nullptr;
    TItemListView *ListView1 = nullptr;
    std::array<QLabel *, 4> m_statusPanels{};
    QTimer *TimerWelcome = nullptr;
    InstallReport *m_installReport = nullptr;
    TFmImage *m_fmImage = nullptr;
    TFmPlayer *m_fmPlayer = nullptr;

    // Menus
    QMenu *MnFile = nullptr;
    QMenu *MnView = nullptr;
    QMenu *MnHelp = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *MnCreateEncryptedArchives = nullptr;
    QAction *MnOpenEncryptedArchives = nullptr;
    QAction *MnCloseEncryptedArchives = nullptr;
    QAction *MnNewFolder = nullptr;
    QMenu *MnEncryptFile = nullptr;
    QAction *MnDecryptFile = nullptr;
    QAction *MnRename = nullptr;
    QAction *MnExit = nullptr;
    QAction *MnStatusbar = nullptr;
    QAction *MnFolderList = nullptr;
    QAction *MnLargeIcom = nullptr;
    QAction *MnSmallIcon = nullptr;
    QAction *MnList = nullptr;
    QAction *MnDetailed = nullptr;
    QAction *MnOnlineHelp = nullptr;
    QAction *MnAbout = nullptr;
    QAction *MnWelcome = nullptr;
    QAction *MnCheckforUpdate = nullptr;
    QAction *MnNewFolder1 = nullptr;
    QMenu *MnEncryptFile1 = nullptr;
    QAction *MnDecryptFile1 = nullptr;
    QAction *MnRename1 = nullptr;
};

} // namespace arkelo
