// xcb's XKB header, which names a field `explicit`: C++ reserves the word.
#pragma once

#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
