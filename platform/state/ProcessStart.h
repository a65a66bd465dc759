// The program's own main. The build compiles app/main.cpp with -Dmain=ProgramMain, and the
// process starts in ProcessStart.cpp instead, which calls it once the process is fit to run it.
#pragma once

int ProgramMain(int argc, char* argv[]);
