/*
 * Fills a combo box with the installed font families, keeps up to five recently picked ones on top
 * and shows the highlighted face in a popup beside the open list. PopulateList builds the list
 * from GDI and the registry; CloseUp moves a pick to the top and WriteRecent stores the result.
 * They share FRecentCount, the index of the last recent entry: -1 means none, 4 means five. Recent
 * entries are extra copies, so a family can appear twice and IndexOf finds the recent one first.
 * FUpdating keeps Click quiet while code changes the selection.
 */
#include "report/engine/frFontComboBox.h"

#include "platform/rtl/Registry.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrlsMessages.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cstring>

const char* const frDefaultMRURegKey = "\\Software\\RariDudore\\MRUFont";

namespace {

constexpr int RecentMax = 5;
constexpr int MarkWidth = 15;

// The GDI font type flags travel in a list item's object slot as a plain number cast to a pointer,
// so the slot must never be dereferenced, only read back through ObjectType.
TObject* TypeObject(DWORD FontType) {
    return reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(FontType));
}

DWORD ObjectType(TObject* O) {
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(O));
}

int AddFamily(const LOGFONTA* Font, const TEXTMETRICA*, DWORD FontType, LPARAM Param) {
    auto* List = reinterpret_cast<TStringList*>(Param);
    const AnsiString Name(Font->lfFaceName, strnlen(Font->lfFaceName, 32));
    // With DEFAULT_CHARSET GDI can report a family once per character set, so a name already
    // listed is skipped.
    if (!Name.empty() && List->IndexOf(Name) < 0) List->AddObject(Name, TypeObject(FontType));
    return 1;
}

} // namespace

TBitmap* frCreateTrueTypeMark() {
    // Two overlapping letters T, dark grey behind and black in front, on a
    // white transparent ground (the bottom-left pixel).
    auto* B = new TBitmap(MarkWidth, 12);
    TCanvas* C = B->GetCanvas();
    C->GetBrush()->SetColor(clWhite);
    C->FillRect(TRect{0, 0, MarkWidth, 12});
    auto T = [C](int X, int Y, TColor Color) {
        C->GetBrush()->SetColor(Color);
        C->FillRect(TRect{X, Y, X + 7, Y + 2});
        C->FillRect(TRect{X + 2, Y, X + 5, Y + 8});
    };
    T(1, 1, clGray);
    T(6, 3, clBlack);
    return B;
}

// ------------------------------------------------------------------ preview
TfrFontPreview::TfrFontPreview(TfrFontComboBox* Combo) : TWinControl(Combo), FPanel(new TPanel(this)) {
    SetBounds(0, 0, 200, 50);
    SetVisible(false);
    FPanel->SetParent(this);
    FPanel->SetAlign(alClient);
    FPanel->SetColor(clWindow);
    FPanel->SetBorderStyle(bsSingle);
    FPanel->SetBevelOuter(bvNone);
    FPanel->SetBevelInner(bvNone);
    FPanel->GetFont()->SetColor(clWindowText);
    FPanel->GetFont()->SetSize(18);
}

void TfrFontPreview::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    // Replacing the style outright drops the child style, so the window can reach beyond the form
    // that holds the combo.
    Params.Style = WS_POPUP | WS_CLIPCHILDREN;
    Params.ExStyle = WS_EX_TOOLWINDOW;
    Params.WndParent = nullptr;
    Params.WindowClass.style |= CS_SAVEBITS;
}

// ------------------------------------------------------------------ font combo
TfrFontComboBox::TfrFontComboBox(TComponent* AOwner)
    : TfrCustomComboBox(AOwner), FMRURegKey(frDefaultMRURegKey) {
    FTrueTypeMark = frCreateTrueTypeMark();
    if (!IsDesigning()) FPreview = new TfrFontPreview(this);
    SetDropDownCount(12);
    SetWidth(150);
    FEditOffset = 16;
    FReadOnly = true;
    SetItemHeight(FontItemHeight());
}

TfrFontComboBox::~TfrFontComboBox() {
    delete FPreview;
    FPreview = nullptr;
    delete FTrueTypeMark;
}

void TfrFontComboBox::Published(TPublisher& P) {
    using T = TfrFontComboBox;
    P.Prop("ShowMRU", &T::GetShowMRU, &T::SetShowMRU).Default(true);
    P.Prop("MRURegKey", &T::GetMRURegKey, &T::SetMRURegKey);
    P.Prop("DropDownCount", &TCustomComboBox::GetDropDownCount, &TCustomComboBox::SetDropDownCount)
        .Default(8);
}

void TfrFontComboBox::SetMRURegKey(const AnsiString& Value) {
    FMRURegKey = Value.empty() ? AnsiString(frDefaultMRURegKey) : Value;
}

// Keeps a row taller than the mark: with its 12 pixels a base height of 12 becomes 13, while 13 or
// more stays as it is.
Integer TfrFontComboBox::FontItemHeight() {
    const Integer H = TfrCustomComboBox::FontItemHeight();
    if (FTrueTypeMark == nullptr || FTrueTypeMark->GetHeight() < H) return H;
    return FTrueTypeMark->GetHeight() + 1;
}

void TfrFontComboBox::PopulateList() {
    TStringList Fonts;
    Fonts.SetSorted(true);
    LOGFONTA LF{};
    LF.lfCharSet = DEFAULT_CHARSET;
    const HDC DC = GetDC(nullptr);
    EnumFontFamiliesExA(DC, &LF, &AddFamily, reinterpret_cast<LPARAM>(&Fonts), 0);
    ReleaseDC(nullptr, DC);
    // The printer's fonts are the screen's here: nothing more to add.
    Fonts.SetSorted(false);
    TStrings* Items = GetItems();
    Items->Assign(&Fonts);
    FRecentCount = -1;
    if (!FShowMRU) return;
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    if (!Reg.OpenKey(FMRURegKey, true)) return;
    // Slots are read from 4 down to 0 and each is inserted at the top, so Font0 ends up first.
    // With only slots 0 and 2 usable the list starts with those two and FRecentCount ends at 1.
    for (int I = RecentMax - 1; I >= 0; --I) {
        const AnsiString Name = "Font" + std::to_string(I), Type = "FontType" + std::to_string(I);
        AnsiString Face;
        Integer FontType = 0;
        try {
            Face = Reg.ValueExists(Name) ? Reg.ReadString(Name) : AnsiString();
            FontType = Reg.ValueExists(Type) ? Reg.ReadInteger(Type) : 0;
        } catch (const Exception&) {
            // A value of the wrong type counts as no font.
            Face.clear();
        }
        if (!Face.empty() && Items->IndexOf(Face) >= 0) {
            Items->InsertObject(0, Face, TypeObject(static_cast<DWORD>(FontType)));
            ++FRecentCount;
        } else {
            // A slot that is blank, unreadable or names a font not in the list is blanked in the
            // registry as well.
            Reg.WriteString(Name, "");
            Reg.WriteInteger(Type, 0);
        }
    }
}

void TfrFontComboBox::Reset() {
    if (IsDesigning()) return;
    FUpdating = true;
    // The text is saved before the items are replaced, then looked up again; if its font has gone,
    // the first item is selected, or none in an empty list.
    const AnsiString Text = GetComboText();
    PopulateList();
    const Integer I = GetItems()->IndexOf(Text);
    if (I < 0)
        SetItemIndex(GetItems()->GetCount() > 0 ? 0 : -1);
    else
        SetItemIndex(I);
    FUpdating = false;
}

void TfrFontComboBox::Loaded() {
    TfrCustomComboBox::Loaded();
    // Waits for the streamed properties, so that ShowMRU and MRURegKey are in force when the list
    // is built.
    if (!IsDesigning()) Reset();
}

void TfrFontComboBox::WndProc(TMessage& Message) {
    TfrCustomComboBox::WndProc(Message);
    if (Message.Msg == WM_FONTCHANGE) Reset();
}

void TfrFontComboBox::Click() {
    if (FUpdating || GetComponentState().Contains(csReading)) return;
    TfrCustomComboBox::Click();
}

void TfrFontComboBox::WriteRecent() {
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    if (!Reg.OpenKey(FMRURegKey, true)) return;
    TStrings* Items = GetItems();
    for (int I = 0; I < RecentMax; ++I) {
        // Slots past the recent block are written blank so that older entries do not linger: with
        // FRecentCount 1, Font0 and Font1 are stored and Font2 to Font4 cleared.
        const bool Used = I <= FRecentCount && I < Items->GetCount();
        Reg.WriteString("Font" + std::to_string(I), Used ? Items->Get(I) : AnsiString());
        Reg.WriteInteger("FontType" + std::to_string(I),
                         Used ? static_cast<Integer>(ObjectType(Items->GetObject(I))) : 0);
    }
}

void TfrFontComboBox::CloseUp() {
    if (FPreview != nullptr) FPreview->SetVisible(false);
    TfrCustomComboBox::CloseUp();
    const Integer Sel = GetItemIndex();
    // Index 0 is already at the top and -1 is no choice, so neither changes the order.
    if (Sel <= 0 || !FShowMRU) return;
    TStrings* Items = GetItems();
    const AnsiString Name = Items->Get(Sel);
    TObject* Type = Items->GetObject(Sel);
    // The first match is the recent copy if there is one, even when the pick was made further down
    // in the full list.
    const Integer First = Items->IndexOf(Name);
    FUpdating = true;
    if (First > FRecentCount) {
        Items->InsertObject(0, Name, Type);
        // With FRecentCount at 4 the insert has pushed the oldest recent entry to index 5, where
        // it is deleted and the count stays; below that the block grows by one.
        if (FRecentCount > 3)
            Items->Delete(RecentMax);
        else
            ++FRecentCount;
    } else {
        // Already recent, so the copy only moves to the top and the block keeps its size. Name and
        // Type had to be fetched before this delete.
        Items->Delete(First);
        Items->InsertObject(0, Name, Type);
    }
    SetItemIndex(0);
    FUpdating = false;
    WriteRecent();
}

void TfrFontComboBox::DropDown() {
    // The message is posted, not sent, so the highlight moves to the top row only when the queue
    // is next served.
    if (GetItemIndex() < RecentMax && GetListHandle() != nullptr)
        PostMessageA(GetListHandle(), LB_SETCURSEL, 0, 0);
    TfrCustomComboBox::DropDown();
    if (FPreview == nullptr) return;
    const TPoint BR = ClientToScreen(TPoint{GetWidth(), GetHeight()});
    int X = BR.x, Y = BR.y;
    if (X + FPreview->GetWidth() > GetSystemMetrics(SM_CXSCREEN))
        X = ClientToScreen(TPoint{0, 0}).x - FPreview->GetWidth() - 1;
    // The list opening above decides from its place: it is placed after this
    // notification, so the same rule is applied here.
    const int ListBottom = BR.y + ListHeight() + 6;
    if (ListBottom > GetSystemMetrics(SM_CYSCREEN))
        Y = ClientToScreen(TPoint{0, 0}).y - FPreview->GetHeight();
    FPreview->SetBounds(X, Y, FPreview->GetWidth(), FPreview->GetHeight());
    FPreview->SetVisible(true);
}

void TfrFontComboBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
    TStrings* Items = GetItems();
    if (Index < 0 || Index >= Items->GetCount()) {
        TfrCustomComboBox::DrawItem(Index, Rect, State);
        return;
    }
    const AnsiString Name = Items->Get(Index);
    // A row is redrawn when the highlight reaches it, and that redraw carries its name and face to
    // the preview. Drawing the edit field leaves the preview alone.
    if (Index == GetList()->GetItemIndex() && FPreview != nullptr && !State.Contains(odComboBoxEdit)) {
        FPreview->GetPanel()->SetCaption(Name);
        FPreview->GetPanel()->GetFont()->SetName(Name);
    }
    TCanvas* C = State.Contains(odComboBoxEdit) ? GetCanvas() : GetList()->GetCanvas();
    const bool Selected = State.Contains(odSelected);
    C->GetBrush()->SetColor(Selected ? clHighlight : clWindow);
    C->FillRect(Rect);
    C->GetFont()->SetColor(Selected ? clHighlightText : clWindowText);
    int TextLeft = Rect.Left + MarkWidth + 2;
    if ((ObjectType(Items->GetObject(Index)) & TRUETYPE_FONTTYPE) != 0 && FTrueTypeMark != nullptr) {
        const int Y = Rect.Top + (Rect.Bottom - Rect.Top - FTrueTypeMark->GetHeight()) / 2;
        // BrushCopy fills the mark's transparent pixels with the current brush, so the row colour
        // must be set before this and the clear style only after it. A 12 pixel mark in an 18
        // pixel row starts 3 pixels down.
        C->BrushCopy(TRect{Rect.Left + 1, Y, Rect.Left + 1 + FTrueTypeMark->GetWidth(),
                           Y + FTrueTypeMark->GetHeight()},
                     FTrueTypeMark, TRect{0, 0, FTrueTypeMark->GetWidth(), FTrueTypeMark->GetHeight()},
                     FTrueTypeMark->GetTransparentColor());
        TextLeft = Rect.Left + FTrueTypeMark->GetWidth() + 2;
    }
    TRect T{TextLeft, Rect.Top, Rect.Right, Rect.Bottom};
    C->GetBrush()->SetStyle(bsClear);
    DrawTextA(C->GetHandle(), Name.c_str(), -1, &T, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (State.Contains(odComboBoxEdit)) return;
    C->GetPen()->SetColor(clBtnShadow);
    C->GetPen()->SetStyle(psSolid);
    // The last recent row draws a line near its bottom and the row after it one at its top, a
    // double rule between the recent fonts and the full list. With FRecentCount at -1 neither is
    // drawn.
    if (Index == FRecentCount) C->Polyline({TPoint{0, Rect.Bottom - 2}, TPoint{GetWidth(), Rect.Bottom - 2}});
    if (FRecentCount >= 0 && Index == FRecentCount + 1)
        C->Polyline({TPoint{0, Rect.Top}, TPoint{GetWidth(), Rect.Top}});
}

void TfrFontComboBox::PaintPicture(TCanvas* Canvas, const TRect& R) {
    TfrCustomComboBox::PaintPicture(Canvas, R);
    // The mark follows the shown text, not the item index; a text that is not in the list gets
    // none.
    const Integer I = GetItems()->IndexOf(GetComboText());
    if (I < 0 || FTrueTypeMark == nullptr) return;
    if ((ObjectType(GetItems()->GetObject(I)) & TRUETYPE_FONTTYPE) == 0) return;
    Canvas->GetBrush()->SetColor(clWindow);
    const int Y = R.Top + (R.Bottom - R.Top - FTrueTypeMark->GetHeight()) / 2;
    Canvas->BrushCopy(TRect{R.Left, Y, R.Left + FTrueTypeMark->GetWidth(), Y + FTrueTypeMark->GetHeight()},
                      FTrueTypeMark, TRect{0, 0, FTrueTypeMark->GetWidth(), FTrueTypeMark->GetHeight()},
                      FTrueTypeMark->GetTransparentColor());
}
