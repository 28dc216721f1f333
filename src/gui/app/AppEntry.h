#pragma once

#include "core/archive/InterfaceLanguage.h"

namespace arkelo {

// The program: one instance per user, the four long-lived windows, the event loop.
// Returns the process exit code. "--lang zh|en" anywhere among the arguments chooses the
// language over the setting and the desktop's; the first other argument names an archive.
int RunArkelo(int argc, char *argv[]);

// Names the running application and installs the texts of `language`: the program's own
// (its English translation; Chinese is the source) and Qt's (context menus of edit fields,
// standard buttons, Qt's file dialog), in place of those an earlier call installed. Needs
// the application object; windows made afterwards speak the language. False when a
// translation is missing; the texts that were found are installed all the same.
bool ConfigureApplication(InterfaceLanguage language);

} // namespace arkelo
