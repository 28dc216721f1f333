#include "UnitMain.h"

#include "BrowserTexts.h"
#include "CachedTextDelegate.h"
#include "Dialogs.h"
#include "InstallReport.h"
#include "ItemListView.h"
#include "ItemReaders.h"
#include "NodeTreeModel.h"
#include "PictureLoader.h"
#include "PreviewPanels.h"
#include "UnitAbout.h"
#include "UnitWelcom.h"
#include "core/archive/ArchiveFormat.h"
#include "core/archive/NameRules.h"
#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"
#include "gui/archive/UnitCreateEncryptedArchive.h"
#include "gui/archive/UnitLogin.h"
#include "gui/archive/UnitNewFolder.h"
#include "gui/archive/UnitRename.h"
#include "gui/viewers/UnitImage.h"
#include "gui/viewers/UnitPlayer.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QStandardPaths>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

#include <algorithm>

namespace arkelo {

namespace {

const QUrl OnlineHelpUrl(QStringLiteral("https://arkelo.example/help"));
const QUrl DownloadUrl(QStringLiteral("https://arkelo.example/download"));

constexpr int StatusPanelWidths[4] = {200, 160, 160, 160};
constexpr int MinimumFolderWidth = 80;

QAction *makeAction(QObject *parent, const char *name, const QString &text)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// The five file-type entries of "加密文件"; the import dialog takes the index as its filter.
void fillEncryptMenu(QMenu *menu)
{
    static const char16_t *const captions[] = {u"所有文件(&A)...", u"视频文件(&V)...", u"照片文件(&P)...",
                                               u"音频文件(&U)...", u"文本文件(&T)..."};
    for (const char16_t *caption : captions)
        menu->addAction(QString::fromUtf16(caption));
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

    buildClientArea();
    buildMenus();
    buildStatusBar();

    LoadSettings();
    SetViewStyle(m_settings.ListViewStyle);
    SetArchivePaint(false);

    m_installReport = new InstallReport(this);
    m_installReport->start(m_settingsFile.reportUrl());

    TimerWelcome = new QTimer(this);
    TimerWelcome->setObjectName(QStringLiteral("TimerWelcome"));
    TimerWelcome->setInterval(500);
    TimerWelcome->setSingleShot(true);
    connect(TimerWelcome, &QTimer::timeout, this, &TFmMain::TimerWelcomeTimer);
    TimerWelcome->start();
}

TFmMain::~TFmMain() = default;

void TFmMain::setViewers(TFmImage *image, TFmPlayer *player)
{
    m_fmImage = image;
    m_fmPlayer = player;
}

QAction *TFmMain::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void TFmMain::buildClientArea()
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    m_treeModel = new NodeTreeModel(this);
    TreeView1 = new QTreeView(Splitter1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setModel(m_treeModel);
    // The folder tree and the details list show the same names, so they share one
    // delegate and its layouts; neither view edits, which is where sharing would bite.
    auto *rowDelegate = new CachedTextDelegate(this);
    rowDelegate->watch(m_treeModel);
    TreeView1->setItemDelegate(rowDelegate);
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setUniformRowHeights(true);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setExpandsOnDoubleClick(true);
    TreeView1->setIconSize(QSize(20, 20));
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeView1->setFrameShape(QFrame::StyledPanel);

    m_rightArea = new QStackedWidget(Splitter1);
    m_rightArea->setObjectName(QStringLiteral("RightArea"));
    m_listModel = new ItemListModel(m_archive, this);
    ListView1 = new TItemListView(m_rightArea);
    ListView1->setModel(m_listModel);
    rowDelegate->watch(m_listModel);
    ListView1->detailsView()->setItemDelegate(rowDelegate);
    PanelImage = new TPanelImage(m_rightArea);
    PanelVideo = new TPanelVideo(m_rightArea);
    PanelText = new TPanelText(m_rightArea);
    PanelOther = new QFrame(m_rightArea);
    PanelOther->setObjectName(QStringLiteral("PanelOther"));
    PanelOther->setFrameShape(QFrame::Panel);
    PanelOther->setFrameShadow(QFrame::Sunken);
    for (QWidget *panel : {static_cast<QWidget *>(ListView1), static_cast<QWidget *>(PanelImage),
                           static_cast<QWidget *>(PanelVideo), static_cast<QWidget *>(PanelText), static_cast<QWidget *>(PanelOther)})
        m_rightArea->addWidget(panel);

    Splitter1->addWidget(TreeView1);
    Splitter1->addWidget(m_rightArea);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    setCentralWidget(Splitter1);

    connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (ArchiveNode *node = m_treeModel->nodeAt(current))
                    TreeView1Change(node);
            });
    connect(TreeView1, &QTreeView::doubleClicked, this, &TFmMain::TreeView1DblClick);
    // The archive root stays expanded.
    connect(TreeView1, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (!index.parent().isValid() && index.row() == 0)
            TreeView1->expand(index);
    });
    connect(ListView1, &TItemListView::selectionChanged, this, &TFmMain::ListView1SelectItem);
    connect(ListView1, &TItemListView::rowDoubleClicked, this, &TFmMain::ListView1DblClick);
    connect(PanelImage, &TPanelImage::previousRequested, this, &TFmMain::SBtnPreviousClick);
    connect(PanelImage, &TPanelImage::nextRequested, this, &TFmMain::SBtnNextClick);
    connect(PanelImage, &TPanelImage::viewRequested, this, &TFmMain::ViewSelectedPhoto);
    connect(PanelVideo, &TPanelVideo::playRequested, this, &TFmMain::PlaySelectedNode);
}

void TFmMain::buildMenus()
{
    MnFile = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    MnFile->setObjectName(QStringLiteral("MnFile"));
    MnCreateEncryptedArchives = makeAction(this, "MnCreateEncryptedArchives", QStringLiteral("创建加密档案(&N)..."));
    MnOpenEncryptedArchives = makeAction(this, "MnOpenEncryptedArchives", QStringLiteral("打开加密档案(&O)..."));
    MnCloseEncryptedArchives = makeAction(this, "MnCloseEncryptedArchives", QStringLiteral("关闭加密档案(C)"));
    MnNewFolder = makeAction(this, "MnNewFolder", QStringLiteral("新建文件夹(&F)..."));
    MnEncryptFile = new QMenu(QStringLiteral("加密文件"), this);
    MnEncryptFile->setObjectName(QStringLiteral("MnEncryptFile"));
    fillEncryptMenu(MnEncryptFile);
    MnDecryptFile = makeAction(this, "MnDecryptFile", QStringLiteral("解密(&D)..."));
    MnRename = makeAction(this, "MnRename", QStringLiteral("重命名(&R)"));
    MnExit = makeAction(this, "MnExit", QStringLiteral("退出(&X)"));
    MnExit->setShortcut(Qt::Key_F4);

    MnFile->addAction(MnCreateEncryptedArchives);
    MnFile->addAction(MnOpenEncryptedArchives);
    MnFile->addAction(MnCloseEncryptedArchives);
    MnFile->addSeparator();
    MnFile->addAction(MnNewFolder);
    MnFile->addMenu(MnEncryptFile);
    MnFile->addAction(MnDecryptFile);
    MnFile->addSeparator();
    MnFile->addAction(MnRename);
    MnFile->addSeparator();
    MnFile->addAction(MnExit);

    MnView = menuBar()->addMenu(QStringLiteral("查看(&V)"));
    MnView->setObjectName(QStringLiteral("MnView"));
    MnStatusbar = makeAction(this, "MnStatusbar", QStringLiteral("状态栏(&S)"));
    MnStatusbar->setShortcut(Qt::Key_F7);
    MnStatusbar->setCheckable(true);
    MnStatusbar->setChecked(true);
    MnFolderList = makeAction(this, "MnFolderList", QStringLiteral("文件夹(&F)"));
    MnFolderList->setShortcut(Qt::Key_F8);
    MnFolderList->setCheckable(true);
    MnFolderList->setChecked(true);
    MnLargeIcom = makeAction(this, "MnLargeIcom", QStringLiteral("大图标(&G)"));
    MnSmallIcon = makeAction(this, "MnSmallIcon", QStringLiteral("小图标(&M)"));
    MnList = makeAction(this, "MnList", QStringLiteral("列表(&L)"));
    MnDetailed = makeAction(this, "MnDetailed", QStringLiteral("详细资料(&D)"));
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

    MnHelp = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    MnHelp->setObjectName(QStringLiteral("MnHelp"));
    MnOnlineHelp = makeAction(this, "MnOnlineHelp", QStringLiteral("在线帮助(&H)"));
    MnAbout = makeAction(this, "MnAbout", QStringLiteral("关于(&A)"));
    MnWelcome = makeAction(this, "MnWelcome", QStringLiteral("欢迎使用(&W)"));
    MnCheckforUpdate = makeAction(this, "MnCheckforUpdate", QStringLiteral("检查更新(&C)"));
    MnHelp->addAction(MnOnlineHelp);
    MnHelp->addAction(MnWelcome);
    MnHelp->addAction(MnCheckforUpdate);
    MnHelp->addSeparator();
    MnHelp->addAction(MnAbout);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MnNewFolder1 = makeAction(this, "MnNewFolder1", MnNewFolder->text());
    MnEncryptFile1 = new QMenu(MnEncryptFile->title(), this);
    MnEncryptFile1->setObjectName(QStringLiteral("MnEncryptFile1"));
    fillEncryptMenu(MnEncryptFile1);
    MnDecryptFile1 = makeAction(this, "MnDecryptFile1", MnDecryptFile->text());
    MnRename1 = makeAction(this, "MnRename1", MnRename->text());
    PopupMenu1->addAction(MnNewFolder1);
    PopupMenu1->addMenu(MnEncryptFile1);
    PopupMenu1->addAction(MnDecryptFile1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(MnRename1);

    for (QAction *item : {MnNewFolder, MnDecryptFile, MnRename, MnCloseEncryptedArchives})
        item->setEnabled(false);
    MnEncryptFile->setEnabled(false);
    UpdateCommandStates();

    // Shortcuts act while the menus are closed, so they belong to the window.
    addActions({MnExit, MnStatusbar, MnFolderList});

    connect(MnFile, &QMenu::aboutToShow, this, &TFmMain::UpdateCommandStates);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TFmMain::UpdateCommandStates);
    connect(MnView, &QMenu::aboutToShow, this, &TFmMain::CheckViewStyleItem);
    connect(MnExit, &QAction::triggered, this, &TFmMain::MnExitClick);
    connect(MnStatusbar, &QAction::triggered, this, &TFmMain::MnStatusbarClick);
    connect(MnFolderList, &QAction::triggered, this, &TFmMain::MnFolderListClick);
    connect(MnLargeIcom, &QAction::triggered, this, [this] { MnViewStyleClick(StyleLargeIcon); });
    connect(MnSmallIcon, &QAction::triggered, this, [this] { MnViewStyleClick(StyleSmallIcon); });
    connect(MnList, &QAction::triggered, this, [this] { MnViewStyleClick(StyleList); });
    connect(MnDetailed, &QAction::triggered, this, [this] { MnViewStyleClick(StyleDetails); });
    connect(MnAbout, &QAction::triggered, this, &TFmMain::MnAboutClick);
    connect(MnWelcome, &QAction::triggered, this, &TFmMain::MnWelcomeClick);
    connect(MnOnlineHelp, &QAction::triggered, this, [] { QDesktopServices::openUrl(OnlineHelpUrl); });
    connect(MnCheckforUpdate, &QAction::triggered, this, [] { QDesktopServices::openUrl(DownloadUrl); });
    connect(MnCreateEncryptedArchives, &QAction::triggered, this, [this] { RunCreateSequence(this, true); });
    connect(MnOpenEncryptedArchives, &QAction::triggered, this, [this] { RunOpenSequence(this, true); });
    connect(MnCloseEncryptedArchives, &QAction::triggered, this, &TFmMain::MnCloseEncryptedArchivesClick);
    for (QAction *item : {MnNewFolder, MnNewFolder1})
        connect(item, &QAction::triggered, this, &TFmMain::MnNewFolderClick);
    for (QAction *item : {MnRename, MnRename1})
        connect(item, &QAction::triggered, this, &TFmMain::MnRenameClick);
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(pos)); });
    connect(ListView1, &TItemListView::contextMenuRequested, this,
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
        panel->setFixedWidth(StatusPanelWidths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        bar->addWidget(panel);
        m_statusPanels[i] = panel;
    }
}

void TFmMain::LoadSettings()
{
    m_settings = m_settingsFile.readMain();
    const QRect screenArea = screen()->geometry();
    const int width = std::min(m_settings.Width, screenArea.width());
    const int height = std::min(m_settings.Height, screenArea.height());
    // The settings hold the outer size; the frame is known once the platform window exists.
    winId();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    resize(width - frame.left() - frame.right(), height - frame.top() - frame.bottom());
    move(screenArea.center() - QPoint(width / 2, height / 2));
    if (m_settings.MaxState)
        setWindowState(windowState() | Qt::WindowMaximized);
    const int folderWidth = std::max(MinimumFolderWidth, std::min(m_settings.FolderWidth, width / 3));
    // The splitter keeps given sizes only once it has its own width.
    layout()->activate();
    Splitter1->setSizes({folderWidth, std::max(0, width - folderWidth)});
}

void TFmMain::SaveSettings()
{
    m_settings.MaxState = isMaximized();
    const QSize outer = frameGeometry().size();
    m_settings.Width = outer.width();
    m_settings.Height = outer.height();
    m_settings.FolderWidth = MnFolderList->isChecked() ? Splitter1->sizes().value(0) : 0;
    m_settingsFile.writeMain(m_settings);
}

bool TFmMain::treeHasFocus() const
{
    // While a menu is open the window remembers which control had the focus.
    return focusWidget() == TreeView1;
}

void TFmMain::UpdateCommandStates()
{
    MnNewFolder->setEnabled(false);
    MnEncryptFile->setEnabled(false);
    MnDecryptFile->setEnabled(false);
    MnRename->setEnabled(false);

    const ArchiveNode *selected = selectedNode();
    if (selected) {
        MnNewFolder->setEnabled(true);
        MnEncryptFile->setEnabled(true);
    }
    if (treeHasFocus()) {
        MnDecryptFile->setEnabled(selected != nullptr);
        MnRename->setEnabled(selected && selected->imageIndex() != int32_t(ItemKind::ArchiveRoot));
    } else if (ListView1->ownsFocusOf(this)) {
        const size_t rows = ListView1->selectedRows().size();
        MnDecryptFile->setEnabled(rows >= 1);
        MnRename->setEnabled(rows == 1);
    }

    MnNewFolder1->setEnabled(MnNewFolder->isEnabled());
    MnEncryptFile1->setEnabled(MnEncryptFile->isEnabled());
    MnDecryptFile1->setEnabled(MnDecryptFile->isEnabled());
    MnRename1->setEnabled(MnRename->isEnabled());
}

void TFmMain::SetViewStyle(int style)
{
    ListView1->setViewStyle(style);
    m_settings.ListViewStyle = ListView1->viewStyle();
    using Mode = ItemListModel::PictureMode;
    m_listModel->setPictureMode(m_settings.ListViewStyle == StyleLargeIcon   ? Mode::Large
                                : m_settings.ListViewStyle == StyleSmallIcon ? Mode::Small
                                                                             : Mode::KindIcon);
    m_listModel->InitNodeImageState();
    CheckViewStyleItem();
}

void TFmMain::MnViewStyleClick(int style)
{
    SetViewStyle(style);
    SaveSettings();
}

void TFmMain::CheckViewStyleItem()
{
    switch (ListView1->viewStyle()) {
    case StyleLargeIcon: MnLargeIcom->setChecked(true); break;
    case StyleSmallIcon: MnSmallIcon->setChecked(true); break;
    case StyleList: MnList->setChecked(true); break;
    default: MnDetailed->setChecked(true); break;
    }
}

void TFmMain::MnStatusbarClick()
{
    statusBar()->setVisible(MnStatusbar->isChecked());
}

void TFmMain::MnFolderListClick()
{
    const QList<int> sizes = Splitter1->sizes();
    if (!MnFolderList->isChecked()) {
        m_hiddenTreeWidth = sizes.value(0);
        TreeView1->hide();
    } else {
        TreeView1->show();
        const int total = sizes.value(0) + sizes.value(1);
        Splitter1->setSizes({m_hiddenTreeWidth, std::max(0, total - m_hiddenTreeWidth)});
    }
}

void TFmMain::MnWelcomeClick()
{
    TFmWelcom welcome([this](QWidget *owner) { return RunCreateSequence(owner, false); },
                      [this](QWidget *owner) { return RunOpenSequence(owner, false); }, this);
    welcome.setDoNotDisplay(m_settings.DoNotDisplay);
    Dialogs::current().exec(welcome);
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
    if (!m_firstArgument.isEmpty() && QFileInfo(m_firstArgument).isFile()) {
        OpenWithPassword(this, m_firstArgument);
        return;
    }
    if (!m_settings.DoNotDisplay)
        MnWelcomeClick();
}

bool TFmMain::RunCreateSequence(QWidget *owner, bool clearFileName)
{
    if (m_newArchiveFolder.isEmpty() || !QFileInfo(m_newArchiveFolder).isDir())
        m_newArchiveFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (clearFileName)
        m_createFileName.clear();
    const QString chosen = Dialogs::current().saveFileName(owner, TFmNewArchive::saveRequest(m_newArchiveFolder, m_createFileName));
    if (chosen.isEmpty())
        return false;
    m_createFileName = QFileInfo(chosen).fileName();
    m_newArchiveFolder = QFileInfo(chosen).absolutePath();

    TFmNewArchive dialog(owner);
    dialog.setFileName(chosen);
    if (Dialogs::current().exec(dialog) != QDialog::Accepted)
        return false;

    MnCloseEncryptedArchivesClick();
    m_archive = {dialog.fileName(), dialog.password()};
    LoadArchiveIntoTree();
    return true;
}

bool TFmMain::RunOpenSequence(QWidget *owner, bool clearFileName)
{
    if (clearFileName)
        m_openFileName.clear();
    const FileRequest request{QString(), QStringLiteral("加密档案 (*.lkbx)"), QStringLiteral("lkbx"),
                              QString(), m_openFileName};
    const QString chosen = Dialogs::current().openFileName(owner, request);
    if (chosen.isEmpty())
        return false;
    m_openFileName = chosen;
    return OpenWithPassword(owner, chosen);
}

bool TFmMain::OpenWithPassword(QWidget *owner, const QString &path)
{
    TFmLogin login(path, owner);
    if (Dialogs::current().exec(login) != QDialog::Accepted)
        return false;
    MnCloseEncryptedArchivesClick();
    m_archive = {path, login.password()};
    LoadArchiveIntoTree();
    return true;
}

void TFmMain::LoadArchiveIntoTree()
{
    const NodeTableLoad load = m_treeModel->load(m_archive.fileName, m_archive.password);
    if (!load.ok()) {
        MnCloseEncryptedArchivesClick();
        ShowWarning(this, MsgCaption::Hint, QStringLiteral("打开加密档案失败。"));
        return;
    }
    SetArchiveCommandsEnabled(true);
    SetArchivePaint(true);
    const QModelIndex root = m_treeModel->index(0, 0);
    if (root.isValid()) {
        TreeView1->expand(root);
        TreeView1->setCurrentIndex(root);
    }
}

void TFmMain::MnCloseEncryptedArchivesClick()
{
    if (m_fmPlayer)
        m_fmPlayer->close();
    if (m_fmImage)
        m_fmImage->close();
    m_listModel->clear();
    m_treeModel->clear();
    PanelText->clear();
    PanelImage->setImage({});
    // The password leaves memory with the archive.
    m_archive.password.fill(QChar(0));
    m_archive = {};
    SetArchiveCommandsEnabled(false);
    ClearStatusPanels();
    SetArchivePaint(false);
}

void TFmMain::SetArchiveCommandsEnabled(bool open)
{
    MnCloseEncryptedArchives->setEnabled(open);
    MnNewFolder->setEnabled(open);
    MnEncryptFile->setEnabled(open);
    if (!open) {
        MnDecryptFile->setEnabled(false);
        MnRename->setEnabled(false);
    }
    MnNewFolder1->setEnabled(MnNewFolder->isEnabled());
    MnEncryptFile1->setEnabled(MnEncryptFile->isEnabled());
    MnDecryptFile1->setEnabled(MnDecryptFile->isEnabled());
    MnRename1->setEnabled(MnRename->isEnabled());
}

ArchiveNode *TFmMain::selectedNode() const
{
    return m_treeModel->nodeAt(TreeView1->currentIndex());
}

void TFmMain::selectNode(const ArchiveNode *node)
{
    const QModelIndex index = m_treeModel->indexOf(node);
    TreeView1->setCurrentIndex(index);
    TreeView1->scrollTo(index);
}

void TFmMain::ShowRightPanel(QWidget *panel)
{
    m_rightArea->setCurrentWidget(panel);
}

void TFmMain::TreeView1Change(ArchiveNode *node)
{
    ClearStatusPanels();
    ListView1->clearSelection();
    m_listModel->setRowsShown(false);
    m_listModel->InitNodeImageState();
    const int32_t kind = node->imageIndex();
    const TFileInfo &info = node->info();
    switch (kind) {
    case int32_t(ItemKind::ArchiveRoot):
    case int32_t(ItemKind::Folder): {
        statusPanel(0)->setText(QStringLiteral("文件夹，共有%1个项目").arg(node->childCount()));
        statusPanel(1)->setText(SizeText(m_treeModel->folderEncryptSize(node)));
        std::vector<ArchiveNode *> children;
        children.reserve(size_t(node->childCount()));
        for (int row = 0; row < node->childCount(); ++row)
            children.push_back(node->child(row));
        m_listModel->setNodes(std::move(children));
        ShowRightPanel(ListView1);
        if (node->childCount() > 0)
            ListView1->scrollToRow(0);
        break;
    }
    case int32_t(ItemKind::Video):
    case int32_t(ItemKind::Audio):
        statusPanel(0)->setText(kind == int32_t(ItemKind::Video) ? QStringLiteral("视频文件") : QStringLiteral("音频文件"));
        if (kind == int32_t(ItemKind::Video))
            statusPanel(2)->setText(PictureSizeText(info.ImageWidth, info.ImageHeight));
        statusPanel(1)->setText(SizeText(info.FileSize));
        statusPanel(3)->setText(FormatPlayTime(info.Duration));
        ShowRightPanel(PanelVideo);
        PanelVideo->setPicture(LoadPreviewBitmap(m_archive.fileName, m_archive.password, info, devicePixelRatioF()));
        break;
    case int32_t(ItemKind::Photo):
        statusPanel(0)->setText(QStringLiteral("照片文件"));
        statusPanel(1)->setText(SizeText(info.FileSize));
        statusPanel(2)->setText(PictureSizeText(info.ImageWidth, info.ImageHeight));
        ShowRightPanel(PanelImage);
        ShowPhoto(info);
        SetImageBtnEnabled();
        break;
    case int32_t(ItemKind::Text):
        statusPanel(0)->setText(QStringLiteral("文本文件"));
        statusPanel(1)->setText(SizeText(info.FileSize));
        ShowRightPanel(PanelText);
        ShowText(info);
        break;
    default:
        statusPanel(0)->setText(QStringLiteral("其它文件"));
        statusPanel(1)->setText(SizeText(info.FileSize));
        ShowRightPanel(PanelOther);
        break;
    }
}

void TFmMain::ShowPhoto(const TFileInfo &info)
{
    QByteArray content;
    const ItemRead read = ReadItemContent(m_archive.fileName, m_archive.password, info, content);
    PanelImage->setImage({});
    if (!read.ok) {
        ShowWarning(this, MsgCaption::Hint, read.message);
        return;
    }
    if (!read.crcMatches) {
        ShowWarning(this, MsgCaption::Hint, QStringLiteral("解密照片文件CRC32检验码错误。"));
        return;
    }
    PanelImage->setImage(QImage::fromData(content));
}

void TFmMain::ShowText(const TFileInfo &info)
{
    QByteArray content;
    const ItemRead read = ReadItemContent(m_archive.fileName, m_archive.password, info, content);
    PanelText->clear();
    if (!read.ok) {
        ShowWarning(this, MsgCaption::Hint, read.message);
        return;
    }
    if (!read.crcMatches) {
        ShowWarning(this, MsgCaption::Hint, QStringLiteral("解密文本文件CRC32检验码错误。"));
        return;
    }
    PanelText->loadContent(content);
}

void TFmMain::ListView1SelectItem()
{
    statusPanel(0)->setText(QStringLiteral("选定 %1 个项目").arg(ListView1->selectedRows().size()));
    for (int i = 1; i < 4; ++i)
        statusPanel(i)->clear();
}

void TFmMain::ListView1DblClick()
{
    const std::vector<int> rows = ListView1->selectedRows();
    if (rows.size() != 1)
        return;
    ArchiveNode *node = m_listModel->nodeAt(rows.front());
    if (!node)
        return;
    switch (node->imageIndex()) {
    case int32_t(ItemKind::Folder):
    case int32_t(ItemKind::Text):
        selectNode(node);
        break;
    case int32_t(ItemKind::Video):
    case int32_t(ItemKind::Audio):
        if (m_fmPlayer) {
            m_fmPlayer->PlayNode(node, m_archive.password);
            m_fmPlayer->show();
        }
        break;
    case int32_t(ItemKind::Photo):
        if (m_fmImage) {
            m_fmImage->SetImage(node);
            m_fmImage->show();
        }
        break;
    default:
        break;
    }
}

void TFmMain::TreeView1DblClick(const QModelIndex &index)
{
    ArchiveNode *node = m_treeModel->nodeAt(index);
    if (!node)
        return;
    switch (node->imageIndex()) {
    case int32_t(ItemKind::Video):
    case int32_t(ItemKind::Audio):
        selectNode(node);
        PlaySelectedNode();
        break;
    case int32_t(ItemKind::Photo):
        selectNode(node);
        ViewSelectedPhoto();
        break;
    default:
        break;
    }
}

void TFmMain::PlaySelectedNode()
{
    ArchiveNode *node = selectedNode();
    if (!node || !m_fmPlayer)
        return;
    m_fmPlayer->PlayNode(node, m_archive.password);
    m_fmPlayer->show();
}

void TFmMain::ViewSelectedPhoto()
{
    ArchiveNode *node = selectedNode();
    if (!node || !m_fmImage)
        return;
    m_fmImage->SetImage(node);
    m_fmImage->show();
}

namespace {

// The nearest photo among the node's siblings in one direction, or nullptr.
ArchiveNode *siblingPhoto(const ArchiveNode *node, bool forward)
{
    const ArchiveNode *parent = node->parent();
    if (!parent)
        return nullptr;
    for (int row = node->row() + (forward ? 1 : -1); row >= 0 && row < parent->childCount(); row += forward ? 1 : -1) {
        ArchiveNode *sibling = parent->child(row);
        if (sibling->imageIndex() == int32_t(ItemKind::Photo))
            return sibling;
    }
    return nullptr;
}

} // namespace

void TFmMain::SetImageBtnEnabled()
{
    const ArchiveNode *node = selectedNode();
    PanelImage->setNavigation(node && siblingPhoto(node, false), node && siblingPhoto(node, true));
}

void TFmMain::SelectSiblingPhoto(bool forward)
{
    const ArchiveNode *node = selectedNode();
    if (!node)
        return;
    if (ArchiveNode *photo = siblingPhoto(node, forward))
        selectNode(photo);
    SetImageBtnEnabled();
}

void TFmMain::SBtnPreviousClick()
{
    SelectSiblingPhoto(false);
}

void TFmMain::SBtnNextClick()
{
    SelectSiblingPhoto(true);
}

void TFmMain::MnNewFolderClick()
{
    ArchiveNode *selected = selectedNode();
    if (!selected)
        return;
    const int nodes = m_treeModel->tree().nodeCount();
    if (nodes >= MaxArchiveNodes) {
        ShowWarning(this, MsgCaption::Hint,
                    QStringLiteral("加密档案里的文件总数不能超过%1个，已经有%2个文件了。").arg(MaxArchiveNodes).arg(nodes));
        return;
    }
    ArchiveNode *parent = selected->isItem() ? selected->parent() : selected;
    if (!parent)
        return;

    TFmNewFolder dialog(this);
    for (int row = 0; row < parent->childCount(); ++row)
        dialog.addTakenName(parent->child(row)->name());
    if (Dialogs::current().exec(dialog) != QDialog::Accepted)
        return;

    const QString name = FolderNameFromText(dialog.name());
    TFileInfo record = NewFolderRecord();
    if (const ArchiveError error = EncodeNodeName(name, record, m_archive.password)) {
        ShowWarning(this, MsgCaption::Hint, error.message);
        return;
    }
    ArchiveNode *folder = m_treeModel->addNode(parent, name, record);
    selectNode(folder);
    if (const ArchiveError error = SaveNodeTable(m_treeModel->tree(), m_archive.fileName))
        ShowWarning(this, MsgCaption::Hint, error.message);
}

void TFmMain::MnRenameClick()
{
    ArchiveNode *node = nullptr;
    int listRow = -1;
    TFmRename dialog(this);
    if (treeHasFocus() && selectedNode()) {
        node = selectedNode();
        dialog.setName(node->name());
    } else if (ListView1->ownsFocusOf(this) && ListView1->selectedRows().size() == 1) {
        listRow = ListView1->selectedRows().front();
        node = m_listModel->nodeAt(listRow);
        const ArchiveNode *folder = selectedNode();
        if (!node || !folder)
            return;
        for (int row = 0; row < folder->childCount(); ++row)
            if (folder->child(row) != node)
                dialog.addTakenName(folder->child(row)->name());
        dialog.setName(m_listModel->data(m_listModel->index(listRow, ItemListModel::ColumnName)).toString());
    } else {
        return;
    }
    dialog.FOldFileName = node->name();
    if (Dialogs::current().exec(dialog) != QDialog::Accepted)
        return;

    const QString newName = dialog.name();
    if (IsSameName(newName, node->name()))
        return;
    if (const ArchiveError error = EncodeNodeName(newName, node->info(), m_archive.password)) {
        ShowWarning(this, MsgCaption::Hint, error.message);
        return;
    }
    node->setName(newName);
    m_treeModel->nodeChanged(node);
    if (listRow >= 0)
        m_listModel->rowChanged(listRow);
    if (const ArchiveError error = SaveNodeTable(m_treeModel->tree(), m_archive.fileName))
        ShowWarning(this, MsgCaption::Hint, error.message);
}

void TFmMain::SetArchivePaint(bool open)
{
    const QColor colour = open ? palette().color(QPalette::Base) : palette().color(QPalette::Button);
    SetViewportBase(TreeView1, colour);
    ListView1->setBaseColour(colour);
    if (!open || !selectedNode() || !selectedNode()->isItem())
        m_rightArea->setCurrentWidget(ListView1);
}

void TFmMain::ClearStatusPanels()
{
    for (QLabel *panel : m_statusPanels)
        panel->clear();
}

void TFmMain::closeEvent(QCloseEvent *event)
{
    SaveSettings();
    DeletePngFiles(m_appDataFolder);
    event->accept();
    QMainWindow::closeEvent(event);
}

void TFmMain::DeletePngFiles(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.suffix().compare(u"png", Qt::CaseInsensitive) == 0)
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace arkelo
