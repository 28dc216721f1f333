#include "core/crypto/SecureMemory.h"
#include "gui/app/AppEntry.h"

int main(int argc, char *argv[])
{
    arkelo::ForbidCoreDumps();
    return arkelo::RunArkelo(argc, argv);
}
