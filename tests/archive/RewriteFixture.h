#pragma once

// An archive for the rewrite tests, with unused space made without a delete: an item whose
// content lies first in the payload area, dropped from the end of the table. And a reader of
// what an archive holds that goes through the crypto layer and the raw bytes alone, so that
// a rewrite is checked by code that shares nothing with it.

#include "ArchiveFixtures.h"

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace arkelo::test {

struct StoredItem {
    int32_t kind = 0;
    std::vector<uint8_t> content;
    std::vector<uint8_t> thumbnail;  // empty: none
    std::vector<uint8_t> preview;

    bool operator==(const StoredItem &) const = default;
};

struct RewriteFixture {
    // Builds the archive at `archive` under TestPassword, its sources beside it.
    explicit RewriteFixture(const QString &archive);

    // What the archive holds by node name, read independently and checked against the
    // sources: what every rewrite must give back.
    std::map<QString, StoredItem> expected;
    // The length of a rewrite without unused space.
    int64_t compactSize = 0;
};

// Every node of the archive by name, read from its raw bytes with `password`.
std::map<QString, StoredItem> ReadIndependently(const QString &archive, const std::u16string &password);

// The hidden files a rewrite left beside `archive`.
QStringList RewriteLeftovers(const QString &archive);

} // namespace arkelo::test
