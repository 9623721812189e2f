// The notification-area icon, the about page with its links, and the
// settings of the window's file dialogs.
//
// The icon "Keldro" stays in the tray while the program runs. Minimising the
// window (its minimise button, or a minimise the window manager asks for)
// hides it there; the icon's "Restore", or a click on the icon, brings it
// back, and its "Exit" closes the program as the exit button does.
//
// The about page (page coordinates at the design size 800 x 514; 784 x 530
// at the smallest window), from x 24:
//   24..104    the program's picture (457 x 80) | title and version at x 505
//   120        what it is
//   160..269   the detector's picture (196 x 109) | what it does with the
//              detector, at x 244
//   312        the mail link, at x 244
// The pictures are the program's own, kept as GIF pictures (RCDATA
// resources "logo_keldro" and "logo_detector") and stretched to their
// boxes; they lead nowhere: a click only clicks.
#include "controls/JvGIF.h"
#include "controls/JvLinkLabel.h"
#include "controls/JvTransparentButton.h"
#include "core/MainForm.h"
#include "core/PageLayout.h"
#include "core/Sounds.h"
#include "core/TransferBatches.h"
#include "platform/os/Shell.h"
#include "platform/rtl/Resources.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Icons.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"
#include "support/CoolTrayIcon.h"
#include "ui/foundation/cxPageControl.h"

namespace {

// A new mail with the program's name as its subject; the user picks whom
// it goes to.
constexpr const char* MailTarget = "mailto:?subject=Keldro";

// The pictures, GIF resources of the program; a missing one leaves its
// place empty.
constexpr char ProgramPicture[] = "logo_keldro";
constexpr char DetectorPicture[] = "logo_detector";
// The pictures' own sizes: each box shows its picture whole.
constexpr Integer ProgramPictureWidth = 457, ProgramPictureHeight = 80;
constexpr Integer DetectorPictureWidth = 196, DetectorPictureHeight = 109;

template <const char* Resource> TControl* MakePicture(TComponent* Owner, const TPageItem&) {
    auto* Image = new TImage(Owner);
    if (FindResource(HInstance, Resource, RT_RCDATA) != nullptr) {
        TResourceStream Stream(HInstance, Resource, RT_RCDATA);
        TJvGIFImage Picture;
        Picture.LoadFromStream(&Stream);
        Image->GetPicture()->SetGraphic(&Picture);
    }
    Image->SetStretch(true);
    return Image;
}

TControl* MakeMailLink(TComponent* Owner, const TPageItem&) {
    auto* Link = new TJvLinkLabel(Owner);
    Link->SetCaption("Questions, ideas and faults found: <link>write a mail</link>");
    Link->SetTransparent(true);
    Link->SetParentFont(false);
    Link->GetFont()->SetSize(10);
    Link->GetFont()->SetColor(clWhite);
    // The link stands out on the black page as the page buttons do.
    Link->SetLinkColor(clSkyBlue);
    Link->SetLinkColorHot(clWhite);
    Link->SetHotLinks(true);
    return Link;
}

constexpr Integer PictureLeft = 24, TitleLeft = 505, TextLeft = 244, TextWidth = 784 - TextLeft - 24;
constexpr Integer FirstRow = 24, WhatTop = 120, SecondRow = 160, MailTop = 312;
constexpr Integer LineHeight = 22;

constexpr TPageItem Line(const char* Name, Integer Left, Integer Top, const char* Text,
                         TColor Colour = clDefault) {
    return {.Name = Name, .Kind = TPageItemKind::Label, .Left = Left, .Top = Top, .Width = 784 - Left - 24,
            .Height = LineHeight, .Caption = Text, .FontColor = Colour, .FontSize = 10};
}

constexpr TPageItem AboutItems[] = {
    {.Name = "imgDUZUZ_Logo",
     .Kind = TPageItemKind::Custom,
     .Left = PictureLeft,
     .Top = FirstRow,
     .Width = ProgramPictureWidth,
     .Height = ProgramPictureHeight,
     .Events = "OnClick=imgDUZUZ_LogoClick",
     .Create = MakePicture<ProgramPicture>,
     .Ref = PageRef<&TfrmMain::imgDUZUZ_Logo>()},
    {.Name = "lblAboutTitle",
     .Kind = TPageItemKind::Label,
     .Left = TitleLeft,
     .Top = FirstRow,
     .Width = 784 - TitleLeft - 24,
     .Height = 44,
     .Caption = "Keldro",
     .FontSize = 24,
     .Bold = true},
    Line("lblAboutVersion", TitleLeft, FirstRow + 48, "Version 1.08 BETA", clSilver),
    Line("lblAboutWhat", PictureLeft, WhatTop, "A desktop companion for the E-TRAC metal detector."),

    {.Name = "imgMAKER_Logo",
     .Kind = TPageItemKind::Custom,
     .Left = PictureLeft,
     .Top = SecondRow,
     .Width = DetectorPictureWidth,
     .Height = DetectorPictureHeight,
     .Events = "OnClick=imgMAKER_LogoClick",
     .Create = MakePicture<DetectorPicture>,
     .Ref = PageRef<&TfrmMain::imgMAKER_Logo>()},
    Line("lblAboutDoes1", TextLeft, SecondRow + 8,
         "It downloads the detector's preferences, universal settings, search modes"),
    Line("lblAboutDoes2", TextLeft, SecondRow + 8 + LineHeight,
         "and its twelve discrimination patterns, keeps named copies of them, edits"),
    Line("lblAboutDoes3", TextLeft, SecondRow + 8 + 2 * LineHeight,
         "patterns cell by cell, moves them as files and uploads them again."),
    Line("lblAboutDoes4", TextLeft, SecondRow + 8 + 3 * LineHeight,
         "Backups of the whole detector are kept, printed and moved as files."),

    // The labels above draw their text 2 pixels in, the link label at its edge.
    {.Name = "lblMail",
     .Kind = TPageItemKind::Custom,
     .Left = TextLeft + 2,
     .Top = MailTop,
     .Width = TextWidth - 2,
     .Height = LineHeight,
     .Events = "OnLinkClick=lblMailLinkClick",
     .Create = MakeMailLink,
     .Ref = PageRef<&TfrmMain::lblMail>()},
};

} // namespace

void TfrmMain::PublishTray(TPublisher& P) {
    P.Method("Restore1Click", &TfrmMain::Restore1Click);
    P.Method("Konec1Click", &TfrmMain::Konec1Click);
    P.Method("imgMAKER_LogoClick", &TfrmMain::imgMAKER_LogoClick);
    P.Method("imgDUZUZ_LogoClick", &TfrmMain::imgDUZUZ_LogoClick);
    P.Method("lblMailLinkClick", &TfrmMain::lblMailLinkClick);
}

void TfrmMain::BuildTray() {
    PopupMenuTray = new TPopupMenu(this);
    PopupMenuTray->SetName("PopupMenuTray");
    struct TItem {
        TMenuItem*& Item;
        const char* Name;
        const char* Caption;
        void (TfrmMain::*Click)(TObject*);
    };
    const TItem Items[] = {{Restore1, "Restore1", "Restore", &TfrmMain::Restore1Click},
                           {N1, "N1", "-", nullptr},
                           {Konec1, "Konec1", "Exit", &TfrmMain::Konec1Click}};
    for (const TItem& I : Items) {
        I.Item = new TMenuItem(this);
        I.Item->SetName(I.Name);
        I.Item->SetCaption(I.Caption);
        if (I.Click != nullptr) I.Item->SetOnClick(TNotifyEvent(this, I.Click));
        PopupMenuTray->GetItems()->Add(I.Item);
    }

    TrayIcon = new TCoolTrayIcon(this);
    TrayIcon->SetName("TrayIcon");
    if (FindResource(HInstance, "KELDRO", RT_ICON) != nullptr) {
        auto* Icon = new TIcon();
        Icon->LoadFromResourceName(HInstance, "KELDRO");
        Icon->SetSize(16, 16);
        TrayIcon->SetIcon(Icon);
        Icon->Free();
    }
    TrayIcon->SetHint("Keldro");
    TrayIcon->SetPopupMenu(PopupMenuTray);
    TrayIcon->SetMinimizeToTray(true);
    TrayIcon->OnClick = TNotifyEvent(this, &TfrmMain::Restore1Click);
    TrayIcon->OnDblClick = TNotifyEvent(this, &TfrmMain::Restore1Click);
    TrayIcon->SetIconVisible(true);
}

void TfrmMain::BuildFileDialogs() {
    SaveDialog = new TJvSaveDialog(this);
    SaveDialog->SetName("SaveDialog");
    SaveDialog->SetTitle("Keldro");
    SaveDialog->SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofFileMustExist,
                                        ofEnableSizing});
    SaveDialog->SetCtl3D(false);
    SaveDialog->SetHeight(423);
    SaveDialog->SetWidth(571);
    OpenDialog = new TJvOpenDialog(this);
    OpenDialog->SetName("OpenDialog");
    OpenDialog->SetTitle("Keldro");
    OpenDialog->SetOptions(TOpenOptions{ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing});
}

void TfrmMain::BuildAboutPage() {
    BuildPage(this, tsAbout, AboutItems);
}

void TfrmMain::Restore1Click(TObject*) {
    TrayIcon->ShowMainForm();
}

void TfrmMain::Konec1Click(TObject*) {
    btnExit->Click();
}

void TfrmMain::imgMAKER_LogoClick(TObject*) {
    PlayClickSound();
}

void TfrmMain::imgDUZUZ_LogoClick(TObject*) {
    PlayClickSound();
}

void TfrmMain::lblMailLinkClick(TObject*, Integer, const AnsiString&, const AnsiString&) {
    // Without a mail program nothing would show at all: the user is told.
    const HINSTANCE Opened = ShellExecute(GetHandle(), "open", MailTarget, nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(Opened) > 32) return;
    const AnsiString Text = "No mail program is set up to write the mail. Choose one as the desktop's program for "
                            "e-mail, then click the link again.";
    // A box opened from inside a batch's wait would hold the batch for as
    // long as it stays open: told in the notice, which takes nothing.
    if (FBatches != nullptr && FBatches->IsRunning())
        ShowNotice(Text);
    else
        MessageDlg(Text, mtInformation, TMsgDlgButtons{mbOK}, 0);
}
