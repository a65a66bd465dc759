// How the API files (platform/api/: the plain functions the program calls) reach the running
// Toolbox: one accessor per manager. Each starts the Toolbox on the display if it is not
// running yet. Nothing below the API files includes this.
#pragma once

#include <string>

namespace toolbox {

class AppleEventManager;
class Compositor;
class Cursor;
class DialogManager;
class EventLoop;
class Font;
class MenuManager;
class RegionTable;
class ResourceManager;
class Screen;
class WindowManager;

AppleEventManager& appleEventManager();
Compositor& compositor();
Cursor& cursor();
DialogManager& dialogManager();
EventLoop& eventLoop();
MenuManager& menuManager();
RegionTable& regionTable();
ResourceManager& resourceManager();
Screen& screen();
WindowManager& windowManager();

// The font for text the platform draws, opened on the first call; null when the system has
// none (that call says so on stderr; text is then left out, nothing else changes).
const Font* systemFont();

// A failure that start-up cannot go on from; ExitToShell reports it.
void failStartup(std::string cause);
// The program is past start-up once it first waits for an event.
void startupDone();
// ExitToShell: the host restored, the process ended with start-up's failure, if any.
[[noreturn]] void exitToShell();

}  // namespace toolbox
