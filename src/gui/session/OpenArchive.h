#pragma once

// The archive the window has open: what its windows need to read items from it.

#include <QString>

namespace arkelo {

struct OpenArchive {
    QString fileName;
    QString password;
};

} // namespace arkelo
