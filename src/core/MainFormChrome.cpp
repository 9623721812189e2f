// The main window's chrome: a border-less black window that moves and
// resizes through its own hit test, its minimise, maximise and exit
// buttons, the row of page buttons over the page control whose tabs are
// hidden, the start page and the hidden page that holds the log control.
//
// The window, top to bottom (client 800 x 600 by default, 784 x 616 at
// least):
//   0..27     the frame strip: sound, minimise, maximise and exit buttons at
//             the right
//   30..55    the page buttons, left to right in page order
//   60..H-27  pcMain, anchored on all sides
//   H-22..H   the status strip: lamps, counters, connection, clock, the
//             read-only switch
#include "controls/JvTransparentButton.h"
#include "core/MainForm.h"
#include "core/PageLayout.h"
#include "core/Sounds.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Ticks.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxPageControl.h"

#include <memory>

namespace {

constexpr Integer ResizeMargin = 4;
constexpr Integer MinWidth = 784;
constexpr Integer MinHeight = 616;
constexpr TColor ActivePageButtonColor = 0x808080;

struct TPageDef {
    TcxTabSheet* TfrmMain::*Sheet;
    const char* Name;
    const char* Caption;
};

// The pages of pcMain in their order: the page buttons' tags 1..6 select
// the first six.
constexpr TPageDef Pages[] = {
    {&TfrmMain::tsBackup, "tsBackup", "Backup && Restore"},
    {&TfrmMain::tsPreferences, "tsPreferences", "Preferences && Universal Settings"},
    {&TfrmMain::tsModes, "tsModes", "Modes"},
    {&TfrmMain::tsPatterns, "tsPatterns", "Patterns"},
    {&TfrmMain::tsArchive, "tsArchive", "Archive"},
    {&TfrmMain::tsAbout, "tsAbout", "About"},
    {&TfrmMain::tsStart, "tsStart", "Start"},
    {&TfrmMain::tsHidden, "tsHidden", "Hidden"},
};

constexpr Integer StripHeight = 28;
constexpr Integer PageButtonsTop = 30;
constexpr Integer PageButtonsHeight = 26;
constexpr Integer PagesTop = 60;
constexpr Integer StatusHeight = 26;

// The page buttons and the frame buttons of the design size 800 x 600.
constexpr TPageItem ChromeItems[] = {
    {.Name = "JvTransparentButton5", .Kind = TPageItemKind::TransparentButton, .Left = 8, .Top = PageButtonsTop,
     .Width = 128, .Height = PageButtonsHeight, .Caption = " Backup && Restore ", .Tag = 1,
     .Events = "OnClick=TabButtonClick", .Color = clBlack, .FontColor = clWhite},
    {.Name = "JvTransparentButton1", .Kind = TPageItemKind::TransparentButton, .Left = 140, .Top = PageButtonsTop,
     .Width = 232, .Height = PageButtonsHeight, .Caption = " Preferences && Universal Settings ", .Tag = 2,
     .Events = "OnClick=TabButtonClick", .Color = clBlack, .FontColor = clWhite},
    {.Name = "JvTransparentButton2", .Kind = TPageItemKind::TransparentButton, .Left = 376, .Top = PageButtonsTop,
     .Width = 72, .Height = PageButtonsHeight, .Caption = " Modes ", .Tag = 3, .Events = "OnClick=TabButtonClick",
     .Color = clBlack, .FontColor = clWhite},
    {.Name = "JvTransparentButton3", .Kind = TPageItemKind::TransparentButton, .Left = 452, .Top = PageButtonsTop,
     .Width = 80, .Height = PageButtonsHeight, .Caption = " Patterns ", .Tag = 4, .Events = "OnClick=TabButtonClick",
     .Color = clBlack, .FontColor = clWhite},
    {.Name = "JvTransparentButton4", .Kind = TPageItemKind::TransparentButton, .Left = 536, .Top = PageButtonsTop,
     .Width = 76, .Height = PageButtonsHeight, .Caption = " Archive ", .Tag = 5, .Events = "OnClick=TabButtonClick",
     .Color = clBlack, .FontColor = clWhite},
    {.Name = "JvTransparentButton8", .Kind = TPageItemKind::TransparentButton, .Left = 616, .Top = PageButtonsTop,
     .Width = 68, .Height = PageButtonsHeight, .Caption = " About ", .Tag = 6, .Events = "OnClick=TabButtonClick",
     .Color = clBlack, .FontColor = clWhite},
    {.Name = "btnMin", .Kind = TPageItemKind::TransparentButton, .Left = 800 - 81, .Top = 0, .Width = 27,
     .Height = 27, .Anchors = TAnchors{akTop, akRight}, .Hint = "Minimize", .Events = "OnClick=btnMinClick",
     .Color = clBlack},
    {.Name = "btnMax", .Kind = TPageItemKind::TransparentButton, .Left = 800 - 54, .Top = 0, .Width = 27,
     .Height = 27, .Anchors = TAnchors{akTop, akRight}, .Hint = "Maximize", .Events = "OnClick=btnMaxClick",
     .Color = clBlack},
    {.Name = "btnExit", .Kind = TPageItemKind::TransparentButton, .Left = 800 - 27, .Top = 0, .Width = 27,
     .Height = 27, .Anchors = TAnchors{akTop, akRight}, .Hint = "Exit", .Events = "OnClick=btnExitClick",
     .Color = clBlack},
};

// The start page, shown after start-up until a page button is pressed.
constexpr TPageItem StartItems[] = {
    {.Name = "lblStartTitle", .Kind = TPageItemKind::Label, .Left = 32, .Top = 32, .Width = 360, .Height = 52,
     .Caption = "Keldro", .FontSize = 30, .Bold = true},
    {.Name = "lblStartAbout", .Kind = TPageItemKind::Label, .Left = 32, .Top = 100, .Width = 720, .Height = 22,
     .Caption = "Preferences, universal settings, search modes and patterns of the E-TRAC detector:", .FontSize = 10},
    {.Name = "lblStartAbout2", .Kind = TPageItemKind::Label, .Left = 32, .Top = 124, .Width = 720, .Height = 22,
     .Caption = "download them, edit them, keep named copies and upload them again.", .FontSize = 10},
    {.Name = "lblStartConnect", .Kind = TPageItemKind::Label, .Left = 32, .Top = 172, .Width = 720, .Height = 22,
     .Caption = "Plug the detector in with its USB cable: the lamp at the bottom left turns green once it is found.",
     .FontColor = clSilver, .FontSize = 10},
    {.Name = "lblStartReadOnly", .Kind = TPageItemKind::Label, .Left = 32, .Top = 196, .Width = 720, .Height = 22,
     .Caption = "While \"Read only\" is checked, values are only downloaded, never uploaded.", .FontColor = clSilver,
     .FontSize = 10},
    {.Name = "lblStartPages", .Kind = TPageItemKind::Label, .Left = 32, .Top = 244, .Width = 720, .Height = 22,
     .Caption = "Choose a page with the buttons above.", .FontColor = clSilver, .FontSize = 10},
};

// The transfer buttons of the patterns page, at the foot of the page until
// that page is laid out.
constexpr Integer FootTop = 514 - 40;
constexpr TPageItem PatternTransferItems[] = {
    {.Name = "btnPDownload", .Kind = TPageItemKind::ImageButton, .Left = 16, .Top = FootTop, .Width = 104,
     .Height = 28, .Anchors = TAnchors{akLeft, akBottom}, .Caption = "Download",
     .Events = "OnClick=btnPDownloadClick", .Enabled = false},
    {.Name = "btnPUpload", .Kind = TPageItemKind::ImageButton, .Left = 128, .Top = FootTop, .Width = 104,
     .Height = 28, .Anchors = TAnchors{akLeft, akBottom}, .Caption = "Upload", .Events = "OnClick=btnPUploadClick",
     .Enabled = false},
    {.Name = "btnPDownloadAll", .Kind = TPageItemKind::ImageButton, .Left = 248, .Top = FootTop, .Width = 104,
     .Height = 28, .Anchors = TAnchors{akLeft, akBottom}, .Caption = "Download All",
     .Events = "OnClick=btnPDownloadAllClick", .Enabled = false},
    {.Name = "btnPUploadAll", .Kind = TPageItemKind::ImageButton, .Left = 360, .Top = FootTop, .Width = 104,
     .Height = 28, .Anchors = TAnchors{akLeft, akBottom}, .Caption = "Upload All",
     .Events = "OnClick=btnPUploadAllClick", .Enabled = false},
};

// A glyph from the program's bitmap resources; a missing one leaves the
// button blank rather than failing the window.
void LoadGlyph(TJvTransparentButton* Button, const char* Resource) {
    auto Glyph = std::unique_ptr<TBitmap, void (*)(TBitmap*)>(new TBitmap(), [](TBitmap* B) { B->Free(); });
    if (FindResource(HInstance, Resource, RT_BITMAP) != nullptr) Glyph->LoadFromResourceName(HInstance, Resource);
    Button->SetGlyph(Glyph.get());
}

} // namespace

void TfrmMain::PublishChrome(TPublisher& P) {
    P.Method("btnExitClick", &TfrmMain::btnExitClick);
    P.Method("btnMaxClick", &TfrmMain::btnMaxClick);
    P.Method("btnMinClick", &TfrmMain::btnMinClick);
    P.Method("TabButtonClick", &TfrmMain::TabButtonClick);
}

void TfrmMain::BuildPages() {
    pcMain = new TcxPageControl(this);
    pcMain->SetName("pcMain");
    pcMain->SetParent(this);
    pcMain->SetBounds(0, PagesTop, GetClientWidth(), GetClientHeight() - PagesTop - StatusHeight);
    pcMain->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    pcMain->SetHideTabs(true);
    pcMain->SetColor(clBlack);
    for (const TPageDef& D : Pages) {
        auto* Sheet = new TcxTabSheet(this);
        Sheet->SetName(D.Name);
        Sheet->SetCaption(D.Caption);
        Sheet->SetColor(clBlack);
        Sheet->SetPageControl(pcMain);
        this->*D.Sheet = Sheet;
    }
    tsHidden->SetEnabled(false);
    tsHidden->SetTabVisible(false);

    BuildPage(this, this, ChromeItems);
    JvTransparentButton5 = PageComponent<TJvTransparentButton>(this, "JvTransparentButton5");
    JvTransparentButton1 = PageComponent<TJvTransparentButton>(this, "JvTransparentButton1");
    JvTransparentButton2 = PageComponent<TJvTransparentButton>(this, "JvTransparentButton2");
    JvTransparentButton3 = PageComponent<TJvTransparentButton>(this, "JvTransparentButton3");
    JvTransparentButton4 = PageComponent<TJvTransparentButton>(this, "JvTransparentButton4");
    JvTransparentButton8 = PageComponent<TJvTransparentButton>(this, "JvTransparentButton8");
    btnMin = PageComponent<TJvTransparentButton>(this, "btnMin");
    btnMax = PageComponent<TJvTransparentButton>(this, "btnMax");
    btnExit = PageComponent<TJvTransparentButton>(this, "btnExit");
    LoadGlyph(btnMin, "minimize");
    LoadGlyph(btnMax, "maximize");
    LoadGlyph(btnExit, "exit");

    // The log control lives on the hidden page.
    log = new TRichEdit(this);
    log->SetName("log");
    log->SetParent(tsHidden);
    log->GetFont()->SetName("Courier");
    log->SetWordWrap(false);
    log->SetPlainText(true);

    BuildPage(this, tsStart, StartItems);
    BuildPage(this, tsPatterns, PatternTransferItems);
    BuildPreferencesPage();
    BuildModesPage();
    BuildBackupPage();
}

void TfrmMain::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    // Not a pop-up: a pop-up without a caption bypasses the window manager.
    Params.Style &= ~WS_POPUP;
}

void TfrmMain::Dispatch(TMessage& M) {
    if (M.Msg == WM_NCHITTEST) {
        WMNCHitTest(M);
        return;
    }
    if (M.Msg == WM_GETMINMAXINFO) {
        WMGetMinMaxInfo(M);
        return;
    }
    TForm::Dispatch(M);
}

void TfrmMain::WMNCHitTest(TMessage& Message) {
    TForm::Dispatch(Message);
    RECT R{};
    GetWindowRect(GetHandle(), &R);
    const Integer X = GET_X_LPARAM(Message.LParam) - R.left;
    const Integer Y = GET_Y_LPARAM(Message.LParam) - R.top;
    // Only the window's own background drags it: the page, frame and sound
    // buttons drawn on it must still take their clicks.
    if (Message.Result == HTCLIENT && ControlAtPos(ScreenToClient(TPoint{GET_X_LPARAM(Message.LParam),
                                                                          GET_Y_LPARAM(Message.LParam)}),
                                                   true) == nullptr)
        Message.Result = HTCAPTION;
    const Integer W = GetClientWidth();
    const Integer H = GetClientHeight();
    if (X <= ResizeMargin)
        Message.Result = Y <= ResizeMargin ? HTTOPLEFT : H - Y <= ResizeMargin ? HTBOTTOMLEFT : HTLEFT;
    else if (W - X <= ResizeMargin)
        Message.Result = Y <= ResizeMargin ? HTTOPRIGHT : H - Y <= ResizeMargin ? HTBOTTOMRIGHT : HTRIGHT;
    else if (Y <= ResizeMargin)
        Message.Result = HTTOP;
    else if (H - Y <= ResizeMargin)
        Message.Result = HTBOTTOM;
}

void TfrmMain::WMGetMinMaxInfo(TMessage& Message) {
    TForm::Dispatch(Message);
    // Only the user's sizing is held: a stored client size smaller than
    // this (the default 800 x 600 among them) is still restored as stored.
    if (auto* MM = reinterpret_cast<MINMAXINFO*>(Message.LParam)) MM->ptMinTrackSize = {MinWidth, MinHeight};
}

void TfrmMain::btnExitClick(TObject*) {
    Click();
    // The click is heard before the window goes.
    ::Sleep(300);
    Close();
}

void TfrmMain::btnMaxClick(TObject*) {
    Click();
    if (GetWindowState() == wsMaximized) {
        SetWindowState(wsNormal);
        LoadGlyph(btnMax, "maximize");
        btnMax->SetHint("Maximize");
    } else {
        SetWindowState(wsMaximized);
        LoadGlyph(btnMax, "restore");
        btnMax->SetHint("Restore");
    }
}

void TfrmMain::btnMinClick(TObject*) {
    Click();
    // Until the window has its notification-area icon it minimises as any
    // window does, so that it can always be brought back.
    SetWindowState(wsMinimized);
}

void TfrmMain::TabButtonClick(TObject* Sender) {
    auto* Button = dynamic_cast<TJvTransparentButton*>(Sender);
    if (Button == nullptr) return;
    GetPatterns().SelectedPatternSlot = 0;
    Click();
    for (Integer I = 0; I < GetComponentCount(); ++I)
        if (auto* B = dynamic_cast<TJvTransparentButton*>(GetComponent(I)); B != nullptr && B->GetTag() >= 1 &&
                                                                            B->GetTag() <= 9)
            B->SetColor(clBlack);
    pcMain->SetActivePageIndex(Button->GetTag() - 1);
    Button->SetColor(ActivePageButtonColor);
    if (auto* Preview = dynamic_cast<TControl*>(FindComponent("gridModesPattern"))) Preview->Invalidate();
}
