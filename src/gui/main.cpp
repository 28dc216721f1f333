/*
 * Makes two process-wide calls before RunArkelo, whose result becomes the exit status.
 */
#include "core/crypto/SecureMemory.h"
#include "core/file/ProcessLimits.h"
#include "gui/app/AppEntry.h"

int main(int argc, char *argv[])
{
    arkelo::ForbidCoreDumps();
    arkelo::TreatFileSizeLimitAsWriteError();
    return arkelo::RunArkelo(argc, argv);
}
