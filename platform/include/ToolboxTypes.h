// The basic types every Toolbox header shares.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int8_t SInt8;
typedef uint8_t UInt8;
typedef int16_t SInt16;
typedef uint16_t UInt16;
typedef int32_t SInt32;
typedef uint32_t UInt32;

typedef unsigned char Boolean;
typedef SInt16 OSErr;
typedef SInt32 OSStatus;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;

typedef char* Ptr;
typedef Ptr* Handle;

typedef unsigned char Str255[256];
typedef const unsigned char* ConstStr255Param;

enum { noErr = 0, paramErr = -50, memFullErr = -108 };

// Stored top, left, bottom, right: the order SetRect does not take them in.
struct Rect {
    SInt16 top;
    SInt16 left;
    SInt16 bottom;
    SInt16 right;
};

// Vertical first.
struct Point {
    SInt16 v;
    SInt16 h;
};

struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

inline SInt16 HiWord(SInt32 x) { return static_cast<SInt16>(static_cast<UInt32>(x) >> 16); }
inline SInt16 LoWord(SInt32 x) { return static_cast<SInt16>(x & 0xFFFF); }
