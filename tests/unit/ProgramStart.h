// The program's start-up as its main runs it, up to the event loop.
#pragma once

#include "main.h"

inline void startProgram() {
    Initialize();
    HideMenuBar();
    HideCursor();
    MakeWindow();
    MakeMenu();
    DrawWindow(gWindow);
    InstallTimer();
}
