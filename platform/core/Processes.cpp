/*
 * Ends the program through the Toolbox, starting one first if none runs.
 */
#include "Processes.h"

#include "core/Toolbox.h"

void ExitToShell() { toolbox::Toolbox::get().exit(); }
