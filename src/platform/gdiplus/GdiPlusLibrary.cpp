// The module as the library "gdiplus.dll": every flat call under its name.
#include "platform/gdiplus/GdiPlusFlat.h"

#include "platform/os/Library.h"

// Registers the flat calls of the module under the library name "gdiplus.dll", each with its own
// name and address. The list runs during the first call of GdiplusInstall, and later calls do
// nothing. It has to run before the names are looked up in that library.
void GdiplusInstall() {
    // The initialiser of a local static runs once, even when several threads arrive together, so
    // no separate flag or lock is needed.
    static const bool Installed = [] {
        const char* Library = "gdiplus.dll";
// One token gives both the text and the address, so the two cannot drift apart: K_EXPORT(GdipFree)
// registers "GdipFree" with the address of GdipFree. A misspelt name does not compile.
#define K_EXPORT(Name) RegisterLibraryExport(Library, #Name, ToFarProc(&Name))
        // A flat call added to the module needs its own line in this list; declaring and defining
        // it does not register it.
        K_EXPORT(GdiplusStartup);
        K_EXPORT(GdiplusShutdown);
        K_EXPORT(GdipAlloc);
        K_EXPORT(GdipFree);
        K_EXPORT(GdipCreateFromHDC);
        K_EXPORT(GdipDeleteGraphics);
        K_EXPORT(GdipSetSmoothingMode);
        K_EXPORT(GdipSetTextRenderingHint);
        K_EXPORT(GdipDrawPath);
        K_EXPORT(GdipDrawRectangle);
        K_EXPORT(GdipFillRectangle);
        K_EXPORT(GdipFillPath);
        K_EXPORT(GdipMeasureString);
        K_EXPORT(GdipDrawString);
        K_EXPORT(GdipDrawImageI);
        K_EXPORT(GdipDrawImageRect);
        K_EXPORT(GdipDrawImageRectRect);
        K_EXPORT(GdipSetClipRegion);
        K_EXPORT(GdipResetClip);
        K_EXPORT(GdipCreatePen1);
        K_EXPORT(GdipSetPenDashStyle);
        K_EXPORT(GdipDeletePen);
        K_EXPORT(GdipCreateSolidFill);
        K_EXPORT(GdipCreateLineBrushFromRect);
        K_EXPORT(GdipCreatePathGradientFromPath);
        K_EXPORT(GdipSetPathGradientCenterColor);
        K_EXPORT(GdipGetPathGradientPointCount);
        K_EXPORT(GdipSetPathGradientSurroundColorsWithCount);
        K_EXPORT(GdipSetPathGradientCenterPointI);
        K_EXPORT(GdipDeleteBrush);
        K_EXPORT(GdipCreatePath);
        K_EXPORT(GdipAddPathLine);
        K_EXPORT(GdipAddPathArc);
        K_EXPORT(GdipAddPathEllipse);
        K_EXPORT(GdipAddPathBezier);
        K_EXPORT(GdipAddPathCurve2I);
        K_EXPORT(GdipClosePathFigure);
        K_EXPORT(GdipGetPointCount);
        K_EXPORT(GdipDeletePath);
        K_EXPORT(GdipCreateRegionPath);
        K_EXPORT(GdipDeleteRegion);
        K_EXPORT(GdipCreateFontFamilyFromName);
        K_EXPORT(GdipDeleteFontFamily);
        K_EXPORT(GdipCreateFont);
        K_EXPORT(GdipDeleteFont);
        K_EXPORT(GdipCreateStringFormat);
        K_EXPORT(GdipSetStringFormatAlign);
        K_EXPORT(GdipSetStringFormatLineAlign);
        K_EXPORT(GdipSetStringFormatTrimming);
        K_EXPORT(GdipSetStringFormatHotkeyPrefix);
        K_EXPORT(GdipDeleteStringFormat);
        K_EXPORT(GdipLoadImageFromStream);
        K_EXPORT(GdipLoadImageFromStreamICM);
        K_EXPORT(GdipCreateBitmapFromStream);
        K_EXPORT(GdipCreateBitmapFromStreamICM);
        K_EXPORT(GdipGetImageWidth);
        K_EXPORT(GdipGetImageHeight);
        K_EXPORT(GdipGetImageRawFormat);
        K_EXPORT(GdipBitmapGetPixel);
        K_EXPORT(GdipDisposeImage);
        K_EXPORT(GdipCreateImageAttributes);
        K_EXPORT(GdipSetImageAttributesColorKeys);
        K_EXPORT(GdipDisposeImageAttributes);
#undef K_EXPORT
        // The value carries no result of the registrations; it merely gives the static something
        // to hold.
        return true;
    }();
    (void)Installed;
}
