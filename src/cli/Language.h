#pragma once

// The language lkbx speaks: English, its source texts, or Chinese from its translation,
// chosen as the window program chooses (InterfaceLanguage.h). Option names, kind names for
// scripts and machine-readable output (--json) stay as they are in both.

#include "core/archive/InterfaceLanguage.h"

#include <QString>

namespace arkelo::cli {

// The Language key of the window program's Settings.ini; empty when there is none. Reads
// without creating the file or its folders.
QString LanguageSetting();

// Installs lkbx's texts and Qt's own (the command-line parser's errors) in `language`.
// False when a translation is missing; lkbx then speaks English where it lacks one.
bool InstallTexts(InterfaceLanguage language);

} // namespace arkelo::cli
