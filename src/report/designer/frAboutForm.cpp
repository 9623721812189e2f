/*
 * Builds the designer's about dialog: a logo, four captioned contact rows and an OK button. The
 * constructor lays out the rows from parallel tables, and the row index ties them together: the
 * mouse handlers pass it to the underlining and opening code. Whether a row acts as a link is
 * decided in one place, which styling, underlining and opening all consult. The dialog is reached
 * through an entry in the designer's table, which has to be registered before the designer can
 * show it.
 */
#include "report/designer/frAboutForm.h"

#include "report/designer/frDesignerEntries.h"
#include "report/engine/frFormLayout.h"

#include "platform/os/Shell.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/WindowDefs.h"

// The project names no web address: the web lines are plain text.
const std::array<const char*, 4> frAboutLinks = {"Keldro report library", "info@keldro.example",
                                                 "sales@keldro.example", "Keldro project"};

namespace {

// Indexed by row together with IsMail, frAboutLinks, Captions and Links, so a new or moved row
// must change in all of them, and in the loops' bound of 4.
constexpr const char* CaptionTexts[4] = {"www:", "e-mail:", "sales:", "support:"};
constexpr bool IsMail[4] = {false, true, true, false};
constexpr int RowTop = 14, RowStep = 22, CaptionX = 88, LinkX = 148;

// The logo: a report sheet with its bands, on the library's blue.
void DrawLogo(TBitmap* Bmp) {
    Bmp->SetWidth(64);
    Bmp->SetHeight(64);
    TCanvas* C = Bmp->GetCanvas();
    C->GetBrush()->SetColor(TColor(0x804000));
    C->FillRect(Rect(0, 0, 64, 64));
    C->GetPen()->SetColor(clBlack);
    C->GetBrush()->SetColor(clWhite);
    C->Rectangle(14, 6, 50, 58);
    C->GetBrush()->SetColor(TColor(0x00C0FF));
    C->FillRect(Rect(18, 10, 46, 18));
    C->GetPen()->SetColor(clGray);
    // Rules at Y = 24, 29, 34, 39, 44 and 49: six lines, ending above the sheet's lower edge at
    // 58.
    for (int Y = 24; Y < 54; Y += 5) {
        C->MoveTo(18, Y);
        C->LineTo(46, Y);
    }
}

} // namespace

bool TfrAboutForm::IsLink(Integer I) {
    // The range test comes first, so -1, which Underline uses for no row, never indexes the table.
    return I >= 0 && I < 4 && IsMail[I];
}

AnsiString TfrAboutForm::LinkTarget(Integer I) {
    return IsLink(I) ? AnsiString("mailto:") + frAboutLinks[size_t(I)] : AnsiString();
}

TfrAboutForm::TfrAboutForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("frAboutForm");
    frSetUpDialog(this, 300, 178, "About RariDudore");
    Panel1 = PlaceOnForm<TPanel>(this, {"Panel1", 8, 8, 284, 128});
    Panel1->SetCaption("");
    Panel1->SetBevelOuter(bvRaised);
    Panel1->OnMouseMove = [this](TObject*, TShiftState, int, int) { Underline(-1); };
    OnMouseMove = [this](TObject*, TShiftState, int, int) { Underline(-1); };
    Image1 = PlaceInside<TImage>(Panel1, this, {"Image1", 12, 12, 64, 64});
    TBitmap Logo;
    DrawLogo(&Logo);
    Image1->GetPicture()->Assign(&Logo);
    for (Integer I = 0; I < 4; ++I) {
        // Row 3 starts at 14 + 22 * 3 = 80.
        const int Y = RowTop + RowStep * I;
        auto* C = PlaceInside<TLabel>(Panel1, this, {"", CaptionX, Y, 58, 13});
        C->SetName("Label" + std::to_string(I + 1));
        C->SetCaption(CaptionTexts[I]);
        Captions[size_t(I)] = C;
        auto* L = PlaceInside<TLabel>(Panel1, this, {"", LinkX, Y, 130, 13});
        L->SetName("Link" + std::to_string(I + 1));
        L->SetCaption(frAboutLinks[size_t(I)]);
        // Set on plain rows too: moving onto one clears the underline of the link just left.
        L->OnMouseMove = [this, I](TObject*, TShiftState, int, int) { Underline(I); };
        if (IsLink(I)) {
            L->GetFont()->SetColor(clBlue);
            L->SetCursor(crHandPoint);
            L->OnMouseDown = [L](TObject*, TMouseButton Button, TShiftState, int, int) {
                if (Button == mbLeft) L->SetBounds(L->GetLeft() + 1, L->GetTop() + 1, L->GetWidth(), L->GetHeight());
            };
            L->OnMouseUp = [L, Y](TObject*, TMouseButton Button, TShiftState, int, int) {
                // Returns to the fixed position instead of stepping back by one, so the label
                // can't drift if presses and releases don't pair up.
                if (Button == mbLeft) L->SetBounds(LinkX, Y, L->GetWidth(), L->GetHeight());
            };
            L->OnClick = [this, I](TObject*) { OpenLink(I); };
        }
        Links[size_t(I)] = L;
    }
    OkBtn = frPlaceOkButton(this, {"OkBtn", 217, 145, 75, 25});
}

void TfrAboutForm::Underline(Integer I) {
    for (Integer J = 0; J < 4; ++J) {
        TFont* F = Links[size_t(J)]->GetFont();
        const bool Want = J == I && IsLink(J);
        // Runs on every mouse move, so a font already in the wanted state is left untouched.
        if (F->GetStyle().Contains(fsUnderline) == Want) continue;
        TFontStyles S = F->GetStyle();
        if (Want)
            S.Include(fsUnderline);
        else
            S.Exclude(fsUnderline);
        F->SetStyle(S);
    }
}

void TfrAboutForm::OpenLink(Integer I) {
    const AnsiString Target = LinkTarget(I);
    // A plain row has an empty target and opens nothing.
    if (!Target.empty()) ShellExecute(GetHandle(), "open", Target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TfrAboutForm::WndProc(TMessage& Message) {
    TForm::WndProc(Message);
    // The window is moved by any point of its client area.
    if (Message.Msg == WM_NCHITTEST && Message.Result == HTCLIENT) Message.Result = HTCAPTION;
}

void frRegisterAboutBox() {
    frDesignerEntries.AboutBox = [](TfrDesignerForm*) {
        auto* Form = new TfrAboutForm(nullptr);
        // The form has no owner, so the guard frees it once the dialog call ends.
        ScopeGuard Free([Form] { Form->Free(); });
        ShowDialogForm(Form);
    };
}
