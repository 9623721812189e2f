// The preview: the remembered zoom, the layout of pages by zoom mode, page
// jumps from object tags, keys, the wheel, a file without pages, and the
// commands that hand the pages to the report and take them back.
#include "report/engine/frPreview.h"

#include "LargePictureSupport.h"
#include "ReportBuildSupport.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frExportFilter.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frTBButton.h"
#include "report/engine/frWindowPositions.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/HelpEntry.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Headless.h"
#include "platform/win/WindowDefs.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class Preview : public ReportBuild {
protected:
    void SetUp() override {
        ReportBuild::SetUp();
        frRememberedZoom = 1;
        frRememberedZoomMode = pzDefault;
        Host = new TForm(Application);
        Host->SetBounds(0, 0, 700, 500);
        Panel = new TfrPreview(Host);
        Panel->SetParent(Host);
        Panel->SetBounds(0, 0, 600, 400);
        Previous = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            Asked.push_back(R.Text);
            A = TDialogAnswer(Answer, FileAnswer);
            return true;
        });
    }
    void TearDown() override {
        SetDialogResponder(Previous);
        delete Host;
        frRememberedZoom = 1;
        frRememberedZoomMode = pzDefault;
        ReportBuild::TearDown();
    }
    // Pages one record each; URL1 on every page carries Tag.
    void Pages(Integer Count, const AnsiString& Tag = "") {
        AddBand(btMasterData, 40, 700, "Master", IntToStr(Count));
        TfrMemoView* M = AddMemo("URL1", 100, 40, 200, 40, "Go [LINE#]");
        M->Tag = Tag;
        Prepare();
        ASSERT_EQ(PageCount(), Count);
    }
    // A small red JPEG picture on the page, beside the memo.
    void AddPhoto() {
        auto* Photo = new TfrPictureView;
        Photo->Name = "Photo";
        Photo->SetBounds(300, 100, 200, 150);
        TBitmap Image(64, 48);
        Image.GetCanvas()->GetBrush()->SetColor(clRed);
        Image.GetCanvas()->FillRect(TRect{0, 0, 64, 48});
        TJPEGImage Jpeg;
        Jpeg.Assign(&Image);
        Jpeg.JPEGNeeded();
        Photo->Picture->SetGraphic(&Jpeg);
        Photo->ObjectPage = Page;
        Page->Objects.push_back(Photo);
    }
    TfrPreviewForm* W() { return Panel->GetWindow(); }
    // Where the memo of page 1 shows in the page box (P: where it was printed).
    TPoint MemoPoint(const TPrinted& P) {
        const TRect& R = W()->EMFPages->GetPageInfo(0).R;
        return TPoint{R.Left + W()->OfsX + Integer((P.Left + 5) * W()->Zoom),
                      R.Top + W()->OfsY + Integer((P.Top + 5) * W()->Zoom)};
    }
    void Click(TPoint P) {
        W()->PBox->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(P.X), WORD(P.Y)));
        W()->PBox->Perform(WM_LBUTTONUP, 0, MAKELPARAM(WORD(P.X), WORD(P.Y)));
    }
    Word Key(Word K, TShiftState Shift = {}) {
        W()->FormKeyDown(K, Shift);
        return K;
    }
    TForm* Host = nullptr;
    TfrPreview* Panel = nullptr;
    TDialogResponder Previous;
    std::vector<AnsiString> Asked;
    Integer Answer = IDOK;
    AnsiString FileAnswer;
};

TEST_F(Preview, ConnectingTakesThePagesAndShowsTheFirst) {
    Pages(3);
    Panel->Connect(Report);
    EXPECT_EQ(Report->EMFPages->GetCount(), 0);
    EXPECT_EQ(Panel->GetPageCount(), 3);
    EXPECT_EQ(Panel->CurrentPage(), 1);
    EXPECT_EQ(W()->Label1->GetCaption(), "Page 1/3");
    EXPECT_EQ(W()->ZoomBtn->GetCaption(), "100%");
    EXPECT_EQ(W()->WheelFactor, 3);
    Panel->Disconnect();
    EXPECT_EQ(Report->EMFPages->GetCount(), 3);
}

// A panel connected before its window is laid out (a form showing its
// pages when it opens) lays them out again once the page box has its size:
// the page buttons at the foot of the strip, the scroll bar above them.
TEST_F(Preview, PagesAreLaidOutAgainWhenThePageBoxGetsItsSize) {
    Pages(2);
    auto* Late = new TForm(Application);
    Late->SetBounds(0, 0, 700, 500);
    auto* P = new TfrPreview(Late);
    P->SetParent(Late);
    P->SetAlign(alClient);
    P->Connect(Report);
    Late->Show();
    PumpMessages();
    TfrPreviewForm* LW = P->GetWindow();
    ASSERT_GT(LW->RPanel->GetHeight(), 100);
    EXPECT_EQ(LW->RPanel->GetHeight() - 16, LW->PgDown->GetTop());
    EXPECT_EQ(LW->PgDown->GetTop() - 16, LW->PgUp->GetTop());
    EXPECT_EQ(LW->PgUp->GetTop() - 1, LW->VScrollBar->GetHeight());
    delete Late;
}

TEST_F(Preview, TheZoomChosenLastIsTheNextWindowsAndInitialZoomSetsOnlyTheMode) {
    Pages(3);
    Panel->Connect(Report);
    W()->N3Click(W()->N501);
    EXPECT_DOUBLE_EQ(Panel->GetZoom(), 50);
    W()->N3Click(W()->N3);
    EXPECT_EQ(frRememberedZoomMode, pzTwoPages);
    const Double Remembered = frRememberedZoom;
    Panel->Disconnect();

    struct {
        TfrPreviewZoom Initial, Mode;
    } const Cases[] = {{pzDefault, pzTwoPages}, {pzOnePage, pzOnePage}, {pzPageWidth, pzPageWidth}};
    for (const auto& C : Cases) {
        frRememberedZoomMode = pzTwoPages;
        Report->InitialZoom = C.Initial;
        auto* Other = new TfrPreview(Host);
        Other->SetParent(Host);
        Other->SetBounds(0, 0, 600, 400);
        Other->Connect(Report);
        EXPECT_EQ(Other->GetWindow()->ZoomMode, C.Mode);
        EXPECT_DOUBLE_EQ(frRememberedZoom, Remembered);
        Other->Disconnect();
        delete Other;
    }
}

TEST_F(Preview, OnePageIsOneCentredColumnAndTwoPagesTwoNeverCentred) {
    Pages(3);
    Panel->Connect(Report);
    const Integer BoxW = W()->PBox->GetWidth();
    Panel->OnePage();
    const Integer PW = W()->EMFPages->GetPageInfo(0).R.Width();
    for (Integer I = 0; I < 3; ++I) {
        const TRect& R = W()->EMFPages->GetPageInfo(I).R;
        EXPECT_EQ(R.Left, (BoxW - PW) / 2) << I;
        if (I > 0) {
            EXPECT_EQ(R.Top, W()->EMFPages->GetPageInfo(I - 1).R.Bottom + 10);
        }
    }
    W()->N3Click(W()->N3);
    const TRect& A = W()->EMFPages->GetPageInfo(0).R;
    const TRect& B = W()->EMFPages->GetPageInfo(1).R;
    const TRect& C = W()->EMFPages->GetPageInfo(2).R;
    EXPECT_EQ(A.Left, 10);
    EXPECT_EQ(B.Left, A.Right + 10);
    EXPECT_EQ(B.Top, A.Top);
    EXPECT_EQ(C.Left, 10);
    EXPECT_EQ(C.Top, A.Bottom + 10);
}

// "One page" shows the whole height of the page, "page width" its whole
// width, in boxes wider and taller than the page.
TEST_F(Preview, EachFittingZoomFitsItsMeasureOfThePage) {
    Pages(2);
    Host->SetBounds(0, 0, 900, 900);
    Panel->Connect(Report);
    struct {
        const char* Name;
        Integer Width, Height;
        bool OnePage;
    } const Cases[] = {
        {"one page, wide box", 600, 400, true},    {"one page, tall box", 400, 800, true},
        {"page width, wide box", 600, 400, false}, {"page width, tall box", 400, 800, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Panel->SetBounds(0, 0, C.Width, C.Height);
        PumpMessages();
        if (C.OnePage)
            Panel->OnePage();
        else
            Panel->PageWidth();
        const Integer BoxW = W()->PBox->GetWidth(), BoxH = W()->PBox->GetHeight();
        const TRect& R = W()->EMFPages->GetPageInfo(0).R;
        if (C.OnePage) {
            EXPECT_NEAR(R.Height(), BoxH - 20, 1) << "the page's height fills the box";
        } else {
            EXPECT_NEAR(R.Width(), BoxW - 20, 1) << "the page's width fills the box";
        }
    }
}

TEST_F(Preview, TagsWithAnAtJumpToTheirPage) {
    struct {
        const char* Tag;
        Integer Page;
        const char* Hover;
    } const Cases[] = {
        {"@12", 12, "Page 12"},
        {"@0", 1, "Page 0"},
        {"@99", 5, "Page 99"},
        // An e-mail address is no page number: nothing happens, and the
        // status strip shows the address as it is.
        {"me@example.org", 5, "me@example.org"},
        {"@12a", 5, "@12a"},
    };
    Pages(13);
    const TPrinted Printed = Named("URL1").at(0);
    for (const auto& C : Cases) {
        Panel->Connect(Report);
        Panel->SetZoom(100);
        Panel->SetCurrentPage(5);
        // The tag lives in the prepared pages: every page's memo gets it.
        for (Integer I = 0; I < W()->EMFPages->GetCount(); ++I) {
            W()->EMFPages->UnpackPage(I);
            for (TfrView* V : W()->EMFPages->GetPageInfo(I).Page->Objects)
                V->Tag = C.Tag;
        }
        Panel->First();
        Panel->SetCurrentPage(5);
        W()->VScrollBar->SetPosition(0);
        const TPoint At = MemoPoint(Printed);
        W()->PBox->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(WORD(At.X), WORD(At.Y)));
        EXPECT_EQ(W()->Label2->GetCaption(), C.Hover) << C.Tag;
        W()->CurPage = 5;
        EXPECT_NO_THROW(Click(At)) << C.Tag;
        EXPECT_EQ(Panel->CurrentPage(), C.Page) << C.Tag;
        EXPECT_FALSE(W()->PBox->Down) << C.Tag;
        Panel->Disconnect();
    }
}

TEST_F(Preview, KeysPageAndScrollAndLeaveOthersToTheHost) {
    Pages(3);
    Panel->Connect(Report);
    EXPECT_EQ(Key(VK_NEXT, {ssCtrl}), 0);
    EXPECT_EQ(W()->Label1->GetCaption(), "Page 2/3");
    EXPECT_EQ(Key(VK_END, {ssCtrl}), 0);
    EXPECT_EQ(W()->Label1->GetCaption(), "Page 3/3");
    EXPECT_EQ(W()->VScrollBar->GetPosition(),
              std::min(W()->EMFPages->GetPageInfo(2).R.Top - 10, W()->VScrollBar->GetMax()));
    EXPECT_EQ(Key(VK_HOME, {ssCtrl}), 0);
    EXPECT_EQ(W()->VScrollBar->GetPosition(), 0);
    EXPECT_EQ(Key(VK_DOWN), 0);
    EXPECT_EQ(W()->VScrollBar->GetPosition(), 10);
    EXPECT_EQ(Key(VK_NEXT), 0);
    EXPECT_EQ(W()->VScrollBar->GetPosition(), 210);
    // Home and End without Ctrl, and plain letters, are the host's.
    EXPECT_EQ(Key(VK_HOME), VK_HOME);
    EXPECT_EQ(Key(VK_END), VK_END);
    EXPECT_EQ(Key('P'), 'P');

    // Ctrl+P does nothing while the print button is disabled.
    Integer Printed = 0;
    Report->ShowPrintDialog = false;
    Report->PrintHandler = [&] { ++Printed; };
    W()->PrintBtn->SetEnabled(false);
    EXPECT_EQ(Key('P', {ssCtrl}), 0);
    EXPECT_EQ(Printed, 0);
    EXPECT_EQ(Panel->GetPageCount(), 3);
}

TEST_F(Preview, SetZoomOfNoMenuItemLeavesTheCheckMark) {
    Pages(3);
    Panel->Connect(Report);
    W()->N3Click(W()->N751);
    Panel->SetZoom(110);
    EXPECT_DOUBLE_EQ(Panel->GetZoom(), 110);
    EXPECT_TRUE(W()->N751->GetChecked());
    EXPECT_FALSE(W()->N1001->GetChecked());
    EXPECT_EQ(W()->ZoomBtn->GetCaption(), "110%");
}

TEST_F(Preview, TheWheelMovesThirtyPixelsANotchInAPanelAndTenInAWindow) {
    Pages(3);
    Panel->Connect(Report);
    bool Handled = false;
    ASSERT_TRUE(bool(Host->OnMouseWheelDown));
    Host->OnMouseWheelDown(Host, {}, TPoint{0, 0}, Handled);
    EXPECT_EQ(W()->VScrollBar->GetPosition(), 30);
    Host->OnMouseWheelUp(Host, {}, TPoint{0, 0}, Handled);
    EXPECT_EQ(W()->VScrollBar->GetPosition(), 0);
    Panel->Disconnect();

    TfrPreviewForm Window(nullptr);
    Window.SetBounds(0, 0, 600, 400);
    Window.AttachReport(Report);
    Window.ResetView(true);
    Window.MouseWheelDown();
    EXPECT_EQ(Window.VScrollBar->GetPosition(), 10);
    Window.DetachPages();
}

// A notch of the real wheel over the connected panel's pages: the page area
// and the host form share one handler, so the pages move once.
TEST_F(Preview, ARealWheelNotchOverThePanelMovesThirtyPixels) {
    Pages(3);
    Host->Show();
    Panel->Connect(Report);
    Application->ProcessMessages();
    const TPoint At = W()->PBox->ClientToScreen(TPoint{20, 20});
    for (TWinControl* Target :
         {static_cast<TWinControl*>(W()->PBox), static_cast<TWinControl*>(W()->ScrollBox1)}) {
        W()->VScrollBar->SetPosition(0);
        SendMessageA(Target->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)),
                     MAKELPARAM(WORD(At.X), WORD(At.Y)));
        EXPECT_EQ(W()->VScrollBar->GetPosition(), 30) << Target->GetName();
    }
    // Elsewhere on the host form the notch reaches the host's handler.
    W()->VScrollBar->SetPosition(0);
    SendMessageA(Host->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
    EXPECT_EQ(W()->VScrollBar->GetPosition(), 30);
    Panel->Disconnect();
}

// The report and its panel have different owners here: freeing either one
// must leave the other without a pointer to it.
TEST_F(Preview, FreeingThePanelOrTheReportClearsTheOthersLink) {
    Pages(3);
    Report->SetPreview(Panel);
    Report->ShowPreparedReport();
    ASSERT_EQ(Panel->GetPageCount(), 3);
    delete Host;
    Host = nullptr;
    EXPECT_EQ(Report->GetPreview(), nullptr);

    Host = new TForm(Application);
    Panel = new TfrPreview(Host);
    Panel->SetParent(Host);
    Panel->SetBounds(0, 0, 600, 400);
    Prepare();
    auto* Other = new TfrReport(nullptr);
    std::swap(Other->EMFPages, Report->EMFPages);
    Other->SetPreview(Panel);
    Other->ShowPreparedReport();
    ASSERT_EQ(Panel->GetPageCount(), 3);
    delete Other;
    EXPECT_EQ(W()->Report, nullptr);
    EXPECT_EQ(Panel->GetPageCount(), 0);
    EXPECT_EQ(W()->Label1->GetCaption(), "");
    EXPECT_EQ(Key(VK_NEXT, {ssCtrl}), VK_NEXT);
    W()->PBox->Repaint();
}

// A window the report opens starts maximized, then comes back where the
// user last closed one.
TEST_F(Preview, AWindowReopensWhereTheLastOneWasClosed) {
    auto Open = [this] {
        Prepare();
        Report->ModalPreview = false;
        Report->ShowPreparedReport();
        for (Integer I = 0; I < Report->GetComponentCount(); ++I)
            if (auto* F = dynamic_cast<TfrPreviewForm*>(Report->GetComponent(I))) return F;
        return static_cast<TfrPreviewForm*>(nullptr);
    };
    Pages(2);
    TfrPreviewForm* First = Open();
    ASSERT_NE(First, nullptr);
    // Nothing saved yet: the window opens maximized.
    EXPECT_EQ(First->GetWindowState(), wsMaximized);
    First->SetWindowState(wsNormal);
    First->SetBounds(30, 40, 520, 380);
    First->Close();
    Application->ProcessMessages();
    TRegIniFile Ini(ReportRegistryKey);
    EXPECT_EQ(Ini.ReadInteger("Form\\TfrPreviewForm", "Width", 0), 520);
    EXPECT_FALSE(Ini.ReadBool("Form\\TfrPreviewForm", "Maximized", true));

    TfrPreviewForm* Second = Open();
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(Second->GetBoundsRect(), (TRect{30, 40, 550, 420}));
    EXPECT_EQ(Second->GetWindowState(), wsNormal);
    Second->Close();
    Application->ProcessMessages();
}

// A prepared-report file without pages shows the empty box and every
// command returns.
TEST_F(Preview, AFileWithoutPagesShowsTheEmptyBox) {
    Pages(2);
    const AnsiString File = testing::TempDir() + "keldro_empty.frp";
    TfrReport Empty(nullptr);
    Empty.SavePreparedReport(File);
    Panel->Connect(Report);
    W()->LoadPreparedFile(File);
    EXPECT_EQ(Panel->GetPageCount(), 0);
    EXPECT_EQ(W()->Label1->GetCaption(), "");
    for (Word K : {Word(VK_NEXT), Word(VK_END), Word(VK_F3), Word('F')})
        EXPECT_NO_THROW(Key(K, {ssCtrl}));
    EXPECT_NO_THROW(W()->PBox->Repaint());
    EXPECT_NO_THROW(W()->DelPageBtnClick());
    EXPECT_NO_THROW(W()->NewPageBtnClick());
    EXPECT_NO_THROW(W()->SaveBtnClick());
    EXPECT_TRUE(Asked.empty());
    std::remove(File.c_str());
}

// ---------------------------------------------------------------- commands

class TNullFilter : public TfrExportFilter {
public:
    using TfrExportFilter::TfrExportFilter;
};

TEST_F(Preview, TheSaveDialogListsTheFiltersAndStartsOnTheDefaultOne) {
    const Integer Before = frFilterCount();
    TNullFilter First(nullptr), Second(nullptr);
    RegisterExportFilter(&First, "Rich text", "*.rtf");
    RegisterExportFilter(&Second, "Sheet", "*.xls");
    AnsiString Expected = "Report file (*.frp)|*.frp";
    for (Integer I = 0; I < frFilterCount(); ++I)
        Expected += "|" + frFilter(I).FilterDesc + "|" + frFilter(I).FilterExt;
    EXPECT_EQ(TfrPreviewForm::SaveFilterText(), Expected);
    EXPECT_EQ(TfrPreviewForm::SaveFilterIndex(), 1);
    Second.Default = true;
    EXPECT_EQ(TfrPreviewForm::SaveFilterIndex(), 2 + Before + 1);
    UnregisterExportFilter(&Second);
    UnregisterExportFilter(&First);
}

TEST_F(Preview, SavingForcesTheFormatsExtension) {
    Pages(2);
    const AnsiString Dir = testing::TempDir();
    TNullFilter Rtf(nullptr);
    RegisterExportFilter(&Rtf, "Rich text", "*.rtf");
    const Integer RtfIndex = 2 + frFilterCount() - 1;
    Panel->Connect(Report);
    struct {
        const char* Typed;
        Integer Index;
        const char* Written;
    } const Cases[] = {
        {"keldro_saved.txt", 1, "keldro_saved.frp"},
        {"keldro_exported.frp", RtfIndex, "keldro_exported.rtf"},
    };
    for (const auto& C : Cases) {
        std::remove((Dir + C.Written).c_str());
        W()->SaveDialog->SetFilterIndex(C.Index);
        FileAnswer = Dir + C.Typed;
        SetDialogResponder([&](const TDialogRequest&, TDialogAnswer& A) {
            A = TDialogAnswer(IDOK, FileAnswer, C.Index);
            return true;
        });
        W()->SaveBtnClick();
        EXPECT_TRUE(FileExists(Dir + C.Written)) << C.Written;
        EXPECT_FALSE(FileExists(Dir + C.Typed)) << C.Typed;
        EXPECT_EQ(Panel->GetPageCount(), 2);
        EXPECT_EQ(Report->EMFPages->GetCount(), 0);
        std::remove((Dir + C.Written).c_str());
    }
    UnregisterExportFilter(&Rtf);
}

TEST_F(Preview, OpeningAFileShowsItsPagesFromTheFirst) {
    Pages(3);
    const AnsiString File = testing::TempDir() + "keldro_open.frp";
    Report->SavePreparedReport(File);
    Panel->Connect(Report);
    Panel->Last();
    W()->LoadPreparedFile(File);
    EXPECT_EQ(Panel->GetPageCount(), 3);
    EXPECT_EQ(Panel->CurrentPage(), 1);
    EXPECT_FALSE(Report->Rebuildable);
    std::remove(File.c_str());
}

// Ctrl+O offers prepared-report files, Ctrl+S the prepared-report format
// and each export filter, starting on the default one; cancelled, neither
// changes what is shown.
TEST_F(Preview, CtrlOAndCtrlSOpenTheirDialogsAndCancelKeepsThePages) {
    Pages(2);
    Panel->Connect(Report);
    std::vector<TDialogRequest> Requests;
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Requests.push_back(R);
        A = TDialogAnswer(IDCANCEL);
        return true;
    });
    EXPECT_EQ(Key('O', {ssCtrl}), 0);
    EXPECT_EQ(Key('S', {ssCtrl}), 0);
    ASSERT_EQ(Requests.size(), 2u);
    EXPECT_EQ(Requests[0].Kind, dkOpenFile);
    EXPECT_EQ(Requests[0].Filter, "Report file (*.frp)|*.frp");
    EXPECT_EQ(Requests[1].Kind, dkSaveFile);
    EXPECT_EQ(Requests[1].Filter, TfrPreviewForm::SaveFilterText());
    EXPECT_EQ(W()->SaveDialog->GetFilterIndex(), TfrPreviewForm::SaveFilterIndex());
    EXPECT_EQ(Panel->GetPageCount(), 2);
    EXPECT_EQ(Report->EMFPages->GetCount(), 0) << "the pages are still the preview's";
}

// Editing, adding and deleting prepared pages are offered only when a
// designer is registered and the report lets its prepared pages change.
TEST_F(Preview, PageEditingIsOfferedOnlyWithADesignerAndModifyPrepared) {
    Pages(1);
    const TfrReportDesignerClass Saved = frDesignerClass;
    ScopeGuard Restore([Saved] { frDesignerClass = Saved; });
    const TfrReportDesignerClass SomeDesigner = [](bool) -> TfrReportDesigner* { return nullptr; };
    for (bool Designer : {false, true})
        for (bool Modify : {false, true}) {
            SCOPED_TRACE(std::string(Designer ? "designer" : "no designer") + (Modify ? ", modify" : ""));
            frDesignerClass = Designer ? SomeDesigner : nullptr;
            Report->ModifyPrepared = Modify;
            TfrPreviewForm Window(nullptr);
            Window.AttachReport(Report);
            Window.ApplyReportSettings();
            for (TMenuItem* Item : {Window.N4, Window.N5, Window.N6, Window.N7})
                EXPECT_EQ(Item->GetVisible(), Designer && Modify) << Item->GetName();
        }
}

// A prepared report cut inside its second page (a copy broken off, a save
// that stopped on a full disk): Open names the file, the page that was cut
// and that the file is cut short, where it once said only "Stream read
// error"; it opens nothing of it, and the pages shown before stay, still
// prepared from the report.
TEST_F(Preview, AFileCutInItsSecondPageIsNamedAndThePagesShownStay) {
    Pages(2);
    const AnsiString File = testing::TempDir() + "keldro_cut.frp";
    ScopeGuard Remove([&] { std::remove(File.c_str()); });
    Report->SavePreparedReport(File);
    std::string Whole;
    {
        std::ifstream In(File.c_str(), std::ios::binary);
        Whole.assign(std::istreambuf_iterator<char>(In), {});
    }
    // The last byte is the generator byte; ten before it lie in page 2.
    const std::string Cut = Whole.substr(0, Whole.size() - 10);
    {
        std::ofstream Out(File.c_str(), std::ios::binary | std::ios::trunc);
        Out << Cut;
    }
    Report->InfoName = "shown";
    Panel->Connect(Report);
    ASSERT_EQ(Panel->GetPageCount(), 2);
    Panel->Last();
    FileAnswer = File;
    try {
        W()->LoadBtnClick();
        ADD_FAILURE() << "nothing said";
    } catch (const EReadError& E) {
        EXPECT_EQ(E.GetMessage(), "Cannot read the prepared report \"" + AnsiString(PathToOS(File)) +
                                      "\": page 2 of 2 ends past the file's end (byte " +
                                      IntToStr(Integer(Cut.size())) + "): the file is cut short. It was not opened.");
    }
    EXPECT_EQ(Panel->GetPageCount(), 2);
    EXPECT_EQ(Panel->CurrentPage(), 2);
    EXPECT_TRUE(Report->Rebuildable) << "the pages shown are still the report's own";
    EXPECT_EQ(Report->InfoName, "shown");
    // The same file whole opens.
    {
        std::ofstream Out(File.c_str(), std::ios::binary | std::ios::trunc);
        Out << Whole;
    }
    W()->LoadBtnClick();
    EXPECT_EQ(Panel->GetPageCount(), 2);
    EXPECT_EQ(Panel->CurrentPage(), 1);
    EXPECT_FALSE(Report->Rebuildable);
}

// The window's components carry their help tags and their hints from the
// library's texts; the zoom menu its tags and captions.
TEST_F(Preview, ComponentsCarryTheirTagsHintsAndCaptions) {
    TfrPreviewForm Window(nullptr);
    struct {
        const char* Name;
        Integer Tag;
        Integer Hint; // 0: none
    } const Controls[] = {
        {"ZoomBtn", 200, 53024},  {"LoadBtn", 201, 53025}, {"SaveBtn", 202, 53026}, {"PrintBtn", 203, 53027},
        {"PageSetupBtn", 203, 0}, {"FindBtn", 204, 53028}, {"HelpBtn", 0, 53032},   {"ExitBtn", 205, 53023},
        {"Bevel1", 206, 0},       {"Label1", 206, 0},      {"Bevel3", 206, 0},      {"Label2", 206, 0},
    };
    for (const auto& C : Controls) {
        auto* Control = dynamic_cast<TControl*>(Window.FindComponent(C.Name));
        ASSERT_NE(Control, nullptr) << C.Name;
        EXPECT_EQ(Control->GetTag(), C.Tag) << C.Name;
        EXPECT_EQ(Control->GetHint(), C.Hint ? LoadReportString(C.Hint) : AnsiString()) << C.Name;
    }
    EXPECT_EQ(Window.PBox->GetTag(), 207);
    EXPECT_EQ(Window.PBox->GetParent(), Window.ScrollBox1);
    struct {
        const char* Name;
        Integer Tag;
        AnsiString Caption;
    } const Items[] = {
        {"N2001", 200, "200%"},
        {"N1501", 150, "150%"},
        {"N1001", 100, "100%"},
        {"N751", 75, "75%"},
        {"N501", 50, "50%"},
        {"N251", 25, "25%"},
        {"N101", 10, "10%"},
        {"N1", 1, LoadReportString(53020)},
        {"N2", 2, LoadReportString(53021)},
        {"N3", 3, LoadReportString(53022)},
        {"N5", 0, LoadReportString(53029)},
        {"N6", 0, LoadReportString(53030)},
        {"N7", 0, LoadReportString(53031)},
    };
    for (const auto& I : Items) {
        auto* Item = dynamic_cast<TMenuItem*>(Window.FindComponent(I.Name));
        ASSERT_NE(Item, nullptr) << I.Name;
        EXPECT_EQ(Item->GetTag(), I.Tag) << I.Name;
        EXPECT_EQ(Item->GetCaption(), I.Caption) << I.Name;
    }
    EXPECT_TRUE(Window.N1001->GetChecked());
    EXPECT_EQ(Window.ProcMenu->GetItems()->GetCount(), 14);
}

// The report's button set decides the tool bar; help and close only show
// when the bar sits in the window itself.
TEST_F(Preview, TheToolBarFollowsTheReportsButtonsAndLook) {
    Pages(2);
    auto Shown = [](TfrPreviewForm* F) {
        AnsiString S;
        for (TControl* C : std::initializer_list<TControl*>{
                 F->ZoomBtn, F->frTBSeparator1, F->LoadBtn, F->SaveBtn, F->PrintBtn, F->PageSetupBtn,
                 F->FindBtn, F->HelpBtn, F->frTBSeparator3, F->ExitBtn})
            S += C->GetVisible() ? "1" : "0";
        return S;
    };
    Panel->SetShowToolbar(true);
    Report->PreviewButtons = {pbZoom, pbFind, pbHelp, pbExit};
    Report->GrayedButtons = true;
    Panel->Connect(Report);
    EXPECT_EQ(Shown(W()), "1100001010");
    EXPECT_TRUE(W()->LoadBtn->GetGrayedInactive());
    Panel->Disconnect();

    Report->PreviewButtons = {pbLoad, pbSave, pbPrint, pbPageSetup, pbHelp, pbExit};
    Report->GrayedButtons = false;
    TfrPreviewForm Window(nullptr);
    Window.AttachReport(Report);
    Window.ApplyReportSettings();
    EXPECT_EQ(Shown(&Window), "0011110111");
    EXPECT_FALSE(Window.LoadBtn->GetGrayedInactive());
    Window.DetachPages();
}

TEST_F(Preview, AddingAPageInsertsItAtTheCurrentPlace) {
    Pages(3);
    Panel->Connect(Report);
    Panel->SetCurrentPage(2);
    W()->NewPageBtnClick();
    EXPECT_EQ(Panel->GetPageCount(), 4);
    EXPECT_EQ(Panel->CurrentPage(), 2);
    EXPECT_EQ(W()->Label1->GetCaption(), "Page 2/4");
    EXPECT_TRUE(W()->N7->GetEnabled());
}

// Context help: the help cursor and the capture until the next click.
TEST_F(Preview, ContextHelpHoldsTheMouseUntilTheNextClick) {
    Pages(2);
    TfrPreviewForm Window(nullptr);
    Window.SetBounds(0, 0, 600, 400);
    Window.AttachReport(Report);
    Window.ResetView(true);
    Window.HelpBtn->Perform(CM_MOUSEENTER, 0, 0);
    ASSERT_TRUE(Window.HelpBtn->GetMouseInControl());
    Window.HelpBtnClick();
    EXPECT_FALSE(Window.HelpBtn->GetMouseInControl());
    EXPECT_EQ(Screen->GetCursor(), crHelp);
    EXPECT_EQ(GetCapture(), Window.GetHandle());
    Window.HelpBtn->SetDown(true);
    Application->SetHelpFile("DEvuvi.hlp");
    Asked.clear();
    // A click on the print button asks for that button's help.
    const TPoint On = Window.ScreenToClient(Window.PrintBtn->ClientToScreen(TPoint{5, 5}));
    Window.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(On.x, On.y));
    EXPECT_EQ(Screen->GetCursor(), crDefault);
    EXPECT_FALSE(Window.HelpBtn->GetDown());
    EXPECT_NE(GetCapture(), Window.GetHandle());
    // The help of the clicked control: its file is missing, and one message
    // says so.
    EXPECT_EQ(LastHelpRequest().Command, HELP_CONTEXTPOPUP);
    EXPECT_EQ(LastHelpRequest().Data, Window.PrintBtn->GetTag());
    EXPECT_EQ(Asked,
              std::vector<AnsiString>{"Cannot show the help file DEvuvi.hlp: there is no help viewer."});
    Application->SetHelpFile("");
    Window.DetachPages();
}

// The preview window as the report opens it: its help button, then a click
// on a control, says in one message that the library's help file cannot be
// shown, whether a file of that name is there or not; the window took the
// help file when it was activated and puts the one before back when it
// goes.
TEST_F(Preview, ThePreviewWindowsHelpSaysItsOneMessageWithOrWithoutAFileOfItsName) {
    Pages(2);
    Report->ModalPreview = false;
    Application->SetHelpFile("program.hlp");
    const AnsiString Home = GetCurrentDir();
    const AnsiString Here =
        AnsiString(::testing::TempDir()) + "preview-help-" + IntToStr(Integer(::getpid()));
    ForceDirectories(Here);
    ASSERT_TRUE(SetCurrentDir(Here));
    TfrPreviewForm* Window = nullptr;
    ScopeGuard Back([&] {
        if (Window) Window->Release();
        Application->ProcessMessages();
        DeleteFile(Here + "/DEvuvi.hlp");
        SetCurrentDir(Home);
        RemoveDir(Here);
        Application->SetHelpFile("");
    });
    Report->ShowPreparedReport();
    for (Integer I = 0; I < Screen->GetFormCount() && !Window; ++I)
        if (auto* F = dynamic_cast<TfrPreviewForm*>(Screen->GetForms(I)); F && F != W() && F->GetVisible())
            Window = F;
    ASSERT_NE(Window, nullptr);
    Application->ProcessMessages();
    EXPECT_EQ(Application->GetHelpFile(), "DEvuvi.hlp");
    EXPECT_TRUE(Window->HelpBtn->GetVisible());
    for (bool Present : {false, true}) {
        SCOPED_TRACE(Present ? "a file of its name there" : "no such file");
        if (Present) {
            TFileStream F(Here + "/DEvuvi.hlp", fmCreate);
            F.WriteBuffer("?", 1);
        }
        Asked.clear();
        Window->HelpBtn->Click();
        EXPECT_TRUE(Asked.empty()) << "nothing before the click";
        const TPoint On = Window->ScreenToClient(Window->PrintBtn->ClientToScreen(TPoint{5, 5}));
        Window->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(On.x, On.y));
        EXPECT_EQ(Asked,
                  std::vector<AnsiString>{"Cannot show the help file DEvuvi.hlp: there is no help viewer."});
    }
    Window->Perform(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    EXPECT_EQ(Application->GetHelpFile(), "program.hlp");
}

// F1 is the help road of a preview as of the designer: in a window of its
// own, with pages or without, and in a panel a host form embeds (whose
// window is never active itself, and whose host shows its own "?"), it
// asks for the library's help contents and says what the designer says;
// the application's help file is its own again afterwards.
TEST_F(Preview, F1AndAHostsHelpButtonSayWhatTheDesignerSays) {
    const AnsiString NoHelp = "Cannot show the help file DEvuvi.hlp: there is no help viewer.";
    Application->SetHelpFile("program.hlp");
    ScopeGuard Back([] { Application->SetHelpFile(""); });
    TfrPreviewForm Empty(nullptr);
    const struct {
        const char* Name;
        std::function<void()> Ask;
    } Cases[] = {
        {"F1 in a window without pages",
         [&] {
             Word K = VK_F1;
             Empty.FormKeyDown(K, {});
             EXPECT_EQ(K, 0);
         }},
        {"F1 in a connected panel", [&] { EXPECT_EQ(Key(VK_F1), 0); }},
        {"Shift+F1 in a panel, whose window shows no help button", [&] { EXPECT_EQ(Key(VK_F1, {ssShift}), 0); }},
        {"the host's help button", [&] { Panel->ShowHelp(); }},
    };
    Pages(2);
    Panel->Connect(Report);
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Asked.clear();
        const Integer Before = LastHelpRequest().Count;
        C.Ask();
        EXPECT_EQ(Asked, std::vector<AnsiString>{NoHelp});
        EXPECT_EQ(LastHelpRequest().Count, Before + 1);
        EXPECT_EQ(LastHelpRequest().Command, HELP_FINDER);
        EXPECT_EQ(LastHelpRequest().HelpFile, "DEvuvi.hlp");
        EXPECT_EQ(Application->GetHelpFile(), "program.hlp");
        EXPECT_NE(GetCapture(), W()->GetHandle());
    }
    // Ctrl+F1 is no help key.
    Asked.clear();
    EXPECT_EQ(Key(VK_F1, {ssCtrl}), VK_F1);
    EXPECT_TRUE(Asked.empty());
    Panel->Disconnect();
    // In a window that shows its help button, Shift+F1 is that button: the
    // help tool waits for a click.
    TfrPreviewForm Window(nullptr);
    Window.SetBounds(0, 0, 600, 400);
    Window.AttachReport(Report);
    Window.ApplyReportSettings();
    Window.ResetView(true);
    Window.Show();
    ASSERT_TRUE(Window.HelpBtn->GetShowing());
    Word K = VK_F1;
    Window.FormKeyDown(K, {ssShift});
    EXPECT_EQ(K, 0);
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(GetCapture(), Window.GetHandle());
    EXPECT_EQ(Screen->GetCursor(), crHelp);
    const TPoint On = Window.ScreenToClient(Window.PrintBtn->ClientToScreen(TPoint{5, 5}));
    Window.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(On.x, On.y));
    EXPECT_EQ(LastHelpRequest().Command, HELP_CONTEXTPOPUP);
    EXPECT_EQ(Asked, std::vector<AnsiString>{NoHelp});
    Window.Hide();
    Window.DetachPages();
}

TEST_F(Preview, DeletingAPageAsksAndReturnsToTheFirstButKeepsTheLast) {
    Pages(3);
    Panel->Connect(Report);
    Panel->SetCurrentPage(2);
    Answer = IDNO;
    W()->DelPageBtnClick();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0], "Remove this page?");
    EXPECT_EQ(Panel->GetPageCount(), 3);
    Answer = IDYES;
    W()->DelPageBtnClick();
    EXPECT_EQ(Panel->GetPageCount(), 2);
    EXPECT_EQ(Panel->CurrentPage(), 1);
    W()->DelPageBtnClick();
    EXPECT_EQ(Panel->GetPageCount(), 1);
    EXPECT_FALSE(W()->N7->GetEnabled());
    Asked.clear();
    W()->DelPageBtnClick();
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(Panel->GetPageCount(), 1);
}

} // namespace

// ---------------------------------------------------------------- search

// What the search dialog is to answer when it opens (from a timer, which
// its modal loop runs).
struct TSearchAnswer {
    const char* Text;
    bool FromFirstPage;
    int Ticks = 0;
    bool Answered = false;
};
static TSearchAnswer* PendingAnswer = nullptr;
static void AnswerSearchDialog(HWND, UINT, UINT_PTR Id, DWORD) {
    auto* Dialog = dynamic_cast<TfrPreviewSearchForm*>(Screen->GetActiveForm());
    if (!PendingAnswer || ++PendingAnswer->Ticks > 500) {
        KillTimer(nullptr, Id);
        if (Dialog) Dialog->SetModalResult(mrCancel);
        return;
    }
    if (!Dialog) return;
    KillTimer(nullptr, Id);
    // A new dialog opens empty, case-insensitive and from the first page.
    PendingAnswer->Answered =
        Dialog->Edit1->GetText().empty() && !Dialog->CB1->GetChecked() && Dialog->RB1->GetChecked();
    Dialog->Edit1->SetText(PendingAnswer->Text);
    (PendingAnswer->FromFirstPage ? Dialog->RB1 : Dialog->RB2)->SetChecked(true);
    Dialog->SetModalResult(mrOk);
}

class PreviewSearch : public Preview {
protected:
    void SetUp() override {
        Preview::SetUp();
        AddBand(btMasterData, 40, 700, "Master", "3");
        AddMemo("A1", 10, 40, 300, 20, "first alpha [LINE#]");
        AddMemo("A2", 10, 80, 300, 20, "Alpha two");
        AddMemo("S", 10, 120, 300, 40, "split\r\nword");
        Prepare();
        ASSERT_EQ(PageCount(), 3);
        Host->Show();
        Panel->Connect(Report);
    }
    void Find(const AnsiString& Text, bool Case) {
        W()->FindStr = Case ? Text : AnsiUpperCase(Text);
        W()->CaseSensitive = Case;
        W()->LastFoundPage = 0;
        W()->LastFoundObject = 0;
        W()->FindNext();
    }
    void F3() {
        Word K = VK_F3;
        W()->FormKeyDown(K, {});
    }
};

TEST_F(PreviewSearch, HitsFollowOnThePageThenTheNextPage) {
    Find("alpha", false);
    ASSERT_TRUE(W()->StrFound);
    EXPECT_EQ(Panel->CurrentPage(), 1);
    const TRect First = W()->StrBounds;
    F3();
    ASSERT_TRUE(W()->StrFound);
    EXPECT_EQ(Panel->CurrentPage(), 1);
    EXPECT_GT(W()->StrBounds.Top, First.Top);
    // The second was the page's last hit: the next is on page 2.
    F3();
    ASSERT_TRUE(W()->StrFound);
    EXPECT_EQ(Panel->CurrentPage(), 2);
    EXPECT_EQ(W()->Label1->GetCaption(), "Page 2/3");
    EXPECT_EQ(W()->StrBounds.Top, First.Top);
}

TEST_F(PreviewSearch, CaseAndRunsDecideWhatIsFound) {
    struct {
        const char* Text;
        bool Case, Found;
    } const Cases[] = {
        {"alpha", false, true},        {"ALPHA", false, true},
        {"ALPHA", true, false},        {"Alpha", true, true},
        {"first alpha 1", true, true}, {"splitword", false, false},
        {"split word", false, false},  {"", false, false},
    };
    for (const auto& C : Cases) {
        Find(C.Text, C.Case);
        EXPECT_EQ(W()->StrFound, C.Found) << C.Text << " " << C.Case;
        if (!C.Found) {
            EXPECT_EQ(W()->LastFoundPage, C.Text[0] ? 3 : 0) << C.Text;
        }
    }
}

TEST_F(PreviewSearch, F3AfterPagingStartsAtTheTopOfTheCurrentPage) {
    Find("two", false);
    ASSERT_TRUE(W()->StrFound);
    EXPECT_EQ(Panel->CurrentPage(), 1);
    Word K = VK_END;
    W()->FormKeyDown(K, {ssCtrl});
    F3();
    ASSERT_TRUE(W()->StrFound);
    EXPECT_EQ(Panel->CurrentPage(), 3);
    // No further hit: the search ends past the last page and the next F3
    // starts again at the top of the page shown.
    F3();
    EXPECT_FALSE(W()->StrFound);
    F3();
    EXPECT_TRUE(W()->StrFound);
    EXPECT_EQ(Panel->CurrentPage(), 3);
}

TEST_F(PreviewSearch, TheHitIsInvertedOnScreen) {
    Find("two", false);
    ASSERT_TRUE(W()->StrFound);
    const TRect Mark = W()->FoundMarkRect();
    ASSERT_GT(Mark.Width(), 0);
    const HWND Box = W()->PBox->GetHandle();
    const COLORREF Inside = GetWindowPixel(Box, Mark.Left + 1, Mark.Top + 1);
    W()->PBox->Repaint();
    const COLORREF After = GetWindowPixel(Box, Mark.Left + 1, Mark.Top + 1);
    EXPECT_EQ(Inside & 0xFFFFFF, (After ^ 0xFFFFFF) & 0xFFFFFF);
}

// A search that finds nothing leaves no earlier hit marked on screen.
TEST_F(PreviewSearch, AFailedSearchTakesThePreviousMarkAway) {
    for (const char* Missing : {"no such words", ""}) {
        SCOPED_TRACE(Missing);
        Find("two", false);
        ASSERT_TRUE(W()->StrFound);
        const TRect Mark = W()->FoundMarkRect();
        ASSERT_GT(Mark.Width(), 0);
        const HWND Box = W()->PBox->GetHandle();
        const COLORREF Marked = GetWindowPixel(Box, Mark.Left + 1, Mark.Top + 1);
        Find(Missing, false);
        ASSERT_FALSE(W()->StrFound);
        const COLORREF Left = GetWindowPixel(Box, Mark.Left + 1, Mark.Top + 1);
        W()->PBox->Repaint();
        const COLORREF Plain = GetWindowPixel(Box, Mark.Left + 1, Mark.Top + 1);
        ASSERT_NE(Marked & 0xFFFFFF, Plain & 0xFFFFFF);
        EXPECT_EQ(Left & 0xFFFFFF, Plain & 0xFFFFFF);
    }
}

// Find through the dialog: "1st page" starts again at page 1, "Current
// page" goes on after the last hit on the page that holds it.
TEST_F(PreviewSearch, TheDialogSearchesFromTheFirstPageOrGoesOnOnTheCurrent) {
    auto Ask = [this](TSearchAnswer Answer) {
        PendingAnswer = &Answer;
        SetTimer(nullptr, 0, 10, &AnswerSearchDialog);
        Panel->Find();
        PendingAnswer = nullptr;
        return Answer.Answered;
    };
    ASSERT_TRUE(Ask({"alpha", true}));
    ASSERT_TRUE(W()->StrFound);
    EXPECT_EQ(W()->FindStr, "ALPHA");
    const TRect First = W()->StrBounds;
    F3();
    F3();
    ASSERT_EQ(Panel->CurrentPage(), 2);
    ASSERT_TRUE(Ask({"alpha", true}));
    EXPECT_EQ(Panel->CurrentPage(), 1);
    EXPECT_EQ(W()->StrBounds, First);
    ASSERT_TRUE(Ask({"alpha", false}));
    EXPECT_EQ(Panel->CurrentPage(), 1);
    EXPECT_GT(W()->StrBounds.Top, First.Top);
}

TEST_F(Preview, TheSearchDialogCarriesTheLibrarysTexts) {
    {
        TfrPreviewSearchForm Dialog(nullptr);
        EXPECT_EQ(Dialog.GetCaption(), LoadReportString(53000));
        EXPECT_EQ(Dialog.GetClientWidth(), 262);
        EXPECT_EQ(Dialog.GetClientHeight(), 158);
        const std::pair<const char*, Integer> Texts[] = {
            {"Label1", 53001}, {"GroupBox1", 53002}, {"CB1", 53003},     {"GroupBox2", 53004},
            {"RB1", 53005},    {"RB2", 53006},       {"Button1", 55000}, {"Button2", 55001}};
        for (const auto& [Name, Id] : Texts) {
            auto* C = dynamic_cast<TControl*>(Dialog.FindComponent(Name));
            ASSERT_NE(C, nullptr) << Name;
            EXPECT_EQ(C->GetText(), LoadReportString(Id)) << Name;
        }
        EXPECT_EQ(Dialog.Edit1->GetWidth(), 253);
    }
}

// A prepared report keeps decoded only the pages the preview shows: paging
// through pages with pictures leaves no page unpacked (its objects and
// their decoded pictures) that is not in view.
TEST_F(Preview, OnlyThePagesInViewKeepTheirPicturesDecoded) {
    AddPhoto();
    Pages(8);
    Host->Show();
    Panel->Connect(Report);
    PumpMessages();
    auto Unpacked = [&] {
        Integer N = 0;
        for (Integer I = 0; I < W()->EMFPages->GetCount(); ++I)
            N += W()->EMFPages->GetPageInfo(I).Page != nullptr;
        return N;
    };
    EXPECT_GE(Unpacked(), 1) << "the first page is drawn";
    for (Integer Step = 0; Step < 7; ++Step) {
        Key(VK_NEXT, {ssCtrl});
        W()->PBox->Repaint();
        PumpMessages();
        SCOPED_TRACE(W()->Label1->GetCaption());
        EXPECT_LE(Unpacked(), 2);
        EXPECT_NE(W()->EMFPages->GetPageInfo(Step + 1).Page, nullptr) << "the page in view";
        for (Integer I = 0; I < Step; ++I)
            EXPECT_EQ(W()->EMFPages->GetPageInfo(I).Page, nullptr) << "page " << I + 1 << " scrolled away";
    }
}

namespace {
// Notes the screen's cursor each time a page draws it.
class TCursorWitness : public TfrView {
    K_CLASS(TCursorWitness, TfrView)
public:
    TCursorWitness() { BaseName = "Witness"; }
    void Draw(TCanvas*) override { Seen().push_back(Screen->GetCursor()); }
    static std::vector<TCursor>& Seen() {
        static std::vector<TCursor> Cursors;
        return Cursors;
    }
};
} // namespace

class PreviewCursor : public Preview {
protected:
    // Pages of the witness, with a JPEG picture when asked, shown from the
    // first; the cursors the witness saw while the first page was drawn.
    std::vector<TCursor> ShowPages(bool WithPicture) {
        RegisterReportObject(TCursorWitness::ClassRef(), nullptr, "");
        if (WithPicture) {
            AddPhoto();
        }
        auto* Witness = new TCursorWitness;
        Witness->Name = "Witness";
        Witness->SetBounds(20, 100, 50, 20);
        Witness->ObjectPage = Page;
        Page->Objects.push_back(Witness);
        Pages(2);
        Host->Show();
        TCursorWitness::Seen().clear();
        Panel->Connect(Report);
        PumpMessages();
        return TCursorWitness::Seen();
    }
    void TearDown() override {
        UnregisterReportObject(TCursorWitness::ClassRef());
        Preview::TearDown();
    }
};

// A page that holds JPEG pictures may take more than a moment to draw: the
// hourglass shows while it is drawn, on its first showing and at a new
// zoom, and the cursor is what it was once the page is drawn. A page of
// other objects draws under the cursor as it is.
TEST_F(PreviewCursor, TheHourglassShowsWhileAPageOfPicturesIsDrawn) {
    const std::vector<TCursor> First = ShowPages(true);
    ASSERT_FALSE(First.empty()) << "the page was drawn";
    for (TCursor C : First)
        EXPECT_EQ(C, crHourGlass);
    EXPECT_EQ(Screen->GetCursor(), crDefault);
    TCursorWitness::Seen().clear();
    Panel->SetZoom(50);
    PumpMessages();
    ASSERT_FALSE(TCursorWitness::Seen().empty());
    for (TCursor C : TCursorWitness::Seen())
        EXPECT_EQ(C, crHourGlass);
    EXPECT_EQ(Screen->GetCursor(), crDefault);
}

TEST_F(PreviewCursor, APageWithoutPicturesDrawsUnderTheCursorAsItIs) {
    const std::vector<TCursor> First = ShowPages(false);
    ASSERT_FALSE(First.empty()) << "the page was drawn";
    for (TCursor C : First)
        EXPECT_EQ(C, crDefault);
    EXPECT_EQ(Screen->GetCursor(), crDefault);
}

// A picture too large to decode shows the placeholder in the box, and the
// preview names it once after it is first drawn: repaints, other pages and
// other zooms that meet it again say nothing more.
TEST_F(Preview, APictureTooLargeToDrawShowsThePlaceholderAndIsNamedOnce) {
    std::unique_ptr<TJPEGImage> Huge = NewJpegClaiming(10000, 10000);
    auto* Scan = new TfrPictureView;
    Scan->Name = "Scan";
    Scan->SetBounds(300, 100, 200, 150);
    Scan->Flags = flStretched;
    Scan->Picture->SetGraphic(Huge.get());
    Scan->ObjectPage = Page;
    Page->Objects.push_back(Scan);
    Pages(3);
    const std::vector<TPrinted> Placed = Named("Scan");
    ASSERT_FALSE(Placed.empty());
    Host->Show();
    Panel->Connect(Report);
    PumpMessages();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0], "The picture Scan is larger than 8,192 x 8,192 pixels and cannot be drawn.");
    auto Marked = [&] {
        const TRect& R = W()->EMFPages->GetPageInfo(W()->CurPage - 1).R;
        const Double Z = W()->Zoom;
        const Integer X0 = R.Left + W()->OfsX + Integer(Placed[0].Left * Z),
                      Y0 = R.Top + W()->OfsY + Integer(Placed[0].Top * Z);
        int N = 0;
        for (Integer Y = Y0 + 1; Y < Y0 + Integer(Placed[0].Height * Z) - 1; ++Y)
            for (Integer X = X0 + 1; X < X0 + Integer(Placed[0].Width * Z) - 1; ++X)
                N += (GetWindowPixel(W()->PBox->GetHandle(), X, Y) & 0xFFFFFF) != 0xFFFFFF;
        return N;
    };
    EXPECT_GT(Marked(), 0) << "the placeholder where the picture is";
    const struct {
        const char* What;
        std::function<void()> Step;
    } Steps[] = {
        {"a repaint", [&] { W()->PBox->Invalidate(); }},
        {"the next page", [&] { Key(VK_NEXT, {ssCtrl}); }},
        {"another zoom", [&] { Panel->SetZoom(50); }},
        {"back to the first page", [&] { Key(VK_HOME, {ssCtrl}); }},
    };
    for (const auto& S : Steps) {
        SCOPED_TRACE(S.What);
        S.Step();
        W()->PBox->Repaint();
        PumpMessages();
        EXPECT_EQ(Asked.size(), 1u);
    }
}

// ---------------------------------------------------------------- pages kept drawn

namespace {
// A JPEG of one colour, 256 x 192, holding only its data as a page reads it.
TJPEGImage* NewPhoto(TColor Colour) {
    TBitmap Source(256, 192);
    Source.GetCanvas()->GetBrush()->SetColor(Colour);
    Source.GetCanvas()->FillRect(TRect{0, 0, 256, 192});
    auto* J = new TJPEGImage;
    J->Assign(&Source);
    J->JPEGNeeded();
    TMemoryStream Data;
    Data.Write(J->GetData().data(), static_cast<LongInt>(J->GetData().size()));
    Data.SetPosition(0);
    J->LoadFromStream(&Data);
    return J;
}

// The pixels kept of the prepared pages, and the pages that keep any.
UInt64 KeptOfPages(TfrEMFPages* Pages, Integer* Keeping = nullptr) {
    UInt64 Pixels = 0;
    if (Keeping) *Keeping = 0;
    for (Integer I = 0; I < Pages->GetCount(); ++I)
        if (const TBitmap* B = Pages->GetPageInfo(I).Drawn.get()) {
            Pixels += UInt64(B->GetWidth()) * UInt64(B->GetHeight());
            if (Keeping) ++*Keeping;
        }
    return Pixels;
}
} // namespace

class PreviewOfPictures : public Preview {
protected:
    // Count pages, each of Columns x Rows pictures 100 x 75 from y = 100 on,
    // every one over a picture of another colour at the same place.
    void PicturePages(Integer Count, Integer Columns, Integer Rows) {
        Under.reset(NewPhoto(clRed));
        Over.reset(NewPhoto(clBlue));
        for (Integer Row = 0; Row < Rows; ++Row)
            for (Integer Column = 0; Column < Columns; ++Column)
                for (TJPEGImage* Image : {Under.get(), Over.get()}) {
                    auto* P = new TfrPictureView;
                    P->Name = "Photo" + IntToStr(Integer(Page->Objects.size()));
                    P->SetBounds(20 + 110 * Column, 100 + 85 * Row, 100, 75);
                    P->Picture->SetGraphic(Image);
                    P->ObjectPage = Page;
                    Page->Objects.push_back(P);
                }
        Pages(Count);
        Host->Show();
    }
    UInt64 DecodesOf(const std::function<void()>& Step) {
        const UInt64 Before = TJPEGImage::DecodeCount();
        Step();
        PumpMessages();
        return TJPEGImage::DecodeCount() - Before;
    }
    // Every third pixel of the box against the same page drawn straight
    // onto a bitmap of the box's size, as the box drew pages before it kept
    // them; the number of pixels that differ.
    int DifferingFromDirectDrawing() {
        TfrPreviewForm* F = W();
        TJPEGKeepNothing Once; // what the pictures keep would change what later paints decode
        const TRect Client = F->PBox->GetClientRect();
        TBitmap Direct(Client.Width(), Client.Height());
        TCanvas* C = Direct.GetCanvas();
        C->GetBrush()->SetColor(clGray);
        C->FillRect(Client);
        int Differ = 0;
        for (Integer I = 0; I < F->EMFPages->GetCount(); ++I) {
            TfrPageInfo& Info = F->EMFPages->GetPageInfo(I);
            TRect R = Info.R;
            OffsetRect(&R, F->OfsX, F->OfsY);
            TRect Shown;
            if (!IntersectRect(&Shown, &R, &Client)) continue;
            C->GetPen()->SetColor(clBlack);
            C->GetBrush()->SetColor(clWhite);
            C->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
            C->Polyline({{R.Left + 1, R.Bottom}, {R.Right, R.Bottom}, {R.Right, R.Top + 1}});
            const bool Visible = Info.Visible;
            Info.Visible = true;
            F->EMFPages->Draw(I, C, R); // the prepared pages use their margins
            Info.Visible = Visible;
        }
        const HWND Box = F->PBox->GetHandle();
        for (Integer Y = 0; Y < Client.Height(); Y += 3)
            for (Integer X = 0; X < Client.Width(); X += 3)
                Differ += (GetWindowPixel(Box, X, Y) & 0xFFFFFF) != (C->GetPixel(X, Y) & 0xFFFFFF);
        return Differ;
    }
    std::unique_ptr<TJPEGImage> Under, Over;
};

// A page of pictures is drawn once: each picture on top decodes once (the
// one wholly beneath it not at all) and nothing of it is kept by the
// pictures; a repaint, a scroll step or a wheel notch then copies what the
// box kept and decodes nothing, and shows what drawing the page shows. A
// new zoom draws the page once more.
TEST_F(PreviewOfPictures, APageIsDrawnOnceAndRepaintedAndScrolledByCopying) {
    PicturePages(2, 4, 3);
    const UInt64 Held = TJPEGImage::DecodedPixelsHeld(), Kept = TJPEGImage::KeptPixels();
    EXPECT_EQ(DecodesOf([&] { Panel->Connect(Report); }), 12u) << "the top picture of each place";
    ASSERT_TRUE(W()->EMFPages->GetPageInfo(0).UseMargins);
    EXPECT_EQ(TJPEGImage::DecodedPixelsHeld(), Held);
    EXPECT_EQ(TJPEGImage::KeptPixels(), Kept);
    EXPECT_EQ(DifferingFromDirectDrawing(), 0);
    const struct {
        const char* What;
        std::function<void()> Step;
    } Steps[] = {
        {"a repaint", [&] { W()->PBox->Invalidate(); }},
        {"a scroll step down", [&] { Key(VK_DOWN); }},
        {"a page down", [&] { Key(VK_NEXT); }},
        {"a scroll step right", [&] { Key(VK_RIGHT); }},
        {"a wheel notch up", [&] { W()->MouseWheelUp(); }},
        {"back to the top", [&] { Key(VK_HOME, {ssCtrl}); }},
    };
    for (const auto& S : Steps) {
        SCOPED_TRACE(S.What);
        EXPECT_EQ(DecodesOf(S.Step), 0u);
        EXPECT_EQ(DifferingFromDirectDrawing(), 0);
    }
    EXPECT_EQ(DecodesOf([&] { Panel->SetZoom(25); }), 24u) << "both pages show side by side at 25 %";
    EXPECT_EQ(DifferingFromDirectDrawing(), 0);
    EXPECT_EQ(DecodesOf([&] { W()->PBox->Invalidate(); }), 0u);
    EXPECT_EQ(TJPEGImage::DecodedPixelsHeld(), Held);
}

// What the box keeps: each page on it (the whole page while it is no larger
// than the box), never more than six times the box's area; a page that
// leaves the box, and every page on a change of the pages, give theirs up.
// A page larger than the box keeps the part around the view, and a scroll
// past that part draws the page again.
TEST_F(PreviewOfPictures, TheBoxKeepsThePagesOnItWithinSixTimesItsArea) {
    PicturePages(3, 4, 3);
    Panel->SetZoom(50);
    Panel->Connect(Report);
    PumpMessages();
    const TRect Client = W()->PBox->GetClientRect();
    const UInt64 Area = UInt64(Client.Width()) * UInt64(Client.Height());
    Integer Keeping = 0;
    const UInt64 AtHalf = KeptOfPages(W()->EMFPages, &Keeping);
    EXPECT_EQ(Keeping, 1) << "the first page fills the box's height";
    const TRect& First = W()->EMFPages->GetPageInfo(0).R;
    EXPECT_EQ(AtHalf, UInt64(First.Width() + 1) * UInt64(First.Height() + 1)) << "the whole page";
    // The second page coming in at the foot of the box is kept whole too,
    // though it reaches further below than a box's height.
    const TRect& Second = W()->EMFPages->GetPageInfo(1).R;
    SetBarPosition(W()->VScrollBar, Second.Top - 300);
    PumpMessages();
    ASSERT_GT(Second.Bottom - W()->VScrollBar->GetPosition(), 2 * Client.Height());
    const TBitmap* Kept = W()->EMFPages->GetPageInfo(1).Drawn.get();
    ASSERT_NE(Kept, nullptr);
    EXPECT_EQ(Kept->GetHeight(), Second.Height() + 1);
    Key(VK_END, {ssCtrl});
    PumpMessages();
    EXPECT_EQ(W()->EMFPages->GetPageInfo(0).Drawn, nullptr) << "off the box";
    EXPECT_NE(W()->EMFPages->GetPageInfo(2).Drawn, nullptr);
    W()->ResetView(false);
    EXPECT_EQ(KeptOfPages(W()->EMFPages), 0u) << "the pages may have changed";
    PumpMessages();
    EXPECT_GT(KeptOfPages(W()->EMFPages), 0u);

    Panel->SetZoom(400);
    PumpMessages();
    EXPECT_LE(KeptOfPages(W()->EMFPages), 6 * Area);
    EXPECT_GT(KeptOfPages(W()->EMFPages), Area);
    // The part kept reaches a box's height below the view: scrolling that
    // far copies, one step more draws the part again.
    const Integer Steps = Client.Height() / 10;
    for (Integer I = 0; I < Steps; ++I)
        ASSERT_EQ(DecodesOf([&] { Key(VK_DOWN); }), 0u) << I;
    EXPECT_EQ(DifferingFromDirectDrawing(), 0);
    UInt64 Again = 0;
    for (Integer I = 0; I < 3 && Again == 0; ++I)
        Again = DecodesOf([&] { Key(VK_DOWN); });
    EXPECT_GT(Again, 0u);
    EXPECT_LE(KeptOfPages(W()->EMFPages), 6 * Area);
    EXPECT_EQ(DifferingFromDirectDrawing(), 0);
}
