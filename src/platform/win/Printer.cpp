#include "platform/win/Printer.h"

#include "platform/os/HeapPolicy.h"
#include "platform/win/Gdi.h"
#include "platform/win/WinInternal.h"
#include "platform/win/WinSpool.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

struct TJob {
    std::string Path;
    std::unique_ptr<TSurface> Page = std::make_unique<TSurface>();
    cairo_surface_t* Pdf = nullptr;
    // The open page of the document, in device pixels.
    cairo_t* Cr = nullptr;
    bool InDoc = false;
    bool InPage = false;
    int Pages = 0;
    // The sheet's pixels outside Drawn (surface pixels) all hold Written;
    // until the first page is cleared none do.
    TRect Drawn;
    bool Cleared = false;
};

std::map<HDC, TJob>& Jobs() {
    static std::map<HDC, TJob> J;
    return J;
}

TJob* JobOf(HDC DC) {
    auto It = Jobs().find(DC);
    return It == Jobs().end() || !GdiDC(DC) ? nullptr : &It->second;
}

// Drawing keeps the pixels' top byte, so what the document holds already
// is told apart by colour: such pixels (and the blank sheet) hold a near
// white that drawing hardly ever makes; anything drawn since changes them.
constexpr std::uint32_t Written = 0xFFFEFF;

// The part of the sheet that may hold drawing, and from now on none.
TRect TakeDrawn(TJob& J) {
    TRect Box = J.Drawn;
    J.Drawn = TRect{};
    Box.Left = std::max<LONG>(Box.Left, 0);
    Box.Top = std::max<LONG>(Box.Top, 0);
    Box.Right = std::min<LONG>(Box.Right, J.Page->Width);
    Box.Bottom = std::min<LONG>(Box.Bottom, J.Page->Height);
    return Box;
}

void ClearPage(TJob& J) {
    TRect Box = TakeDrawn(J);
    if (!J.Cleared) Box = TRect{0, 0, J.Page->Width, J.Page->Height};
    J.Cleared = true;
    for (int Y = Box.Top; Y < Box.Bottom; ++Y)
        std::fill(J.Page->Row(Y) + Box.Left, J.Page->Row(Y) + Box.Right, Written);
}

// What was drawn since the last text goes into the document as a picture
// of just those pixels, so that text keeps its place between what was
// drawn before and after it. Only the box drawing went into is read: a
// page of many lines of text would otherwise read the whole sheet for each.
void FlushPixels(TJob& J) {
    const TRect Box = TakeDrawn(J);
    int L = Box.Right, T = Box.Bottom, R = -1, B = -1;
    for (int Y = Box.Top; Y < Box.Bottom; ++Y) {
        const std::uint32_t* Row = J.Page->Row(Y);
        for (int X = Box.Left; X < Box.Right; ++X)
            if ((Row[X] & 0xFFFFFFu) != Written) {
                L = std::min(L, X);
                R = std::max(R, X);
                T = std::min(T, Y);
                B = Y;
            }
    }
    if (R < 0) return;
    const int PW = R - L + 1, PH = B - T + 1;
    cairo_surface_t* Image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, PW, PH);
    cairo_surface_flush(Image);
    unsigned char* Data = cairo_image_surface_get_data(Image);
    const int Stride = cairo_image_surface_get_stride(Image);
    if (Data)
        for (int Y = 0; Y < PH; ++Y) {
            std::uint32_t* Row = J.Page->Row(T + Y) + L;
            auto* Out = reinterpret_cast<std::uint32_t*>(Data + static_cast<std::ptrdiff_t>(Y) * Stride);
            for (int X = 0; X < PW; ++X) {
                Out[X] = (Row[X] & 0xFFFFFFu) != Written ? (Row[X] & 0xFFFFFFu) | 0xFF000000u : 0;
                Row[X] = (Row[X] & 0xFF000000u) | Written;
            }
        }
    cairo_surface_mark_dirty(Image);
    cairo_set_source_surface(J.Cr, Image, L, T);
    // Whole pixels, as the sheet shows them.
    cairo_pattern_set_filter(cairo_get_source(J.Cr), CAIRO_FILTER_NEAREST);
    cairo_paint(J.Cr);
    cairo_surface_destroy(Image);
}

} // namespace

namespace {

HDC MakePrinterDC(const char* Path, const TPrinterPage& Page) {
    if (!Path || Page.Width <= 0 || Page.Height <= 0 || Page.Dpi <= 0 ||
        static_cast<long long>(Page.Width) * Page.Height > (1LL << 27))
        return nullptr;
    TJob J;
    J.Path = Path;
    J.Page->Allocate(Page.Width, Page.Height, 0xFFFFFF);
    // Device (0, 0) is the printable area's corner; the whole sheet stays drawable.
    HDC DC = GdiCreateWindowDC(nullptr, J.Page.get(), {Page.OffsetX, Page.OffsetY},
                               TRegionData({-Page.OffsetX, -Page.OffsetY, Page.Width - Page.OffsetX,
                                            Page.Height - Page.OffsetY}));
    TDCObject* D = GdiDC(DC);
    D->DCKind = TDCKind::Info;
    D->Printer = true;
    D->Dpi = Page.Dpi;
    D->Sheet = {Page.Width, Page.Height, Page.OffsetX, Page.OffsetY, Page.PrintWidth, Page.PrintHeight};
    TJob& Kept = Jobs()[DC] = std::move(J);
    D->Drawn = &Kept.Drawn;
    return DC;
}

} // namespace

HDC CreatePdfDC(const char* Path, int Width, int Height, int Dpi) {
    TPrinterPage Page;
    Page.Dpi = Page.YDpi = Dpi;
    Page.Width = Page.PrintWidth = Width;
    Page.Height = Page.PrintHeight = Height;
    return MakePrinterDC(Path, Page);
}

HDC CreatePrinterDC(const char* Path, const TPrinterPage& Page) {
    if (Page.OffsetX < 0 || Page.OffsetY < 0 || Page.PrintWidth <= 0 || Page.PrintHeight <= 0) return nullptr;
    return MakePrinterDC(Path, Page);
}

HDC CreatePrinterIC(const TPrinterPage& Page) {
    if (Page.Width <= 0 || Page.Height <= 0 || Page.Dpi <= 0) return nullptr;
    // It only answers questions: a one-pixel surface stands in for the sheet.
    static TSurface Nothing = [] {
        TSurface S;
        S.Allocate(1, 1, 0xFFFFFF);
        return S;
    }();
    HDC DC = GdiCreateWindowDC(nullptr, &Nothing, {0, 0}, TRegionData({0, 0, 1, 1}));
    TDCObject* D = GdiDC(DC);
    D->DCKind = TDCKind::Info;
    D->Printer = true;
    D->Dpi = Page.Dpi;
    D->Sheet = {Page.Width, Page.Height, Page.OffsetX, Page.OffsetY, Page.PrintWidth, Page.PrintHeight};
    return DC;
}

int StartDocA(HDC DC, const DOCINFOA* Info) {
    TJob* J = JobOf(DC);
    if (!J || J->InDoc) return SP_ERROR;
    // Every page of the document compresses its content through buffers the
    // next page would otherwise fault in again (six parts in seven of a long
    // job's time).
    KeepFreedHeap();
    std::string Path = Info && Info->lpszOutput ? Info->lpszOutput : J->Path;
    TDCObject* D = GdiDC(DC);
    double PointsW = J->Page->Width * 72.0 / D->Dpi, PointsH = J->Page->Height * 72.0 / D->Dpi;
    J->Pdf = cairo_pdf_surface_create(Path.c_str(), PointsW, PointsH);
    if (cairo_surface_status(J->Pdf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(J->Pdf);
        J->Pdf = nullptr;
        return SP_ERROR;
    }
    if (Info && Info->lpszDocName)
        cairo_pdf_surface_set_metadata(J->Pdf, CAIRO_PDF_METADATA_TITLE, Info->lpszDocName);
    J->InDoc = true;
    J->Pages = 0;
    return 1;
}

int StartPage(HDC DC) {
    TJob* J = JobOf(DC);
    if (!J || !J->InDoc || J->InPage) return SP_ERROR;
    ClearPage(*J);
    J->Cr = cairo_create(J->Pdf);
    const double Scale = 72.0 / GdiDC(DC)->Dpi;
    cairo_scale(J->Cr, Scale, Scale);
    J->InPage = true;
    return 1;
}

int EndPage(HDC DC) {
    TJob* J = JobOf(DC);
    if (!J || !J->InPage) return SP_ERROR;
    FlushPixels(*J);
    cairo_show_page(J->Cr);
    cairo_destroy(J->Cr);
    J->Cr = nullptr;
    J->InPage = false;
    ++J->Pages;
    return 1;
}

int EndDoc(HDC DC) {
    TJob* J = JobOf(DC);
    if (!J || !J->InDoc) return SP_ERROR;
    if (J->InPage) EndPage(DC);
    cairo_surface_finish(J->Pdf);
    bool Ok = cairo_surface_status(J->Pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(J->Pdf);
    J->Pdf = nullptr;
    J->InDoc = false;
    return Ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC DC) {
    TJob* J = JobOf(DC);
    if (!J || !J->InDoc) return SP_ERROR;
    if (J->Cr) cairo_destroy(J->Cr);
    J->Cr = nullptr;
    cairo_surface_destroy(J->Pdf);
    J->Pdf = nullptr;
    J->InDoc = J->InPage = false;
    std::remove(J->Path.c_str());
    return 1;
}

void GdiPrinterDCDeleted(HDC DC) {
    auto It = Jobs().find(DC);
    if (It == Jobs().end()) return;
    if (It->second.InDoc) AbortDoc(DC);
    Jobs().erase(It);
}

bool GdiPrinterShowGlyphs(HDC DC, const TPrinterGlyphs& Run, const TRegionData& Clip) {
    TJob* J = JobOf(DC);
    if (!J || !J->InPage || !J->Cr || !Run.Glyphs) return false;
    FlushPixels(*J);
    const TDCObject* D = GdiDC(DC);
    cairo_t* Cr = J->Cr;
    cairo_save(Cr);
    for (const TRect& R : Clip.GetRects())
        cairo_rectangle(Cr, R.Left + D->Origin.X, R.Top + D->Origin.Y, R.Right - R.Left, R.Bottom - R.Top);
    cairo_clip(Cr);
    cairo_translate(Cr, Run.Cell.X + D->Origin.X, Run.Cell.Y + D->Origin.Y);
    cairo_set_source_rgb(Cr, (Run.Color & 0xFF) / 255.0, ((Run.Color >> 8) & 0xFF) / 255.0,
                         ((Run.Color >> 16) & 0xFF) / 255.0);
    cairo_set_font_face(Cr, Run.Face);
    cairo_set_font_size(Cr, Run.Em);
    cairo_show_glyphs(Cr, Run.Glyphs->data(), static_cast<int>(Run.Glyphs->size()));
    for (const TRect& L : Run.Lines)
        cairo_rectangle(Cr, L.Left, L.Top, L.Right - L.Left, L.Bottom - L.Top);
    cairo_fill(Cr);
    cairo_restore(Cr);
    return true;
}
