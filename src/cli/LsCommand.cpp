/*
 * Lists archive entries as plain names, a table or JSON. RunLs opens the archive, resolves PATH to
 * nodes and has collect() turn them into entries; one of the three printers then writes these out.
 * Entries only point at nodes, so the opened archive has to live until printing is done. Texts for
 * people go through ShownName and the translated kind names, while JSON keeps names as stored and
 * kinds in English.
 */
#include "ArchivePaths.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "KindTexts.h"
#include "NamePattern.h"
#include "OpenArchive.h"
#include "TextColumns.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace arkelo::cli {
namespace {

// One line of the listing, with the item list's texts: the type always, the size for
// items, the picture size for video and photo, the play length for video and audio.
struct Entry {
    // Borrowed from the archive's tree, which must outlive the entry.
    const ArchiveNode *node;
    QString path;

    // The numbers tested below are those KindName maps: 2 is video, 3 photo and 4 audio. Video is
    // in both tests, so it has a picture size and a play length.
    int kind() const { return node->imageIndex(); }
    bool hasPictureSize() const { return kind() == 2 || kind() == 3; }
    bool hasPlayLength() const { return kind() == 2 || kind() == 4; }
    // Empty for a folder, which leaves its table cell blank.
    QString sizeText() const { return node->isItem() ? SizeText(node->info().FileSize) : QString(); }
    QString pictureSizeText() const
    {
        return hasPictureSize() ? PictureSizeText(node->info().ImageWidth, node->info().ImageHeight) : QString();
    }
    QString playLengthText() const { return hasPlayLength() ? FormatPlayTime(node->info().Duration) : QString(); }
};

// A folder named as written gives its entries, an item itself; what a pattern matched is
// listed by its path from the root, with what lies below it when recursive.
std::vector<Entry> collect(ArchiveNode *root, const NodeMatches &matches, bool recursive)
{
    std::vector<Entry> entries;
    // front() needs at least one match. FindMatchingNodes keeps to that by throwing when nothing
    // is found.
    ArchiveNode *start = matches.nodes.front();
    if (!matches.byPattern && start->isItem()) {
        entries.push_back({start, start->name()});
        return entries;
    }
    if (!matches.byPattern) {
        // The start folder is part of its own subtree and is skipped, so an empty folder gives no
        // entries. Without recursion only direct children pass the parent test.
        for (const ArchiveNode *node : ArchiveTree::subtree(start)) {
            if (node == start)
                continue;
            if (!recursive && node->parent() != start)
                continue;
            // With recursion, equal names can occur in different folders, so the path from the
            // start folder is needed to tell them apart; for direct children the name is enough.
            entries.push_back({node, recursive ? NodePath(node, start) : node->name()});
        }
        return entries;
    }
    for (ArchiveNode *match : matches.nodes) {
        // The break relies on subtree() giving the match itself first: without recursion just that
        // node is listed. Pattern matches all lie at the same depth, one level per path part, so
        // no match sits below another and recursion lists nothing twice.
        for (const ArchiveNode *node : ArchiveTree::subtree(match)) {
            if (node != match && !recursive)
                break;
            entries.push_back({node, NodePath(node, root)});
        }
    }
    return entries;
}

// Both raw numbers and their display texts are written, so a script can calculate with size while
// sizeText equals the table's cell. Keys that do not apply to a kind are left out rather than set
// to null, so readers must test for them.
void printJson(const std::vector<Entry> &entries)
{
    QJsonArray array;
    for (const Entry &entry : entries) {
        const TFileInfo &info = entry.node->info();
        QJsonObject object{
            {QStringLiteral("name"), entry.node->name()},
            {QStringLiteral("path"), entry.path},
            {QStringLiteral("kind"), KindName(entry.kind())},
            {QStringLiteral("type"), KindText(entry.kind())},
        };
        if (entry.node->isItem()) {
            object.insert(QStringLiteral("size"), static_cast<qint64>(info.FileSize));
            object.insert(QStringLiteral("sizeText"), entry.sizeText());
            object.insert(QStringLiteral("encryptedSize"), static_cast<qint64>(info.FileEncryptSize));
            // Eight hexadecimal digits padded with zeros, so 0x1a2b is written as 00001a2b.
            object.insert(QStringLiteral("crc32"), QStringLiteral("%1").arg(info.FileCRC32, 8, 16, QLatin1Char('0')));
        } else {
            object.insert(QStringLiteral("children"), entry.node->childCount());
        }
        if (entry.hasPictureSize()) {
            object.insert(QStringLiteral("width"), info.ImageWidth);
            object.insert(QStringLiteral("height"), info.ImageHeight);
            object.insert(QStringLiteral("pictureSize"), entry.pictureSizeText());
        }
        if (entry.hasPlayLength()) {
            object.insert(QStringLiteral("duration"), static_cast<qint64>(info.Duration));
            object.insert(QStringLiteral("playLength"), entry.playLengthText());
        }
        array.append(object);
    }
    // toJson ends indented text with a newline, which is trimmed before PrintLine gets it. With no
    // entries an empty array is still printed, so the output stays valid JSON.
    PrintLine(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)).trimmed());
}

void printNames(const std::vector<Entry> &entries)
{
    // Prints the path collect() chose: a bare name for a direct child, a longer path for recursion
    // or a pattern.
    for (const Entry &entry : entries)
        PrintLine(ShownName(entry.path, Channel::Stdout));
}

void printTable(const std::vector<Entry> &entries)
{
    struct Line {
        QString name, type, size, picture, length;
    };
    // The headings are the first line, so they count towards the column widths and get the same
    // padding as the entries.
    std::vector<Line> lines{{QCoreApplication::translate("LsCommand", "Name"), QCoreApplication::translate("LsCommand", "Type"), QCoreApplication::translate("LsCommand", "Size"),
                             QCoreApplication::translate("LsCommand", "Picture size"), QCoreApplication::translate("LsCommand", "Length")}};
    for (const Entry &entry : entries)
        lines.push_back({ShownName(entry.path, Channel::Stdout), ShownKindText(entry.kind()), entry.sizeText(), entry.pictureSizeText(), entry.playLengthText()});
    // Widths must be complete before the first line is printed, hence two passes. They are
    // measured with DisplayWidth on the text as shown, not by its number of characters, and
    // PadToWidth pads to the same measure.
    int width[5] = {};
    for (const Line &line : lines) {
        width[0] = qMax(width[0], DisplayWidth(line.name));
        width[1] = qMax(width[1], DisplayWidth(line.type));
        width[2] = qMax(width[2], DisplayWidth(line.size));
        width[3] = qMax(width[3], DisplayWidth(line.picture));
        width[4] = qMax(width[4], DisplayWidth(line.length));
    }
    for (const Line &line : lines) {
        QString text = PadToWidth(line.name, width[0], true) + QStringLiteral("  ") + PadToWidth(line.type, width[1], true)
                     + QStringLiteral("  ") + PadToWidth(line.size, width[2], false) + QStringLiteral("  ")
                     + PadToWidth(line.picture, width[3], false) + QStringLiteral("  ")
                     + PadToWidth(line.length, width[4], false);
        // A folder has no size, picture size or length, so its line would end in padding. The type
        // stands after the name, so this cannot cut spaces that belong to a name.
        while (text.endsWith(u' '))
            text.chop(1);
        PrintLine(text);
    }
}

} // namespace

int RunLs(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("ls ARCHIVE [PATH] [-l] [-R] [--json]"),
                        QCoreApplication::translate("LsCommand", "Lists the names in the folder at PATH (the root when omitted), or the item at "
                                       "PATH alone.\nWith -l each entry's type, size, picture size and play length "
                                       "follow its name. A PATH\nthat names no entry as written is a pattern: *, ? "
                                       "and [...] in its names match as in the\nshell, but never across a /, and \\ "
                                       "takes the next character as it is. Every entry it\nmatches is listed by its "
                                       "path from the root, a folder as itself."));
    const QCommandLineOption longForm({QStringLiteral("l"), QStringLiteral("long")},
                                      QCoreApplication::translate("LsCommand", "Show each entry's type, size, picture size and play length."));
    const QCommandLineOption recursive({QStringLiteral("R"), QStringLiteral("recursive")},
                                       QCoreApplication::translate("LsCommand", "List everything below PATH too, as paths relative to it (to the root for a pattern)."));
    const QCommandLineOption json(QStringLiteral("json"), QCoreApplication::translate("LsCommand", "Print a JSON array instead of a table."));
    command.addOption(longForm);
    command.addOption(recursive);
    command.addOption(json);
    command.addPasswordOption();
    // One positional for ARCHIVE and a second for the optional PATH. When parse() returns false
    // the command ends with success before an archive is opened.
    if (!command.parse(arguments, 1, 2))
        return ExitSuccess;

    const OpenedArchive archive = OpenArchive(command.positional().front(), command.parser());
    ArchiveNode *root = archive.root();
    // value(1) gives an empty string when PATH is omitted, where indexing would go out of range;
    // the empty path stands for the root.
    const NodeMatches matches = FindMatchingNodes(root, command.positional().value(1));
    const std::vector<Entry> entries = collect(root, matches, command.isSet(recursive.names().front()));
    // JSON is tested first, so --json wins when -l is given as well.
    if (command.isSet(json.names().front()))
        printJson(entries);
    else if (command.isSet(longForm.names().front()))
        printTable(entries);
    else
        printNames(entries);
    // The listing is already printed at this point; the archive has the final say on the exit
    // status.
    return archive.exitStatus(ExitSuccess);
}

} // namespace arkelo::cli
