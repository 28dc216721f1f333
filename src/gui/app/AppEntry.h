#pragma once

namespace arkelo {

// The program: one instance per user, the four long-lived windows, the event loop.
// Returns the process exit code.
int RunArkelo(int argc, char *argv[]);

// Names the running application and installs Qt's own Simplified Chinese texts (context
// menus of edit fields, standard buttons, Qt's file dialog). Needs the application object.
// False when Qt's translations are not installed; the program then runs with Qt's English.
bool ConfigureApplication();

} // namespace arkelo
