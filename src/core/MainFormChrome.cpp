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
#include "controls/JvLabel.h"
#include "controls/JvTransparentButton.h"
#include "core/BorderlessWindow.h"
#include "core/MainForm.h"
#include "core/PageLayout.h"
#include "core/Sounds.h"
#include "platform/rtl/Ticks.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"
#include "support/CoolTrayIcon.h"
#include "ui/foundation/cxPageControl.h"

#include <algorithm>

namespace {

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
    {.Name = "JvTransparentButton5",
     .Kind = TPageItemKind::TransparentButton,
     .Left = 8,
     .Top = PageButtonsTop,
     .Width = 128,
     .Height = PageButtonsHeight,
     .Caption = " Backup && Restore ",
     .Tag = 1,
     .Events = "OnClick=TabButtonClick",
     .Color = clBlack,
     .FontColor = clWhite,
     .Ref = PageRef<&TfrmMain::JvTransparentButton5>()},
    {.Name = "JvTransparentButton1",
     .Kind = TPageItemKind::TransparentButton,
     .Left = 140,
     .Top = PageButtonsTop,
     .Width = 232,
     .Height = PageButtonsHeight,
     .Caption = " Preferences && Universal Settings ",
     .Tag = 2,
     .Events = "OnClick=TabButtonClick",
     .Color = clBlack,
     .FontColor = clWhite,
     .Ref = PageRef<&TfrmMain::JvTransparentButton1>()},
    {.Name = "JvTransparentButton2",
     .Kind = TPageItemKind::TransparentButton,
     .Left = 376,
     .Top = PageButtonsTop,
     .Width = 72,
     .Height = PageButtonsHeight,
     .Caption = " Modes ",
     .Tag = 3,
     .Events = "OnClick=TabButtonClick",
     .Color = clBlack,
     .FontColor = clWhite,
     .Ref = PageRef<&TfrmMain::JvTransparentButton2>()},
    {.Name = "JvTransparentButton3",
     .Kind = TPageItemKind::TransparentButton,
     .Left = 452,
     .Top = PageButtonsTop,
     .Width = 80,
     .Height = PageButtonsHeight,
     .Caption = " Patterns ",
     .Tag = 4,
     .Events = "OnClick=TabButtonClick",
     .Color = clBlack,
     .FontColor = clWhite,
     .Ref = PageRef<&TfrmMain::JvTransparentButton3>()},
    {.Name = "JvTransparentButton4",
     .Kind = TPageItemKind::TransparentButton,
     .Left = 536,
     .Top = PageButtonsTop,
     .Width = 76,
     .Height = PageButtonsHeight,
     .Caption = " Archive ",
     .Tag = 5,
     .Events = "OnClick=TabButtonClick",
     .Color = clBlack,
     .FontColor = clWhite,
     .Ref = PageRef<&TfrmMain::JvTransparentButton4>()},
    {.Name = "JvTransparentButton8",
     .Kind = TPageItemKind::TransparentButton,
     .Left = 616,
     .Top = PageButtonsTop,
     .Width = 68,
     .Height = PageButtonsHeight,
     .Caption = " About ",
     .Tag = 6,
     .Events = "OnClick=TabButtonClick",
     .Color = clBlack,
     .FontColor = clWhite,
     .Ref = PageRef<&TfrmMain::JvTransparentButton8>()},
    {.Name = "btnMin",
     .Kind = TPageItemKind::TransparentButton,
     .Left = 800 - 81,
     .Top = 0,
     .Width = 27,
     .Height = 27,
     .Anchors = TAnchors{akTop, akRight},
     .Hint = "Minimize",
     .Events = "OnClick=btnMinClick",
     .Color = clBlack,
     .Ref = PageRef<&TfrmMain::btnMin>()},
    {.Name = "btnMax",
     .Kind = TPageItemKind::TransparentButton,
     .Left = 800 - 54,
     .Top = 0,
     .Width = 27,
     .Height = 27,
     .Anchors = TAnchors{akTop, akRight},
     .Hint = "Maximize",
     .Events = "OnClick=btnMaxClick",
     .Color = clBlack,
     .Ref = PageRef<&TfrmMain::btnMax>()},
    {.Name = "btnExit",
     .Kind = TPageItemKind::TransparentButton,
     .Left = 800 - 27,
     .Top = 0,
     .Width = 27,
     .Height = 27,
     .Anchors = TAnchors{akTop, akRight},
     .Hint = "Exit",
     .Events = "OnClick=btnExitClick",
     .Color = clBlack,
     .Ref = PageRef<&TfrmMain::btnExit>()},
};

// The start page, shown after start-up until a page button is pressed.
// The greeting at the start page's top right, in large bold letters.
TControl* MakeGreeting(TComponent* Owner, const TPageItem&) {
    auto* Label = new TJvLabel(Owner);
    TFont* Font = Label->GetFont();
    Font->SetName("MS Sans Serif");
    Font->SetHeight(-24);
    Font->SetStyle(TFontStyles{fsBold});
    return Label;
}

constexpr TPageItem StartItems[] = {
    {.Name = "JvLabel1",
     .Kind = TPageItemKind::Custom,
     .Left = 800 - 16 - 300,
     .Top = 16,
     .Width = 300,
     .Height = 29,
     .Anchors = TAnchors{akTop, akRight},
     .Caption = "Welcome to Keldro v1.08",
     .FontColor = clWhite,
     .Create = MakeGreeting},
    {.Name = "JvLabel2",
     .Kind = TPageItemKind::Custom,
     .Left = 800 - 16 - 300,
     .Top = 48,
     .Width = 300,
     .Height = 29,
     .Anchors = TAnchors{akTop, akRight},
     .Caption = "BETA",
     .FontColor = clWhite,
     .Create = MakeGreeting},
    {.Name = "lblStartTitle",
     .Kind = TPageItemKind::Label,
     .Left = 32,
     .Top = 32,
     .Width = 360,
     .Height = 52,
     .Caption = "Keldro",
     .FontSize = 30,
     .Bold = true},
    {.Name = "lblStartAbout",
     .Kind = TPageItemKind::Label,
     .Left = 32,
     .Top = 100,
     .Width = 720,
     .Height = 22,
     .Caption = "Preferences, universal settings, search modes and patterns of the E-TRAC detector:",
     .FontSize = 10},
    {.Name = "lblStartAbout2",
     .Kind = TPageItemKind::Label,
     .Left = 32,
     .Top = 124,
     .Width = 720,
     .Height = 22,
     .Caption = "download them, edit them, keep named copies and upload them again.",
     .FontSize = 10},
    {.Name = "lblStartConnect",
     .Kind = TPageItemKind::Label,
     .Left = 32,
     .Top = 172,
     .Width = 720,
     .Height = 22,
     .Caption =
         "Plug the detector in with its USB cable: the lamp at the bottom left turns green once it is found.",
     .FontColor = clSilver,
     .FontSize = 10},
    {.Name = "lblStartReadOnly",
     .Kind = TPageItemKind::Label,
     .Left = 32,
     .Top = 196,
     .Width = 720,
     .Height = 22,
     .Caption = "While \"Read only\" is checked, values are only downloaded, never uploaded.",
     .FontColor = clSilver,
     .FontSize = 10},
    {.Name = "lblStartPages",
     .Kind = TPageItemKind::Label,
     .Left = 32,
     .Top = 244,
     .Width = 720,
     .Height = 22,
     .Caption = "Choose a page with the buttons above.",
     .FontColor = clSilver,
     .FontSize = 10},
};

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
    LoadButtonGlyph(btnMin, "minimize");
    LoadButtonGlyph(btnMax, "maximize");
    LoadButtonGlyph(btnExit, "exit");

    // The log control lives on the hidden page.
    log = new TRichEdit(this);
    log->SetName("log");
    log->SetParent(tsHidden);
    log->GetFont()->SetName("Courier");
    log->SetWordWrap(false);
    log->SetPlainText(true);
    // The hidden page's two auxiliary string grids: kept with the log, read
    // by nothing.
    for (const char* Name : {"StringGrid1", "StringGrid2"}) {
        auto* Grid = new TStringGrid(this);
        Grid->SetName(Name);
        Grid->SetParent(tsHidden);
    }

    BuildPage(this, tsStart, StartItems);
    BuildNotice();
    BuildPreferencesPage();
    BuildModesPage();
    BuildPatternsPage();
    BuildArchivePage();
    BuildAboutPage();
    BuildBackupPage();
}

namespace {

// The notice: its width, its margins, and its OK button's size.
constexpr Integer NoticeWidth = 560;
constexpr Integer NoticeMargin = 8;
constexpr Integer NoticeOkWidth = 64;
constexpr Integer NoticeOkHeight = 24;

} // namespace

void TfrmMain::BuildNotice() {
    // A panel, a label and a button drawn on it: none of them takes the
    // focus, so the keys the user goes on typing stay with the box.
    FNotice = new TPanel(this);
    FNotice->SetName("pnlNotice");
    FNotice->SetParent(this);
    FNotice->SetVisible(false);
    FNotice->SetCaption("");
    FNotice->SetBevelOuter(bvNone);
    FNotice->SetBorderStyle(bsSingle);
    FNotice->SetColor(clInfoBk);
    FNotice->SetTabStop(false);
    FNotice->SetAnchors(TAnchors{akRight, akBottom});
    FNoticeText = new TLabel(this);
    FNoticeText->SetName("lblNotice");
    FNoticeText->SetParent(FNotice);
    FNoticeText->SetWordWrap(true);
    FNoticeText->SetTransparent(true);
    FNoticeText->SetShowAccelChar(false);
    FNoticeText->GetFont()->SetColor(clInfoText);
    FNoticeOk = new TJvTransparentButton(this);
    FNoticeOk->SetName("btnNoticeOk");
    FNoticeOk->SetParent(FNotice);
    FNoticeOk->SetCaption("OK");
    // As every button of the window's design: the window's own colours.
    FNoticeOk->SetFrameStyle(fsNone);
    FNoticeOk->SetBorderWidth(0);
    FNoticeOk->SetHotTrack(true);
    FNoticeOk->SetColor(clBlack);
    FNoticeOk->SetTransparent(false);
    FNoticeOk->GetFont()->SetColor(clWhite);
    FNoticeOk->SetCursor(crHandPoint);
    FNoticeOk->SetOnClick(TNotifyEvent(this, &TfrmMain::NoticeOkClick));
}

void TfrmMain::ShowNotice(const AnsiString& Text) {
    // The label finds its height for the text at its width; the notice
    // takes that height and sits at the foot of the pages, at the right.
    const Integer TextWidth = NoticeWidth - 3 * NoticeMargin - NoticeOkWidth;
    FNoticeText->SetAutoSize(false);
    FNoticeText->SetBounds(NoticeMargin, NoticeMargin, TextWidth, 0);
    FNoticeText->SetCaption(Text);
    FNoticeText->SetAutoSize(true);
    const Integer Inner = std::max(FNoticeText->GetHeight(), NoticeOkHeight);
    const Integer Height = Inner + 2 * NoticeMargin + 2;
    const Integer Width = std::min(NoticeWidth, GetClientWidth() - 2 * NoticeMargin);
    FNotice->SetBounds(GetClientWidth() - Width - NoticeMargin,
                       GetClientHeight() - StatusHeight - Height - NoticeMargin, Width, Height);
    FNoticeOk->SetBounds(Width - 2 - NoticeMargin - NoticeOkWidth, (Height - 2 - NoticeOkHeight) / 2,
                         NoticeOkWidth, NoticeOkHeight);
    FNotice->SetVisible(true);
    FNotice->BringToFront();
}

void TfrmMain::NoticeOkClick(TObject*) {
    FNotice->SetVisible(false);
}

AnsiString TfrmMain::GetNoticeText() const {
    return FNotice != nullptr && FNotice->GetVisible() ? FNoticeText->GetCaption() : AnsiString();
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
    if (M.Msg == WM_LACKINGLETTERS) {
        WMLackingLetters(M);
        return;
    }
    TForm::Dispatch(M);
}

void TfrmMain::WMNCHitTest(TMessage& Message) {
    TForm::Dispatch(Message);
    BorderlessHitTest(this, Message);
}

void TfrmMain::WMGetMinMaxInfo(TMessage& Message) {
    TForm::Dispatch(Message);
    // Only the user's sizing is held: a stored client size smaller than
    // this (the default 800 x 600 among them) is still restored as stored.
    if (auto* MM = reinterpret_cast<MINMAXINFO*>(Message.LParam)) MM->ptMinTrackSize = {MinWidth, MinHeight};
}

void TfrmMain::btnExitClick(TObject*) {
    PlayClickSound();
    // The click is heard before the window goes.
    ::Sleep(300);
    Close();
}

void TfrmMain::btnMaxClick(TObject*) {
    PlayClickSound();
    if (GetWindowState() == wsMaximized) {
        SetWindowState(wsNormal);
        LoadButtonGlyph(btnMax, "maximize");
        btnMax->SetHint("Maximize");
    } else {
        SetWindowState(wsMaximized);
        LoadButtonGlyph(btnMax, "restore");
        btnMax->SetHint("Restore");
    }
}

void TfrmMain::btnMinClick(TObject*) {
    PlayClickSound();
    // Into the notification area while the icon is there to bring the
    // window back; without a tray it minimises as any window does.
    if (TrayIcon != nullptr && (TrayIcon->ModifyIcon() || TrayIcon->ShowIcon()))
        TrayIcon->HideMainForm();
    else
        SetWindowState(wsMinimized);
}

void TfrmMain::TabButtonClick(TObject* Sender) {
    auto* Button = dynamic_cast<TJvTransparentButton*>(Sender);
    if (Button == nullptr) return;
    // No slot stays selected, nor any slot button usable, on another page.
    SelectPatternSlot(0);
    PlayClickSound();
    for (Integer I = 0; I < GetComponentCount(); ++I)
        if (auto* B = dynamic_cast<TJvTransparentButton*>(GetComponent(I)); B != nullptr && B->GetTag() >= 1 &&
                                                                            B->GetTag() <= 9)
            B->SetColor(clBlack);
    pcMain->SetActivePageIndex(Button->GetTag() - 1);
    Button->SetColor(ActivePageButtonColor);
    if (gridModesPattern != nullptr) gridModesPattern->Invalidate();
}
