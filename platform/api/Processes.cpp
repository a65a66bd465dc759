// The Process Manager's call.
#include "Processes.h"

#include "state/Managers.h"

void ExitToShell() { toolbox::exitToShell(); }
