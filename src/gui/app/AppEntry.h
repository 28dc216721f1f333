#pragma once

namespace arkelo {

// The program: one instance per user, the four long-lived windows, the event loop.
// Returns the process exit code.
int RunArkelo(int argc, char *argv[]);

} // namespace arkelo
