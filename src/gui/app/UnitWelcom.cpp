/*
 * Builds the welcome window and turns its buttons and recent list into calls on functions the
 * owner supplies. Two sequences come through the constructor and the path opener through
 * setRecentArchives; each is called with this dialog as owner, and a true result accepts the
 * dialog while a false one leaves it open for another choice. The recent list starts hidden and
 * takes space only once setRecentArchives receives paths. The check box is merely held and exposed
 * here, so storing its value is up to the caller.
 */
#include "UnitWelcom.h"

#include "gui/common/Dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace arkelo {

namespace {

QPushButton *makeButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumWidth(120);
    return button;
}

} // namespace

// Either sequence may be empty: the click handlers test it before the call, and the button then
// does nothing.
TFmWelcom::TFmWelcom(Sequence createArchive, Sequence openArchive, QWidget *parent)
    : QDialog(parent), m_createArchive(std::move(createArchive)), m_openArchive(std::move(openArchive))
{
    setObjectName(QStringLiteral("FmWelcom"));
    setWindowTitle(tr("欢迎使用（Arkelo）"));

    RichEditIntro = new QTextBrowser(this);
    RichEditIntro->setObjectName(QStringLiteral("RichEditIntro"));
    RichEditIntro->setHtml(tr("<h3>欢迎使用 Arkelo</h3>"
                              "<p>Arkelo 把您的照片、视频、音频、文本和其它文件加密保存在一个加密档案（.lkbx）里。"
                              "档案里可以建立文件夹，像在磁盘上一样分门别类地整理文件。</p>"
                              "<p>照片可以直接浏览，文本可以直接阅读，视频和音频可以直接在档案里播放，"
                              "解密的内容只留在内存里，不写到磁盘上。需要时，也可以把文件解密回磁盘。</p>"
                              "<p>请务必牢记加密档案的密码：密码一旦忘记，档案里的文件就无法取回。</p>"));
    // With link opening off, a click in the introduction can neither replace its text nor start an
    // external browser.
    RichEditIntro->setOpenLinks(false);

    CheckBoxDoNotDisplay = new QCheckBox(tr("不再显示这个窗口"), this);
    CheckBoxDoNotDisplay->setObjectName(QStringLiteral("CheckBoxDoNotDisplay"));

    BtnCreate = makeButton(QStringLiteral("BtnCreate"), tr("创建加密档案..."), this);
    BtnOpen = makeButton(QStringLiteral("BtnOpen"), tr("打开加密档案..."), this);
    BtnLater = makeButton(QStringLiteral("BtnLater"), tr("稍后"), this);
    BtnHelp = makeButton(QStringLiteral("BtnHelp"), tr("帮助"), this);
    // Return creates an archive unless the focus is on another button.
    BtnCreate->setDefault(true);

    connect(BtnCreate, &QPushButton::clicked, this, &TFmWelcom::BtnCreateClick);
    connect(BtnOpen, &QPushButton::clicked, this, &TFmWelcom::BtnOpenClick);
    // Later rejects, as closing the window does, so an accepted result means that one of the
    // supplied functions returned true.
    connect(BtnLater, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, &TFmWelcom::BtnHelpClick);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(BtnCreate);
    buttons->addWidget(BtnOpen);
    buttons->addWidget(BtnLater);
    buttons->addStretch();
    buttons->addWidget(BtnHelp);

    auto *top = new QHBoxLayout;
    top->addWidget(RichEditIntro, 1);
    top->addSpacing(4);
    top->addLayout(buttons);

    LabelRecent = new QLabel(tr("最近打开的加密档案(&R)："), this);
    ListRecent = new QListWidget(this);
    ListRecent->setObjectName(QStringLiteral("ListRecent"));
    ListRecent->setMaximumHeight(96);
    LabelRecent->setBuddy(ListRecent);
    // Hidden explicitly so that showing the dialog does not show them too; setRecentArchives also
    // reads the list's hidden state to decide whether to grow the window.
    LabelRecent->hide();
    ListRecent->hide();
    connect(ListRecent, &QListWidget::itemActivated, this, &TFmWelcom::ListRecentActivated);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(LabelRecent);
    layout->addWidget(ListRecent);
    layout->addWidget(CheckBoxDoNotDisplay);
    resize(540, 320);
}

// Replaces the whole list, so it may be called again with other paths. An empty `paths` hides the
// label and the list.
void TFmWelcom::setRecentArchives(const QStringList &paths, OpenPath openPath)
{
    m_openPath = std::move(openPath);
    ListRecent->clear();
    // The two-argument arg() fills both markers in one pass, so a "%2" inside a file name stays
    // literal. Passing the list as parent appends the item and gives the list its ownership.
    for (const QString &path : paths) {
        // The file name first, where a long folder cannot push it out of sight.
        auto *item = new QListWidgetItem(QStringLiteral("%1    %2").arg(QFileInfo(path).fileName(),
                                                                       QDir::toNativeSeparators(QFileInfo(path).absolutePath())),
                                         ListRecent);
        // Activation reads the path from here: the shown text is rearranged and could not be
        // turned back into a path reliably.
        item->setData(Qt::UserRole, path);
        item->setToolTip(QDir::toNativeSeparators(path));
    }
    // Preselects the first entry, so Return works as soon as the list has the focus. With no
    // entries the current item stays null.
    ListRecent->setCurrentRow(0);
    const bool shown = !paths.isEmpty();
    // The list gets room of its own instead of taking the introduction's.
    if (shown && ListRecent->isHidden())
        resize(width(), height() + ListRecent->maximumHeight() + LabelRecent->sizeHint().height());
    // Must come after the size test above: once the list is shown it no longer counts as hidden,
    // which is what stops a second call with paths from growing the window again.
    LabelRecent->setVisible(shown);
    ListRecent->setVisible(shown);
}

// Does nothing without a current item or an opener. If the opener returns false, the list stays up
// and another archive can be picked.
void TFmWelcom::ListRecentActivated()
{
    const QListWidgetItem *item = ListRecent->currentItem();
    if (item && m_openPath && m_openPath(this, item->data(Qt::UserRole).toString()))
        accept();
}

bool TFmWelcom::doNotDisplay() const
{
    return CheckBoxDoNotDisplay->isChecked();
}

void TFmWelcom::setDoNotDisplay(bool value)
{
    CheckBoxDoNotDisplay->setChecked(value);
}

QString TFmWelcom::helpText()
{
    return tr("Arkelo将多个文件打包加密到一个文件，形成一个加密档案。\r\n\r\n"
              "如果您没有加密档案，可以点“创建加密档案”按钮去创建一个加密档案，创建完成后，再加密文件到加密档案。\r\n\r\n"
              "如果您已有加密档案，可以点“打开加密档案”按钮，去打开一个加密档案。\r\n\r\n"
              "您也可以点“稍后”按钮，进入软件后再创建或打开加密档案。");
}

void TFmWelcom::BtnCreateClick()
{
    if (m_createArchive && m_createArchive(this))
        accept();
}

void TFmWelcom::BtnOpenClick()
{
    if (m_openArchive && m_openArchive(this))
        accept();
}

void TFmWelcom::BtnHelpClick()
{
    ShowInformation(this, MsgCaption::Help, helpText());
}

} // namespace arkelo
