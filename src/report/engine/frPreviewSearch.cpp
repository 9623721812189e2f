// The preview's search: each prepared page is drawn into a metafile and the
// text of its text-output records is matched, one drawn run at a time.
//
// EMR_EXTTEXTOUTA/W record (little-endian offsets from the record start):
//   0 type | 4 size | 8 rclBounds (4 x int32) | 24 graphics mode | 28, 32
//   x and y scale | 36 reference point (2 x int32) | 44 nChars | 48
//   offString | 52 options | 56 rectangle | 72 offDx.
// The string holds nChars bytes (A) or UTF-16 units (W) at offString.
#include "report/engine/frPreview.h"

#include "report/engine/frLocale.h"
#include "report/engine/frPreparedPages.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Metafile.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Metafile.h"

#include <algorithm>
#include <cstring>

namespace {

// Collects a search text in a dialog, then finds it in the shown pages and marks the hit.
// FindBtnClick stores the text and the starting point and hands over to FindNext. The place to
// resume is the pair LastFoundPage, counted from zero, and LastFoundObject, the number of the
// first metafile record of that page still to be tried. FindNext moves both on, so a repeated call
// goes on behind the last hit and does not wrap round at the end. StrBounds keeps the hit in
// unzoomed page units, and FoundMarkRect turns it into window pixels.
constexpr Integer FindCaption = 53000, TextToFind = 53001, OptionsText = 53002, CaseText = 53003,
                  OriginText = 53004, FirstPageText = 53005, CurrentPageText = 53006, OkText = 55000,
                  CancelText = 55001;

// One row of the dialog's layout: the constructor picks the control class by Name, and Text is the
// number of a string resource, 0 for a control without one.
struct TSearchPlace {
    const char* Name;
    int X, Y, W, H;
    Integer Text;
};
// Client 262 x 158.
constexpr TSearchPlace SearchLayout[] = {
    {"Label1", 4, 8, 253, 13, TextToFind},    {"Edit1", 4, 24, 253, 21, 0},
    {"GroupBox1", 4, 52, 121, 69, OptionsText}, {"CB1", 12, 72, 109, 17, CaseText},
    {"GroupBox2", 132, 52, 125, 69, OriginText}, {"RB1", 140, 72, 113, 17, FirstPageText},
    {"RB2", 140, 94, 113, 17, CurrentPageText}, {"Button1", 100, 128, 75, 25, OkText},
    {"Button2", 182, 128, 75, 25, CancelText},
};

// Copied byte by byte because a field in a record need not be aligned for a direct read. The
// caller makes sure that At + 4 stays within the record.
std::int32_t Int32At(const std::uint8_t* P, std::size_t At) {
    std::int32_t V;
    std::memcpy(&V, P + At, 4);
    return V;
}

// The text of a text-output record, or false for a record too short for
// what it claims.
bool RecordText(DWORD Type, const std::uint8_t* Record, std::size_t Size, AnsiString& Text) {
    // 56 bytes reach past offString, so the two reads below stay inside the record, and so does
    // FindNext's later read of the bounds at 8 to 23.
    if (Size < 56) return false;
    const std::int64_t Count = Int32At(Record, 44), Offset = Int32At(Record, 48);
    const std::int64_t Unit = Type == EMR_EXTTEXTOUTW ? 2 : 1;
    // The sum is taken in 64 bits, so huge claimed counts cannot wrap round. In a wide record of
    // 100 bytes with its string at 76, 12 characters end at 100 and pass; 13 would end at 102 and
    // are refused.
    if (Count < 0 || Offset < 0 || Offset + Count * Unit > std::int64_t(Size)) return false;
    if (Unit == 1) {
        Text.assign(reinterpret_cast<const char*>(Record + Offset), size_t(Count));
    } else {
        WideString W(size_t(Count), 0);
        std::memcpy(W.data(), Record + Offset, size_t(Count) * 2);
        Text = WideToAnsi(W);
    }
    return true;
}

} // namespace

TfrPreviewSearchForm::TfrPreviewSearchForm(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(262);
    SetClientHeight(158);
    SetCaption(LoadReportString(FindCaption));
    for (const TSearchPlace& L : SearchLayout) {
        TControl* C = nullptr;
        const AnsiString Name = L.Name;
        if (Name == "Label1")
            C = Label1 = new TLabel(this);
        else if (Name == "Edit1")
            C = Edit1 = new TEdit(this);
        else if (Name.compare(0, 8, "GroupBox") == 0) {
            // A framed group: the frame and, over its top edge, the title.
            auto* Frame = new TBevel(this);
            // The frame starts 6 pixels down so that its top line runs behind the middle of the 13
            // pixel title: for GroupBox1 the title covers 52 to 65 and the frame 58 to 121.
            Frame->SetShape(bsFrame);
            Frame->SetParent(this);
            Frame->SetBounds(L.X, L.Y + 6, L.W, L.H - 6);
            auto* Title = new TLabel(this);
            // An opaque title paints its own background and so breaks the frame's line behind the
            // words.
            Title->SetTransparent(false);
            C = Title;
        }
        else if (Name == "CB1")
            C = CB1 = new TCheckBox(this);
        else if (Name == "RB1")
            C = RB1 = new TRadioButton(this);
        else if (Name == "RB2")
            C = RB2 = new TRadioButton(this);
        else {
            auto* B = new TButton(this);
            const bool Ok = Name == "Button1";
            B->SetDefault(Ok);
            B->SetCancel(!Ok);
            B->SetModalResult(Ok ? mrOk : mrCancel);
            C = B;
        }
        C->SetName(Name);
        C->SetParent(this);
        C->SetBounds(L.X, L.Y, L.W, L.H);
        if (Name.compare(0, 8, "GroupBox") == 0) C->SetBounds(L.X + 8, L.Y, L.W - 16, 13);
        if (L.Text) C->SetText(LoadReportString(L.Text));
    }
    Edit1->SetText("");
    Label1->SetFocusControl(Edit1);
    RB1->SetChecked(true);
}

void TfrPreviewSearchForm::DoShow() {
    TForm::DoShow();
    if (Edit1->CanFocus()) Edit1->SetFocus();
    Edit1->SelectAll();
}

// CurPage counts from one and LastFoundPage from zero. With page 3 shown and the last hit at index
// 2 both values stay, and the search goes on behind that hit; with page 5 shown it starts at index
// 4, record 0.
void TfrPreviewForm::ContinueSearchOnCurrentPage() {
    if (CurPage != LastFoundPage + 1) {
        LastFoundPage = CurPage - 1;
        LastFoundObject = 0;
    }
}

void TfrPreviewForm::FindBtnClick() {
    if (!Report || !HasPages()) return;
    TfrPreviewSearchForm Dialog(nullptr);
    if (Dialog.ShowModal() != mrOk) return;
    FindStr = Dialog.Edit1->GetText();
    CaseSensitive = Dialog.CB1->GetChecked();
    // Upper-cased once here; FindNext does the same to each run before it compares, and the two
    // conversions must stay alike.
    if (!CaseSensitive) FindStr = AnsiUpperCase(FindStr);
    if (Dialog.RB1->GetChecked()) {
        LastFoundPage = 0;
        LastFoundObject = 0;
    } else {
        ContinueSearchOnCurrentPage();
    }
    FindNext();
}

TRect TfrPreviewForm::FoundMarkRect() const {
    // A search that ran off the end leaves LastFoundPage equal to the page count, which has no
    // page information to read.
    if (!EMFPages || LastFoundPage >= EMFPages->GetCount()) return TRect{0, 0, 0, 0};
    const TRect& Page = EMFPages->GetPageInfo(LastFoundPage).R;
    // Zoom scales the place on the page, then the page's own place and the view offset are added:
    // Left 100 at zoom 1.5 on a page at 10 with offset 0 gives 160.
    const Integer L = Integer(Round(StrBounds.Left * Zoom)) + Page.Left + OfsX;
    const Integer T = Integer(Round(StrBounds.Top * Zoom)) + Page.Top + OfsY;
    const Integer W = Integer(Round((StrBounds.Right - StrBounds.Left) * Zoom));
    const Integer H = Integer(Round((StrBounds.Bottom - StrBounds.Top) * Zoom));
    return TRect{L, T, L + W, T + H};
}

void TfrPreviewForm::FindNext() {
    if (!HasPages()) return;
    PaintAllowed = false;
    ScopeGuard Allow([this] { PaintAllowed = true; });
    const bool Marked = StrFound;
    StrFound = false;
    // The mark of the previous hit is drawn over the page, not kept with it:
    // a search that finds nothing draws the page again so that no old hit
    // stays marked.
    ScopeGuard Unmark([this, Marked] {
        // Guards run in reverse order, so this one runs while PaintAllowed is still false and has
        // to set it before the repaint.
        if (StrFound || !Marked) return;
        PaintAllowed = true;
        PBox->Repaint();
    });
    // An empty text would match every run.
    if (FindStr.empty()) return;
    while (LastFoundPage < EMFPages->GetCount()) {
        TfrPageInfo& Info = EMFPages->GetPageInfo(LastFoundPage);
        TMetafile Metafile;
        Metafile.SetWidth(Info.PrnInfo.PageWidth);
        Metafile.SetHeight(Info.PrnInfo.PageHeight);
        {
            // The metafile receives its records when its canvas is destroyed, so this block must
            // close before GetData is called.
            TMetafileCanvas Canvas(&Metafile, nullptr);
            Info.Visible = true;
            EMFPages->Draw(LastFoundPage, &Canvas,
                           TRect{0, 0, Info.PrnInfo.PageWidth, Info.PrnInfo.PageHeight});
        }
        Integer Counter = 0;
        const auto& Data = Metafile.GetData();
        EnumEnhMetaFileBits(Data.data(), Data.size(), [&](DWORD Type, const std::uint8_t* Record, std::size_t Size) {
            AnsiString Text;
            const bool IsText = (Type == EMR_EXTTEXTOUTA || Type == EMR_EXTTEXTOUTW) && RecordText(Type, Record, Size, Text);
            // Every record is counted, text or not, so that the number names the same record when
            // the page is drawn again. A hit in record 41 leaves Counter at 42, and the next
            // search skips 0 to 41.
            const Integer Index = Counter++;
            if (!IsText || Index < LastFoundObject) return true;
            if (!CaseSensitive) Text = AnsiUpperCase(Text);
            if (Text.find(FindStr) == AnsiString::npos) return true;
            StrFound = true;
            StrBounds = TRect{Int32At(Record, 8), Int32At(Record, 12), Int32At(Record, 16), Int32At(Record, 20)};
            return false;
        });
        if (StrFound) {
            CurPage = LastFoundPage + 1;
            UpdatePageLabel();
            const TRect& Page = Info.R;
            const Integer W = PBox->GetWidth(), H = PBox->GetHeight();
            const Integer HH = Integer(Round((StrBounds.Bottom - StrBounds.Top) * Zoom));
            const Integer Y = Integer(Round(Zoom * StrBounds.Top)) + 10;
            // If the hit ends below the window's height, the bar goes just far enough to bring its
            // bottom into view, otherwise to the page's top less a 10 pixel gap. With H 600,
            // Page.Top 10, Y 900 and HH 20 the position is 320.
            SetBarPosition(VScrollBar, Y + HH > H ? Page.Top + Y + HH - H - 10 : Page.Top - 10);
            const Integer WW = Integer(Round((StrBounds.Right - StrBounds.Left) * Zoom));
            const Integer X = Integer(Round(Zoom * StrBounds.Left)) + 10;
            SetBarPosition(HScrollBar, X + WW > W ? Page.Left + X + WW - W - 10 : Page.Left - 10);
            // Resuming behind the whole record means that a run holding the text twice counts as
            // one hit.
            LastFoundObject = Counter;
            if (Application) Application->ProcessMessages();
            PaintAllowed = true;
            // Repaint draws at once, where a queued paint would come later and wipe out the mark
            // drawn below.
            PBox->Repaint();
            const TRect Mark = FoundMarkRect();
            TCanvas* C = PBox->GetCanvas();
            C->GetPen()->SetWidth(1);
            // White in XOR mode inverts what is under it, so the text stays readable. Each row
            // must be drawn only once, as a second pass would undo the first.
            C->GetPen()->SetMode(pmXor);
            C->GetPen()->SetColor(clWhite);
            for (Integer Row = Mark.Top; Row <= Mark.Top + HH; ++Row) {
                C->MoveTo(Mark.Left, Row);
                C->LineTo(Mark.Right, Row);
            }
            C->GetPen()->SetMode(pmCopy);
            // The window's drawing context goes back now: the display shows
            // the mark without waiting for the next paint.
            if (auto* Control = dynamic_cast<TControlCanvas*>(C)) Control->FreeHandle();
            return;
        }
        Info.Visible = false;
        EMFPages->Draw(LastFoundPage, PBox->GetCanvas(), TRect{0, 0, 0, 0});
        // The next page is searched from its first record.
        LastFoundObject = 0;
        ++LastFoundPage;
    }
}
