#pragma once

// TFmMain: the main window. It owns the open archive (file name, password, folder tree),
// runs the menus and their enablement, the view settings, the status bar, the welcome
// dialog and the start-up timer, and saves its settings and cleans up on exit.

#include "ItemListModel.h"
#include "Settings.h"

#include <QFrame>
#include <QMainWindow>
#include <QString>

#include <array>

class QAction;
class QLabel;
class QModelIndex;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTimer;
class QTreeView;

namespace arkelo {

class ArchiveNode;
class InstallReport;
class NodeTreeModel;
class TFmImage;
class TFmPlayer;
class TItemListView;
class TPanelImage;
class TPanelText;
class TPanelVideo;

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

    const QString &archiveFileName() const { return m_archive.fileName; }
    bool archiveOpen() const { return !m_archive.fileName.isEmpty(); }
    NodeTreeModel *treeModel() const { return m_treeModel; }
    ItemListModel *listModel() const { return m_listModel; }
    // The tree's selected node, or nullptr.
    ArchiveNode *selectedNode() const;
    void selectNode(const ArchiveNode *node);

    // Controls, for the program's own tools and tests.
    QTreeView *treeView() const { return TreeView1; }
    TItemListView *listView() const { return ListView1; }
    QStackedWidget *rightArea() const { return m_rightArea; }
    TPanelImage *panelImage() const { return PanelImage; }
    TPanelVideo *panelVideo() const { return PanelVideo; }
    TPanelText *panelText() const { return PanelText; }
    QWidget *panelOther() const { return PanelOther; }
    QLabel *statusPanel(int index) const { return m_statusPanels[static_cast<size_t>(index)]; }
    QAction *action(const QString &objectName) const;
    QTimer *welcomeTimer() const { return TimerWelcome; }
    InstallReport *installReport() const { return m_installReport; }

    // Deletes the *.png files directly inside `folder` (letter case ignored, no sub-folders).
    static void DeletePngFiles(const QString &folder);

    // The create and open sequences of the menus and the welcome dialog; true when the
    // create dialog or the password dialog was confirmed.
    bool RunCreateSequence(QWidget *owner, bool clearFileName);
    bool RunOpenSequence(QWidget *owner, bool clearFileName);
    // The password prompt for `path` and, when confirmed, the open.
    bool OpenWithPassword(QWidget *owner, const QString &path);
    // Close sequence.
    void MnCloseEncryptedArchivesClick();
    void MnNewFolderClick();
    void MnRenameClick();

    // Menu commands.
    void MnWelcomeClick();
    void MnAboutClick();
    void MnExitClick();
    // Applies a view style; the View menu's commands also save the settings.
    void SetViewStyle(int style);
    void MnViewStyleClick(int style);
    void MnStatusbarClick();
    void MnFolderListClick();

    // Archive browser.
    void TreeView1Change(ArchiveNode *node);
    void ListView1SelectItem();
    void ListView1DblClick();
    void TreeView1DblClick(const QModelIndex &index);
    void SetImageBtnEnabled();
    void SBtnPreviousClick();
    void SBtnNextClick();
    void PlaySelectedNode();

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
    void LoadArchiveIntoTree();
    void SetArchiveCommandsEnabled(bool open);
    void ShowRightPanel(QWidget *panel);
    void ShowPhoto(const TFileInfo &info);
    void ShowText(const TFileInfo &info);
    void ViewSelectedPhoto();
    void SelectSiblingPhoto(bool forward);
    bool treeHasFocus() const;

    // State
    OpenArchive m_archive;
    QString m_newArchiveFolder;
    QString m_createFileName;
    QString m_openFileName;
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
    NodeTreeModel *m_treeModel = nullptr;
    ItemListModel *m_listModel = nullptr;
    TPanelImage *PanelImage = nullptr;
    TPanelVideo *PanelVideo = nullptr;
    TPanelText *PanelText = nullptr;
    QFrame *PanelOther = nullptr;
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
