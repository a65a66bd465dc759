// The end of the process.
#pragma once

[[noreturn]] void ExitToShell();
