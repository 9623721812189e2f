// The designer window's owner-drawn menus and its help.
#include "report/designer/frDesign.h"

#include "report/engine/ReportUtils.h"
#include "report/engine/frDock.h"
#include "report/engine/frLocale.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frTBButton.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/HelpEntry.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <functional>

namespace {

// Drawing relies on these sizes: a 16-pixel glyph in a 19-pixel item gets (19 - 16) / 2 = 1 pixel
// above it, and the 2-pixel separator line has 4 pixels on either side within its 10.
constexpr Integer ItemHeight = 19, SeparatorHeight = 10, GlyphBox = 16;
constexpr Integer ObjectsHelp = 430, ControlsHelp = 400;

bool IsSeparator(TMenuItem* Item) {
    return Item->GetCaption() == "-";
}

// The name a parent menu's widest item is kept under.
AnsiString ParentKey(TMenuItem* Item) {
    // Siblings share a key, so their shortcuts line up in one column. Items at the top of a popup
    // hang under the menu's root item; when that has no name, the menu's own name serves.
    // Measuring and drawing must both get their key here.
    TMenuItem* P = Item->GetParent();
    if (P && !P->GetName().empty()) return P->GetName();
    if (TMenu* M = Item->GetParentMenu()) return M->GetName();
    return "menu";
}

// Null and empty bitmaps draw nothing. The transparent flag stays set on the caller's bitmap
// afterwards.
void DrawTransparent(TCanvas* C, Integer X, Integer Y, TBitmap* Bmp) {
    if (!Bmp || Bmp->GetEmpty()) return;
    Bmp->SetTransparent(true);
    C->Draw(X, Y, Bmp);
}

} // namespace

// Ties each menu item to a button for its glyph and to the measuring and drawing handlers. Items
// added after this call get neither, so the menus and the extra tools must be complete first.
void TfrDesignerForm::OwnerDrawMenus() {
    // One button may serve several items, as PgB1 does for N29 and N41, but each item is listed
    // once, since the search stops at its first match.
    const std::pair<TfrSpeedButton*, TMenuItem*> Bound[] = {
        {FileBtn1, N23}, {FileBtn2, N19}, {FileBtn3, N20}, {FileBtn4, N39}, {UndoB, N46}, {RedoB, N48},
        {CutB, N11},     {CopyB, N12},    {PstB, N13},     {SelAllB, N28},  {PgB1, N29},  {PgB2, N30},
        {ZB1, N32},      {ZB2, N33},      {HelpBtn, N35},  {PgB4, N15},     {PgB1, N41},  {PgB2, N43},
        {PgB3, N44},     {PgB4, N45},     {CutB, N2},      {CopyB, N1},     {PstB, N3},   {SelAllB, N16}};
    auto ButtonOf = [&](TMenuItem* Item) -> TfrSpeedButton* {
        for (auto [Btn, It] : Bound)
            if (It == Item) return Btn;
        // The extra tools' items show their buttons (the bar's first
        // control, its drag box, is no tool).
        for (Integer I = 0; I < MastMenu->GetCount(); ++I) {
            if (MastMenu->GetItem(I) != Item) continue;
            Integer Seen = 0;
            for (Integer J = 0; J < Panel6->GetControlCount(); ++J)
                if (auto* Btn = dynamic_cast<TfrTBButton*>(Panel6->GetControl(J)))
                    if (Seen++ == I) return Btn;
        }
        return nullptr;
    };
    // A std::function, because the lambda has to call itself for submenus. It binds the children
    // and not the item passed in, so FileMenu and the other top entries get no handlers here.
    std::function<void(TMenuItem*)> Bind = [&](TMenuItem* Item) {
        for (Integer I = 0; I < Item->GetCount(); ++I) {
            TMenuItem* Child = Item->GetItem(I);
            MenuGlyphs.push_back(std::make_unique<TfrMenuItemInfo>(Child, ButtonOf(Child)));
            // Captures the form and the item by value: the handlers run long after Child and the
            // local lambdas have gone out of scope.
            Child->OnMeasureItem = [this, Child](TObject*, TCanvas* C, Integer& W, Integer& H) {
                MeasureMenuItem(Child, C, W, H);
            };
            Child->OnDrawItem = [this, Child](TObject*, TCanvas* C, TRect R, bool Selected) {
                DrawMenuItem(Child, C, R, Selected);
            };
            Bind(Child);
        }
    };
    for (TMenuItem* Top : {FileMenu, EditMenu, ToolMenu, HelpMenu})
        Bind(Top);
    Bind(Popup1->GetItems());
    Bind(Popup2->GetItems());
    for (TMenu* M : std::initializer_list<TMenu*>{MainMenu1, Popup1, Popup2})
        M->SetOwnerDraw(true);
}

// Widths accumulate from item to item: the stored one per parent places the shortcut column, while
// WidestItem and WidestShortCut span all menus measured so far and only grow here.
void TfrDesignerForm::MeasureMenuItem(TMenuItem* Item, TCanvas* Canvas, Integer& Width, Integer& Height) {
    if (IsSeparator(Item)) {
        Height = SeparatorHeight;
        return;
    }
    const AnsiString Key = ParentKey(Item);
    // Captions start 21 pixels in, so 31 leaves 10 behind the text. A caption 100 wide stores 131
    // and ends at 121; its shortcut is then drawn at 131 + 6 = 137.
    const Integer TextWidth = Canvas->TextWidth(StripHotkey(Item->GetCaption())) + 31;
    const AnsiString Stored = MenuWidths->GetValue(Key);
    const Integer Widest = std::max(TextWidth, Stored.empty() ? 0 : StrToIntDef(Stored, 0));
    MenuWidths->SetValue(Key, IntToStr(Widest));
    WidestItem = std::max(WidestItem, Widest);
    if (Item->GetShortCut() != scNone)
        WidestShortCut = std::max(WidestShortCut, Canvas->TextWidth(ShortCutToText(Item->GetShortCut())) + 15);
    // A "98" system gives an item the widest caption's width alone.
    Width = GetWindowsVersionName() == "98" ? WidestItem : WidestItem + WidestShortCut;
    Height = ItemHeight;
}

// Paints in layers: background, then mark or glyph, then text, each over the one before.
void TfrDesignerForm::DrawMenuItem(TMenuItem* Item, TCanvas* Canvas, const TRect& Rect, bool Selected) {
    TCanvas* C = Canvas;
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(Selected ? clHighlight : clMenu);
    C->FillRect(Rect);
    if (IsSeparator(Item)) {
        TRect Line{Rect.Left, Rect.Top + 4, Rect.Right, Rect.Top + 6};
        DrawEdge(C->GetHandle(), &Line, EDGE_ETCHED, BF_TOP);
        return;
    }
    const Integer GlyphTop = Rect.Top + (Rect.Bottom - Rect.Top - GlyphBox) / 2;
    const Integer GlyphLeft = Rect.Left + 1;
    // A checked item shows its mark in place of the button's glyph, as both use the same box.
    if (Item->GetChecked()) {
        TBitmap Mark;
        if (HBITMAP H = GetReportLocale()->LoadBitmap(Item->GetRadioItem() ? "FR_RADIO" : "FR_CHECK")) {
            // A VCL bitmap owns the handle given to it, so the loaded mark is freed with Mark
            // after each drawing.
            Mark.SetHandle(H);
            DrawTransparent(C, GlyphLeft, GlyphTop, &Mark);
        }
    } else {
        for (const auto& Info : MenuGlyphs) {
            if (Info->MenuItem != Item || !Info->Button) continue;
            Info->Button->GetButtonGlyph()->DrawButtonGlyph(
                C, TPoint{GlyphLeft, GlyphTop}, Item->GetEnabled() ? bsUp : bsDisabled, true);
            break;
        }
    }
    const AnsiString Caption = StripHotkey(Item->GetCaption());
    const Integer TextX = GlyphLeft + GlyphBox + 4, TextY = Rect.Top + 2;
    // Keeps TextOut from filling a box behind the letters, which would wipe out the first pass of
    // the disabled look.
    C->GetBrush()->SetStyle(bsClear);
    auto Text = [&](Integer Dx, TColor Color) {
        C->GetFont()->SetColor(Color);
        C->TextOut(TextX + Dx, TextY + Dx, Caption);
        if (Item->GetShortCut() != scNone) {
            const AnsiString Key = ParentKey(Item);
            // Falls back on WidestItem when no width is stored for the parent.
            const Integer At = StrToIntDef(MenuWidths->GetValue(Key), WidestItem) + 6;
            C->TextOut(Rect.Left + At + Dx, TextY + Dx, ShortCutToText(Item->GetShortCut()));
        }
    };
    // The light copy goes one pixel right and down first, and the dark one over it gives the
    // engraved look. The reverse order would put the highlight on top.
    if (!Item->GetEnabled() && !Selected) {
        Text(1, clBtnHighlight);
        Text(0, clBtnShadow);
    } else {
        Text(0, Selected ? clHighlightText : clMenuText);
    }
    C->GetBrush()->SetStyle(bsSolid);
}

// ------------------------------------------------------------ help

void TfrDesignerForm::HelpContents() {
    HelpCommand(HELP_FINDER, 0);
}

// Arms the tool for one click. With the capture set, the next mouse press comes to this window's
// WndProc even over a child control.
void TfrDesignerForm::HelpTool() {
    HelpBtn->SetDown(true);
    HelpToolArmed = true;
    if (Screen) Screen->SetCursor(crHelp);
    if (HandleAllocated()) SetCapture(GetHandle());
}

// Disarms before looking at Control, so a click on nothing or on HelpBtn itself still ends the
// tool, just without help.
void TfrDesignerForm::HelpToolClick(TControl* Control) {
    HelpToolArmed = false;
    if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
    HelpBtn->SetDown(false);
    if (Screen) Screen->SetCursor(crDefault);
    if (!Control || Control == HelpBtn) return;
    Integer Tag = Control->GetTag();
    Integer Context = ControlsHelp + Tag;
    // Tags above 5 on Panel4 share one topic: tag 7 gives 430 + 5 = 435, while on another parent
    // it gives 407.
    if (Control->GetParent() == Panel4) Context = ObjectsHelp + std::min<Integer>(Tag, 5);
    HelpCommand(HELP_CONTEXTPOPUP, Context);
}

void TfrDesignerForm::WndProc(TMessage& Message) {
    if (HelpToolArmed && (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_RBUTTONDOWN)) {
        // The signed macros matter: under capture, a click left of or above the window has
        // negative coordinates.
        const TPoint At{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        HelpToolClick(FindControlAtPoint(this, At));
        // Returning without the inherited handler swallows the click, so the control is explained
        // and not operated.
        return;
    }
    if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_F1) {
        const TShiftState Shift = KeyDataToShiftState(Message.LParam);
        if (Shift.Contains(ssShift))
            HelpTool();
        else
            HelpContents();
        return;
    }
    TfrReportDesigner::WndProc(Message);
}
