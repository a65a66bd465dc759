// Everything a program written against the Toolbox includes.
#pragma once

#include "AppleEvents.h"
#include "Dialogs.h"
#include "Events.h"
#include "Gestalt.h"
#include "ToolboxTypes.h"
#include "Menus.h"
#include "Processes.h"
#include "QuickDraw.h"
#include "Timers.h"
#include "Windows.h"
