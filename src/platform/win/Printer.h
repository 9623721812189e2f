// Printer device contexts: each page is drawn into a raster at the device's
// resolution and written, at EndPage, as one page of a PDF file through
// Cairo's PDF surface. The spooler and the printer list are the report
// engine's; this is the device they print on.
#pragma once

#include "platform/win/DrawDefs.h"

struct DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
};
using DOCINFO = DOCINFOA;

// A printer DC writing to Path; the page is Width x Height device pixels at
// Dpi dots per inch. Null when the size is not positive or too large.
HDC CreatePdfDC(const char* Path, int Width, int Height, int Dpi);
// SP_ERROR (-1) on failure, else a positive job id / value.
constexpr int SP_ERROR = -1;
int StartDocA(HDC DC, const DOCINFOA* Info);
inline int StartDoc(HDC DC, const DOCINFOA* Info) {
    return StartDocA(DC, Info);
}
int StartPage(HDC DC);
int EndPage(HDC DC);
int EndDoc(HDC DC);
int AbortDoc(HDC DC);
