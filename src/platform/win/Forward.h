// Forward declarations of the window layer's records and classes.
#pragma once

struct TPoint;
struct TRect;
struct TSize;
struct MSG;
struct TMessage;
struct TSurface;
class TRegionData;
class TWinBackend;
struct PAINTSTRUCT;
struct LOGFONTA;
struct TEXTMETRICA;
struct BITMAPINFO;
struct BITMAPINFOHEADER;
