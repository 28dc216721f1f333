// Writes the starting corpus of the fuzz targets into DIR/node_table, DIR/content_reader,
// DIR/rtf_reader and DIR/journal_packing: small archives cut after their node records,
// reader inputs with a few operations, RTF documents with tables, formatting and escapes,
// and node records packed as a journal packs them.

#include "core/archive/ArchiveFormat.h"
#include "core/archive/ArchiveRef.h"
#include "core/archive/JournalPacking.h"
#include "core/archive/NodeName.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

using namespace arkelo;

namespace {

// The node-table and content-reader targets use this same password, so names encoded here decode
// when the loader reads the seeds.
const QString Password = QStringLiteral("fuzz");

// A failed open or a short write is told on stderr and the remaining seeds are still written.
void write(const QString &path, const std::vector<uint8_t> &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Low byte first, as take64 of the content-reader target reads it back: 1000 (0x3E8) becomes E8 03
// and six zero bytes. Shifting the unsigned value keeps negative numbers well defined.
void put64(std::vector<uint8_t> &bytes, int64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

// Builds the records directly instead of through an ArchiveTree, so the levels may form sequences
// that no tree would give.
std::vector<uint8_t> recordsWithLevels(const std::vector<int> &levels)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < levels.size(); ++i) {
        TFileInfo info = i == 0 ? NewRootRecord() : NewFolderRecord();
        info.Level = levels[i];
        (void)EncodeNodeName(QStringLiteral("node %1").arg(i), info, *KeysOfPassword(Password));
        // Grow first, then take data(): resize may move the buffer, and the span must cover the
        // new last FileInfoSize bytes.
        bytes.resize(bytes.size() + FileInfoSize);
        SerializeFileInfo(info, std::span<uint8_t, FileInfoSize>(bytes.data() + bytes.size() - FileInfoSize, FileInfoSize));
    }
    return bytes;
}

std::vector<uint8_t> archiveWithLevels(const std::vector<int> &levels)
{
    std::vector<uint8_t> bytes(ArchiveHeaderSize);
    TArchiveHeader header = NewArchiveHeader({});
    // The count must match the records that follow, since the seed ends right after the last of
    // them.
    header.NodeCount = static_cast<int64_t>(levels.size());
    SerializeHeader(header, std::span<uint8_t, ArchiveHeaderSize>(bytes.data(), ArchiveHeaderSize));
    const std::vector<uint8_t> records = recordsWithLevels(levels);
    bytes.insert(bytes.end(), records.begin(), records.end());
    return bytes;
}

// An input of fuzz_journal_packing: the record-size choice, the length, then `bytes` packed.
std::vector<uint8_t> packedInput(uint8_t recordSizeChoice, size_t recordSize, const std::vector<uint8_t> &bytes)
{
    // The target rebuilds the length as data[1] | data[2] << 8, so `bytes` must stay below 65,536.
    // Ten records of 680 bytes make 6800 (0x1A90), stored as 90 1A.
    std::vector<uint8_t> input{recordSizeChoice, static_cast<uint8_t>(bytes.size()), static_cast<uint8_t>(bytes.size() >> 8)};
    PackJournalBytes(bytes, recordSize, input);
    return input;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 1;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir + QStringLiteral("/node_table"));
    QDir().mkpath(dir + QStringLiteral("/content_reader"));
    QDir().mkpath(dir + QStringLiteral("/rtf_reader"));
    QDir().mkpath(dir + QStringLiteral("/journal_packing"));

    write(dir + QStringLiteral("/node_table/root"), archiveWithLevels({0}));
    write(dir + QStringLiteral("/node_table/levels"), archiveWithLevels({0, 1, 2, 2, 1, 0}));
    // Level 3 comes straight after level 1, so the last record has no level 2 record to hang
    // under.
    write(dir + QStringLiteral("/node_table/jump"), archiveWithLevels({0, 1, 3}));

    for (int64_t size : {0, 100, 1000}) {
        std::vector<uint8_t> input;
        put64(input, size);
        put64(input, ContentRegionSize(size));
        // The operation count must equal the entries of the loop below, as the target skips nine
        // bytes for each before the region starts.
        input.push_back(3);
        // Kind 1 seeks from the beginning and kind 0 reads. With size 100: seek to 5, read 10 up
        // to 15, then ask for 32,768 where at most 85 remain.
        for (auto [kind, value] : {std::pair{1, int64_t(5)}, {0, int64_t(10)}, {0, int64_t(32768)}}) {
            input.push_back(static_cast<uint8_t>(kind));
            put64(input, value);
        }
        // Any filler will do, because the target compares the reader with its own decryption of
        // the same bytes.
        input.resize(input.size() + static_cast<size_t>(ContentRegionSize(size)), 0x5A);
        write(dir + QStringLiteral("/content_reader/size%1").arg(size), input);
    }
    // Sizes at the top of the range once overflowed the harness's own expectation.
    std::vector<uint8_t> huge;
    // INT64_MAX is above the INT64_MAX / 2 limit, so the target expects open() to refuse it. With
    // no operations, the input is exactly the 17-byte minimum.
    put64(huge, INT64_MAX);
    put64(huge, INT64_MAX);
    huge.push_back(0);
    write(dir + QStringLiteral("/content_reader/huge"), huge);

    const std::pair<const char *, const char *> documents[] = {
        {"formatted", "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                      "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Riched20;}\\uc1\\pard\\f0\\fs20 "
                      "a \\b b\\b0 \\i i\\i0 \\ul u\\ulnone\\par\\cf1\\fs32 \\'d6\\'d0\\u20320?\\line\\tab x\\par}"},
        {"skipped", "{\\rtf1{\\info{\\title t}}{\\pict\\bin4 {}{}}{\\field{\\*\\fldinst HYPERLINK}{\\fldrslt r}}\\uc2\\u-3913\\'81\\'82 z}"},
    };
    for (const auto &[name, text] : documents) {
        const std::string_view bytes(text);
        write(dir + QStringLiteral("/rtf_reader/") + QString::fromLatin1(name), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    // Choice 3 is records of FileInfoSize bytes, choice 0 no records.
    const std::vector<uint8_t> records = recordsWithLevels({0, 1, 2, 2, 2, 1, 1, 2, 0, 1});
    write(dir + QStringLiteral("/journal_packing/records"), packedInput(3, FileInfoSize, records));
    write(dir + QStringLiteral("/journal_packing/plain"), packedInput(0, 0, records));
    return 0;
}
