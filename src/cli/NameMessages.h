#pragma once

// The refusals of the new-folder and rename dialogs, in English, for mkdir and rename.

#include "core/archive/NameRules.h"

#include <QString>

namespace arkelo::cli {

// Throws CommandFailure (ExitFailure) when `name` holds one of ForbiddenNameChars, listing
// them as the dialogs do.
void RefuseForbiddenChars(const QString &name);

// Throws when a tree of `nodeCount` nodes cannot take one more.
void RefuseWhenFull(int nodeCount);

// The text for a refused name check ("folder" or "file" as `noun`), names shown as
// ShownName shows them on stderr.
QString NameCheckMessage(NameCheck check, const QString &name, const QString &folder, const QString &noun);

} // namespace arkelo::cli
