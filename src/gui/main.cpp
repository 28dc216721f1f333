#include "gui/app/AppEntry.h"

int main(int argc, char *argv[])
{
    return arkelo::RunArkelo(argc, argv);
}
