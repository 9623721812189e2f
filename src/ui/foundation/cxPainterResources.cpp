/*
 * Holds the bitmaps and image lists shared by the drawing code in one object, made on first use
 * and never deleted. Indicators and pin bitmaps are loaded in its constructor, while the
 * scroll-bar patterns and radio images wait until they are asked for. Callers get plain pointers
 * that stay owned here.
 */
#include "ui/foundation/cxPainterResources.h"

#include "platform/rtl/Resources.h"
#include "platform/vcl/ImgList.h"
#include "ui/foundation/cxRadioButtonImageList.h"
#include "ui/foundation/cxSystemPaletteChangedNotifier.h"

#include <memory>

namespace {

struct TPainterResources {
    TPainterResources();
    std::unique_ptr<TImageList> Indicators;
    std::unique_ptr<TBitmap> AutoHide[2];
    std::unique_ptr<TBitmap> Pages[2];
    std::unique_ptr<TcxRadioButtonImageList> Radio;
    // Primary: the radio images are rebuilt before controls repaint.
    TcxSystemPaletteChangedNotifier Notifier{true};
};

// Kept for the life of the program (window-system objects must not go
// after the window system).
TPainterResources& Resources() {
    static TPainterResources* R = new TPainterResources();
    return *R;
}

TPainterResources::TPainterResources() {
    static const char* const IndicatorNames[] = {"CX_ARROWBITMAP", "CX_EDITBITMAP", "CX_INSERTBITMAP",
                                                 "CX_MULTIDOTBITMAP", "CX_MULTIARROWBITMAP"};
    for (const char* Name : IndicatorNames) {
        TBitmap Bitmap;
        Bitmap.LoadFromResourceName(HInstance, Name);
        // The first bitmap sets the image size of the whole list. Image indexes follow the order
        // of the names, 0 to 4.
        if (!Indicators) Indicators = std::make_unique<TImageList>(nullptr), Indicators->SetWidth(Bitmap.GetWidth()),
                         Indicators->SetHeight(Bitmap.GetHeight());
        // White pixels become transparent.
        Indicators->AddMasked(&Bitmap, clWhite);
    }
    static const char* const PinNames[] = {"CX_AUTOHIDEON", "CX_AUTOHIDEOFF"};
    for (int I = 0; I < 2; ++I) {
        AutoHide[I] = std::make_unique<TBitmap>();
        AutoHide[I]->LoadFromResourceName(HInstance, PinNames[I]);
        AutoHide[I]->SetTransparent(true);
    }
    Notifier.OnPaletteChanged = [this](TObject*) {
        // Radio images not made yet need no reset.
        if (Radio) Radio->Reset();
    };
}

} // namespace

TCustomImageList* GetIndicatorImages() {
    return Resources().Indicators.get();
}

TBitmap* GetAutoHideBitmap(bool APinned) {
    // Pinned selects entry 1, the CX_AUTOHIDEOFF bitmap.
    return Resources().AutoHide[APinned ? 1 : 0].get();
}

void UpdateScrollBarBitmaps() {
    TPainterResources& R = Resources();
    const TColor On[2] = {clBtnHighlight, cl3DDkShadow}, Off[2] = {clBtnFace, clBlack};
    for (int I = 0; I < 2; ++I) {
        // Existing bitmaps are redrawn in place, so pointers handed out earlier stay valid.
        if (!R.Pages[I]) R.Pages[I] = std::make_unique<TBitmap>(8, 8);
        TCanvas* C = R.Pages[I]->GetCanvas();
        // Gives a checkerboard: (0,0) is Off, (1,0) is On and (1,1) is Off again.
        for (int Y = 0; Y < 8; ++Y)
            for (int X = 0; X < 8; ++X) C->SetPixel(X, Y, (X % 2) != (Y % 2) ? On[I] : Off[I]);
    }
}

// AIndex must be 0 or 1; the first request builds both patterns.
TBitmap* GetScrollBarPageBitmap(int AIndex) {
    TPainterResources& R = Resources();
    if (!R.Pages[AIndex]) UpdateScrollBarBitmaps();
    return R.Pages[AIndex].get();
}

TcxRadioButtonImageList* GetRadioButtonImageList() {
    TPainterResources& R = Resources();
    if (!R.Radio) R.Radio = std::make_unique<TcxRadioButtonImageList>();
    return R.Radio.get();
}
