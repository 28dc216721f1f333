/*
 * Builds the main window around a TArchiveBrowser and connects menus, status bar, command helpers,
 * lock and viewers to it. Menu actions go to the helpers, which report back through hooks: an
 * opened archive arrives at SetArchiveCommandsEnabled and ArchiveShown, a deletion at
 * NodesDeleted, and closing runs through MnCloseEncryptedArchivesClick. Selection and focus
 * changes lead to UpdateCommandStates, which works out afresh what is enabled. m_settings is the
 * shared copy of the stored settings; handlers change it and SaveSettings writes it out whole.
 */
#include "UnitMain.h"

#include "ArchiveCommands.h"
#include "ArchiveLock.h"
#include "DecryptCommands.h"
#include "EncryptCommands.h"
#include "InstallReport.h"
#include "RecentArchivesMenu.h"
#include "UnitAbout.h"
#include "UnitWelcom.h"
#include "gui/browser/ArchiveBrowser.h"
#include "gui/browser/ItemListModel.h"
#include "gui/browser/ItemListView.h"
#include "gui/browser/PreviewPanels.h"
#include "gui/session/NodeTreeModel.h"
#include "core/archive/ItemTexts.h"
#include "gui/common/Dialogs.h"
#include "gui/common/OwnClipboard.h"
#include "gui/common/StateFolder.h"
#include "gui/common/WindowPlacement.h"
#include "gui/import/DroppedFiles.h"
#include "gui/import/EncryptFileTypes.h"
#include "gui/player/ResumePositions.h"
#include "gui/player/UnitPlayer.h"
#include "gui/viewers/UnitImage.h"

#include <QActionGroup>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace arkelo {

namespace {

const QUrl OnlineHelpUrl(QStringLiteral("https://arkelo.example/help"));
const QUrl DownloadUrl(QStringLiteral("https://arkelo.example/download"));

// Indexed by panel number in buildStatusBar, so there must be a width for each entry of
// m_statusPanels.
constexpr int StatusPanelWidths[4] = {200, 160, 160, 160};
constexpr int MinimumFolderWidth = 80;

// The object name matters beyond debugging: TFmMain::action() finds actions by it.
QAction *makeAction(QObject *parent, const char *name, const QString &text)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// A viewer asked for again comes to the front, also when it is open behind the main window.
void showInFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// The five file-type entries of "加密文件"; each asks for files of its type.
void fillEncryptMenu(QMenu *menu, EncryptCommands &commands)
{
    // The position in the caption list is the type passed on, so the captions must stay in the
    // order MnEncryptFileClick expects. The lambdas hold `commands` by reference, so it must be
    // alive whenever an entry is clicked.
    const QStringList captions = EncryptFileTypeCaptions();
    for (int type = 0; type < captions.size(); ++type)
        QObject::connect(menu->addAction(captions[type]), &QAction::triggered, menu,
                         [&commands, type] { commands.MnEncryptFileClick(type); });
}

} // namespace

TFmMain::TFmMain(const QString &firstArgument, QWidget *parent)
    : QMainWindow(parent), m_firstArgument(firstArgument), m_settingsFile(SettingsFilePath())
{
    setObjectName(QStringLiteral("FmMain"));
    setWindowTitle(QStringLiteral("Arkelo"));

    m_appDataFolder = AppDataFolder();
    m_executableFolder = QCoreApplication::applicationDirPath();
    m_mediaFolder = m_executableFolder + QStringLiteral("/LibAV");

    m_browser = new TArchiveBrowser(this);
    setCentralWidget(m_browser);
    // The helpers hold references to the browser, so it comes first. The second hook reaches
    // m_lock and m_recent, which are made further down; no archive may be opened before those
    // lines have run.
    m_commands = std::make_unique<ArchiveCommands>(
        *m_browser, this,
        ArchiveCommands::Hooks{[this] { MnCloseEncryptedArchivesClick(); },
                               [this] {
                                   SetArchiveCommandsEnabled(true);
                                   ArchiveShown();
                               },
                               [this] { NodesDeleted(); }});
    // The lock sees the window only through these hooks: whether an archive is open, its file
    // name, how to close it and how to ask for its password again. The last one names the
    // archive's resume-position file.
    m_lock = new ArchiveLock(ArchiveLock::Hooks{[this] { return m_browser->archiveOpen(); },
                                                [this] { return m_browser->archive().fileName; },
                                                [this] { MnCloseEncryptedArchivesClick(); },
                                                [this](const QString &path) { m_commands->OpenWithPassword(this, path); },
                                                [this] {
                                                    return QStringList{
                                                        ResumePositions(StateFolder()).FileOf(m_browser->archive())};
                                                }},
                             this);
    m_recent = std::make_unique<RecentArchives>(m_settingsFile.ini());
    // These helpers must exist before buildMenus, which captures m_encryptCommands by reference
    // and at once asks m_commands for command states.
    m_decryptCommands = std::make_unique<DecryptCommands>(*m_browser, this);
    m_encryptCommands = std::make_unique<EncryptCommands>(
        *m_browser, this, EncryptCommands::Hooks{[this] { StopPlayer(); }, [this] { m_commands->ReloadArchive(); }});
    setAcceptDrops(true);
    connect(m_browser, &TArchiveBrowser::playRequested, this, &TFmMain::PlayNode);
    connect(m_browser, &TArchiveBrowser::viewRequested, this, &TFmMain::ViewPhoto);
    buildMenus();
    buildStatusBar();

    // Runs after the browser, the lock and the view menu exist, since it sets the folder width and
    // the idle time, and SetViewStyle then checks a menu item.
    LoadSettings();
    SetViewStyle(m_settings.ListViewStyle);

    m_installReport = new InstallReport(this);
    m_installReport->start(m_settingsFile.reportUrl());

    // The timer fires from the event loop, after the constructor has returned, so a dialog opened
    // by it does not hold up the construction of the window.
    TimerWelcome = new QTimer(this);
    TimerWelcome->setObjectName(QStringLiteral("TimerWelcome"));
    TimerWelcome->setInterval(500);
    TimerWelcome->setSingleShot(true);
    connect(TimerWelcome, &QTimer::timeout, this, &TFmMain::TimerWelcomeTimer);
    TimerWelcome->start();
}

TFmMain::~TFmMain()
{
    // The children go after this part of the window; their focus changes are no news to it.
    disconnect(qApp, nullptr, this, nullptr);
    // The smart-pointer members are destroyed before the child widgets. A selection signal sent
    // while the children go would run UpdateCommandStates, which reads m_commands.
    m_browser->treeView()->selectionModel()->disconnect(this);
    m_browser->listView()->disconnect(this);
}

// Either viewer may be null, and the handlers test for that. Meant to be called once for a pair of
// viewers: a second call with the same image viewer would connect its signals again and run each
// lambda twice.
void TFmMain::setViewers(TFmImage *image, TFmPlayer *player)
{
    m_fmImage = image;
    m_fmPlayer = player;
    // The viewer gets the address of the browser's archive object, not a copy, so the browser must
    // outlive the viewer's use of it.
    if (m_fmPlayer)
        m_fmPlayer->setArchive(&m_browser->archive());
    if (m_fmImage) {
        m_fmImage->setArchive(&m_browser->archive());
        // Keeps the browser on the item the viewer has stepped to.
        connect(m_fmImage, &TFmImage::steppedTo, this, [this](const NodeHandle &node) { m_browser->followNode(node.get()); });
        // A video the slideshow plays through goes to the player; the show goes on after its length.
        connect(m_fmImage, &TFmImage::slideshowVideo, this, [this](const NodeHandle &node) {
            if (m_fmPlayer && node.get())
                m_fmPlayer->PlayNode(node);
        });
        connect(m_fmImage, &TFmImage::decryptRequested, this, [this](const NodeHandle &node) {
            // A handle can yield null, for which nothing is decrypted.
            if (const ArchiveNode *item = node.get())
                m_decryptCommands->decryptItem(m_fmImage, item);
        });
    }
}

QAction *TFmMain::action(const QString &objectName) const
{
    // Searches the window's children at all depths, menu entries included, and gives null for an
    // unknown name.
    return findChild<QAction *>(objectName);
}

// Works in three steps: create the actions, place them in the menus, then connect them. The pop-up
// menu has actions of its own, so that delete can carry another accelerator there; their enabled
// states are copied from the main menu's wherever those are set.
void TFmMain::buildMenus()
{
    MnFile = menuBar()->addMenu(tr("文件(&F)"));
    MnFile->setObjectName(QStringLiteral("MnFile"));
    MnCreateEncryptedArchives = makeAction(this, "MnCreateEncryptedArchives", tr("创建加密档案(&N)..."));
    // "打开(&O)" opens the selected item, so the archive takes the A of archive.
    MnOpenEncryptedArchives = makeAction(this, "MnOpenEncryptedArchives", tr("打开加密档案(&A)..."));
    // Without the ampersand the C was only printed, never a key.
    MnCloseEncryptedArchives = makeAction(this, "MnCloseEncryptedArchives", tr("关闭加密档案(&C)"));
    MnLock = makeAction(this, "MnLock", tr("锁定(&L)"));
    MnLock->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    MnAutoLock = new QMenu(tr("自动锁定(&U)"), this);
    MnAutoLock->setObjectName(QStringLiteral("MnAutoLock"));
    MnOpen = makeAction(this, "MnOpen", tr("打开(&O)"));
    // The main Enter key and the one on the number pad are different keys to Qt.
    MnOpen->setShortcuts({Qt::Key_Return, Qt::Key_Enter});
    MnNewFolder = makeAction(this, "MnNewFolder", tr("新建文件夹(&F)..."));
    MnEncryptFile = new QMenu(tr("加密文件(&E)"), this);
    MnEncryptFile->setObjectName(QStringLiteral("MnEncryptFile"));
    fillEncryptMenu(MnEncryptFile, *m_encryptCommands);
    MnDecryptFile = makeAction(this, "MnDecryptFile", tr("解密(&D)..."));
    MnRename = makeAction(this, "MnRename", tr("重命名(&R)"));
    MnRename->setShortcut(Qt::Key_F2);
    MnCompact = makeAction(this, "MnCompact", tr("压缩档案(&M)..."));
    MnChangePassword = makeAction(this, "MnChangePassword", tr("修改密码(&P)..."));
    MnExit = makeAction(this, "MnExit", tr("退出(&X)"));
    MnExit->setShortcut(Qt::Key_F4);

    MnFile->addAction(MnCreateEncryptedArchives);
    MnFile->addAction(MnOpenEncryptedArchives);
    MnFile->addAction(MnCloseEncryptedArchives);
    MnFile->addAction(MnLock);
    MnFile->addMenu(MnAutoLock);
    // The menu keeps a reference to *m_recent, so the list must be made before buildMenus and
    // outlive the menu.
    MnRecentArchives = new RecentArchivesMenu(
        *m_recent, [this](const QString &path) { m_commands->OpenWithPassword(this, path); }, this);
    MnFile->addMenu(MnRecentArchives);
    MnFile->addSeparator();
    MnFile->addAction(MnOpen);
    MnFile->addAction(MnNewFolder);
    MnFile->addMenu(MnEncryptFile);
    MnFile->addAction(MnDecryptFile);
    MnFile->addSeparator();
    MnFile->addAction(MnRename);
    MnFile->addSeparator();
    MnFile->addAction(MnCompact);
    MnFile->addAction(MnChangePassword);
    MnFile->addSeparator();
    MnFile->addAction(MnExit);

    MnEdit = menuBar()->addMenu(tr("编辑(&E)"));
    MnEdit->setObjectName(QStringLiteral("MnEdit"));
    MnDelete = makeAction(this, "MnDelete", tr("删除(&D)"));
    MnDelete->setShortcut(Qt::Key_Delete);
    MnEdit->addAction(MnDelete);

    MnView = menuBar()->addMenu(tr("查看(&V)"));
    MnView->setObjectName(QStringLiteral("MnView"));
    MnStatusbar = makeAction(this, "MnStatusbar", tr("状态栏(&S)"));
    MnStatusbar->setShortcut(Qt::Key_F7);
    MnStatusbar->setCheckable(true);
    // Starts checked on each run: SaveSettings stores neither this mark nor the folder list's.
    MnStatusbar->setChecked(true);
    MnFolderList = makeAction(this, "MnFolderList", tr("文件夹(&F)"));
    MnFolderList->setShortcut(Qt::Key_F8);
    MnFolderList->setCheckable(true);
    MnFolderList->setChecked(true);
    MnLargeIcom = makeAction(this, "MnLargeIcom", tr("大图标(&G)"));
    MnSmallIcon = makeAction(this, "MnSmallIcon", tr("小图标(&M)"));
    MnList = makeAction(this, "MnList", tr("列表(&L)"));
    MnDetailed = makeAction(this, "MnDetailed", tr("详细资料(&D)"));
    // The group is exclusive, so checking one style clears the other three. CheckViewStyleItem
    // relies on that and never unchecks an item.
    auto *styles = new QActionGroup(this);
    for (QAction *item : {MnLargeIcom, MnSmallIcon, MnList, MnDetailed}) {
        item->setCheckable(true);
        styles->addAction(item);
    }
    MnDetailed->setChecked(true);

    MnView->addAction(MnStatusbar);
    MnView->addAction(MnFolderList);
    MnView->addSeparator();
    MnView->addAction(MnLargeIcom);
    MnView->addAction(MnSmallIcon);
    MnView->addAction(MnList);
    MnView->addAction(MnDetailed);
    MnSlideshow = makeAction(this, "MnSlideshow", tr("幻灯片放映(&W)"));
    MnSlideshow->setShortcut(Qt::Key_F5);
    MnView->addSeparator();
    MnView->addAction(MnSlideshow);

    MnHelp = menuBar()->addMenu(tr("帮助(&H)"));
    MnHelp->setObjectName(QStringLiteral("MnHelp"));
    MnOnlineHelp = makeAction(this, "MnOnlineHelp", tr("在线帮助(&H)"));
    MnAbout = makeAction(this, "MnAbout", tr("关于(&A)"));
    MnWelcome = makeAction(this, "MnWelcome", tr("欢迎使用(&W)"));
    MnCheckforUpdate = makeAction(this, "MnCheckforUpdate", tr("检查更新(&C)"));
    MnHelp->addActions({MnOnlineHelp, MnAbout, MnWelcome, MnCheckforUpdate});

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Takes its caption from the File menu's action, so the two menus cannot drift apart in
    // wording.
    MnOpen1 = makeAction(this, "MnOpen1", MnOpen->text());
    MnNewFolder1 = makeAction(this, "MnNewFolder1", MnNewFolder->text());
    MnEncryptFile1 = new QMenu(MnEncryptFile->title(), this);
    MnEncryptFile1->setObjectName(QStringLiteral("MnEncryptFile1"));
    fillEncryptMenu(MnEncryptFile1, *m_encryptCommands);
    MnDecryptFile1 = makeAction(this, "MnDecryptFile1", MnDecryptFile->text());
    MnRename1 = makeAction(this, "MnRename1", MnRename->text());
    // The pop-up menu's D is 解密's; "De&lete" takes the L.
    MnDelete1 = makeAction(this, "MnDelete1", tr("删除(&L)"));
    PopupMenu1->addAction(MnOpen1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(MnNewFolder1);
    PopupMenu1->addMenu(MnEncryptFile1);
    PopupMenu1->addAction(MnDecryptFile1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(MnRename1);
    PopupMenu1->addAction(MnDelete1);

    // No archive is open yet. UpdateCommandStates derives most of these again, but the compact,
    // change-password and close commands change only in SetArchiveCommandsEnabled, so they depend
    // on this loop for their first state.
    for (QAction *item : {MnOpen, MnNewFolder, MnDecryptFile, MnRename, MnDelete, MnCompact, MnChangePassword,
                          MnCloseEncryptedArchives})
        item->setEnabled(false);
    MnEncryptFile->setEnabled(false);
    UpdateCommandStates();

    // Shift+F10 and the menu key open the pop-up menu where the keyboard is.
    MnKeyboardMenu = makeAction(this, "MnKeyboardMenu", {});
    MnKeyboardMenu->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
    connect(MnKeyboardMenu, &QAction::triggered, this, [this] {
        // Without an archive there is nothing the menu could act on, so the key is ignored.
        if (m_browser->archiveOpen())
            PopupMenu1->popup(m_browser->keyboardMenuPoint());
    });

    // Shortcuts act while the menus are closed, so they belong to the window; the commands'
    // states follow the selection and the focus, since a disabled action takes no key.
    addActions({MnExit, MnStatusbar, MnFolderList, MnOpen, MnRename, MnDelete, MnKeyboardMenu});
    connect(m_browser->treeView()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFmMain::UpdateCommandStates);
    connect(m_browser->listView(), &TItemListView::selectionChanged, this, &TFmMain::UpdateCommandStates);
    connect(qApp, &QApplication::focusChanged, this, &TFmMain::UpdateCommandStates);

    // Working the states out again as a menu opens catches changes that came without a selection
    // or focus signal.
    connect(MnFile, &QMenu::aboutToShow, this, &TFmMain::UpdateCommandStates);
    connect(MnEdit, &QMenu::aboutToShow, this, &TFmMain::UpdateCommandStates);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TFmMain::UpdateCommandStates);
    connect(MnView, &QMenu::aboutToShow, this, &TFmMain::CheckViewStyleItem);
    connect(MnExit, &QAction::triggered, this, &TFmMain::MnExitClick);
    connect(MnStatusbar, &QAction::triggered, this, &TFmMain::MnStatusbarClick);
    connect(MnFolderList, &QAction::triggered, this, &TFmMain::MnFolderListClick);
    connect(MnSlideshow, &QAction::triggered, this, &TFmMain::MnSlideshowClick);
    // Connected to triggered, not toggled: when CheckViewStyleItem checks an item from code, no
    // click handler runs and no settings are written.
    connect(MnLargeIcom, &QAction::triggered, this, [this] { MnViewStyleClick(StyleLargeIcon); });
    connect(MnSmallIcon, &QAction::triggered, this, [this] { MnViewStyleClick(StyleSmallIcon); });
    connect(MnList, &QAction::triggered, this, [this] { MnViewStyleClick(StyleList); });
    connect(MnDetailed, &QAction::triggered, this, [this] { MnViewStyleClick(StyleDetails); });
    connect(MnAbout, &QAction::triggered, this, &TFmMain::MnAboutClick);
    connect(MnWelcome, &QAction::triggered, this, &TFmMain::MnWelcomeClick);
    connect(MnOnlineHelp, &QAction::triggered, this, [] { QDesktopServices::openUrl(OnlineHelpUrl); });
    connect(MnCheckforUpdate, &QAction::triggered, this, [] { QDesktopServices::openUrl(DownloadUrl); });
    connect(MnCreateEncryptedArchives, &QAction::triggered, this, [this] { m_commands->RunCreateSequence(this, true); });
    connect(MnOpenEncryptedArchives, &QAction::triggered, this, [this] { m_commands->RunOpenSequence(this, true); });
    connect(MnCloseEncryptedArchives, &QAction::triggered, this, &TFmMain::MnCloseEncryptedArchivesClick);
    connect(MnLock, &QAction::triggered, m_lock, &ArchiveLock::requestLock);
    // Filled on each opening, so the check mark follows the current setting.
    connect(MnAutoLock, &QMenu::aboutToShow, this, &TFmMain::FillAutoLockMenu);
    // The main menu's action and its twin in the pop-up menu share one handler, here and in the
    // loops below.
    for (QAction *item : {MnOpen, MnOpen1})
        connect(item, &QAction::triggered, this, [this] { m_browser->OpenSelected(); });
    for (QAction *item : {MnNewFolder, MnNewFolder1})
        connect(item, &QAction::triggered, this, [this] { m_commands->MnNewFolderClick(); });
    for (QAction *item : {MnRename, MnRename1})
        connect(item, &QAction::triggered, this, [this] { m_commands->MnRenameClick(); });
    for (QAction *item : {MnDelete, MnDelete1})
        connect(item, &QAction::triggered, this, [this] { m_commands->MnDeleteClick(); });
    for (QAction *item : {MnDecryptFile, MnDecryptFile1})
        connect(item, &QAction::triggered, this, [this] { m_decryptCommands->MnDecryptFileClick(); });
    connect(MnCompact, &QAction::triggered, this, [this] { m_commands->MnCompactClick(); });
    connect(MnChangePassword, &QAction::triggered, this, [this] { m_commands->MnChangePasswordClick(); });
    connect(m_browser->panelImage(), &TPanelImage::decryptRequested, this, [this] { m_decryptCommands->MnDecryptToFile3Click(); });
    connect(m_browser->panelVideo(), &TPanelVideo::decryptRequested, this,
            [this] { m_decryptCommands->MnDecryptVideoToFileClick(); });
    connect(m_browser, &TArchiveBrowser::contextMenuRequested, this,
            [this](const QPoint &globalPos) { PopupMenu1->popup(globalPos); });
}

void TFmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    for (size_t i = 0; i < m_statusPanels.size(); ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // Plain text keeps a name that contains markup characters from being drawn as rich text.
        panel->setTextFormat(Qt::PlainText);
        panel->setFixedWidth(StatusPanelWidths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        bar->addWidget(panel);
        m_statusPanels[i] = panel;
    }
    // From here on the browser fills these panels; the window only creates them.
    m_browser->setStatusPanels(m_statusPanels);
    // The archive's own figure, whatever the selection: what deleted items left behind.
    m_unusedPanel = new QLabel(bar);
    m_unusedPanel->setObjectName(QStringLiteral("StatusUnused"));
    m_unusedPanel->setTextFormat(Qt::PlainText);
    m_unusedPanel->setContentsMargins(4, 0, 4, 0);
    // A permanent widget sits at the right end and is not covered by temporary status messages.
    bar->addPermanentWidget(m_unusedPanel);
}

// Called after an archive opens or closes and after a deletion. The file size is read from disk
// each time, since it can differ from one call to the next, and SizeText rounds up: 1025 bytes
// show as "2 KB".
void TFmMain::ShowUnusedBytes()
{
    if (!m_browser->archiveOpen()) {
        m_unusedPanel->clear();
        return;
    }
    const int64_t fileSize = QFileInfo(m_browser->archive().fileName).size();
    m_unusedPanel->setText(tr("未使用空间: %1").arg(SizeText(m_browser->treeModel()->unusedBytes(fileSize))));
}

// Runs after nodes have been deleted. A viewer is closed only when its own handle says its node is
// gone; one that shows another item stays open. The unused-space figure and the command states are
// then brought up to date.
void TFmMain::NodesDeleted()
{
    if (m_fmPlayer && m_fmPlayer->nodeHandle().deleted())
        StopPlayer();
    if (m_fmImage && m_fmImage->nodeHandle().deleted()) {
        m_fmImage->close();
        m_fmImage->clearNode();
    }
    ShowUnusedBytes();
    UpdateCommandStates();
}

void TFmMain::LoadSettings()
{
    m_settings = m_settingsFile.readMain();
    // Width and Height are the size inside the frame, as SaveSettings stores it. A window
    // manager frames the window only once it is shown, and this is the program's first window:
    // a frame is counted when one is known, estimated for a size the screen cannot hold with
    // one, else counted once the window manager has added it.
    const QSize wanted(m_settings.Width, m_settings.Height);
    const QScreen *shownOn = ScreenFor(m_settings.Screen, m_settings.Position);
    const QRect area = shownOn->availableGeometry();
    const QMargins frame = FrameBeforeFraming(wanted, KnownFrameMargins(this), WindowFrameMargins(this), area);
    const QRect placed = PlaceInArea(wanted, m_settings.Position, frame, area);
    setGeometry(placed);
    // Remembers the wanted size beside the one actually given, so that SaveSettings can tell a
    // size cut to the screen from one the user chose.
    m_size.placed(wanted, placed.size());
    FitFrameOnceFramed(this, wanted, [this, wanted](QSize inside) { m_size.placed(wanted, inside); });
    // Maximizing comes after setGeometry, so the placed rectangle is what the window returns to
    // when restored.
    if (m_settings.MaxState)
        setWindowState(windowState() | Qt::WindowMaximized);
    m_lock->setIdleMinutes(m_settings.LockMinutes);
    const int width = placed.width();
    // At most a third of the window, but never below 80: with width 900 a stored 400 becomes 300
    // and a stored 200 stays, while with width 210 the third is 70 and 80 is used.
    const int folderWidth = std::max(MinimumFolderWidth, std::min(m_settings.FolderWidth, width / 3));
    // The splitter keeps given sizes only once it has its own width.
    layout()->activate();
    m_browser->setFolderWidth(folderWidth, width);
}

// Gathers the window's present state into m_settings and writes the whole record, so fields set
// elsewhere, such as the list style or the lock minutes, are saved by the same call.
void TFmMain::SaveSettings()
{
    m_settings.MaxState = isMaximized();
    // A maximized window keeps the place it goes back to; one cut to a small screen keeps the
    // size it wanted until the user resizes it.
    const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    const QSize kept = m_size.toKeep(normal.size());
    m_settings.Width = kept.width();
    m_settings.Height = kept.height();
    m_settings.Position = normal.topLeft();
    // Without a screen the name stored earlier is kept.
    if (const QScreen *shownOn = screen())
        m_settings.Screen = shownOn->name();
    m_settings.FolderWidth = m_browser->folderWidth();
    m_settingsFile.writeMain(m_settings);
}

// Switches the commands off first and then on again where the selection allows, so a case not
// named below leaves them off. It reads only the browser's state and ArchiveCommands, and can run
// at any time once both exist.
void TFmMain::UpdateCommandStates()
{
    MnOpen->setEnabled(m_browser->canOpenSelected());
    MnNewFolder->setEnabled(false);
    MnEncryptFile->setEnabled(false);
    MnDecryptFile->setEnabled(false);
    MnRename->setEnabled(false);
    MnDelete->setEnabled(!m_commands->DeletableSelection().empty());

    const ArchiveNode *selected = m_browser->selectedNode();
    const bool writable = m_commands->ArchiveWritable();
    // New folders and encrypted files go to the tree's selected node, so these two do not depend
    // on the focus.
    if (selected) {
        MnNewFolder->setEnabled(writable);
        MnEncryptFile->setEnabled(writable);
    }
    // Decrypting and renaming act on the focused view; with the focus elsewhere both stay off.
    // Decrypting needs no write access. The archive root cannot be renamed here, and in the list
    // renaming needs exactly one row: three selected rows can be decrypted but not renamed.
    if (m_browser->treeHasFocus()) {
        MnDecryptFile->setEnabled(selected != nullptr);
        MnRename->setEnabled(writable && selected && selected->imageIndex() != int32_t(ItemKind::ArchiveRoot));
    } else if (m_browser->listHasFocus()) {
        const size_t rows = m_browser->listView()->selectedRows().size();
        MnDecryptFile->setEnabled(rows >= 1);
        MnRename->setEnabled(writable && rows == 1);
    }

    // The pop-up menu's copies are set last, from the final states above.
    MnOpen1->setEnabled(MnOpen->isEnabled());
    MnNewFolder1->setEnabled(MnNewFolder->isEnabled());
    MnEncryptFile1->setEnabled(MnEncryptFile->isEnabled());
    MnDecryptFile1->setEnabled(MnDecryptFile->isEnabled());
    MnRename1->setEnabled(MnRename->isEnabled());
    MnDelete1->setEnabled(MnDelete->isEnabled());
}

void TFmMain::SetViewStyle(int style)
{
    m_browser->setViewStyle(style);
    // Reads the style back from the browser, so what is stored is the style in effect, not the one
    // asked for.
    m_settings.ListViewStyle = m_browser->viewStyle();
    CheckViewStyleItem();
}

void TFmMain::MnViewStyleClick(int style)
{
    // The style is saved at once and does not wait for the window to close.
    SetViewStyle(style);
    SaveSettings();
}

void TFmMain::CheckViewStyleItem()
{
    switch (m_browser->viewStyle()) {
    case StyleLargeIcon: MnLargeIcom->setChecked(true); break;
    case StyleSmallIcon: MnSmallIcon->setChecked(true); break;
    case StyleList: MnList->setChecked(true); break;
    // Any style without a case of its own is shown as details.
    default: MnDetailed->setChecked(true); break;
    }
}

void TFmMain::MnStatusbarClick()
{
    // Qt has already flipped the check mark when triggered arrives, so its state is the wanted
    // visibility.
    statusBar()->setVisible(MnStatusbar->isChecked());
}

void TFmMain::MnFolderListClick()
{
    m_browser->setFolderListShown(MnFolderList->isChecked());
}

void TFmMain::MnWelcomeClick()
{
    // The dialog passes itself as owner to these callbacks, so further dialogs open above it and
    // not above the main window.
    TFmWelcom welcome([this](QWidget *owner) { return m_commands->RunCreateSequence(owner, false); },
                      [this](QWidget *owner) { return m_commands->RunOpenSequence(owner, false); }, this);
    welcome.setDoNotDisplay(m_settings.DoNotDisplay);
    welcome.setRecentArchives(m_recent->paths(), [this](QWidget *owner, const QString &path) {
        return m_commands->OpenWithPassword(owner, path);
    });
    Dialogs::current().exec(welcome);
    // Taken over however the dialog was closed, so the check box counts even when no archive was
    // opened.
    m_settings.DoNotDisplay = welcome.doNotDisplay();
    SaveSettings();
}

void TFmMain::MnAboutClick()
{
    TFmAbout about(this);
    Dialogs::current().exec(about);
}

void TFmMain::MnExitClick()
{
    close();
}

void TFmMain::TimerWelcomeTimer()
{
    TimerWelcome->stop();
    // A file named on the command line is opened in place of the welcome dialog. An argument that
    // is no existing file is ignored, and the dialog appears unless it has been turned off.
    if (!m_firstArgument.isEmpty() && QFileInfo(m_firstArgument).isFile()) {
        m_commands->OpenWithPassword(this, m_firstArgument);
        return;
    }
    if (!m_settings.DoNotDisplay)
        MnWelcomeClick();
}

// Closes the player window before its node is cleared. Without a player it does nothing, so
// callers need not test for one.
void TFmMain::StopPlayer()
{
    if (m_fmPlayer) {
        m_fmPlayer->close();
        m_fmPlayer->clearNode();
    }
}

// The viewers let go of their nodes first, because those belong to the archive about to be closed.
// The browser closes it next, and only then are the lock and the commands told: ShowUnusedBytes,
// at the end of SetArchiveCommandsEnabled, asks whether an archive is open and would otherwise
// still show the old figure.
void TFmMain::MnCloseEncryptedArchivesClick()
{
    StopPlayer();
    if (m_fmImage) {
        m_fmImage->close();
        m_fmImage->clearNode();
    }
    m_browser->closeArchive();
    m_lock->archiveStateChanged();
    SetArchiveCommandsEnabled(false);
    setWindowTitle(QStringLiteral("Arkelo"));
}

void TFmMain::ArchiveShown()
{
    // The file's own name: a copied or renamed archive still holds the name it was made with.
    const QString fileName = m_browser->archive().fileName;
    setWindowTitle(QStringLiteral("%1 - Arkelo").arg(QFileInfo(fileName).fileName()));
    // Adds the archive to the recent list only once it is shown, not when its opening is merely
    // tried.
    m_recent->add(fileName);
    m_lock->archiveStateChanged();
}

void TFmMain::FillAutoLockMenu()
{
    MnAutoLock->clear();
    auto *choices = new QActionGroup(MnAutoLock);
    // Zero stands for never. The accelerators are 1, 5, 0, 3, 6 and N; 10 takes its second digit
    // because 1 is already in use.
    const struct {
        int minutes;
        QString text;
    } entries[] = {{1, tr("&1 分钟")}, {5, tr("&5 分钟")}, {10, tr("1&0 分钟")},
                   {30, tr("&30 分钟")}, {60, tr("&60 分钟")}, {0, tr("从不(&N)")}};
    for (const auto &entry : entries) {
        QAction *choice = MnAutoLock->addAction(entry.text);
        choice->setObjectName(QStringLiteral("MnAutoLock%1").arg(entry.minutes));
        choice->setCheckable(true);
        // A stored value outside this list leaves all entries unchecked; the setting itself stays
        // as it is.
        choice->setChecked(m_settings.LockMinutes == entry.minutes);
        choices->addAction(choice);
        // The minutes are copied into the lambda, since `entries` is gone when the entry is
        // clicked.
        connect(choice, &QAction::triggered, this, [this, minutes = entry.minutes] {
            m_settings.LockMinutes = minutes;
            m_lock->setIdleMinutes(minutes);
            SaveSettings();
        });
    }
}

// Sets what depends on the archive as a whole. Opening and decrypting are only switched off here,
// never on, because they also need a selection, which UpdateCommandStates looks at.
void TFmMain::SetArchiveCommandsEnabled(bool open)
{
    MnCloseEncryptedArchives->setEnabled(open);
    MnLock->setEnabled(open);
    MnNewFolder->setEnabled(open && m_commands->ArchiveWritable());
    // These three share the new-folder state just set: an archive that is open and writable.
    MnEncryptFile->setEnabled(MnNewFolder->isEnabled());
    MnCompact->setEnabled(MnNewFolder->isEnabled());
    MnChangePassword->setEnabled(MnNewFolder->isEnabled());
    if (!open) {
        MnOpen->setEnabled(false);
        MnDecryptFile->setEnabled(false);
    }
    // A damaged archive is read-only: it can still be viewed and decrypted.
    if (!open || !m_commands->ArchiveWritable()) {
        MnRename->setEnabled(false);
        MnDelete->setEnabled(false);
    }
    MnOpen1->setEnabled(MnOpen->isEnabled());
    MnNewFolder1->setEnabled(MnNewFolder->isEnabled());
    MnEncryptFile1->setEnabled(MnEncryptFile->isEnabled());
    MnDecryptFile1->setEnabled(MnDecryptFile->isEnabled());
    MnRename1->setEnabled(MnRename->isEnabled());
    MnDelete1->setEnabled(MnDelete->isEnabled());
    ShowUnusedBytes();
}

void TFmMain::PlayNode(const NodeHandle &node)
{
    if (!m_fmPlayer)
        return;
    m_fmPlayer->PlayNode(node);
    showInFront(m_fmPlayer);
}

// Collects photos and videos for the image viewer. Several selected rows give a show of just those
// rows, starting at the first. Otherwise, or when none of the rows can be shown, it runs through
// the direct children of a folder: the selected folder itself, or the parent of the selected item.
// Subfolders are not entered.
void TFmMain::MnSlideshowClick()
{
    if (!m_fmImage)
        return;
    const auto shownInSlideshow = [](const ArchiveNode *node) {
        return node && (node->kind() == ItemKind::Photo || node->kind() == ItemKind::Video);
    };
    std::vector<NodeHandle> items;
    int first = 0;
    ArchiveNode *selected = m_browser->selectedNode();
    if (m_browser->listHasFocus()) {
        const std::vector<int> rows = m_browser->listView()->selectedRows();
        // A single row only marks where to start, in place of the tree's node; the show still
        // covers the whole folder.
        if (rows.size() == 1)
            selected = m_browser->listModel()->nodeAt(rows.front());
        if (rows.size() > 1)
            for (int row : rows)
                if (ArchiveNode *node = m_browser->listModel()->nodeAt(row); shownInSlideshow(node))
                    items.push_back(m_browser->handleOf(node));
    }
    if (items.empty()) {
        const ArchiveNode *folder = selected && selected->isItem() ? selected->parent() : selected;
        for (int i = 0; folder && i < folder->childCount(); ++i) {
            ArchiveNode *child = folder->child(i);
            // Taken before the child is added, so it is the child's own index in the show. With a
            // text, photo A and the selected photo B, one entry has been collected when B is
            // reached, so the show starts at 1. A selected text between A and B gives 1 as well,
            // which is again B.
            if (child == selected)
                first = int(items.size());
            if (shownInSlideshow(child))
                items.push_back(m_browser->handleOf(child));
        }
    }
    if (items.empty())
        return;
    // The viewer is brought to the front before the show starts in it.
    showInFront(m_fmImage);
    m_fmImage->startSlideshow(items, first);
}

void TFmMain::ViewPhoto(const NodeHandle &node)
{
    if (!m_fmImage)
        return;
    m_fmImage->SetImage(node, m_browser->panelPhotoOf(node.get()));
    showInFront(m_fmImage);
}

void TFmMain::closeEvent(QCloseEvent *event)
{
    // Qt would hand a copied photo or text to the desktop's clipboard keeper at exit.
    ForgetOwnClipboard();
    // The geometry is read while the window is still there. The close is accepted in every case;
    // nothing here can hold it back.
    SaveSettings();
    DeletePngFiles(m_appDataFolder);
    event->accept();
    QMainWindow::closeEvent(event);
}

void TFmMain::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag not accepted here does not reach dropEvent. The test covers an open archive and the
    // presence of URLs; a damaged archive gets through and is turned away in encryptFiles.
    if (m_browser->archiveOpen() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFmMain::dropEvent(QDropEvent *event)
{
    const QStringList files = FilesOfDrop(event->mimeData()->urls());
    // The archive is tested again, and a drop from which FilesOfDrop yields nothing is left
    // unaccepted.
    if (!m_browser->archiveOpen() || files.isEmpty())
        return;
    event->acceptProposedAction();
    // The file manager waits for the drop to end; the dialog comes after.
    QMetaObject::invokeMethod(this, [this, files] { m_encryptCommands->encryptFiles(files); }, Qt::QueuedConnection);
}

// Removes PNG files that lie directly in the folder, hidden ones included; subfolders are left
// alone. A missing folder is no error, and a file that cannot be removed is passed over.
void TFmMain::DeletePngFiles(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Only the last extension counts, in any case: "a.PNG" and "a.b.png" go, "a.png.txt"
        // stays.
        if (entry.suffix().compare(u"png", Qt::CaseInsensitive) == 0)
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace arkelo
