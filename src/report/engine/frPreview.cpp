// The preview window, its page box and the embeddable panel (see frPreview.h).
#include "report/engine/frPreview.h"

#include "report/engine/ReportUtils.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frGlyphShapes.h"
#include "report/engine/frLocale.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frTBButton.h"
#include "report/engine/frWindowPositions.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/HelpEntry.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Printers.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <memory>
#include <vector>

// Shows a report's prepared pages in a scrolling, zooming window, or in a panel that takes over
// that window's page area and, on request, its tool bar. Pages reach the window when it swaps
// lists with the report, and go back the same way on request. From then on a layout step turns the
// zoom mode and the box size into page rectangles in unscrolled coordinates, the scroll bars turn
// their positions into negative offsets, and painting adds those offsets. Drawn pages are kept as
// bitmaps, so scrolling mostly copies pixels. The last zoom and zoom mode live in two globals,
// from which a newly attached report starts.
Double frRememberedZoom = 1;

// Clamps before setting, so callers may add any step to the present position: at 5 with a minimum
// of 0, a step of -10 ends at 0.
void SetBarPosition(TScrollBar* Bar, Integer Position) {
    Bar->SetPosition(std::clamp(Position, Bar->GetMin(), Bar->GetMax()));
}
// Read together with frRememberedZoom by ResetView. A report's InitialZoom other than pzDefault
// overwrites the mode alone, since the layout then works out the zoom from the box.
TfrPreviewZoom frRememberedZoomMode = pzDefault;

namespace {

// PageText is the word put before a page number in the status label and in link hints;
// PreviewCaption begins the window's caption.
constexpr Integer PageText = 55004, PreviewCaption = 55207;
// Scroll steps in pixels of the page box: the small one for arrow keys and, times WheelFactor, for
// a wheel notch, the large one for Page Up and Page Down.
constexpr Integer SmallChange = 10, LargeChange = 200;

// The window's components: kind, name, parent (by name, "" = the window),
// alignment, bounds, tag.
enum TKind { kPanel, kScrollBox, kBevel, kLabel, kScrollBar, kButton, kToolButton, kSeparator };
// A width or height of 0 keeps the size the control was created with; aligned controls then get
// that side from their parent where the alignment stretches it.
struct TPlace {
    TKind Kind;
    const char* Name;
    const char* Parent;
    TAlign Align;
    int X, Y, W, H;
    // Passed to HelpCommand as the help context when the help tool is clicked on the control.
    Integer Tag;
};
// A parent must stand before its children, because BuildLayout looks it up by name among the
// components already made. Names and kinds must also agree with the casts there, which are not
// checked.
constexpr TPlace Layout[] = {
    {kPanel, "TPanel", "", alTop, 0, 0, 0, 33, 0},
    {kBevel, "Bevel2", "TPanel", alTop, 0, 0, 0, 2, 0},
    {kPanel, "Panel1", "TPanel", alNone, 4, 6, 273, 24, 0},
    {kToolButton, "ZoomBtn", "Panel1", alLeft, 0, 0, 53, 24, 200},
    {kSeparator, "frTBSeparator1", "Panel1", alLeft, 53, 0, 8, 24, 0},
    {kToolButton, "LoadBtn", "Panel1", alLeft, 61, 0, 23, 24, 201},
    {kToolButton, "SaveBtn", "Panel1", alLeft, 84, 0, 23, 24, 202},
    {kToolButton, "PrintBtn", "Panel1", alLeft, 107, 0, 23, 24, 203},
    {kToolButton, "PageSetupBtn", "Panel1", alLeft, 130, 0, 23, 24, 203},
    {kSeparator, "frTBSeparator2", "Panel1", alLeft, 153, 0, 8, 24, 0},
    {kToolButton, "FindBtn", "Panel1", alLeft, 161, 0, 23, 24, 204},
    {kToolButton, "HelpBtn", "Panel1", alLeft, 184, 0, 23, 24, 0},
    {kSeparator, "frTBSeparator3", "Panel1", alLeft, 207, 0, 8, 24, 0},
    {kToolButton, "ExitBtn", "Panel1", alLeft, 215, 0, 23, 24, 205},
    {kPanel, "PreviewPanel", "", alClient, 0, 33, 0, 0, 0},
    {kPanel, "BPanel", "PreviewPanel", alBottom, 0, 0, 0, 18, 0},
    {kBevel, "Bevel1", "BPanel", alNone, 0, 0, 77, 18, 206},
    {kLabel, "Label1", "BPanel", alNone, 4, 2, 71, 14, 206},
    {kBevel, "Bevel3", "BPanel", alNone, 77, 0, 154, 18, 206},
    {kLabel, "Label2", "BPanel", alNone, 81, 2, 148, 14, 206},
    {kScrollBar, "HScrollBar", "BPanel", alNone, 231, 1, 100, 16, 0},
    {kScrollBox, "ScrollBox1", "PreviewPanel", alClient, 0, 0, 0, 0, 0},
    {kPanel, "RPanel", "ScrollBox1", alRight, 0, 0, 16, 0, 0},
    {kScrollBar, "VScrollBar", "RPanel", alNone, 0, 0, 16, 100, 0},
    {kButton, "PgUp", "RPanel", alNone, 0, 100, 16, 16, 0},
    {kButton, "PgDown", "RPanel", alNone, 0, 116, 16, 16, 0},
};

// The zoom menu: tag, caption (a resource text for 0-caption entries).
struct TMenuPlace {
    const char* Name;
    // Up to 3 a choice of zoom mode, above that a percentage; N3Click and CheckZoomItem both rely
    // on this. Entries with 0 take no part in zooming.
    Integer Tag;
    const char* Caption;
    // When not 0, Localize replaces the caption with this resource text.
    Integer Text;
    bool Radio;
};
// The last four entries, the separator and the page editing commands, are shown only by a right
// click, and only where prepared pages may be changed.
constexpr TMenuPlace MenuLayout[] = {
    {"N2001", 200, "200%", 0, true}, {"N1501", 150, "150%", 0, true}, {"N1001", 100, "100%", 0, true},
    {"N751", 75, "75%", 0, true},    {"N501", 50, "50%", 0, true},    {"N251", 25, "25%", 0, true},
    {"N101", 10, "10%", 0, true},    {"N1", 1, "", 53020, true},      {"N2", 2, "", 53021, true},
    {"N3", 3, "", 53022, true},      {"N4", 0, "-", 0, false},        {"N5", 0, "", 53029, false},
    {"N6", 0, "", 53030, false},     {"N7", 0, "", 53031, false},
};

// Tool-bar hints by button.
struct THintPlace {
    const char* Name;
    Integer Text;
};
constexpr THintPlace Hints[] = {{"ZoomBtn", 53024},  {"LoadBtn", 53025}, {"SaveBtn", 53026},
                                {"PrintBtn", 53027}, {"FindBtn", 53028}, {"HelpBtn", 53032},
                                {"ExitBtn", 53023}};

Integer RoundInt(Double X) {
    return Integer(Round(X));
}

// The tool-bar glyphs, 16 x 16 on the transparent olive: drawn shapes, as
// the library carries no pictures of its own.
using TGlyphShape = TfrGlyphShape;
// The button must be named in Layout, as BuildLayout uses the component it finds without a test.
struct TGlyphPlace {
    const char* Button;
    std::vector<TGlyphShape> Shapes;
};
// ZoomBtn has no entry: its face is the percentage that FormResize writes as its caption.
const TGlyphPlace Glyphs[] = {
    {"LoadBtn", {{'r', 1, 3, 7, 6, TColor(0x00C0FF), ""}, {'r', 1, 5, 15, 14, TColor(0x00C0FF), ""}}},
    {"SaveBtn",
     {{'r', 1, 1, 15, 15, TColor(0x800000), ""},
      {'r', 4, 2, 12, 7, clWhite, ""},
      {'r', 5, 10, 11, 15, clSilver, ""}}},
    {"PrintBtn",
     {{'r', 4, 1, 12, 7, clWhite, ""}, {'r', 1, 6, 15, 12, clSilver, ""}, {'r', 4, 10, 12, 15, clWhite, ""}}},
    {"PageSetupBtn",
     {{'r', 3, 1, 13, 15, clWhite, ""},
      {'l', 5, 5, 11, 5, clBlack, ""},
      {'l', 5, 8, 11, 8, clBlack, ""},
      {'l', 5, 11, 9, 11, clBlack, ""}}},
    {"FindBtn",
     {{'e', 1, 1, 11, 11, clBlack, ""}, {'l', 9, 9, 15, 15, clBlack, ""}, {'l', 10, 9, 15, 14, clBlack, ""}}},
    {"HelpBtn", {{'t', 4, 1, 0, 0, TColor(0x800000), "?"}}},
    {"ExitBtn", {{'r', 3, 1, 12, 15, TColor(0x004080), ""}, {'r', 9, 7, 11, 9, clYellow, ""}}},
};

void PaintGlyph(TBitmap* Glyph, const std::vector<TGlyphShape>& Shapes) {
    Glyph->SetSize(16, 16);
    frPaintGlyphShapes(Glyph->GetCanvas(), 16, 16, Shapes);
}

// Position and maximum change in one call, so the position never lies beyond the new range: at 500
// with the range shrinking to 300, the bar goes to 300.
void SetBarRange(TScrollBar* Bar, Integer Max) {
    Bar->SetParams(std::min(Bar->GetPosition(), Max), 0, Max);
}

// The frame of a page at R and its one-pixel shadow.
void DrawPageFrame(TCanvas* C, const TRect& R) {
    // The pen is set in full because the same canvas is also handed to Pages->Draw, after which
    // its pen need not be as it was.
    TPen* Pen = C->GetPen();
    Pen->SetColor(clBlack);
    Pen->SetWidth(1);
    Pen->SetMode(pmCopy);
    Pen->SetStyle(psSolid);
    C->GetBrush()->SetColor(clWhite);
    C->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
    // GDI's Rectangle stops one pixel short of Right and Bottom, so this line lies just outside
    // the frame. That is why the callers reckon a page with its shadow as one pixel wider and
    // higher than R.
    C->Polyline({{R.Left + 1, R.Bottom}, {R.Right, R.Bottom}, {R.Right, R.Top + 1}});
}

// Whether Outer holds Inner; anything holds an empty rectangle.
bool Holds(const TRect& Outer, const TRect& Inner) {
    // Happens when a paint shows nothing of a page. Counting that as held keeps the page's bitmap
    // from being drawn again for no visible gain.
    if (Inner.Left >= Inner.Right || Inner.Top >= Inner.Bottom) return true;
    return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
           Inner.Bottom <= Outer.Bottom;
}

} // namespace

// ---------------------------------------------------------------- page box

TfrPBox::TfrPBox(TComponent* AOwner) : TPanel(AOwner) {
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    SetColor(clGray);
    SetTag(207);
}

// Preview is set only after the constructor has run, so a resize before that has no window to lay
// out.
void TfrPBox::Resize() {
    TPanel::Resize();
    if (Preview) Preview->FormResize();
}

void TfrPBox::WMEraseBkgnd(TMessage& M) {
    // Every pixel is painted: erasing first would only flicker.
    M.Result = 1;
}

// Goes over the pages twice. The first pass finds which are visible and cuts their interiors out
// of the clip, so the gray background is filled around them; the second, with the clip restored,
// draws the visible ones and lets go of what the others hold.
void TfrPBox::Paint() {
    TfrPreviewForm* P = Preview;
    // FormResize clears PaintAllowed while it rewrites the page rectangles, so no paint works from
    // a half-made layout.
    if (!P || !P->PaintAllowed) return;
    TCanvas* C = GetCanvas();
    const TRect Client = GetClientRect();
    if (!P->HasPages()) {
        C->GetBrush()->SetColor(clBtnFace);
        C->FillRect(Client);
        return;
    }
    HDC DC = C->GetHandle();
    HRGN Saved = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn needs an existing region to fill and returns 1 only if the device context has a
    // clip; the flag tells the restore below whether to select the region or none at all.
    const bool HadClip = GetClipRgn(DC, Saved) == 1;
    TfrEMFPages* Pages = P->EMFPages;
    for (Integer I = 0; I < Pages->GetCount(); ++I) {
        TfrPageInfo& Info = Pages->GetPageInfo(I);
        TRect R = Info.R;
        // Info.R stays unscrolled; the offsets are zero or negative, so a page at 900 with the bar
        // at 300 is painted at 600.
        OffsetRect(&R, P->OfsX, P->OfsY);
        if (R.Top > 2000 || R.Bottom < 0)
            Info.Visible = false;
        else
            Info.Visible = RectVisible(DC, &R) != 0;
        // Without this the gray fill would flash over the page before its bitmap is copied. The
        // one-pixel edge stays in the fill, and DrawPage paints it again.
        if (Info.Visible) ExcludeClipRect(DC, R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    }
    C->GetBrush()->SetColor(clGray);
    C->FillRect(Client);
    // SelectClipRgn works on a copy of the region, so Saved can be deleted straight away.
    SelectClipRgn(DC, HadClip ? Saved : nullptr);
    DeleteObject(Saved);
    for (Integer I = 0; I < Pages->GetCount(); ++I) {
        TfrPageInfo& Info = Pages->GetPageInfo(I);
        TRect R = Info.R;
        OffsetRect(&R, P->OfsX, P->OfsY);
        if (!Info.Visible) {
            // Kept while on the box: a paint of a strip elsewhere leaves it.
            const TRect Whole{R.Left, R.Top, R.Right + 1, R.Bottom + 1};
            TRect Shown;
            if (R.Top > 2000 || R.Bottom < 0 || !IntersectRect(&Shown, &Whole, &Client)) Info.Drawn.reset();
            // Nothing is drawn here: with the visible flag false, the call frees the page's
            // unpacked objects, so they are not held for pages out of sight.
            Pages->Draw(I, C, TRect{0, 0, 0, 0});
            continue;
        }
        TRect Target = R;
        // Without use-margins the objects fill the printable area less the page margins, not the
        // whole sheet. With an offset of 20, left and right margins of 10, a printable width of
        // 800 and zoom 0.5, they start (20 + 10) * 0.5 = 15 pixels in and are (800 - 20) * 0.5 =
        // 390 wide.
        if (!Info.UseMargins) {
            const TfrPageMetrics& M = Info.PrnInfo;
            const Double Z = P->Zoom;
            const Integer Left = RoundInt((M.OffsetX + Info.pgMargins.Left) * Z);
            const Integer Top = RoundInt((M.OffsetY + Info.pgMargins.Top) * Z);
            const Integer W = RoundInt((M.PrintableWidth - Info.pgMargins.Left - Info.pgMargins.Right) * Z);
            const Integer H = RoundInt((M.PrintableHeight - Info.pgMargins.Top - Info.pgMargins.Bottom) * Z);
            Target = TRect{R.Left + Left, R.Top + Top, R.Left + Left + W, R.Top + Top + H};
        }
        DrawPage(I, C, R, Target);
    }
    // Posted, not told here, because a message box must not open inside a paint. FTellPosted keeps
    // one message waiting however many paints come before it is handled.
    if (Pages->HasUntoldPictures() && !FTellPosted) {
        FTellPosted = true;
        PostMessage(GetHandle(), WM_FRTELLPICTURES, 0, 0);
    }
}

// Puts a page on the box by way of a kept bitmap. The bitmap is drawn when there is none, when
// zoom or layout has changed, or when the paint needs a part it does not hold; otherwise the page
// is only copied. R is the whole sheet and Target the area for its objects, both in scrolled box
// coordinates.
void TfrPBox::DrawPage(Integer Index, TCanvas* C, const TRect& R, const TRect& Target) {
    TfrPreviewForm* P = Preview;
    TfrEMFPages* Pages = P->EMFPages;
    TfrPageInfo& Info = Pages->GetPageInfo(Index);
    HDC DC = C->GetHandle();
    const TRect Client = GetClientRect();
    // The page with its shadow, what of it may be kept, and what this paint
    // shows of it; kept parts are in unscrolled coordinates.
    const TRect Whole{R.Left, R.Top, R.Right + 1, R.Bottom + 1};
    // The kept part may reach half a box to each side and a full box above and below: for a box of
    // 800 x 600, an area of 1600 x 1800. Short scrolls then stay within the bitmap.
    TRect Reach = Client;
    InflateRect(&Reach, Client.Width() / 2, Client.Height());
    TRect Part, Shown, Box;
    if (!IntersectRect(&Part, &Whole, &Reach)) return;
    // A page no larger than twice the box is kept whole, so that scrolling
    // over it never draws it again.
    const UInt64 Area = UInt64(Client.Width()) * UInt64(Client.Height());
    // The areas are reckoned in 64 bits, as a large zoom could overflow 32. For a box of 800 x 600
    // the limit is 960000 pixels: a page of 800 x 1131 with its shadow takes 906732 and is kept
    // whole, one of 900 x 1273 is cut to Part.
    if (UInt64(Whole.Width()) * UInt64(Whole.Height()) <= 2 * Area) Part = Whole;
    GetClipBox(DC, &Box);
    IntersectRect(&Shown, &Whole, &Client);
    IntersectRect(&Shown, &Shown, &Box);
    // Back to unscrolled coordinates, the ones DrawnPart is stored in, so the comparison below
    // holds at any scroll position.
    OffsetRect(&Shown, -P->OfsX, -P->OfsY);
    // Scrolling changes none of zoom, page place or kept part, only Shown; so a scroll causes a
    // new drawing only when it leaves the kept part.
    if (!Info.Drawn || Info.DrawnZoom != P->Zoom || Info.DrawnAt != Info.R || !Holds(Info.DrawnPart, Shown)) {
        // The old bitmap goes before the new one is made, so that a page never holds two at once.
        Info.Drawn.reset();
        std::unique_ptr<TBitmap> Drawn;
        try {
            Drawn = std::make_unique<TBitmap>(Part.Width(), Part.Height());
        } catch (const EOutOfResources&) {
            // A part no bitmap can hold is drawn straight onto the box.
            DrawPageFrame(C, R);
            // SkipCovered stays false here: the box cannot be wiped for a second try, so no
            // picture may be left out on the strength of a later one.
            Pages->Draw(Index, C, Target);
            return;
        }
        TCanvas* Into = Drawn->GetCanvas();
        // Both rectangles are moved so that Part's corner becomes the bitmap's origin: with Part
        // starting at -400, a page at 10 is drawn at 410.
        TRect Page = R, Objects = Target;
        OffsetRect(&Page, -Part.Left, -Part.Top);
        OffsetRect(&Objects, -Part.Left, -Part.Top);
        // A page whose pictures decode may take more than a moment: the
        // hourglass shows until it is drawn.
        const TCursor SavedCursor = Screen ? Screen->GetCursor() : crDefault;
        const bool Busy = Screen && Pages->HoldsJpegPictures(Index);
        if (Busy) Screen->SetCursor(crHourGlass);
        // A guard, so the cursor comes back even when drawing throws.
        ScopeGuard RestoreCursor([&] {
            if (Busy) Screen->SetCursor(SavedCursor);
        });
        // The pictures are drawn once here: what they would keep of their
        // own would only double what the page holds, and measured, keeping
        // their decodes for a zoom step back cost a first draw more than
        // the step saved.
        TJPEGKeepNothing Once;
        bool Complete = false;
        // Draw answers false when a picture that hid others could not be drawn. The wipe must be
        // inside the loop, as the next round starts from a clean canvas with the hidden pictures
        // put in.
        while (!Complete) {
            Into->GetBrush()->SetColor(clGray);
            Into->FillRect(TRect{0, 0, Part.Width(), Part.Height()});
            DrawPageFrame(Into, Page);
            Complete = Pages->Draw(Index, Into, Objects, true);
        }
        // Stored only once complete: if drawing throws, the page has no bitmap and the next paint
        // starts over, instead of copying half a page.
        Info.Drawn = std::move(Drawn);
        Info.DrawnPart = Part;
        // Undoes the scroll offset held in Part, so the bitmap stays valid when the bars move; the
        // copy below adds the offset of the moment.
        OffsetRect(&Info.DrawnPart, -P->OfsX, -P->OfsY);
        Info.DrawnAt = Info.R;
        Info.DrawnZoom = P->Zoom;
    }
    const TRect& Kept = Info.DrawnPart;
    BitBlt(DC, Kept.Left + P->OfsX, Kept.Top + P->OfsY, Kept.Width(), Kept.Height(),
           Info.Drawn->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

void TfrPBox::WndProc(TMessage& Message) {
    if (Message.Msg == WM_FRTELLPICTURES) {
        // Cleared before the message is shown, so that a paint during it which meets further
        // pictures can post again.
        FTellPosted = false;
        if (Preview && Preview->EMFPages) Preview->EMFPages->TellPicturesNotDrawn();
        return;
    }
    TPanel::WndProc(Message);
}

// A right click opens the menu. A left click first goes to the object under it, which may follow a
// page link; if none answers, the clicked page becomes the current one and a drag of the paper
// begins.
void TfrPBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TPanel::MouseDown(Button, Shift, X, Y);
    TfrPreviewForm* P = Preview;
    if (!P || !P->HasPages()) return;
    if (Button == mbRight) {
        // ZoomBtnClick hides these entries in the same menu, so they have to be shown again at
        // each right click.
        if (frDesignerClass && P->Report && P->Report->ModifyPrepared)
            for (TMenuItem* Item : {P->N4, P->N5, P->N6, P->N7})
                Item->SetVisible(true);
        const TPoint At = ClientToScreen(TPoint{X, Y});
        // Two levels up from the scroll box is either the preview window or the TfrPreview panel
        // its page area was moved to. A menu set there replaces the built-in one.
        TWinControl* Host = P->ScrollBox1->GetParent() ? P->ScrollBox1->GetParent()->GetParent() : nullptr;
        TPopupMenu* Menu = Host ? Host->GetPopupMenu() : nullptr;
        (Menu ? Menu : P->ProcMenu)->Popup(At.X, At.Y);
        return;
    }
    if (Button != mbLeft) return;
    // DblClick sets this flag and runs before the button press that belongs to the double click,
    // so that press neither follows a link nor starts a drag.
    if (SkipMouseDown) {
        SkipMouseDown = false;
        return;
    }
    // A click beside the pages leaves the current page as it is, but still starts a drag.
    LastClicked = P->CurPage;
    const TPoint Pt{X - P->OfsX, Y - P->OfsY};
    for (Integer I = 0; I < P->EMFPages->GetCount(); ++I) {
        const TRect& R = P->EMFPages->GetPageInfo(I).R;
        if (Pt.X < R.Left || Pt.X >= R.Right || Pt.Y < R.Top || Pt.Y >= R.Bottom) continue;
        LastClicked = I + 1;
        // Box pixels are divided by the zoom to get page coordinates: 210 pixels from the page's
        // left edge at zoom 0.5 is 420 on the page.
        const TPoint OnPage{RoundInt((Pt.X - R.Left) / P->Zoom), RoundInt((Pt.Y - R.Top) / P->Zoom)};
        AnsiString Hint;
        TCursor Cursor = crDefault;
        if (P->EMFPages->DoClick(I, OnPage, true, Hint, Cursor)) {
            const size_t At = Hint.find('@');
            // The part of the hint after the '@' is the target page of a link, so "@5" leads to
            // page 5. An '@' at the very end names no target.
            if (At != AnsiString::npos && At + 1 < Hint.size()) {
                Integer Target = 0;
                // A tag such as an e-mail address is no page number.
                if (!TryStrToInt(Hint.substr(At + 1), Target)) return;
                // Numbers below 1 go to the first page, while those beyond the last page are
                // ignored.
                if (Target < 1) Target = 1;
                if (Target <= P->GetPageCount()) {
                    P->CurPage = Target;
                    P->UpdatePageLabel();
                    P->ShowCurrentPage();
                }
            }
            // An answered click ends here, so it does not also start a drag or change the page.
            return;
        }
        break;
    }
    P->CurPage = LastClicked;
    P->UpdatePageLabel();
    Down = true;
    LastX = X;
    LastY = Y;
}

void TfrPBox::MouseMove(TShiftState Shift, int X, int Y) {
    TPanel::MouseMove(Shift, X, Y);
    TfrPreviewForm* P = Preview;
    if (!P || !P->HasPages()) return;
    // Dragging moves the bars by the distance since the last move, against the pointer: 15 pixels
    // to the left adds 15 to the position, so the paper follows the hand. The bars' change
    // handlers do the scrolling.
    if (Down) {
        SetBarPosition(P->HScrollBar, P->HScrollBar->GetPosition() + LastX - X);
        SetBarPosition(P->VScrollBar, P->VScrollBar->GetPosition() + LastY - Y);
        LastX = X;
        LastY = Y;
        return;
    }
    if (!P->Report) return;
    const TPoint Pt{X - P->OfsX, Y - P->OfsY};
    TCursor Cursor = crDefault;
    AnsiString Hint;
    for (Integer I = 0; I < P->EMFPages->GetCount(); ++I) {
        const TRect& R = P->EMFPages->GetPageInfo(I).R;
        if (Pt.X < R.Left || Pt.X >= R.Right || Pt.Y < R.Top || Pt.Y >= R.Bottom) continue;
        const TPoint OnPage{RoundInt((Pt.X - R.Left) / P->Zoom), RoundInt((Pt.Y - R.Top) / P->Zoom)};
        // With Click false the object is only asked for its hint and cursor. The reset drops
        // whatever a refused call may have put into Cursor.
        if (!P->EMFPages->DoClick(I, OnPage, false, Hint, Cursor)) Cursor = crDefault;
        break;
    }
    SetCursor(Cursor);
    // Only a page number reads as a page; an e-mail address shows as it is.
    const size_t At = Hint.find('@');
    Integer Target = 0;
    if (At != AnsiString::npos && At + 1 < Hint.size() && TryStrToInt(Hint.substr(At + 1), Target))
        Hint = LoadReportString(PageText) + " " + Hint.substr(At + 1);
    // Set at every move, so the hint goes away as soon as the pointer leaves the object.
    P->Label2->SetCaption(Hint);
}

void TfrPBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TPanel::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft) Down = false;
}

void TfrPBox::DblClick() {
    TPanel::DblClick();
    TfrPreviewForm* P = Preview;
    // The first press of the double click began a drag; it ends here, before the editor may open
    // and take the release of the button.
    Down = false;
    SkipMouseDown = true;
    // Pages count from 1, so 0 means that no page has been clicked.
    if (!P || !P->HasPages() || LastClicked == 0) return;
    P->CurPage = LastClicked;
    P->UpdatePageLabel();
    // The menu entry's visibility serves as the permission to edit, here and for Ctrl+E.
    if (P->N5->GetVisible()) P->EditBtnClick();
}

// ---------------------------------------------------------------- window

TfrPreviewForm::TfrPreviewForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Print preview");
    // Lets the form see keys before the focused control does, which FormKeyDown depends on.
    SetKeyPreview(true);
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 640, 480);
    SetWindowState(wsMaximized);
    BuildLayout();
    // Made after BuildLayout, as it needs ScrollBox1 for its parent; aligned to the client area,
    // it takes what RPanel leaves free.
    PBox = new TfrPBox(this);
    PBox->Preview = this;
    PBox->SetParent(ScrollBox1);
    PBox->SetAlign(alClient);
    WheelFactor = 1;
    OnKeyDown = [this](TObject*, Word& Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
    Localize();
}

TfrPreviewForm::~TfrPreviewForm() {
    // Pages taken from a report belong to the window. DetachPages nulls the pointer when it gives
    // them back, so they are not freed twice.
    delete EMFPages;
    EMFPages = nullptr;
}

// Makes the components from the tables, then looks each up by name to fill the fields, and last
// connects the events. The fields are valid only after this has run, so it comes first in the
// constructor apart from plain settings.
void TfrPreviewForm::BuildLayout() {
    auto ParentOf = [this](const char* Name) -> TWinControl* {
        if (!*Name) return this;
        return dynamic_cast<TWinControl*>(FindComponent(Name));
    };
    for (const TPlace& L : Layout) {
        TControl* C = nullptr;
        switch (L.Kind) {
        case kPanel: {
            auto* P = new TPanel(this);
            P->SetBevelOuter(bvNone);
            C = P;
            break;
        }
        case kScrollBox:
            C = new TScrollBox(this);
            break;
        case kBevel:
            C = new TBevel(this);
            break;
        case kSeparator:
            C = new TfrTBSeparator(this);
            break;
        case kLabel:
            C = new TLabel(this);
            break;
        case kScrollBar: {
            auto* S = new TScrollBar(this);
            S->SetSmallChange(SmallChange);
            S->SetLargeChange(LargeChange);
            // With a page size of 0 the thumb can be dragged all the way to the maximum, which
            // FormResize sets to the last useful scroll position.
            S->SetPageSize(0);
            S->SetTabStop(false);
            if (AnsiString(L.Name) == "VScrollBar") S->SetKind(sbVertical);
            C = S;
            break;
        }
        case kButton:
        case kToolButton: {
            auto* B = L.Kind == kToolButton ? new TfrTBButton(this) : new TfrSpeedButton(this);
            B->SetFlat(true);
            C = B;
            break;
        }
        }
        C->SetName(L.Name);
        // The parent comes before the alignment, which works within it, and the bounds come before
        // it too, so the tool panel keeps its height of 33 while alTop stretches its width.
        C->SetParent(ParentOf(L.Parent));
        C->SetBounds(L.X, L.Y, L.W ? L.W : C->GetWidth(), L.H ? L.H : C->GetHeight());
        C->SetAlign(L.Align);
        C->SetTag(L.Tag);
    }
    auto Find = [this](const char* Name) { return FindComponent(Name); };
    ToolPanel = static_cast<TPanel*>(Find("TPanel"));
    Bevel2 = static_cast<TBevel*>(Find("Bevel2"));
    Panel1 = static_cast<TPanel*>(Find("Panel1"));
    ZoomBtn = static_cast<TfrSpeedButton*>(Find("ZoomBtn"));
    LoadBtn = static_cast<TfrSpeedButton*>(Find("LoadBtn"));
    SaveBtn = static_cast<TfrSpeedButton*>(Find("SaveBtn"));
    PrintBtn = static_cast<TfrSpeedButton*>(Find("PrintBtn"));
    PageSetupBtn = static_cast<TfrSpeedButton*>(Find("PageSetupBtn"));
    FindBtn = static_cast<TfrSpeedButton*>(Find("FindBtn"));
    HelpBtn = static_cast<TfrSpeedButton*>(Find("HelpBtn"));
    ExitBtn = static_cast<TfrSpeedButton*>(Find("ExitBtn"));
    frTBSeparator1 = static_cast<TfrTBSeparator*>(Find("frTBSeparator1"));
    frTBSeparator2 = static_cast<TfrTBSeparator*>(Find("frTBSeparator2"));
    frTBSeparator3 = static_cast<TfrTBSeparator*>(Find("frTBSeparator3"));
    PreviewPanel = static_cast<TPanel*>(Find("PreviewPanel"));
    ScrollBox1 = static_cast<TScrollBox*>(Find("ScrollBox1"));
    RPanel = static_cast<TPanel*>(Find("RPanel"));
    VScrollBar = static_cast<TScrollBar*>(Find("VScrollBar"));
    PgUp = static_cast<TfrSpeedButton*>(Find("PgUp"));
    PgDown = static_cast<TfrSpeedButton*>(Find("PgDown"));
    BPanel = static_cast<TPanel*>(Find("BPanel"));
    Bevel1 = static_cast<TBevel*>(Find("Bevel1"));
    Bevel3 = static_cast<TBevel*>(Find("Bevel3"));
    Label1 = static_cast<TLabel*>(Find("Label1"));
    Label2 = static_cast<TLabel*>(Find("Label2"));
    HScrollBar = static_cast<TScrollBar*>(Find("HScrollBar"));
    // Keeps the widths from Layout; otherwise each new page number or hint would resize the label
    // across its bevel.
    Label1->SetAutoSize(false);
    Label2->SetAutoSize(false);
    PgUp->SetCaption("^");
    PgDown->SetCaption("v");
    for (const TGlyphPlace& G : Glyphs) {
        TBitmap Glyph;
        PaintGlyph(&Glyph, G.Shapes);
        static_cast<TfrSpeedButton*>(FindComponent(G.Button))->SetGlyph(&Glyph);
    }

    ProcMenu = new TPopupMenu(this);
    ProcMenu->SetName("ProcMenu");
    for (const TMenuPlace& M : MenuLayout) {
        auto* Item = new TMenuItem(this);
        Item->SetName(M.Name);
        Item->SetTag(M.Tag);
        Item->SetCaption(M.Caption);
        // One group for the radio entries, so checking one zoom clears the one checked before.
        Item->SetGroupIndex(1);
        Item->SetRadioItem(M.Radio);
        ProcMenu->GetItems()->Add(Item);
    }
    N2001 = static_cast<TMenuItem*>(Find("N2001"));
    N1501 = static_cast<TMenuItem*>(Find("N1501"));
    N1001 = static_cast<TMenuItem*>(Find("N1001"));
    N751 = static_cast<TMenuItem*>(Find("N751"));
    N501 = static_cast<TMenuItem*>(Find("N501"));
    N251 = static_cast<TMenuItem*>(Find("N251"));
    N101 = static_cast<TMenuItem*>(Find("N101"));
    N1 = static_cast<TMenuItem*>(Find("N1"));
    N2 = static_cast<TMenuItem*>(Find("N2"));
    N3 = static_cast<TMenuItem*>(Find("N3"));
    N4 = static_cast<TMenuItem*>(Find("N4"));
    N5 = static_cast<TMenuItem*>(Find("N5"));
    N6 = static_cast<TMenuItem*>(Find("N6"));
    N7 = static_cast<TMenuItem*>(Find("N7"));
    N1001->SetChecked(true);
    // The handler captures its own item by value, and N3Click tells the entries apart by that
    // item's tag.
    for (TMenuItem* Item : {N2001, N1501, N1001, N751, N501, N251, N101, N1, N2, N3})
        Item->OnClick = [this, Item](TObject*) { N3Click(Item); };
    N5->OnClick = [this](TObject*) { EditBtnClick(); };
    N6->OnClick = [this](TObject*) { NewPageBtnClick(); };
    N7->OnClick = [this](TObject*) { DelPageBtnClick(); };

    OpenDialog = new TOpenDialog(this);
    OpenDialog->SetName("OpenDialog");
    SaveDialog = new TSaveDialog(this);
    SaveDialog->SetName("SaveDialog");

    ZoomBtn->OnClick = [this](TObject*) { ZoomBtnClick(); };
    LoadBtn->OnClick = [this](TObject*) { LoadBtnClick(); };
    SaveBtn->OnClick = [this](TObject*) { SaveBtnClick(); };
    PrintBtn->OnClick = [this](TObject*) { PrintBtnClick(); };
    PageSetupBtn->OnClick = [this](TObject*) { PageSetupBtnClick(); };
    FindBtn->OnClick = [this](TObject*) { FindBtnClick(); };
    HelpBtn->OnClick = [this](TObject*) { HelpBtnClick(); };
    ExitBtn->OnClick = [this](TObject*) { ExitBtnClick(); };
    PgUp->OnClick = [this](TObject*) { PgUpClick(); };
    PgDown->OnClick = [this](TObject*) { PgDownClick(); };
    VScrollBar->OnChange = [this](TObject*) { VScrollBarChange(); };
    HScrollBar->OnChange = [this](TObject*) { HScrollBarChange(); };
    // A bar that is clicked takes the focus; it is passed to the scroll box, where wheel turns
    // meet the handlers set below.
    for (TScrollBar* S : {VScrollBar, HScrollBar})
        S->OnEnter = [this](TObject*) {
            if (ScrollBox1->CanFocus()) ScrollBox1->SetFocus();
        };
    // A notch left unhandled would climb on through every parent and the
    // host form and move the pages again at each.
    ScrollBox1->OnMouseWheelUp = [this](TObject*, TShiftState, TPoint, bool& Handled) {
        MouseWheelUp();
        Handled = true;
    };
    ScrollBox1->OnMouseWheelDown = [this](TObject*, TShiftState, TPoint, bool& Handled) {
        MouseWheelDown();
        Handled = true;
    };
}

// Runs in the constructor and again at each show, so the captions and hints follow the texts the
// resources give at that time.
void TfrPreviewForm::Localize() {
    for (const TMenuPlace& M : MenuLayout)
        if (M.Text) static_cast<TMenuItem*>(FindComponent(M.Name))->SetCaption(LoadReportString(M.Text));
    for (const THintPlace& H : Hints) {
        auto* B = static_cast<TControl*>(FindComponent(H.Name));
        B->SetHint(LoadReportString(H.Text));
        B->SetShowHint(true);
    }
}

Integer TfrPreviewForm::GetPageCount() const {
    return EMFPages ? EMFPages->GetCount() : 0;
}

// Swaps ownership: pages from an earlier report are freed, the report's list becomes the window's,
// and the report gets a new empty one. Until DetachPages hands the list back, the report itself
// therefore counts no pages.
void TfrPreviewForm::AttachReport(TfrReport* AReport) {
    delete EMFPages;
    Report = AReport;
    EMFPages = AReport->EMFPages;
    AReport->EMFPages = new TfrEMFPages(AReport);
}

void TfrPreviewForm::DetachPages() {
    if (!Report || !HasPages()) return;
    // The report's list of the moment, by default the empty one from AttachReport, is freed to
    // make room for the pages it gets back.
    delete Report->EMFPages;
    Report->EMFPages = EMFPages;
    EMFPages = nullptr;
}

void TfrPreviewForm::ShowReport(TfrReport* AReport) {
    // The order matters: the settings read the attached report, and they may change the remembered
    // zoom mode, which ResetView then takes up.
    AttachReport(AReport);
    ApplyReportSettings();
    ResetView(true);
    HScrollBar->SetPosition(0);
    VScrollBar->SetPosition(0);
    // Kept so that WM_ACTIVATE can put the application's help file back when the window loses
    // activation.
    if (Application) SavedHelpFile = Application->GetHelpFile();
    if (AReport->ModalPreview)
        ShowModal();
    else
        Show();
}

void TfrPreviewForm::ApplyReportSettings() {
    if (!Report) return;
    // While the report is being designed the button choice is not applied, and all buttons keep
    // the visibility they have.
    if (!Report->IsDesigning()) {
        const TfrPreviewButtons& B = Report->PreviewButtons;
        // Help and Exit act on the preview window itself, so they are hidden when the tool bar has
        // been moved into a panel.
        const bool Own = ToolPanel->GetParent() == this;
        ZoomBtn->SetVisible(B.Contains(pbZoom));
        LoadBtn->SetVisible(B.Contains(pbLoad));
        SaveBtn->SetVisible(B.Contains(pbSave));
        PrintBtn->SetVisible(B.Contains(pbPrint));
        PageSetupBtn->SetVisible(B.Contains(pbPageSetup));
        FindBtn->SetVisible(B.Contains(pbFind));
        HelpBtn->SetVisible(B.Contains(pbHelp) && Own);
        ExitBtn->SetVisible(B.Contains(pbExit) && Own);
        frTBSeparator1->SetVisible(ZoomBtn->GetVisible());
        frTBSeparator3->SetVisible(FindBtn->GetVisible() || HelpBtn->GetVisible());
    }
    const bool HasPrinters = Printer() && Printer()->GetPrinters()->GetCount() > 0;
    PrintBtn->SetEnabled(HasPrinters);
    PageSetupBtn->SetEnabled(HasPrinters);
    if (!(frDesignerClass && Report->ModifyPrepared))
        for (TMenuItem* Item : {N4, N5, N6, N7})
            Item->SetVisible(false);
    // Goes through the global because ResetView reads it there; with pzDefault the zoom used last
    // stays in force.
    if (Report->InitialZoom != pzDefault) frRememberedZoomMode = Report->InitialZoom;
    bool Gray = Report->GrayedButtons;
    // With the designer present, its own stored setting takes the place of the report's flag.
    if (frDesignerClass && Application) {
        TRegIniFile Ini("Software\\RariDudore\\" + Application->GetTitle());
        Gray = Ini.ReadBool("Form\\TfrDesignerForm", "GrayButtons", false);
    }
    SetGrayedButtons(Gray);
}

void TfrPreviewForm::SetGrayedButtons(bool Value) {
    for (Integer I = 0; I < Panel1->GetControlCount(); ++I)
        if (auto* B = dynamic_cast<TfrSpeedButton*>(Panel1->GetControl(I))) B->SetGrayedInactive(Value);
}

void TfrPreviewForm::CheckZoomItem() {
    if (ZoomMode == pzPageWidth) N1->SetChecked(true);
    if (ZoomMode == pzOnePage) N2->SetChecked(true);
    if (ZoomMode == pzTwoPages) N3->SetChecked(true);
    if (ZoomMode != pzDefault) return;
    // Compared as whole percents, so a computed zoom such as 0.7499 still finds the 75% entry. A
    // zoom that matches no entry leaves the earlier check mark in place.
    const Integer Percent = RoundInt(Zoom * 100);
    for (TMenuItem* Item : {N2001, N1501, N1001, N751, N501, N251, N101})
        if (Item->GetTag() == Percent) Item->SetChecked(true);
}

void TfrPreviewForm::RememberZoom() {
    frRememberedZoom = Zoom;
    frRememberedZoomMode = ZoomMode;
}

void TfrPreviewForm::ResetView(bool ToFirstPage) {
    Zoom = frRememberedZoom;
    ZoomMode = frRememberedZoomMode;
    CheckZoomItem();
    if (ToFirstPage) {
        CurPage = 1;
        OfsX = OfsY = 0;
        // Zeroed before the bars move: their handlers scroll by the difference from these values,
        // and a stale one would shift the old picture across the box.
        LastHPos = LastVPos = 0;
        HScrollBar->SetPosition(0);
        VScrollBar->SetPosition(0);
    }
    UpdatePageLabel();
    FormResize();
    if (EMFPages) {
        for (Integer I = 0; I < EMFPages->GetCount(); ++I) {
            // The pages may have changed: what the box kept of them goes too.
            EMFPages->GetPageInfo(I).Drawn.reset();
            EMFPages->GetPageInfo(I).Visible = false;
            // As in Paint, drawing a page marked invisible frees its unpacked objects; nothing
            // reaches the canvas.
            EMFPages->Draw(I, PBox->GetCanvas(), TRect{0, 0, 0, 0});
        }
        // The last remaining page cannot be deleted from the menu.
        N7->SetEnabled(EMFPages->GetCount() > 1);
    }
    PBox->Invalidate();
}

void TfrPreviewForm::FormResize() {
    // A file without pages leaves the empty box: the layout reads the
    // current page's record.
    if (!EMFPages || EMFPages->GetCount() == 0) return;
    // The guard sets the flag again on every way out, an exception included; otherwise the box
    // would stay unpainted for good.
    PaintAllowed = false;
    ScopeGuard Allow([this] { PaintAllowed = true; });
    const Integer W = PBox->GetWidth(), H = PBox->GetHeight();
    // Pages may have been deleted since the last layout, so the current one is brought back into
    // range before its record is read.
    CurPage = std::clamp(CurPage, 1, EMFPages->GetCount());
    const TfrPageMetrics& Cur = EMFPages->GetPageInfo(CurPage - 1).PrnInfo;
    switch (ZoomMode) {
    case pzPageWidth:
        // The 20 pixels are the gap of 10 on each side: a box 820 wide and a page 1000 wide give a
        // zoom of 0.8.
        if (Cur.PageWidth > 0) Zoom = Double(W - 20) / Cur.PageWidth;
        break;
    case pzOnePage:
        if (Cur.PageHeight > 0) Zoom = Double(H - 20) / Cur.PageHeight;
        break;
    case pzTwoPages:
        // Two pages side by side have three gaps of 10: a box 1030 wide and a page width of 1000
        // give (1030 - 30) / 2000 = 0.5.
        if (Cur.PageWidth > 0) Zoom = Double(W - 30) / (2.0 * Cur.PageWidth);
        break;
    default:
        break;
    }
    // A box too small for any page keeps a visible size.
    if (!(Zoom > 0.01)) Zoom = 0.01;
    CheckZoomItem();
    ZoomBtn->SetCaption(IntToStr(RoundInt(Zoom * 100)) + "%");
    const Integer Count = EMFPages->GetCount();
    // Fills rows as the pages come and takes the fullest row as the column count. In a box 1000
    // wide, pages 300 wide start at 10, 320 and 630; a fourth would end at 1250 with its gap and
    // opens a new row. A page wider than the box still gets a row of its own, as a row is closed
    // only when something is in it.
    Integer Columns = 0, InRow = 0, X = 10;
    for (Integer I = 0; I < Count; ++I) {
        const Integer PW = RoundInt(EMFPages->GetPageInfo(I).PrnInfo.PageWidth * Zoom);
        if (X + PW + 10 > W && InRow > 0) {
            Columns = std::max(Columns, InRow);
            X = 10;
            InRow = 0;
        }
        X += PW + 10;
        ++InRow;
    }
    Columns = std::max({Columns, InRow, 1});
    if (ZoomMode == pzOnePage) Columns = 1;
    if (ZoomMode == pzTwoPages) Columns = 2;
    Integer Y = 10, MaxRight = 0, MaxBottom = 0;
    for (Integer Row = 0; Row * Columns < Count; ++Row) {
        Integer RowX = 10, Tallest = 0;
        for (Integer C = 0; C < Columns && Row * Columns + C < Count; ++C) {
            TfrPageInfo& Info = EMFPages->GetPageInfo(Row * Columns + C);
            const Integer PW = RoundInt(Info.PrnInfo.PageWidth * Zoom);
            const Integer PH = RoundInt(Info.PrnInfo.PageHeight * Zoom);
            // A single column is centred: a page 500 wide in a box of 800 starts at 150. A page
            // wider than the box starts at its left gap, so that its left edge can be reached.
            const Integer Left = Columns == 1 && PW < W ? (W - PW) / 2 : RowX;
            Info.R = TRect{Left, Y, Left + PW, Y + PH};
            RowX += PW + 10;
            Tallest = std::max(Tallest, PH);
            MaxRight = std::max(MaxRight, Info.R.Right);
            MaxBottom = std::max(MaxBottom, Info.R.Bottom);
        }
        // The tallest page sets the row's height, so pages of different sizes do not overlap the
        // next row.
        Y += Tallest + 10;
    }
    PgDown->SetTop(RPanel->GetHeight() - 16);
    PgUp->SetTop(PgDown->GetTop() - 16);
    VScrollBar->SetHeight(std::max(PgUp->GetTop() - 1, 0));
    HScrollBar->SetWidth(std::max(
        BPanel->GetWidth() - HScrollBar->GetLeft() - (RPanel->GetVisible() ? VScrollBar->GetWidth() : 0), 0));
    // The range is what sticks out of the box plus the closing gap: pages ending at 1500 in a box
    // 600 high give 910. When all fits it is 0 and the bar is disabled.
    Integer HRange = MaxRight - W, VRange = MaxBottom - H;
    HRange = HRange < 0 ? 0 : HRange + 10;
    VRange = VRange < 0 ? 0 : VRange + 10;
    SetBarRange(HScrollBar, HRange);
    SetBarRange(VScrollBar, VRange);
    HScrollBar->SetEnabled(HRange > 0);
    VScrollBar->SetEnabled(VRange > 0);
    if (GetVisible() && ScrollBox1->CanFocus()) ScrollBox1->SetFocus();
    // A new zoom moves every page, so the view is brought back to the top of the current one.
    ShowCurrentPage();
}

void TfrPreviewForm::ShowCurrentPage() {
    if (!EMFPages || CurPage < 1 || CurPage > EMFPages->GetCount()) return;
    // Leaves the 10-pixel gap above the page in view, so page one gives position 0. The bar's
    // change handler does the scrolling.
    SetBarPosition(VScrollBar, EMFPages->GetPageInfo(CurPage - 1).R.Top - 10);
}

void TfrPreviewForm::UpdatePageLabel() {
    if (!HasPages()) {
        Label1->SetCaption("");
        return;
    }
    // Called at each refresh of the label, even if the page number is the same as before.
    if (OnPageChanged) OnPageChanged();
    Label1->SetCaption(LoadReportString(PageText) + " " + IntToStr(CurPage) + "/" +
                       IntToStr(EMFPages->GetCount()));
}

void TfrPreviewForm::VScrollBarChange() {
    if (!HasPages()) return;
    const Integer Pos = VScrollBar->GetPosition();
    // A bar going from 100 to 130 gives -30, so the picture moves up by 30. ScrollWindow shifts
    // the pixels and leaves only the uncovered strip to be painted.
    const Integer Delta = LastVPos - Pos;
    LastVPos = Pos;
    OfsY = -Pos;
    if (PBox->HandleAllocated()) {
        const TRect Client = PBox->GetClientRect();
        ScrollWindow(PBox->GetHandle(), 0, Delta, &Client, &Client);
    }
    for (Integer I = 0; I < EMFPages->GetCount(); ++I) {
        const TRect& R = EMFPages->GetPageInfo(I).R;
        if (R.Top < 11 + Pos && 11 + Pos < R.Bottom) {
            CurPage = I + 1;
            UpdatePageLabel();
            break;
        }
    }
}

void TfrPreviewForm::HScrollBarChange() {
    if (!HasPages()) return;
    const Integer Pos = HScrollBar->GetPosition();
    const Integer Delta = LastHPos - Pos;
    LastHPos = Pos;
    // Sideways scrolling never changes the current page, so unlike the vertical handler this one
    // does no search.
    OfsX = -Pos;
    if (PBox->HandleAllocated()) {
        const TRect Client = PBox->GetClientRect();
        ScrollWindow(PBox->GetHandle(), Delta, 0, &Client, &Client);
    }
}

void TfrPreviewForm::PgUpClick() {
    if (!HasPages()) return;
    if (CurPage > 1) --CurPage;
    UpdatePageLabel();
    ShowCurrentPage();
}

void TfrPreviewForm::PgDownClick() {
    if (!HasPages()) return;
    if (CurPage < EMFPages->GetCount()) ++CurPage;
    // Near the end the bar stops at its maximum and may not move at all, so the label cannot be
    // left to the bar's handler.
    UpdatePageLabel();
    ShowCurrentPage();
}

// A key that was used is set to 0 at the end, which stops it from going on to the focused control.
// The early returns leave it unchanged, so those keys keep their usual effect.
void TfrPreviewForm::FormKeyDown(Word& Key, TShiftState Shift) {
    const bool Ctrl = Shift.Contains(ssCtrl);
    // Help is there with pages or without, as in the designer: F1 the
    // contents, Shift+F1 the help tool where its button is shown.
    if (Key == VK_F1 && !Ctrl) {
        if (Shift.Contains(ssShift) && HelpBtn->GetShowing())
            HelpBtnClick();
        else
            HelpContents();
        Key = 0;
        return;
    }
    if (!HasPages()) return;
    auto MoveV = [this](Integer D) { SetBarPosition(VScrollBar, VScrollBar->GetPosition() + D); };
    auto MoveH = [this](Integer D) { SetBarPosition(HScrollBar, HScrollBar->GetPosition() + D); };
    switch (Key) {
    case VK_UP:
        MoveV(-SmallChange);
        break;
    case VK_DOWN:
        MoveV(SmallChange);
        break;
    case VK_LEFT:
        MoveH(-SmallChange);
        break;
    case VK_RIGHT:
        MoveH(SmallChange);
        break;
    case VK_PRIOR:
        if (Ctrl)
            PgUpClick();
        else
            MoveV(-LargeChange);
        break;
    case VK_NEXT:
        if (Ctrl)
            PgDownClick();
        else
            MoveV(LargeChange);
        break;
    case VK_SPACE:
        ZoomBtnClick();
        break;
    case VK_ESCAPE:
        ExitBtnClick();
        break;
    case VK_HOME:
        if (!Ctrl) return;
        VScrollBar->SetPosition(0);
        break;
    case VK_END:
        if (!Ctrl) return;
        // Set directly, since a short last page may never reach the line by which the scroll
        // handler picks the current page.
        CurPage = EMFPages->GetCount();
        UpdatePageLabel();
        ShowCurrentPage();
        break;
    case VK_F3:
        if (Ctrl) return;
        if (!FindStr.empty()) {
            // Comes before FindNext so that the repeated search goes on from the page in view.
            ContinueSearchOnCurrentPage();
            FindNext();
        }
        break;
    default:
        // What follows are Ctrl shortcuts; the key codes of letters equal their capital
        // characters.
        if (!Ctrl) return;
        switch (Key) {
        case 'O':
            LoadBtnClick();
            break;
        case 'S':
            SaveBtnClick();
            break;
        case 'P':
            // The key does not pass through the button, so its disabled state, set when there is
            // no printer, is tested here.
            if (PrintBtn->GetEnabled()) PrintBtnClick();
            break;
        case 'F':
            FindBtnClick();
            break;
        case 'E':
            if (N5->GetVisible()) EditBtnClick();
            break;
        default:
            return;
        }
    }
    Key = 0;
}

void TfrPreviewForm::MouseWheelUp() {
    // One notch is 10 pixels in the window, and 30 once Connect has raised WheelFactor to 3 for a
    // panel on a form.
    SetBarPosition(VScrollBar, VScrollBar->GetPosition() - SmallChange * WheelFactor);
}

void TfrPreviewForm::MouseWheelDown() {
    SetBarPosition(VScrollBar, VScrollBar->GetPosition() + SmallChange * WheelFactor);
}

bool TfrPreviewForm::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    // An assigned handler takes precedence through the inherited method; otherwise the window
    // scrolls and reports the notch as used, so it is not passed on.
    if (OnMouseWheelDown) return TForm::DoMouseWheelDown(Shift, MousePos);
    MouseWheelDown();
    return true;
}

bool TfrPreviewForm::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (OnMouseWheelUp) return TForm::DoMouseWheelUp(Shift, MousePos);
    MouseWheelUp();
    return true;
}

void TfrPreviewForm::ZoomBtnClick() {
    // The right-click menu is used here for zooming only, so its editing entries are hidden first.
    for (TMenuItem* Item : {N4, N5, N6, N7})
        Item->SetVisible(false);
    const TPoint At = ZoomBtn->ClientToScreen(TPoint{0, ZoomBtn->GetHeight()});
    ProcMenu->Popup(At.X, At.Y);
}

void TfrPreviewForm::N3Click(TMenuItem* Item) {
    if (!HasPages()) return;
    OfsX = 0;
    switch (Item->GetTag()) {
    case 1:
        ZoomMode = pzPageWidth;
        break;
    case 2:
        ZoomMode = pzOnePage;
        break;
    case 3:
        ZoomMode = pzTwoPages;
        break;
    default:
        ZoomMode = pzDefault;
        // The tag is a percentage, so 75 gives 0.75. The mode must be pzDefault for this to last,
        // as in any other mode FormResize works out its own zoom.
        Zoom = Item->GetTag() / 100.0;
    }
    Item->SetChecked(true);
    HScrollBar->SetPosition(0);
    FormResize();
    // After FormResize, so that for the fitted modes the zoom remembered is the one just computed.
    RememberZoom();
    PBox->Invalidate();
}

void TfrPreviewForm::ExitBtnClick() {
    if (!Report) return;
    // A modal window is closed by its result, which ends the ShowModal loop; any other goes
    // through Close and DoClose.
    if (GetFormState().Contains(fsModal))
        SetModalResult(mrOk);
    else
        Close();
}

void TfrPreviewForm::DoShow() {
    Localize();
    // An MDI child takes its place from the main window; its position is neither restored here nor
    // saved in DoClose.
    if (GetFormStyle() == fsMDIChild)
        SetWindowState(wsNormal);
    else
        RestoreFormPosition(this);
    TForm::DoShow();
}

void TfrPreviewForm::DoClose(TCloseAction& Action) {
    if (GetFormStyle() != fsMDIChild) SaveFormPosition(this);
    TForm::DoClose(Action);
    // A window the report opened frees itself; a panel's stays.
    if (!dynamic_cast<TfrPreview*>(PreviewPanel->GetParent())) Action = caFree;
}

void TfrPreviewForm::Resize() {
    TForm::Resize();
    FormResize();
}

void TfrPreviewForm::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case CM_DIALOGKEY:
        // Tab and the arrows never move the focus out of the page area.
        return;

    case WM_ACTIVATE:
        TForm::WndProc(Message);
        // A low word other than 0 means the window is becoming active: it then uses its own help
        // file, and on leaving gives back the one ShowReport saved.
        if (Application) Application->SetHelpFile(LOWORD(Message.WParam) ? "DEvuvi.hlp" : SavedHelpFile);
        if (LOWORD(Message.WParam) && ScrollBox1->CanFocus()) ScrollBox1->SetFocus();
        return;
    case WM_LBUTTONDOWN:
        // In help mode the click only picks a control: the mode ends, the control's tag is shown
        // as a help context, and the message is dropped so that the control is not pressed.
        if (HelpMode) {
            HelpMode = false;
            ReleaseCapture();
            HelpBtn->SetDown(false);
            if (Screen) Screen->SetCursor(crDefault);
            // Read as signed values, since with the mouse captured a click may lie left of or
            // above the window.
            const TPoint At{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
            TControl* C = FindControlAtPoint(this, At);
            // A click on the help button itself just ends the mode.
            if (C && C != HelpBtn) HelpCommand(HELP_CONTEXTPOPUP, C->GetTag());
            return;
        }
        break;
    }
    TForm::WndProc(Message);
}

// ---------------------------------------------------------------- report

void TfrReport::ShowPreparedReport() {
    Activate();
    DocMode = 1;
    CurBand = nullptr;
    // Also the case while a preview still holds the pages, as AttachReport leaves the report an
    // empty list.
    if (EMFPages->GetCount() == 0) return;
    AnsiString Caption = LoadReportString(PreviewCaption);
    if (!Title.empty()) Caption += " - " + Title;
    if (IsDesigning() || !FPreview) {
        // Outside the designer the report owns the window, so a window still open goes away with
        // the report whose pages it shows.
        auto* Window = new TfrPreviewForm(IsDesigning() ? nullptr : this);
        if (MDIPreview) {
            Window->SetFormStyle(fsMDIChild);
            Window->SetWindowState(wsNormal);
        }
        Window->SetCaption(Caption);
        Window->ShowReport(this);
        // Lets a window that is not modal paint itself before the caller goes on.
        if (Application) Application->ProcessMessages();
    } else {
        FPreview->Connect(this);
    }
}

// ---------------------------------------------------------------- panel

TfrPreview::TfrPreview(TComponent* AOwner) : TPanel(AOwner) {
    SetBevelInner(bvNone);
    SetBevelOuter(bvLowered);
    // Serves as a store of parts and state: Connect moves its page panel here. It has no owner, so
    // the destructor of this panel must free it.
    FWindow = new TfrPreviewForm(nullptr);
    FWindow->OnPageChanged = [this] { NotifyPageChanged(); };
    FWindow->Localize();
    SetScrollBars(ssBoth);
}

TfrPreview::~TfrPreview() {
    // The window's panels may live here: they go back before it is freed.
    if (FWindow->PreviewPanel->GetParent() == this) FWindow->PreviewPanel->SetParent(FWindow);
    if (FWindow->ToolPanel->GetParent() == this) FWindow->ToolPanel->SetParent(FWindow);
    delete FWindow;
    FWindow = nullptr;
}

void TfrPreview::Published(TPublisher& P) {
    P.Prop("ScrollBars", &TfrPreview::GetScrollBars, &TfrPreview::SetScrollBars);
    P.Prop("ShowToolbar", &TfrPreview::GetShowToolbar, &TfrPreview::SetShowToolbar).Default(false);
    P.Prop("OnPageChanged", &TfrPreview::OnPageChanged, &TfrPreview::OnPageChanged);
}

void TfrPreview::Notification(TComponent* AComponent, TOperation Operation) {
    TPanel::Notification(AComponent, Operation);
    // The connected report is being destroyed. Its pages refer back to it, so they go at once, and
    // the reset leaves an empty box.
    if (Operation != opRemove || !FWindow || AComponent != FWindow->Report) return;
    delete FWindow->EMFPages;
    FWindow->EMFPages = nullptr;
    FWindow->Report = nullptr;
    FWindow->ResetView(true);
}

void TfrPreview::Connect(TfrReport* Report) {
    TfrPreviewForm* W = FWindow;
    // The pages are the report's: the panel hears when it goes.
    Report->FreeNotification(this);
    W->PreviewPanel->SetParent(this);
    // Has to come before ApplyReportSettings, which hides Help and Exit according to where the
    // tool bar sits.
    if (FShowToolbar) W->ToolPanel->SetParent(this);
    W->PreviewPanel->SetVisible(true);
    W->AttachReport(Report);
    W->ApplyReportSettings();
    W->ResetView(true);
    if (GetPopupMenu()) W->SetPopupMenu(GetPopupMenu());
    if (TCustomForm* Host = GetParentFormOf()) {
        // Takes the place of the host form's own wheel handlers, so that turns which reach the
        // form scroll the pages too.
        Host->OnMouseWheelUp = [W](TObject*, TShiftState, TPoint, bool& Handled) {
            W->MouseWheelUp();
            Handled = true;
        };
        Host->OnMouseWheelDown = [W](TObject*, TShiftState, TPoint, bool& Handled) {
            W->MouseWheelDown();
            Handled = true;
        };
        W->WheelFactor = 3;
    }
}

void TfrPreview::Disconnect() {
    // Gives the pages back to the report, after which the panel has none to show.
    FWindow->DetachPages();
}

Integer TfrPreview::CurrentPage() const {
    return FWindow->CurPage;
}

void TfrPreview::SetCurrentPage(Integer N) {
    // Numbers out of range are ignored, so Next on the last page and Prev on the first do nothing.
    if (N < 1 || N > GetPageCount()) return;
    FWindow->CurPage = N;
    FWindow->ShowCurrentPage();
}

Integer TfrPreview::GetPageCount() const {
    return FWindow->GetPageCount();
}

Double TfrPreview::GetZoom() const {
    // Callers see percentages where the window keeps a factor: 0.75 is 75 here, and SetZoom
    // divides by 100 again.
    return FWindow->Zoom * 100;
}

void TfrPreview::SetZoom(Double Percent) {
    FWindow->Zoom = Percent / 100;
    // In a fitted mode FormResize would at once replace the zoom just set.
    FWindow->ZoomMode = pzDefault;
    frRememberedZoom = FWindow->Zoom;
    frRememberedZoomMode = pzDefault;
    FWindow->FormResize();
    FWindow->PBox->Invalidate();
}

void TfrPreview::OnePage() {
    // Only the mode is remembered, as the zoom follows from the size of the box at each layout.
    FWindow->ZoomMode = frRememberedZoomMode = pzOnePage;
    FWindow->FormResize();
    FWindow->PBox->Invalidate();
}

void TfrPreview::PageWidth() {
    FWindow->ZoomMode = frRememberedZoomMode = pzPageWidth;
    FWindow->FormResize();
    FWindow->PBox->Invalidate();
}

void TfrPreview::First() {
    SetCurrentPage(1);
}
void TfrPreview::Next() {
    SetCurrentPage(CurrentPage() + 1);
}
void TfrPreview::Prev() {
    SetCurrentPage(CurrentPage() - 1);
}
void TfrPreview::Last() {
    SetCurrentPage(GetPageCount());
}
void TfrPreview::SaveToFile() {
    FWindow->SaveBtnClick();
}
void TfrPreview::LoadFromFile() {
    FWindow->LoadBtnClick();
}
void TfrPreview::Print() {
    FWindow->PrintBtnClick();
}
void TfrPreview::PageSetup() {
    FWindow->PageSetupBtnClick();
}
void TfrPreview::Edit() {
    FWindow->EditBtnClick();
}
void TfrPreview::Find() {
    FWindow->FindBtnClick();
}

void TfrPreview::ShowHelp() {
    FWindow->HelpContents();
}

void TfrPreview::SetScrollBars(TScrollStyle Value) {
    FScrollBars = Value;
    FWindow->RPanel->SetVisible(Value == ssBoth || Value == ssVertical);
    // This strip also holds the page number and the hint text, so they disappear together with the
    // horizontal bar.
    FWindow->BPanel->SetVisible(Value == ssBoth || Value == ssHorizontal);
}

void TfrPreview::SetShowToolbar(bool Value) {
    FShowToolbar = Value;
    // The tool bar always has one of two parents, and hiding it here means putting it back on the
    // window, which the panel itself never shows.
    FWindow->ToolPanel->SetParent(Value ? static_cast<TWinControl*>(this) : FWindow);
}

void TfrPreview::NotifyPageChanged() {
    if (OnPageChanged) OnPageChanged(this, FWindow->CurPage);
}

void TfrPreview::Resize() {
    TPanel::Resize();
    FWindow->FormResize();
}
