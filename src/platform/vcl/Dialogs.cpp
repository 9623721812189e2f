/*
 * Turns a dialog call into a TDialogRequest and passes it to RunDialog, which asks the installed
 * responder or, on an X11 display, runs a modal form built from standard controls. The
 * TDialogAnswer that comes back updates the fields of the calling dialog component, and a
 * cancelled dialog mostly leaves them alone. Shared helpers lay the forms out in pixels, and
 * TFormHolder frees them. The file form keeps its state in a class; the colour and font forms keep
 * theirs in locals that the event handlers refer to, so those forms must go before the locals do.
 */
#include "platform/vcl/Dialogs.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Backend.h"
#include "platform/win/Gdi.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace {
// A path as the user's system writes it ("/"-separated).
AnsiString ShownPath(const AnsiString& Path) {
    return ShownFileName(Path);
}

// The one slot for the responder, shared by the whole program. As a local static it is built on
// first use, so it can be set from other static initialisers.
TDialogResponder& Responder() {
    static TDialogResponder R;
    return R;
}
} // namespace

// Installs a responder and hands back the one before, so that a caller can put it back afterwards.
// An empty one switches back to real forms.
TDialogResponder SetDialogResponder(TDialogResponder NewResponder) {
    TDialogResponder Old = std::move(Responder());
    Responder() = std::move(NewResponder);
    return Old;
}

namespace {
TDialogAnswer RunDialogForm(const TDialogRequest& Request);
} // namespace

// A responder, once set, has the last word: if it returns false, the call throws and does not fall
// back to a form. Without a responder a form is run, and where that is not possible either,
// EUnansweredDialog is thrown.
TDialogAnswer RunDialog(const TDialogRequest& Request) {
    TDialogAnswer Answer;
    // Filled in beforehand, so that a responder which leaves the print setup alone gives back the
    // one it was asked with.
    Answer.PrintSetup = Request.PrintSetup;
    if (Responder()) {
        if (Responder()(Request, Answer)) return Answer;
    } else if (IsX11Backend() && Application && Screen) {
        // On a display the dialogs are forms of this layer, run modally.
        return RunDialogForm(Request);
    }
    throw EUnansweredDialog("No answer for the dialog \"%s\"", {Request.Title});
}

// Unlike RunDialog, this falls back to ShowModal when there is no responder or when it declines,
// so a program's own form works without an answer prepared for it.
Integer ShowDialogForm(TCustomForm* Form) {
    TDialogRequest R;
    R.Kind = dkForm;
    R.Title = Form->GetCaption();
    R.Form = Form;
    TDialogAnswer A;
    if (Responder() && Responder()(R, A)) return A.Result;
    return Form->ShowModal();
}

int MessageBoxText(const AnsiString& Text, const AnsiString& Caption, UINT Flags) {
    TDialogRequest R;
    R.Kind = dkMessageBox;
    R.Title = Caption;
    R.Text = Text;
    R.Flags = Flags;
    return RunDialog(R).Result;
}

// Maps the set of buttons to the nearest standard message box. The pairs are tested before the
// single buttons; a set that matches none of the tests gets a plain OK box. The unnamed last
// parameter is not used.
Integer MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer) {
    // DlgType is the index into both tables, so their order has to follow the values of
    // TMsgDlgType.
    static const char* const Titles[] = {"Warning", "Error", "Information", "Confirm", ""};
    static const UINT Icons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION, 0};
    UINT Type = MB_OK;
    if (Buttons.Contains(mbYes) && Buttons.Contains(mbNo))
        Type = Buttons.Contains(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    else if (Buttons.Contains(mbOK) && Buttons.Contains(mbCancel))
        Type = MB_OKCANCEL;
    else if (Buttons.Contains(mbAbort))
        Type = MB_ABORTRETRYIGNORE;
    else if (Buttons.Contains(mbRetry))
        Type = MB_RETRYCANCEL;
    AnsiString Title = DlgType == mtCustom ? (Application ? Application->GetTitle() : "") : Titles[DlgType];
    int R = MessageBoxText(Msg, Title, Type | Icons[DlgType]);
    // The answers of the box are the modal results of the same numbers.
    return R;
}

void ShowMessage(const AnsiString& Msg) {
    MessageBoxText(Msg, Application ? Application->GetTitle() : "", MB_OK);
}

// Value is both the text offered and the result. It is written after OK alone, so on cancel the
// caller keeps what it passed in.
bool InputQuery(const AnsiString& Caption, const AnsiString& Prompt, AnsiString& Value) {
    TDialogRequest R;
    R.Kind = dkInputQuery;
    R.Title = Caption;
    R.Text = Prompt;
    R.Value = Value;
    TDialogAnswer A = RunDialog(R);
    if (A.Result != IDOK) return false;
    Value = A.Value;
    return true;
}

// Cancel returns Default, so the caller cannot tell it from OK with the text unchanged. InputQuery
// makes that difference.
AnsiString InputBox(const AnsiString& Caption, const AnsiString& Prompt, const AnsiString& Default) {
    AnsiString V = Default;
    if (!InputQuery(Caption, Prompt, V)) return Default;
    return V;
}

// A name in a folder that does not exist is refused with ofPathMustExist,
// an open dialog's missing file with ofFileMustExist.
bool TOpenDialog::Execute() {
    TDialogRequest R;
    R.Kind = Kind();
    // From here the request is a copy of the dialog's settings, so nothing in the fields changes
    // while the dialog runs. The options travel as a number in Flags, and the file form turns them
    // back into a set.
    R.Title = FTitle.empty() ? DefaultTitle() : FTitle;
    R.Value = FFileName;
    R.Filter = FFilter;
    R.FilterIndex = FFilterIndex;
    R.InitialDir = FInitialDir;
    R.DefaultExt = FDefaultExt;
    R.Flags = static_cast<UINT>(FOptions.ToInt());
    R.Look = FLook;
    // WindowShown is hooked in when the look brings no Shown handler of its own. A handler set
    // there takes its place, and then this line does not lead to OnShow.
    if (!R.Look.Shown) R.Look.Shown = [this](TCustomForm* Window) { WindowShown(Window); };
    TDialogAnswer A = RunDialog(R);
    // The natural size is kept even when the dialog is cancelled, because it describes the window
    // and not the choice.
    if (A.NaturalWidth > 0) FNaturalWidth = A.NaturalWidth;
    if (A.NaturalHeight > 0) FNaturalHeight = A.NaturalHeight;
    if (A.Result != IDOK || A.Value.empty()) return false;
    AnsiString Name = A.Value;
    // With DefaultExt "txt" the name "report" becomes "report.txt", while "report.dat" stays as it
    // is. An extension given as ".txt" does not get a second dot. This has to come before the
    // checks, which look for the finished name.
    if (!FDefaultExt.empty() && ExtractFileExt(Name).empty())
        Name += (FDefaultExt[0] == '.' ? "" : ".") + FDefaultExt;
    if (Kind() == dkOpenFile && FOptions.Contains(ofFileMustExist) && !FileExists(Name)) return false;
    // A bare name without a folder part skips this check, since there is no folder to look for.
    if (FOptions.Contains(ofPathMustExist) && !ExtractFilePath(Name).empty() &&
        !DirectoryExists(ExtractFileDir(Name)))
        return false;
    // The name is stored after the last check, so a refused one leaves the previous FFileName in
    // place.
    FFileName = Name;
    if (A.FilterIndex > 0) FFilterIndex = A.FilterIndex;
    return true;
}

// Called with the form once it is up and with null at its end, so FWindow is set just while there
// is a window to refer to.
void TOpenDialog::WindowShown(TCustomForm* Window) {
    FWindow = Window;
    if (Window == nullptr) return;
    // The window is never made smaller than its natural size.
    if (Window->GetConstraints()->GetMinWidth() > 0) FNaturalWidth = Window->GetConstraints()->GetMinWidth();
    if (Window->GetConstraints()->GetMinHeight() > 0)
        FNaturalHeight = Window->GetConstraints()->GetMinHeight();
    DoShow();
}

void TOpenDialog::DoShow() {
    if (OnShow) OnShow(this);
}

// Has an effect while the dialog's window is up, typically from OnShow. It finds the controls by
// the names "OK" and "FilterLabel" that TFileDialogForm gives them, so those names must match. An
// empty caption leaves the present one.
void TOpenDialog::ShowCaptions(const AnsiString& OkCaption, const AnsiString& TypeLabelCaption) {
    if (FWindow == nullptr) return;
    if (auto* Ok = dynamic_cast<TButton*>(FWindow->FindComponent("OK")); Ok != nullptr && !OkCaption.empty())
        Ok->SetCaption(OkCaption);
    if (auto* Label = dynamic_cast<TLabel*>(FWindow->FindComponent("FilterLabel"));
        Label != nullptr && !TypeLabelCaption.empty())
        Label->SetCaption(TypeLabelCaption);
}

bool TSaveDialog::Execute() {
    // The inherited Execute has already stored the new name by the time the question is asked, so
    // the old one is kept here to be put back if the user declines.
    AnsiString Before = FFileName;
    if (!TOpenDialog::Execute()) return false;
    if (FOptions.Contains(ofOverwritePrompt) && FileExists(FFileName)) {
        AnsiString Title = FTitle.empty() ? DefaultTitle() : FTitle;
        if (MessageBoxText(ShownPath(FFileName) + " already exists.\nDo you want to replace it?", Title,
                           MB_YESNO | MB_ICONWARNING) != IDYES) {
            FFileName = Before;
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------ colour
namespace {
// "ColorA=RRGGBB": the letter names the slot, the value is the colour's
// number in hexadecimal. Lines that do not parse are left out.
std::vector<TColor> ParseCustomColors(TStrings* Lines) {
    // Slots without a usable line stay white, so the result has 16 entries whatever the input.
    std::vector<TColor> R(16, clWhite);
    for (Integer I = 0; I < Lines->GetCount(); ++I) {
        AnsiString Line = Lines->Get(I);
        std::size_t Eq = Line.find('=');
        // "ColorA" is six characters long, so the equals sign must be at index 6. Upper and lower
        // case are treated alike.
        if (Eq != 6 || UpperCase(Line.substr(0, 5)) != "COLOR") continue;
        int Slot = std::toupper(static_cast<unsigned char>(Line[5])) - 'A';
        if (Slot < 0 || Slot >= 16) continue;
        AnsiString Hex = Line.substr(Eq + 1);
        // Eight hexadecimal digits still fit an unsigned long of 32 bits, so V cannot overflow;
        // the top byte is then masked off. "ColorB=0000FF" puts 0xFF into slot 1, which as a
        // TColor is red, because red is the low byte.
        if (Hex.empty() || Hex.size() > 8) continue;
        bool Ok = true;
        unsigned long V = 0;
        for (char C : Hex) {
            int D = std::isdigit(static_cast<unsigned char>(C)) ? C - '0'
                    : std::isxdigit(static_cast<unsigned char>(C))
                        ? std::toupper(static_cast<unsigned char>(C)) - 'A' + 10
                        : -1;
            if (D < 0) {
                Ok = false;
                break;
            }
            V = V * 16 + static_cast<unsigned long>(D);
        }
        if (Ok) R[static_cast<std::size_t>(Slot)] = static_cast<TColor>(V & 0x00FFFFFF);
    }
    return R;
}
} // namespace

TColorDialog::TColorDialog(TComponent* AOwner) : TComponent(AOwner), FCustomColors(new TStringList) {}

TColorDialog::~TColorDialog() {
    delete FCustomColors;
}

void TColorDialog::SetCustomColors(TStrings* Value) {
    FCustomColors->Assign(Value);
}

bool TColorDialog::Execute() {
    TDialogRequest R;
    R.Kind = dkColor;
    R.Title = "Color";
    R.Value = IntToStr(FColor);
    R.Flags = static_cast<UINT>(FOptions.ToInt());
    R.Color = FColor;
    // The strings become 16 numbers for the dialog, and Execute writes them back as strings after
    // OK.
    R.CustomColors = ParseCustomColors(FCustomColors);
    TDialogAnswer A = RunDialog(R);
    if (A.Result != IDOK) return false;
    // clNone stands for an answer without a colour and leaves FColor as it was.
    if (A.Color != clNone) FColor = A.Color;
    if (!A.CustomColors.empty()) {
        // The list is rewritten from the answer, so lines that did not parse are gone after OK. An
        // empty answer keeps the list as it is.
        FCustomColors->Clear();
        for (std::size_t I = 0; I < A.CustomColors.size() && I < 16; ++I) {
            char Line[32];
            // The same form that ParseCustomColors reads: the number 0xFF in slot 1 becomes
            // "ColorB=0000FF".
            std::snprintf(Line, sizeof(Line), "Color%c=%06X", static_cast<char>('A' + I),
                          static_cast<unsigned>(A.CustomColors[I]) & 0xFFFFFFu);
            FCustomColors->Add(Line);
        }
    }
    return true;
}

// ------------------------------------------------------------------ font
TFontDialog::TFontDialog(TComponent* AOwner) : TComponent(AOwner), FFont(new TFont) {}

TFontDialog::~TFontDialog() {
    delete FFont;
}

// Moves a choice into FFont, leaving out the parts that the options switch off. It serves both OK
// and the Apply button.
void TFontDialog::TakeAnswer(const TDialogAnswer& A) {
    Integer Size = A.FontSize;
    // The limits apply when a maximum is set. With 8 to 72, a size of 100 becomes 72 and 5 becomes
    // 8. The minimum is applied last, so it wins if the two contradict each other.
    if (FOptions.Contains(fdLimitSize) && FMaxFontSize > 0) {
        if (Size > FMaxFontSize) Size = FMaxFontSize;
        if (Size < FMinFontSize) Size = FMinFontSize;
    }
    if (!A.FontName.empty() && !FOptions.Contains(fdNoFaceSel)) FFont->SetName(A.FontName);
    if (Size > 0 && !FOptions.Contains(fdNoSizeSel)) FFont->SetSize(Size);
    if (!FOptions.Contains(fdNoStyleSel)) {
        TFontStyles Style = A.FontStyle;
        // Underline and strike-out are effects, offered only with fdEffects.
        if (!FOptions.Contains(fdEffects)) {
            Style.Exclude(fsUnderline);
            Style.Exclude(fsStrikeOut);
            // Keeps the two effects the font already had: an underlined font answered with bold
            // ends up bold and underlined.
            Style = Style + (FFont->GetStyle() * TFontStyles{fsUnderline, fsStrikeOut});
        }
        FFont->SetStyle(Style);
    }
    // The colour is one of the effects as well, so without fdEffects an answered colour is
    // ignored.
    if (FOptions.Contains(fdEffects) && A.FontColor != clNone) FFont->SetColor(A.FontColor);
}

bool TFontDialog::Execute() {
    TDialogRequest R;
    R.Kind = dkFont;
    R.Title = "Font";
    R.Flags = static_cast<UINT>(FOptions.ToInt());
    R.FontName = FFont->GetName();
    R.FontSize = FFont->GetSize();
    R.FontStyle = FFont->GetStyle();
    R.FontColor = FFont->GetColor();
    if (FOptions.Contains(fdLimitSize)) {
        R.MinFontSize = FMinFontSize;
        R.MaxFontSize = FMaxFontSize;
    }
    if (FOptions.Contains(fdApplyButton))
        R.Apply = [this](const TDialogAnswer& A) {
            // Apply changes FFont while the dialog is still open. A later Cancel does not undo it,
            // although Execute then returns false.
            TakeAnswer(A);
            if (OnApply) OnApply(this, nullptr);
        };
    TDialogAnswer A = RunDialog(R);
    if (A.Result != IDOK) return false;
    TakeAnswer(A);
    return true;
}

// ------------------------------------------------------------------ dialog forms
//
// On a display every dialog is a form of this layer, built from the
// standard controls and run with ShowModal: the default button answers
// Enter, the cancel button Escape, and the form's modal result is the
// answer (the modal results share their numbers with the ID* answers).
namespace {

// The measures shared by the dialog forms, in pixels. The layouts below are sums of these, so a
// change here moves the controls of several dialogs.
constexpr int Margin = 12;
constexpr int ButtonW = 75, ButtonH = 25, ButtonGap = 6;

// Frees the dialog's form however the dialog ends.
struct TFormHolder {
    TForm* Form;
    ~TFormHolder() { Release(); }
    // Frees the form now, while what its handlers refer to still lives.
    void Release() {
        if (Form) Form->Free();
        // Set to null so that the destructor does not free the form a second time after an early
        // Release.
        Form = nullptr;
    }
};

TForm* NewDialogForm(const AnsiString& Title, int ClientW, int ClientH, TBorderStyle Border = bsDialog) {
    // Owned by the application, but normally freed much sooner by a TFormHolder. The size given is
    // the client area; the frame comes on top of it.
    auto* F = new TForm(Application);
    F->SetBorderStyle(Border);
    F->SetBorderIcons({biSystemMenu});
    F->SetPosition(poScreenCenter);
    F->SetCaption(Title);
    F->SetColor(clBtnFace);
    F->SetClientWidth(ClientW);
    F->SetClientHeight(ClientH);
    return F;
}

// Creates a control owned by the form and not by the panel or group it sits in. FindComponent on
// the form therefore finds it by name at whatever depth it was placed.
template <class T> T* Place(TWinControl* Parent, const char* Name, int X, int Y, int W, int H) {
    T* C = new T(Parent->GetParentFormOf() ? static_cast<TComponent*>(Parent->GetParentFormOf())
                                           : static_cast<TComponent*>(Parent));
    // Labels are mostly placed with an empty name and stay unnamed; two controls of one owner must
    // not share a name.
    if (Name && *Name) C->SetName(Name);
    C->SetParent(Parent);
    C->SetBounds(X, Y, W, H);
    return C;
}

TButton* PlaceButton(TWinControl* Parent, const char* Name, const AnsiString& Caption, int Result, int X,
                     int Y) {
    auto* B = Place<TButton>(Parent, Name, X, Y, ButtonW, ButtonH);
    B->SetCaption(Caption);
    // A result other than mrNone lets the button close the modal form by itself. With mrNone the
    // form stays open and the button's OnClick decides.
    B->SetModalResult(Result);
    return B;
}

// OK (default) and Cancel side by side in the bottom right corner of a W x H dialog.
void PlaceOkCancel(TWinControl* Parent, int W, int H) {
    int Y = H - Margin - ButtonH;
    PlaceButton(Parent, "OK", "OK", mrOk, W - Margin - 2 * ButtonW - ButtonGap, Y)->SetDefault(true);
    PlaceButton(Parent, "Cancel", "Cancel", mrCancel, W - Margin - ButtonW, Y)->SetCancel(true);
}

TLabel* PlaceLabel(TWinControl* Parent, const AnsiString& Caption, int X, int Y, int W) {
    auto* L = Place<TLabel>(Parent, "", X, Y, W, 16);
    L->SetCaption(Caption);
    return L;
}

// The extent of a text in the dialog font, wrapped at MaxWidth.
TSize MeasureText(TFont* Font, const AnsiString& Text, int MaxWidth) {
    // Measures on a memory DC, so it works before the form has a window.
    HDC DC = CreateCompatibleDC(nullptr);
    TCanvas C;
    C.SetHandle(DC);
    C.GetFont()->Assign(Font);
    TRect R{0, 0, MaxWidth, 0};
    // DT_CALCRECT draws nothing and adjusts R to the extent of the text. DT_NOPREFIX measures "&"
    // as a visible character, in line with the message label, which has its accelerator display
    // turned off.
    DrawTextA(C.GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &R,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    // The canvas has to let go of the DC before it is deleted, or its destructor would deal with a
    // handle that is gone.
    C.SetHandle(nullptr);
    DeleteDC(DC);
    return TSize{R.Right - R.Left, R.Bottom - R.Top};
}

// ---- message box
enum TBoxIcon { biNoIcon, biStop, biQuestion, biWarning, biInfo };

TBoxIcon IconOf(UINT Flags) {
    // The icon is a number in this part of the flags and not a set of single bits: the warning
    // value contains the bits of both error and question. So the whole field is compared.
    switch (Flags & 0xF0) {
    case MB_ICONERROR:
        return biStop;
    case MB_ICONQUESTION:
        return biQuestion;
    case MB_ICONWARNING:
        return biWarning;
    case MB_ICONINFORMATION:
        return biInfo;
    default:
        return biNoIcon;
    }
}

// The box's icon in 32 x 32: a red disc with a cross, a yellow triangle
// with "!", a blue disc with "i" or "?".
void PaintBoxIcon(TCanvas* C, TBoxIcon Icon) {
    C->GetPen()->SetColor(clBlack);
    const char* Mark = "";
    switch (Icon) {
    case biStop:
        C->GetBrush()->SetColor(clRed);
        C->Ellipse(0, 0, 32, 32);
        C->GetPen()->SetColor(clWhite);
        C->GetPen()->SetWidth(3);
        C->MoveTo(10, 10);
        C->LineTo(22, 22);
        C->MoveTo(22, 10);
        C->LineTo(10, 22);
        C->GetPen()->SetWidth(1);
        // The cross is drawn with lines, so this case returns before the text part and puts the
        // pen width back itself.
        return;
    case biWarning:
        C->GetBrush()->SetColor(clYellow);
        C->Polygon({TPoint{16, 1}, TPoint{31, 30}, TPoint{1, 30}});
        Mark = "!";
        break;
    case biQuestion:
    case biInfo:
        C->GetBrush()->SetColor(clBlue);
        C->Ellipse(0, 0, 32, 32);
        Mark = Icon == biInfo ? "i" : "?";
        break;
    case biNoIcon:
        return;
    }
    // A clear brush keeps the text from painting a box behind itself over the coloured shape. It
    // is set back to solid at the end.
    C->GetBrush()->SetStyle(bsClear);
    C->GetFont()->SetName("Times New Roman");
    C->GetFont()->SetSize(16);
    C->GetFont()->SetStyle({fsBold});
    C->GetFont()->SetColor(Icon == biWarning ? clBlack : clWhite);
    TSize E = C->TextExtent(Mark);
    // The mark is centred on x = 16. In the triangle it sits three pixels lower than in the disc,
    // where the shape is wide enough for it.
    C->TextOut(16 - E.cx / 2, (Icon == biWarning ? 19 : 16) - E.cy / 2, Mark);
    C->GetBrush()->SetStyle(bsSolid);
}

// Builds the box around its text: choose the buttons, measure the text, size the form, then place
// the label, icon and buttons.
TDialogAnswer RunMessageBox(const TDialogRequest& R) {
    struct TBtn {
        const char* Name;
        const char* Caption;
        // Used directly as the button's modal result, so what ShowModal returns is already the
        // answer.
        int Id;
    };
    std::vector<TBtn> Buttons;
    switch (R.Flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        Buttons = {{"OK", "OK", IDOK}, {"Cancel", "Cancel", IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        Buttons = {
            {"Abort", "&Abort", IDABORT}, {"Retry", "&Retry", IDRETRY}, {"Ignore", "&Ignore", IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        Buttons = {{"Yes", "&Yes", IDYES}, {"No", "&No", IDNO}, {"Cancel", "Cancel", IDCANCEL}};
        break;
    case MB_YESNO:
        Buttons = {{"Yes", "&Yes", IDYES}, {"No", "&No", IDNO}};
        break;
    case MB_RETRYCANCEL:
        Buttons = {{"Retry", "&Retry", IDRETRY}, {"Cancel", "Cancel", IDCANCEL}};
        break;
    default:
        Buttons = {{"OK", "OK", IDOK}};
        break;
    }
    TBoxIcon Icon = IconOf(R.Flags);
    // With an icon the text starts at 12 + 32 + 12 = 56, without one at 12.
    const int TextX = Margin + (Icon != biNoIcon ? 32 + Margin : 0);
    // The last button has no gap after it: three buttons take 3 * 81 - 6 = 237 pixels.
    const int RowW = static_cast<int>(Buttons.size()) * (ButtonW + ButtonGap) - ButtonGap;
    // The text takes the width it needs on one line, up to half the work
    // area, and wraps beyond that; the box grows to hold it.
    const TRect Area = Screen != nullptr ? Screen->GetWorkAreaRect() : TRect{0, 0, 1024, 768};
    // On a work area 1024 wide and with an icon, the text may take 512 - 56 - 12 = 444 pixels
    // before it wraps. It is allowed at least 300, however small the screen.
    const int MaxTextW = std::max(300, (Area.Right - Area.Left) / 2 - TextX - Margin);
    TFormHolder Hold{NewDialogForm(R.Title, 160, 80)};
    TForm* F = Hold.Form;
    auto* Message = Place<TLabel>(F, "Message", TextX, Margin, MaxTextW, 16);
    // The box measures the text itself, in the label's own font: a label
    // sizing itself before it has its text would wrap at its old width.
    Message->SetAutoSize(false);
    Message->SetShowAccelChar(false);
    Message->SetWordWrap(true);
    Message->SetCaption(R.Text);
    const TSize Text = MeasureText(Message->GetFont(), R.Text, MaxTextW);
    const int TextW = static_cast<int>(Text.cx) + 2;
    const int TextH = std::max(static_cast<int>(Text.cy), Icon != biNoIcon ? 32 : 0);
    // The widest of text, button row and 160 wins, limited to the work area. A text of 102 beside
    // an icon needs 170, but Yes, No and Cancel need 237 + 24 = 261, so the box becomes 261 wide.
    const int W = std::min(std::max({TextX + TextW + Margin, RowW + 2 * Margin, 160}),
                           std::max(160, static_cast<int>(Area.Right - Area.Left)));
    const int H = Margin + TextH + 16 + ButtonH + Margin;
    F->SetClientWidth(W);
    F->SetClientHeight(H);
    // A text lower than the icon is centred beside it: one line of 16 pixels next to the 32 of the
    // icon starts 8 pixels further down.
    Message->SetBounds(TextX, Margin + (TextH - static_cast<int>(Text.cy)) / 2, TextW,
                       static_cast<int>(Text.cy));
    if (Icon != biNoIcon) {
        auto* Box = Place<TPaintBox>(F, "Icon", Margin, Margin, 32, 32);
        Box->OnPaint = [Box, Icon](TObject*) { PaintBoxIcon(Box->GetCanvas(), Icon); };
    }
    // MB_DEFBUTTON2/3 choose the default; Escape answers with Cancel, or
    // with the only button of an OK box.
    std::size_t Default = std::min<std::size_t>((R.Flags >> 8) & 3, Buttons.size() - 1);
    int X = (W - RowW) / 2, Y = H - Margin - ButtonH;
    for (std::size_t I = 0; I < Buttons.size(); ++I) {
        TButton* B = PlaceButton(F, Buttons[I].Name, Buttons[I].Caption, Buttons[I].Id, X, Y);
        B->SetDefault(I == Default);
        B->SetCancel(Buttons[I].Id == IDCANCEL || Buttons.size() == 1);
        if (I == Default) F->SetActiveControl(B);
        X += ButtonW + ButtonGap;
    }
    TDialogAnswer A;
    A.Result = F->ShowModal();
    // A form that closed without a result counts as cancelled.
    if (A.Result == mrNone) A.Result = IDCANCEL;
    return A;
}

// ---- input query
TDialogAnswer RunInputQuery(const TDialogRequest& R) {
    // From top to bottom: margin, prompt, gap, edit, gap, button and margin, 106 pixels in all.
    int W = 300, H = Margin + 16 + 4 + 21 + 16 + ButtonH + Margin;
    TFormHolder Hold{NewDialogForm(R.Title, W, H)};
    TForm* F = Hold.Form;
    auto* Edit = Place<TEdit>(F, "Value", Margin, Margin + 20, W - 2 * Margin, 21);
    TLabel* Prompt = PlaceLabel(F, R.Text, Margin, Margin, W - 2 * Margin);
    Prompt->SetName("Prompt");
    // Lets an accelerator key in the prompt move the focus to the edit.
    Prompt->SetFocusControl(Edit);
    Edit->SetText(R.Value);
    // A zero character leaves the text readable.
    if (R.PasswordChar) Edit->SetPasswordChar(R.PasswordChar);
    Edit->SelectAll();
    PlaceOkCancel(F, W, H);
    F->SetActiveControl(Edit);
    TDialogAnswer A;
    A.Result = F->ShowModal() == mrOk ? IDOK : IDCANCEL;
    // On cancel Value stays empty, and InputQuery does not read it then.
    if (A.Result == IDOK) A.Value = Edit->GetText();
    return A;
}

// ---- open and save
// "Text files (*.txt)|*.txt|All files|*.*": description and mask pairs.
std::vector<std::pair<AnsiString, AnsiString>> ParseFilter(const AnsiString& Filter) {
    std::vector<AnsiString> Parts;
    std::size_t Start = 0;
    for (;;) {
        std::size_t Bar = Filter.find('|', Start);
        Parts.push_back(Filter.substr(Start, Bar == AnsiString::npos ? AnsiString::npos : Bar - Start));
        if (Bar == AnsiString::npos) break;
        Start = Bar + 1;
    }
    std::vector<std::pair<AnsiString, AnsiString>> R;
    // Takes the parts two at a time, so a description at the end without a mask is dropped. An
    // empty mask after a bar becomes "*".
    for (std::size_t I = 0; I + 1 < Parts.size(); I += 2)
        R.push_back({Parts[I], Parts[I + 1].empty() ? AnsiString("*") : Parts[I + 1]});
    // The result has at least one pair, even for an empty filter. Browse relies on that when it
    // looks up the chosen one.
    if (R.empty()) R.push_back({"All files (*.*)", "*.*"});
    return R;
}

// Masks can hold several patterns, such as "*.txt; *.csv"; blanks around them are trimmed and
// empty ones skipped.
bool MatchesAny(const AnsiString& Name, const AnsiString& Masks) {
    std::size_t Start = 0;
    for (;;) {
        std::size_t Semi = Masks.find(';', Start);
        AnsiString Mask =
            Trim(Masks.substr(Start, Semi == AnsiString::npos ? AnsiString::npos : Semi - Start));
        // "*.*" is matched as "*", so that names without a dot are found too.
        if (!Mask.empty() && FileNameMatches(Name, Mask == "*.*" ? AnsiString("*") : Mask)) return true;
        if (Semi == AnsiString::npos) return false;
        Start = Semi + 1;
    }
}

// Whether another handle holds the file and keeps others out.
bool InUseByAnother(const AnsiString& FileName) {
    if (!FileExists(FileName)) return false;
    // Opened to deny nothing to others, so a refusal comes from the other side. The handle is
    // closed again at once.
    const Integer Fd = FileOpen(FileName, fmOpenRead | fmShareDenyNone);
    if (Fd >= 0) {
        FileClose(Fd);
        return false;
    }
    // errno is still the one left by the failed open, so no other call may come in between. A
    // failure for some other reason, such as missing rights, does not count as in use.
    return errno == EBUSY;
}

// What the details view shows of an entry besides its name.
struct TFileDetails {
    AnsiString Size, Type, Changed;
};

// Sizes in kilobytes, rounded up, as file lists show them ("0 KB" only for
// an empty file); folders have none. The type is "File folder", or the
// extension's "CSV File", or "File"; the date of change in the short date
// and time formats.
TFileDetails DetailsOf(const TSearchRec& S) {
    TFileDetails D;
    const bool Folder = S.Attr & faDirectory;
    // Adding 1023 before dividing rounds up: 1 byte and 1024 bytes both give 1 KB, 1025 bytes give
    // 2 KB.
    if (!Folder) D.Size = FormatFloat("#,##0", static_cast<Extended>((S.Size + 1023) / 1024)) + " KB";
    const AnsiString Ext = ExtractFileExt(S.Name);
    D.Type = Folder           ? AnsiString("File folder")
             : Ext.size() > 1 ? UpperCase(Ext.substr(1)) + " File"
                              : AnsiString("File");
    // The time is packed in the DOS way: year since 1980, month and day in the upper half; hour,
    // minute and seconds halved in the lower. A stored seconds value of 10 therefore means 20.
    const auto T = static_cast<std::uint32_t>(S.Time);
    TDateTime Date = 0, Time = 0;
    // Fields that form no real date or time leave Changed empty, so the row still shows its other
    // columns.
    if (TryEncodeDate(static_cast<Word>((T >> 25) + 1980), static_cast<Word>((T >> 21) & 15),
                      static_cast<Word>((T >> 16) & 31), Date) &&
        TryEncodeTime(static_cast<Word>((T >> 11) & 31), static_cast<Word>((T >> 5) & 63),
                      static_cast<Word>((T & 31) * 2), 0, Time))
        D.Changed = FormatDateTime("ddddd t", Date + Time);
    return D;
}

// The sizing grip in the bottom right corner of a client area of W x H:
// diagonal pairs of shadow lines, each followed by a line of the window
// colour.
void PaintSizeGrip(TCanvas* C, int W, int H) {
    const int R = W, B = H;
    C->GetPen()->SetWidth(1);
    C->GetPen()->SetStyle(psSolid);
    C->GetPen()->SetColor(clBtnShadow);
    // Each step moves 4 pixels further from the corner. For I = 2 the shadow lines start 8 and 9
    // pixels above it, and the light line of the second loop 10 pixels above.
    for (int I = 0; I < 4; ++I) {
        C->MoveTo(R, B - 4 * I);
        C->LineTo(R - 4 * I, B);
        C->MoveTo(R, B - 4 * I - 1);
        C->LineTo(R - 4 * I - 1, B);
    }
    C->GetPen()->SetColor(clWindow);
    for (int I = 0; I < 4; ++I) {
        C->MoveTo(R, B - 4 * I - 2);
        C->LineTo(R - 4 * I - 2, B);
    }
}

// The form for opening and saving. Run builds the controls and waits, Browse fills the list for a
// folder, and Accept judges a name and closes the form. The event handlers hold a pointer to this
// object, so it must outlive the form; Run sees to that by freeing the form before it returns.
class TFileDialogForm {
public:
    explicit TFileDialogForm(const TDialogRequest& R) : FRequest(R), FFilters(ParseFilter(R.Filter)) {}

    TDialogAnswer Run() {
        const TDialogRequest& R = FRequest;
        bool Save = R.Kind == dkSaveFile;
        constexpr int Field = 100; // where the fields start, right of their labels
        // Folder, list, name and type rows.
        int W = 460, H = Margin + 30 + 170 + 10 + 30 + 21 + Margin;
        // Sizeable, with a grip in the corner: the list takes what the
        // window gains.
        TFormHolder Hold{NewDialogForm(R.Title, W, H, bsSizeable)};
        TForm* F = Hold.Form;
        FForm = F;
        PlaceLabel(F, "Look &in:", Margin, Margin + 3, Field - Margin - 4);
        // Read-only, as it just shows where the list is. The folder changes through Browse, which
        // also refills the list.
        FDirEdit = Place<TEdit>(F, "Folder", Field, Margin, W - Field - Margin, 21);
        FDirEdit->SetReadOnly(true);
        const TFileDialogLook& Look = R.Look;
        if (Look.Details) {
            // Column titles over the list, which draws its rows in columns.
            FColumns = Place<TPanel>(F, "Columns", Margin, Margin + 30, W - 2 * Margin, ColumnsH);
            FColumns->SetCaption("");
            FColumns->SetBevelOuter(bvRaised);
            for (int C = 0; C < 4; ++C) {
                FTitles[C] = Place<TLabel>(FColumns, "", 0, 2, 10, ColumnsH - 4);
                FTitles[C]->SetCaption(ColumnTitles[C]);
                FTitles[C]->SetAlignment(C == 1 ? taRightJustify : taLeftJustify);
            }
            // The list gives up the height of the titles, so its lower edge is at 212 in both
            // layouts and the rows below need no change.
            FList =
                Place<TListBox>(F, "Files", Margin, Margin + 30 + ColumnsH, W - 2 * Margin, 170 - ColumnsH);
            FList->SetStyle(lbOwnerDrawFixed);
            FList->OnDrawItem = [this](TWinControl*, Integer I, TRect Rect, TOwnerDrawState) {
                DrawDetails(I, Rect);
            };
            // The panel is anchored to both sides, so its width changes with the window and the
            // titles have to be placed anew.
            FColumns->OnResize = [this](TObject*) { PlaceTitles(); };
            PlaceTitles();
        } else {
            FList = Place<TListBox>(F, "Files", Margin, Margin + 30, W - 2 * Margin, 170);
        }
        int Y = Margin + 30 + 170 + 10;
        TLabel* NameLabel = PlaceLabel(F, "File &name:", Margin, Y + 3, Field - Margin - 4);
        FNameEdit = Place<TEdit>(F, "FileName", Field, Y, W - Field - Margin - ButtonW - ButtonGap, 21);
        FNameEdit->SetHoldsFileName(true);
        NameLabel->SetFocusControl(FNameEdit);
        // mrNone, because a click must not close the form: the name may be a folder to open or may
        // be refused. Accept sets the result when the name will do.
        PlaceButton(F, "OK", !Look.OkCaption.empty() ? Look.OkCaption : AnsiString(Save ? "&Save" : "&Open"),
                    mrNone, W - Margin - ButtonW, Y - 2)
            ->SetDefault(true);
        Y += 30;
        TLabel* TypeLabel = PlaceLabel(
            F, !Look.TypeLabelCaption.empty() ? Look.TypeLabelCaption : AnsiString("Files of &type:"), Margin,
            Y + 3, Field - Margin - 4);
        TypeLabel->SetName("FilterLabel");
        // One line showing the chosen type; the list drops down with every type.
        FTypes = Place<TComboBox>(F, "Filter", Field, Y, W - Field - Margin - ButtonW - ButtonGap, 21);
        FTypes->SetStyle(csDropDownList);
        // Drops down far enough to show the whole list of types without scrolling, and at least
        // eight rows.
        FTypes->SetDropDownCount(std::max<Integer>(8, static_cast<Integer>(FFilters.size())));
        TypeLabel->SetFocusControl(FTypes);
        for (const auto& P : FFilters)
            FTypes->GetItems()->Add(P.first);
        PlaceButton(F, "Cancel", "Cancel", mrCancel, W - Margin - ButtonW, Y - 2)->SetCancel(true);

        // Where to start: the initial folder, else the folder of the name
        // given, else the current folder.
        AnsiString Name = R.Value;
        AnsiString Dir = R.InitialDir;
        // A folder that is missing or does not exist leads to the current one, so the list starts
        // in a real place.
        if (Dir.empty() && !ExtractFilePath(Name).empty()) Dir = ExtractFileDir(Name);
        if (Dir.empty() || !DirectoryExists(Dir)) Dir = GetCurrentDir();
        FNameEdit->SetText(ExtractFileName(Name));
        // FilterIndex counts from 1 and the combo box from 0. With two filters, 0 selects the
        // first and 5 the second.
        FTypes->SetItemIndex(std::clamp<Integer>(R.FilterIndex, 1, static_cast<Integer>(FFilters.size())) -
                             1);
        Browse(Dir);

        // The handlers are attached after the first fill, so setting the starting values does not
        // run them.
        FTypes->OnChange = [this](TObject*) { Browse(FDir); };
        FList->OnClick = [this](TObject*) {
            Integer I = FList->GetItemIndex();
            // A click on a folder leaves the typed name alone; it takes a double click to open the
            // folder.
            if (I >= 0 && !IsFolderEntry(I)) {
                FPicked = FList->GetItems()->Get(I);
                FNameEdit->SetText(FPicked);
            }
        };
        FList->OnDblClick = [this](TObject*) { Accept(FListEntry(), true); };
        static_cast<TButton*>(F->FindComponent("OK"))->OnClick = [this](TObject*) {
            const AnsiString Name = FNameEdit->GetText();
            // If the text is still exactly what a click in the list put there, it counts as picked
            // and keeps blanks at its ends. Once edited, it is treated as typed and trimmed.
            Accept(Name, !FPicked.empty() && Name == FPicked);
        };
        // The controls follow the window's edges when it is sized.
        FDirEdit->SetAnchors({akLeft, akTop, akRight});
        if (FColumns) FColumns->SetAnchors({akLeft, akTop, akRight});
        FList->SetAnchors({akLeft, akTop, akRight, akBottom});
        for (TControl* C : {static_cast<TControl*>(NameLabel), static_cast<TControl*>(TypeLabel)})
            C->SetAnchors({akLeft, akBottom});
        for (TControl* C : {static_cast<TControl*>(FNameEdit), static_cast<TControl*>(FTypes)})
            C->SetAnchors({akLeft, akRight, akBottom});
        for (const char* B : {"OK", "Cancel"})
            static_cast<TControl*>(F->FindComponent(B))->SetAnchors({akRight, akBottom});
        F->OnPaint = [F](TObject*) {
            PaintSizeGrip(F->GetCanvas(), F->GetClientWidth(), F->GetClientHeight());
        };
        // The grip moves with the corner.
        F->OnResize = [F](TObject*) { F->Invalidate(); };
        TDialogAnswer A;
        // Measured with the frame, after the layout is done. TOpenDialog takes these over as its
        // natural size.
        A.NaturalWidth = F->GetWidth();
        A.NaturalHeight = F->GetHeight();
        // Never smaller than laid out, so that nothing is cut off: dragging
        // the frame stops there. The program reads its natural size there
        // once the window is up.
        F->GetConstraints()->SetMinWidth(A.NaturalWidth);
        F->GetConstraints()->SetMinHeight(A.NaturalHeight);
        F->SetWindowProc(TWndMethod([F, Previous = F->GetWindowProc()](TMessage& M) {
            // The previous procedure runs first, so the minimum set below has the last word. The
            // constraints are read with each message, so a change made while the window is open
            // takes effect.
            Previous(M);
            if (M.Msg != WM_GETMINMAXINFO || M.LParam == 0) return;
            auto* Info = reinterpret_cast<MINMAXINFO*>(M.LParam);
            Info->ptMinTrackSize = {F->GetConstraints()->GetMinWidth(), F->GetConstraints()->GetMinHeight()};
        }));
        if (Look.Sized) {
            // Never below the natural size; centred across the main form's
            // monitor, all of it, a third of the way down. The layer knows
            // one monitor: the whole screen.
            const Integer SizedW = std::max(Look.Width, A.NaturalWidth);
            const Integer SizedH = std::max(Look.Height, A.NaturalHeight);
            const TRect Area = Screen != nullptr ? Screen->GetDesktopRect() : TRect{0, 0, SizedW, SizedH};
            // Set before the bounds: with poScreenCenter still in place, showing the form would
            // centre it again.
            F->SetPosition(poDesigned);
            // A window of 600 x 480 on a screen of 1920 x 1080 goes to left (1920 - 600) / 2 = 660
            // and top (1080 - 480) / 3 = 200.
            F->SetBounds(Area.Left + (Area.Width() - SizedW) / 2, Area.Top + (Area.Height() - SizedH) / 3,
                         SizedW, SizedH);
        }
        F->SetActiveControl(FNameEdit);
        if (Look.ListFocus) {
            F->SetActiveControl(FList);
            // Picks the first row if none is picked yet, so the arrow keys have a place to start
            // from.
            if (FList->GetItems()->GetCount() > 0 && FList->GetItemIndex() < 0) FList->SetItemIndex(0);
        }
        // The program hears of the window once it is up, and of its end.
        if (Look.Shown) {
            F->SetOnShow(TNotifyEvent([this](TObject*) { FRequest.Look.Shown(FForm); }));
        }
        // Declared after Hold, so it runs before the form is freed. The program is told to forget
        // the window while it still exists, even if ShowModal throws.
        ScopeGuard Gone([&] {
            if (Look.Shown) Look.Shown(nullptr);
        });
        A.Result = F->ShowModal() == mrOk ? IDOK : IDCANCEL;
        if (A.Result == IDOK) {
            // Accept has stored the full path. The filter goes back counted from 1, as it came.
            A.Value = FChosen;
            A.FilterIndex = FTypes->GetItemIndex() + 1;
        }
        return A;
    }

private:
    static constexpr int ColumnsH = 18;
    static constexpr const char* ColumnTitles[4] = {"Name", "Size", "Type", "Date Modified"};
    // The columns' left edges and the list's width: the name takes what
    // the size, type and date leave.
    void ColumnEdges(int Width, int (&Left)[5]) const {
        constexpr int SizeW = 70, TypeW = 90, DateW = 120;
        Left[4] = Width;
        Left[3] = Width - DateW;
        Left[2] = Left[3] - TypeW;
        Left[1] = Left[2] - SizeW;
        Left[0] = 0;
        for (int C = 1; C < 4; ++C)
            Left[C] = std::max(Left[C], Left[C - 1]);
    }
    // Uses the same edges and the same inset of 4 pixels as DrawDetails, so that titles and cells
    // line up. Change both together.
    void PlaceTitles() {
        int Left[5];
        ColumnEdges(FColumns->GetClientWidth(), Left);
        for (int C = 0; C < 4; ++C)
            FTitles[C]->SetBounds(Left[C] + 4, 2, std::max(0, Left[C + 1] - Left[C] - 8), ColumnsH - 4);
    }
    void DrawDetails(Integer I, const TRect& Rect) {
        TCanvas* C = FList->GetCanvas();
        // The background is filled before the index is checked, so a row without an entry is still
        // wiped.
        C->FillRect(Rect);
        if (I < 0 || I >= FList->GetItems()->GetCount()) return;
        const TFileDetails Empty;
        // Falls back to empty details when there is none for this row, so a row beyond FDetails
        // shows just its name.
        const TFileDetails& D =
            I < static_cast<Integer>(FDetails.size()) ? FDetails[static_cast<std::size_t>(I)] : Empty;
        const AnsiString Texts[4] = {FList->GetItems()->Get(I), D.Size, D.Type, D.Changed};
        int Left[5];
        ColumnEdges(Rect.Width(), Left);
        for (int K = 0; K < 4; ++K) {
            const TRect Cell{Rect.Left + Left[K] + 4, Rect.Top, Rect.Left + Left[K + 1] - 4, Rect.Bottom};
            if (Cell.Right <= Cell.Left || Texts[K].empty()) continue;
            // Sizes end at the right edge of their cell, as the title of that column does.
            const int X = K == 1 ? Cell.Right - C->TextWidth(Texts[K]) : Cell.Left;
            C->TextRect(Cell, X, Rect.Top + 1, Texts[K]);
        }
    }
    // Goes by position: the folders stand first in the list. A file whose own name is in brackets
    // is therefore not mistaken for a folder.
    bool IsFolderEntry(Integer I) const { return I >= 0 && I < FFolderCount; }
    // A folder entry of the list reads "[name]".
    AnsiString FListEntry() const {
        Integer I = FList->GetItemIndex();
        if (I < 0) return "";
        AnsiString S = FList->GetItems()->Get(I);
        // Takes the brackets off and adds the path delimiter, so "[docs]" becomes "docs" and the
        // delimiter. Accept strips it again where it compares the name.
        if (IsFolderEntry(I)) S = S.substr(1, S.size() - 2) + PathDelim;
        return S;
    }

    void Browse(const AnsiString& Dir) {
        FDir = ExcludeTrailingPathDelimiter(Dir);
        // Stripping the delimiter from the root can leave nothing, so the root is put back as a
        // single delimiter.
        if (FDir.empty()) FDir = AnsiString(1, PathDelim);
        FDirEdit->SetText(ShownPath(FDir));
        // With no type chosen the first one is used. The index is also kept within FFilters, which
        // has at least one pair.
        Integer T = std::max<Integer>(FTypes->GetItemIndex(), 0);
        AnsiString Masks = FFilters[static_cast<std::size_t>(
                                        std::min<Integer>(T, static_cast<Integer>(FFilters.size()) - 1))]
                               .second;
        std::vector<AnsiString> Folders, Files;
        std::vector<TFileDetails> FolderDetails, FileDetails;
        TSearchRec S;
        AnsiString Pattern = IncludeTrailingPathDelimiter(FDir) + "*";
        if (FindFirst(Pattern, faAnyFile & ~faHidden, S) == 0) {
            do {
                // The folder itself is left out, while ".." stays in and becomes the row "[..]"
                // for going up.
                if (S.Name == ".") continue;
                if (S.Attr & faDirectory) {
                    Folders.push_back("[" + S.Name + "]");
                    if (FColumns) FolderDetails.push_back(DetailsOf(S));
                } else if (MatchesAny(S.Name, Masks)) {
                    Files.push_back(S.Name);
                    if (FColumns) FileDetails.push_back(DetailsOf(S));
                }
            } while (FindNext(S) == 0);
            // The search is closed just when FindFirst succeeded in opening it.
            FindClose(S);
        }
        // Folders first, then files, in the order the rows are added below, since DrawDetails
        // looks details up by row number. They are in place before the list changes, so rows drawn
        // meanwhile already find them.
        FDetails = std::move(FolderDetails);
        FDetails.insert(FDetails.end(), FileDetails.begin(), FileDetails.end());
        FList->GetItems()->BeginUpdate();
        FList->GetItems()->Clear();
        for (const AnsiString& N : Folders)
            FList->GetItems()->Add(N);
        for (const AnsiString& N : Files)
            FList->GetItems()->Add(N);
        FList->GetItems()->EndUpdate();
        // Nothing is picked in a folder just opened: the row of the entry
        // opened holds another entry now, and a click on it picks that one.
        // The list starts at its top, "[..]" first, wherever the last
        // folder's list was scrolled.
        FList->SetItemIndex(-1);
        FList->SetTopIndex(0);
        FFolderCount = static_cast<Integer>(Folders.size());
    }

    // A name typed or picked: a folder is opened, a file ends the dialog
    // (one in a folder that exists, and for an open dialog one that exists,
    // when asked to). A name picked from the list is taken as it is: spaces
    // at its ends belong to it.
    void Accept(const AnsiString& Typed, bool Picked = false) {
        AnsiString Name = Picked ? Typed : Trim(Typed);
        if (Name.empty()) return;
        // A leading slash or delimiter, or a drive letter with its colon, makes the name absolute.
        // Anything else is taken relative to the folder shown.
        bool Absolute = Name[0] == '/' || Name[0] == PathDelim || (Name.size() > 1 && Name[1] == DriveDelim);
        AnsiString Full = Absolute ? Name : IncludeTrailingPathDelimiter(FDir) + Name;
        AnsiString Last = ExtractFileName(ExcludeTrailingPathDelimiter(Full));
        if (Last == "..") {
            // The inner call removes the "..", the outer one the last folder: from /a/b, the path
            // /a/b/.. gives /a/b and then /a.
            Browse(ExtractFileDir(ExtractFileDir(ExcludeTrailingPathDelimiter(Full))));
            FNameEdit->SetText("");
            return;
        }
        // Comes before the checks on files, so typing the name of a folder and pressing Enter
        // opens it and clears the field.
        if (DirectoryExists(Full)) {
            Browse(Full);
            FNameEdit->SetText("");
            return;
        }
        // A name with wildcards cannot be one file, so the dialog stays open and nothing else
        // happens.
        if (Name.find_first_of("*?") != AnsiString::npos) return;
        TOpenOptions Options;
        Options = TOpenOptions::FromInt(FRequest.Flags);
        if (Options.Contains(ofPathMustExist) && !DirectoryExists(ExtractFileDir(Full))) {
            MessageBoxText(ShownPath(Full) + "\nThe folder does not exist.\nCheck the path and try again.",
                           FRequest.Title, MB_OK | MB_ICONWARNING);
            return;
        }
        // A file that exists with the default extension added is let through as well;
        // TOpenDialog::Execute adds the extension to a name that has none.
        if (FRequest.Kind == dkOpenFile && Options.Contains(ofFileMustExist) && !FileExists(Full) &&
            !(FRequest.DefaultExt.size() && FileExists(Full + "." + FRequest.DefaultExt))) {
            MessageBoxText(ShownPath(Full) +
                               "\nFile not found.\nPlease verify the correct file name was given.",
                           FRequest.Title, MB_OK | MB_ICONWARNING);
            return;
        }
        // The program's handler is asked just for a file that is in use. If it returns true the
        // file is taken all the same, if false the dialog stays open.
        if (FRequest.Look.ShareViolation && InUseByAnother(Full) && !FRequest.Look.ShareViolation(Full))
            return;
        FChosen = Full;
        FForm->SetModalResult(mrOk);
    }

    // A reference, so the request must live as long as this object. RunDialogForm keeps to that by
    // running the form within one expression.
    const TDialogRequest& FRequest;
    std::vector<std::pair<AnsiString, AnsiString>> FFilters;
    TForm* FForm = nullptr;
    TEdit* FDirEdit = nullptr;
    TEdit* FNameEdit = nullptr;
    TListBox* FList = nullptr;
    TPanel* FColumns = nullptr; // the details view's column titles
    TLabel* FTitles[4] = {};
    std::vector<TFileDetails> FDetails; // the details of the list's rows
    TComboBox* FTypes = nullptr;
    // The folder shown, without a delimiter at its end unless it is the root.
    AnsiString FDir;
    AnsiString FPicked; // the file last picked in the list
    AnsiString FChosen;
    // Rows below this number are folders, the rest files. Browse sets it together with the list.
    Integer FFolderCount = 0;
};

// ---- colour
// The basic colours offered, as 0x00BBGGRR.
const TColor BasicColors[48] = {
    TColor(0x8080FF), TColor(0x80FFFF), TColor(0x80FF80), TColor(0x80FF00), TColor(0xFFFF80),
    TColor(0xFF8000), TColor(0xC080FF), TColor(0xFF80FF), TColor(0x0000FF), TColor(0x00FFFF),
    TColor(0x00FF80), TColor(0x40FF00), TColor(0xFFFF00), TColor(0xC08000), TColor(0xC08080),
    TColor(0xFF00FF), TColor(0x404080), TColor(0x4080FF), TColor(0x00FF00), TColor(0x808000),
    TColor(0x804000), TColor(0xFF8080), TColor(0x400080), TColor(0x8000FF), TColor(0x000080),
    TColor(0x0080FF), TColor(0x008000), TColor(0x408000), TColor(0xFF0000), TColor(0xA00000),
    TColor(0x800080), TColor(0xFF0080), TColor(0x000040), TColor(0x004080), TColor(0x004000),
    TColor(0x404000), TColor(0x800000), TColor(0x400000), TColor(0x400040), TColor(0x800040),
    TColor(0x000000), TColor(0x008080), TColor(0x408080), TColor(0x808080), TColor(0x808040),
    TColor(0xC0C0C0), TColor(0x400040), TColor(0xFFFFFF),
};
// The side of a colour cell in pixels. Layout, drawing and the hit test all use it, so they stay
// in step.
constexpr int Swatch = 22;

// System colours are turned into real ones first. The text has red first, while a TColor has red
// in its low byte.
AnsiString ColorHex(TColor C) {
    COLORREF R = ColorToRGB(C);
    char Buf[16];
    std::snprintf(Buf, sizeof(Buf), "%02X%02X%02X", GetRValue(R), GetGValue(R), GetBValue(R));
    return Buf;
}

// "RRGGBB" (an optional leading "#"); false for anything else.
bool ParseHex(AnsiString S, TColor& C) {
    S = Trim(S);
    if (!S.empty() && S[0] == '#') S.erase(0, 1);
    if (S.size() != 6) return false;
    unsigned V = 0;
    for (char Ch : S) {
        if (!std::isxdigit(static_cast<unsigned char>(Ch))) return false;
        V = V * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(Ch))
                                               ? Ch - '0'
                                               : std::toupper(static_cast<unsigned char>(Ch)) - 'A' + 10);
    }
    // The text has red in front and a TColor has it last, so the bytes change places: "FF8000"
    // becomes 0x0080FF.
    C = static_cast<TColor>(RGB((V >> 16) & 0xFF, (V >> 8) & 0xFF, V & 0xFF));
    return true;
}

// Current and Custom hold the choice while the dialog is open. The handlers refer to them and to
// other locals of this function, which is why the form is released explicitly at the end.
TDialogAnswer RunColorDialog(const TDialogRequest& R) {
    constexpr int Side = 140; // the right column: preview, value, custom button
    int GridW = 8 * Swatch, W = Margin + GridW + Margin + Side + Margin, H = 300;
    TFormHolder Hold{NewDialogForm(R.Title, W, H)};
    TForm* F = Hold.Form;
    TColor Current = R.Color;
    std::vector<TColor> Custom = R.CustomColors;
    // Drawing and picking read 16 entries without asking for the size, so a shorter list is filled
    // up with white.
    Custom.resize(16, clWhite);
    std::size_t NextCustom = 0;
    PlaceLabel(F, "&Basic colors:", Margin, Margin, GridW);
    auto* Basic = Place<TPaintBox>(F, "BasicColors", Margin, Margin + 18, GridW, 6 * Swatch);
    int CY = Margin + 18 + 6 * Swatch + 10;
    PlaceLabel(F, "&Custom colors:", Margin, CY, GridW);
    auto* Customs = Place<TPaintBox>(F, "CustomColors", Margin, CY + 18, GridW, 2 * Swatch);
    int PX = Margin + GridW + Margin;
    auto* Preview = Place<TPaintBox>(F, "Preview", PX, Margin + 18, Side, 60);
    PlaceLabel(F, "Color (&RRGGBB):", PX, Margin + 90, Side);
    auto* Hex = Place<TEdit>(F, "Hex", PX, Margin + 108, Side, 21);
    Hex->SetText(ColorHex(Current));
    auto* AddCustom = Place<TButton>(F, "AddCustom", PX, Margin + 140, Side, ButtonH);
    AddCustom->SetCaption("&Add to Custom Colors");
    auto DrawSwatches = [](TPaintBox* Box, const TColor* Colors, int Count, TColor Current) {
        TCanvas* C = Box->GetCanvas();
        for (int I = 0; I < Count; ++I) {
            // Eight cells to a row: number 10 is in column 2 of row 1, so its corner is at 44,22.
            TRect S{(I % 8) * Swatch, (I / 8) * Swatch, (I % 8) * Swatch + Swatch, (I / 8) * Swatch + Swatch};
            TRect In{S.Left + 3, S.Top + 3, S.Right - 3, S.Bottom - 3};
            C->GetBrush()->SetColor(clBtnFace);
            C->FillRect(S);
            // Compared as real colours, so a system colour also marks the cell that looks the
            // same. More than one cell can be marked.
            if (ColorToRGB(Colors[I]) == ColorToRGB(Current)) {
                C->GetBrush()->SetColor(clWindowText);
                C->FrameRect(TRect{S.Left + 1, S.Top + 1, S.Right - 1, S.Bottom - 1});
            }
            DrawEdge(C->GetHandle(), &In, EDGE_SUNKEN, BF_RECT);
            C->GetBrush()->SetColor(Colors[I]);
            C->FillRect(TRect{In.Left + 2, In.Top + 2, In.Right - 2, In.Bottom - 2});
        }
    };
    auto SetCurrent = [&](TColor C) {
        // Current is set before the text, so the edit's OnChange normally finds the same colour
        // and does nothing further.
        Current = C;
        Hex->SetText(ColorHex(C));
        Basic->Invalidate();
        Customs->Invalidate();
        Preview->Invalidate();
    };
    Basic->OnPaint = [&](TObject*) { DrawSwatches(Basic, BasicColors, 48, Current); };
    Customs->OnPaint = [&](TObject*) { DrawSwatches(Customs, Custom.data(), 16, Current); };
    Preview->OnPaint = [&](TObject*) {
        TCanvas* C = Preview->GetCanvas();
        TRect P{0, 0, Preview->GetWidth(), Preview->GetHeight()};
        DrawEdge(C->GetHandle(), &P, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        C->GetBrush()->SetColor(Current);
        C->FillRect(P);
    };
    auto Pick = [&](const TColor* Colors, int Count, int X, int Y) {
        // A press at 50,30 gives 30 / 22 * 8 + 50 / 22 = 8 + 2 = 10.
        int I = (Y / Swatch) * 8 + X / Swatch;
        // Negative coordinates have to be refused separately, because -5 / 22 is 0 and would hit
        // the first cell. A point right of the last column would otherwise count as the next row.
        if (X >= 0 && Y >= 0 && X < 8 * Swatch && I >= 0 && I < Count) SetCurrent(Colors[I]);
    };
    Basic->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
        Pick(BasicColors, 48, X, Y);
    };
    Customs->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
        Pick(Custom.data(), 16, X, Y);
    };
    Hex->OnChange = [&](TObject*) {
        TColor C;
        // Half-typed text does not parse and leaves the colour alone. SetCurrent is not used here,
        // since it would rewrite the text while the user is typing.
        if (ParseHex(Hex->GetText(), C) && C != Current) {
            Current = C;
            Basic->Invalidate();
            Customs->Invalidate();
            Preview->Invalidate();
        }
    };
    AddCustom->OnClick = [&](TObject*) {
        Custom[NextCustom] = Current;
        // Goes round after the last slot, so the seventeenth colour added replaces the first.
        // Filling starts at slot 0, also when that one was already in use.
        NextCustom = (NextCustom + 1) % Custom.size();
        Customs->Invalidate();
    };
    PlaceOkCancel(F, W, H);
    F->SetActiveControl(Hex);
    TDialogAnswer A;
    A.Result = F->ShowModal() == mrOk ? IDOK : IDCANCEL;
    if (A.Result == IDOK) {
        A.Color = Current;
        A.CustomColors = Custom;
    }
    // The handlers refer to locals declared after Hold, which would be destroyed before it.
    // Releasing the form here makes sure that no handler can run with those gone.
    Hold.Release();
    return A;
}

// ---- font
struct TNamedColor {
    const char* Name;
    TColor Color;
};
// The rows of the font dialog's colour list are in this order, so a row number is also an index
// into this table.
const TNamedColor FontColors[] = {
    {"Black", clBlack},   {"Maroon", clMaroon},   {"Green", clGreen}, {"Olive", clOlive},
    {"Navy", clNavy},     {"Purple", clPurple},   {"Teal", clTeal},   {"Gray", clGray},
    {"Silver", clSilver}, {"Red", clRed},         {"Lime", clLime},   {"Yellow", clYellow},
    {"Blue", clBlue},     {"Fuchsia", clFuchsia}, {"Aqua", clAqua},   {"White", clWhite},
};

// The controls themselves hold the choice. Answer reads them for the sample, for Apply and for OK,
// so the three agree.
TDialogAnswer RunFontDialog(const TDialogRequest& R) {
    TFontDialogOptions Options = TFontDialogOptions::FromInt(R.Flags);
    bool Effects = Options.Contains(fdEffects);
    int W = 430, H = Effects ? 330 : 250;
    TFormHolder Hold{NewDialogForm(R.Title, W, H)};
    TForm* F = Hold.Form;
    PlaceLabel(F, "&Font:", Margin, Margin, 150);
    auto* NameEdit = Place<TEdit>(F, "FontName", Margin, Margin + 16, 150, 21);
    auto* Names = Place<TListBox>(F, "Fonts", Margin, Margin + 38, 150, 110);
    PlaceLabel(F, "Font st&yle:", 172, Margin, 100);
    auto* Styles = Place<TListBox>(F, "Styles", 172, Margin + 38, 100, 110);
    PlaceLabel(F, "&Size:", 282, Margin, 50);
    auto* SizeEdit = Place<TEdit>(F, "FontSize", 282, Margin + 16, 50, 21);
    auto* Sizes = Place<TListBox>(F, "Sizes", 282, Margin + 38, 50, 110);
    for (const AnsiString& N : Screen->GetFonts())
        Names->GetItems()->Add(N);
    for (const char* S : {"Regular", "Italic", "Bold", "Bold Italic"})
        Styles->GetItems()->Add(S);
    // Without a maximum the request sets no limits, and its minimum is ignored too. Otherwise the
    // smallest size is at least 1.
    int Min = R.MaxFontSize > 0 ? std::max(R.MinFontSize, 1) : 1;
    int Max = R.MaxFontSize > 0 ? R.MaxFontSize : 1638;
    // Sizes outside the limits are not listed. They can still be typed, so Answer limits the
    // number again.
    for (int S : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        if (S >= Min && S <= Max) Sizes->GetItems()->Add(IntToStr(S));
    // A part that the options rule out stays visible with its present value but cannot be changed.
    Names->SetEnabled(!Options.Contains(fdNoFaceSel));
    NameEdit->SetEnabled(!Options.Contains(fdNoFaceSel));
    Styles->SetEnabled(!Options.Contains(fdNoStyleSel));
    Sizes->SetEnabled(!Options.Contains(fdNoSizeSel));
    SizeEdit->SetEnabled(!Options.Contains(fdNoSizeSel));

    // These stay null without effects, so each use of them has to be guarded by Effects.
    TCheckBox *Strike = nullptr, *Under = nullptr;
    TListBox* Colors = nullptr;
    int SampleY = Margin + 160;
    if (Effects) {
        PlaceLabel(F, "Effects", Margin, SampleY, 100);
        Strike = Place<TCheckBox>(F, "StrikeOut", Margin, SampleY + 18, 100, 18);
        Strike->SetCaption("Stri&keout");
        Under = Place<TCheckBox>(F, "Underline", Margin, SampleY + 38, 100, 18);
        Under->SetCaption("&Underline");
        PlaceLabel(F, "&Color:", Margin, SampleY + 60, 100);
        Colors = Place<TListBox>(F, "Colors", Margin, SampleY + 76, 100, 70);
        for (const TNamedColor& C : FontColors)
            Colors->GetItems()->Add(C.Name);
    }
    int SX = Effects ? 130 : Margin;
    PlaceLabel(F, "Sample", SX, SampleY, 100);
    auto* Sample = Place<TPanel>(F, "Sample", SX, SampleY + 18, 200, 50);
    Sample->SetBevelOuter(bvLowered);
    Sample->SetCaption("AaBbYyZz");

    // The current choice, kept in the controls.
    auto Answer = [&] {
        TDialogAnswer A;
        A.Result = IDOK;
        A.FontName = Trim(NameEdit->GetText());
        // Text that is not a number gives the size the dialog was opened with.
        A.FontSize = StrToIntDef(Trim(SizeEdit->GetText()), R.FontSize);
        // The rows are Regular, Italic, Bold and Bold Italic, so row 3 sets both styles. No
        // selection sets neither.
        Integer S = Styles->GetItemIndex();
        if (S == 1 || S == 3) A.FontStyle.Include(fsItalic);
        if (S == 2 || S == 3) A.FontStyle.Include(fsBold);
        if (Effects) {
            if (Strike->GetChecked()) A.FontStyle.Include(fsStrikeOut);
            if (Under->GetChecked()) A.FontStyle.Include(fsUnderline);
            Integer C = Colors->GetItemIndex();
            // A colour outside the list has no row selected; the colour from the request is then
            // kept.
            A.FontColor = C >= 0 ? FontColors[C].Color : R.FontColor;
        }
        if (R.MaxFontSize > 0) A.FontSize = std::clamp<Integer>(A.FontSize, Min, Max);
        return A;
    };
    auto UpdateSample = [&] {
        TDialogAnswer A = Answer();
        TFont* Font = Sample->GetFont();
        // An empty name or a size of zero or less leaves the sample's font as it was, so the
        // sample stays readable while the user types.
        if (!A.FontName.empty()) Font->SetName(A.FontName);
        if (A.FontSize > 0) Font->SetSize(A.FontSize);
        Font->SetStyle(A.FontStyle);
        if (A.FontColor != clNone) Font->SetColor(A.FontColor);
    };
    NameEdit->SetText(R.FontName);
    Names->SetItemIndex(Names->GetItems()->IndexOf(R.FontName));
    SizeEdit->SetText(IntToStr(R.FontSize));
    Sizes->SetItemIndex(Sizes->GetItems()->IndexOf(IntToStr(R.FontSize)));
    // The reverse of what Answer does: italic counts 1 and bold 2, so both together give row 3.
    Styles->SetItemIndex((R.FontStyle.Contains(fsItalic) ? 1 : 0) + (R.FontStyle.Contains(fsBold) ? 2 : 0));
    if (Effects) {
        Strike->SetChecked(R.FontStyle.Contains(fsStrikeOut));
        Under->SetChecked(R.FontStyle.Contains(fsUnderline));
        for (std::size_t I = 0; I < std::size(FontColors); ++I)
            if (ColorToRGB(FontColors[I].Color) == ColorToRGB(R.FontColor))
                Colors->SetItemIndex(static_cast<Integer>(I));
        Strike->OnClick = Under->OnClick = Colors->OnClick = [&](TObject*) { UpdateSample(); };
    }
    Names->OnClick = [&](TObject*) {
        // Just fills the edit; the sample then follows through the edit's OnChange. The sizes work
        // in the same way.
        if (Names->GetItemIndex() >= 0) NameEdit->SetText(Names->GetItems()->Get(Names->GetItemIndex()));
    };
    Sizes->OnClick = [&](TObject*) {
        if (Sizes->GetItemIndex() >= 0) SizeEdit->SetText(Sizes->GetItems()->Get(Sizes->GetItemIndex()));
    };
    Styles->OnClick = NameEdit->OnChange = SizeEdit->OnChange = [&](TObject*) { UpdateSample(); };
    // Called once by hand so that the sample shows the starting font.
    UpdateSample();

    int X = W - Margin - ButtonW, Y = Margin + 16;
    PlaceButton(F, "OK", "OK", mrOk, X, Y)->SetDefault(true);
    PlaceButton(F, "Cancel", "Cancel", mrCancel, X, Y + ButtonH + ButtonGap)->SetCancel(true);
    if (R.Apply) {
        // mrNone keeps the dialog open after Apply. The button is there just when the request has
        // an Apply handler.
        auto* Apply = PlaceButton(F, "Apply", "&Apply", mrNone, X, Y + 2 * (ButtonH + ButtonGap));
        Apply->OnClick = [&](TObject*) { R.Apply(Answer()); };
    }
    F->SetActiveControl(NameEdit);
    TDialogAnswer A;
    if (F->ShowModal() == mrOk)
        A = Answer();
    else
        A.Result = IDCANCEL;
    // As in the colour dialog, the handlers refer to locals that would be destroyed before Hold,
    // so the form goes first.
    Hold.Release();
    return A;
}

// ---- printer properties and page setup
// Margins come and go in hundredths of a millimetre and show in millimetres.
AnsiString MarginText(Integer Hundredths) {
    // Shows at most two decimals: 1270 becomes 12.7 and 2000 becomes 20.
    return FormatFloat("0.##", Hundredths / 100.0);
}
Integer MarginValue(const AnsiString& Text, Integer Default) {
    Double Millimetres = 0;
    // Text that is not a number, a negative value or one above 10000 keeps the old margin. Written
    // as "not at least zero", the test also turns away a value that is not a number at all.
    if (!TryStrToFloat(Trim(Text), Millimetres) || !(Millimetres >= 0) || Millimetres > 10000) return Default;
    // Adding a half rounds to the nearest hundredth: 12.7 becomes 1270.
    return static_cast<Integer>(Millimetres * 100 + 0.5);
}

// One form for two dialogs. Both have paper, source and orientation; page setup adds the group of
// margins, printer properties a row for the number of copies.
TDialogAnswer RunPrintSetupForm(const TDialogRequest& R) {
    const bool Margins = R.Kind == dkPageSetup;
    const int W = 340, LabelW = 80, FieldX = Margin + LabelW, FieldW = W - FieldX - Margin;
    const int Rows = Margins ? 3 : 4, RowH = 28;
    // The margins' group: two rows of two labelled boxes, left and right
    // above top and bottom, the unit in its caption.
    const int MarginsH = Margins ? 20 + 2 * RowH + 4 : 0;
    // Page setup comes to 12 + 84 + 88 + 8 + 25 + 12 = 229 pixels, printer properties to 12 + 112
    // + 8 + 25 + 12 = 169.
    const int H = Margin + Rows * RowH + (Margins ? MarginsH + 8 : 0) + 8 + ButtonH + Margin;
    TFormHolder Hold{NewDialogForm(R.Title, W, H)};
    TForm* F = Hold.Form;
    const TPrintSetup& S = R.PrintSetup;
    int Y = Margin;
    // Places the label of the next row, moves Y on and returns the top of the row for its control.
    // The order of the calls is thus the order on the form.
    auto Row = [&](const char* Caption) {
        PlaceLabel(F, Caption, Margin, Y + 3, LabelW - 4);
        const int Top = Y;
        Y += RowH;
        return Top;
    };
    auto* Paper = Place<TComboBox>(F, "Paper", FieldX, Row("&Paper:"), FieldW, 21);
    Paper->SetStyle(csDropDownList);
    for (const auto& [Id, Name] : S.Papers) {
        Paper->GetItems()->Add(Name);
        // The entry just added is the last one, so its index is the count less one. If no entry
        // matches the setup, none is selected.
        if (Id == S.PaperSize) Paper->SetItemIndex(Paper->GetItems()->GetCount() - 1);
    }
    auto* Source = Place<TComboBox>(F, "Source", FieldX, Row("&Source:"), FieldW, 21);
    Source->SetStyle(csDropDownList);
    for (const auto& [Id, Name] : S.Bins) {
        Source->GetItems()->Add(Name);
        if (Id == S.Bin) Source->SetItemIndex(Source->GetItems()->GetCount() - 1);
    }
    const int OrientY = Row("Orientation:");
    auto* Portrait = Place<TRadioButton>(F, "Portrait", FieldX, OrientY, FieldW / 2, 21);
    Portrait->SetCaption("P&ortrait");
    auto* Landscape = Place<TRadioButton>(F, "Landscape", FieldX + FieldW / 2, OrientY, FieldW / 2, 21);
    Landscape->SetCaption("&Landscape");
    (S.Orientation == 2 ? Landscape : Portrait)->SetChecked(true);
    std::vector<TEdit*> Edits;
    // Left, top, right, bottom: Edits and Out below use the same order, so one index means the
    // same margin in all three.
    const Integer Values[] = {S.MarginLeft, S.MarginTop, S.MarginRight, S.MarginBottom};
    if (Margins) {
        auto* Group = Place<TGroupBox>(F, "Margins", Margin, Y + 4, W - 2 * Margin, MarginsH);
        Group->SetCaption("Margins (millimetres)");
        // Left and right in the first row, top and bottom in the second,
        // made (and tabbed through) in that order; Value is the margin's
        // place among left, top, right, bottom.
        struct TBox {
            const char* Name;
            const char* Caption;
            int Column, Row;
            std::size_t Value;
        };
        static constexpr TBox Boxes[] = {{"Left", "&Left:", 0, 0, 0},
                                         {"Right", "&Right:", 1, 0, 2},
                                         {"Top", "&Top:", 0, 1, 1},
                                         {"Bottom", "&Bottom:", 1, 1, 3}};
        const int ColumnW = (W - 4 * Margin) / 2, CaptionW = 56, EditW = 70;
        Edits.resize(4);
        for (const TBox& B : Boxes) {
            // For a form 340 wide a column is 146, so the second one starts at 158 and its box at
            // 214.
            const int X = Margin + B.Column * ColumnW, Top = 20 + B.Row * RowH;
            TLabel* Caption = PlaceLabel(Group, B.Caption, X, Top + 3, CaptionW - 4);
            auto* E = Place<TEdit>(Group, B.Name, X + CaptionW, Top, EditW, 21);
            Caption->SetFocusControl(E);
            E->SetText(MarginText(Values[B.Value]));
            // Stored by margin and not by the order of creation, so the answer can be read with
            // the same index as Values.
            Edits[B.Value] = E;
        }
    } else {
        Edits.push_back(Place<TEdit>(F, "Copies", FieldX, Row("&Copies:"), 60, 21));
        Edits.back()->SetText(IntToStr(S.Copies));
    }
    PlaceOkCancel(F, W, H);
    F->SetActiveControl(Paper);
    TDialogAnswer A;
    // Starts as a copy of the setup, so whatever the user does not choose keeps its value.
    A.PrintSetup = S;
    A.Result = F->ShowModal() == mrOk ? IDOK : IDCANCEL;
    if (A.Result == IDOK) {
        // With nothing selected the old paper size stays. The rows were added in the order of
        // S.Papers, so the row number serves as the index.
        if (Paper->GetItemIndex() >= 0)
            A.PrintSetup.PaperSize = S.Papers[static_cast<std::size_t>(Paper->GetItemIndex())].first;
        if (Source->GetItemIndex() >= 0)
            A.PrintSetup.Bin = S.Bins[static_cast<std::size_t>(Source->GetItemIndex())].first;
        // 2 stands for landscape and 1 for portrait; a setup with some other value opens as
        // portrait and is answered with 1.
        A.PrintSetup.Orientation = Landscape->GetChecked() ? 2 : 1;
        if (Margins) {
            Integer* Out[] = {&A.PrintSetup.MarginLeft, &A.PrintSetup.MarginTop, &A.PrintSetup.MarginRight,
                              &A.PrintSetup.MarginBottom};
            for (int I = 0; I < 4; ++I)
                *Out[I] = MarginValue(Edits[static_cast<std::size_t>(I)]->GetText(), Values[I]);
        } else {
            // At least one copy: 0 becomes 1, and text that is not a number keeps the old count
            // before that limit applies.
            A.PrintSetup.Copies = std::max<Integer>(1, StrToIntDef(Edits[0]->GetText(), S.Copies));
        }
    }
    return A;
}

// Chooses the form by the kind of request. RunDialog gets here when no responder is set and there
// is a display.
TDialogAnswer RunDialogForm(const TDialogRequest& Request) {
    switch (Request.Kind) {
    case dkMessageBox:
        return RunMessageBox(Request);
    case dkInputQuery:
        return RunInputQuery(Request);
    case dkOpenFile:
    case dkSaveFile:
        return TFileDialogForm(Request).Run();
    case dkColor:
        return RunColorDialog(Request);
    case dkFont:
        return RunFontDialog(Request);
    case dkForm:
        // The program's own form is run as it is, and its modal result is the answer. A request
        // without a form counts as cancelled.
        return TDialogAnswer(Request.Form ? Request.Form->ShowModal() : IDCANCEL);
    case dkPrinterProperties:
    case dkPageSetup:
        return RunPrintSetupForm(Request);
    }
    return TDialogAnswer{};
}

} // namespace
