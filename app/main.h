// barslide: four white bars sliding across a black screen.
#pragma once

#include <Toolbox.h>

extern Boolean gQuitFlag;
extern WindowRef gWindow;
extern Rect gBounds;

void Initialize(void);
void EventLoop(void);
void DoEvent(EventRecord* event);
void MakeWindow(void);
void DrawWindow(WindowRef window);
void MakeMenu(void);
void DoMenuCommand(SInt32 menuResult);
void DoAboutBox(void);
void InstallTimer(void);
void MyTimerProc(EventLoopTimerRef inTimer, void* inUserData);
