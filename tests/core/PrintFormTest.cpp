// The print form: its components and tool bar against the design, the zoom
// kept in step with the slider, the keys, the timer that maximizes it once,
// and "Print selected" running it modally on the backup archive. Tests that
// need pages prepare a small report of their own in the form's report, so
// that they do not depend on the card's layout.
#include "core/PrintForm.h"

#include "FullDisk.h"
#include "MainWindowTestSupport.h"
#include "PrintTestSupport.h"
#include "PrivateScheduler.h"
#include "controls/JvImageButton.h"
#include "core/LiveValues.h"
#include "core/NamedCopies.h"
#include "core/ProgramTables.h"
#include "report/designer/frDesign.h"
#include "report/designer/frInspector.h"
#include "report/engine/frBandView.h"
#include "report/engine/frDataset.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frPreview.h"
#include "report/engine/frPrintForm.h"
#include "report/engine/frPrinter.h"
#include "report/engine/frProgress.h"
#include "report/engine/frReport.h"
#include "report/engine/frReportFile.h"
#include "report/engine/frTBButton.h"
#include "report/objects/PsfrEXCELExport.h"
#include "report/objects/PsfrRTFExport.h"
#include "report/objects/frRichView.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/HelpEntry.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Printers.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxTrackBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keys held down in order and let go in reverse, as the display delivers a
// chord such as Ctrl+PgDn, then what they caused handled.
void TypeChord(std::initializer_list<WORD> Keys) {
    for (WORD K : Keys)
        InjectKey(K, true);
    for (auto K = std::rbegin(Keys); K != std::rend(Keys); ++K)
        InjectKey(*K, false);
    Application->ProcessMessages();
}

// A designer that only records that it was shown, and on what.
struct TDesignerRun {
    bool FirstInstance;
    TfrPage* Page;
};
std::vector<TDesignerRun> DesignerRuns;

class TRecordingDesigner : public TfrReportDesigner {
public:
    using TfrReportDesigner::TfrReportDesigner;
    Integer ShowModal() override {
        DesignerRuns.push_back({FirstInstance, Page});
        return mrCancel;
    }
    bool GetModified() override { return false; }
    void SetModified(bool) override {}
    void BeforeChange() override {}
    void AfterChange() override {}
    void RedrawPage() override {}
    void SelectObject(const AnsiString&) override {}
    AnsiString InsertDBField() override { return ""; }
    AnsiString InsertExpression() override { return ""; }
};

TfrReportDesigner* MakeRecordingDesigner(bool FirstInstance) {
    return new TRecordingDesigner(FirstInstance);
}

// The search dialog's answer, given from a timer its modal loop runs.
struct TSearchAnswer {
    const char* Text;
    bool Shown = false;
    int Ticks = 0;
};
TSearchAnswer* PendingSearch = nullptr;
void AnswerSearchDialog(HWND, UINT, UINT_PTR Id, DWORD) {
    auto* Dialog = dynamic_cast<TfrPreviewSearchForm*>(Screen->GetActiveForm());
    if (PendingSearch == nullptr || ++PendingSearch->Ticks > 500) {
        KillTimer(nullptr, Id);
        if (Dialog != nullptr) Dialog->SetModalResult(mrCancel);
        return;
    }
    if (Dialog == nullptr) return;
    KillTimer(nullptr, Id);
    PendingSearch->Shown = true;
    Dialog->Edit1->SetText(PendingSearch->Text);
    Dialog->RB1->SetChecked(true);
    Dialog->SetModalResult(mrOk);
}

// The print form of this test's main window.
class PrintFormTest : public TMainWindowTest {
protected:
    void SetUp() override {
        TMainWindowTest::SetUp();
        // The preview remembers its places in the user's settings.
        char Dir[] = "/tmp/keldro-print-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(Dir));
        ConfigDir = Dir;
        if (const char* Old = std::getenv("XDG_CONFIG_HOME")) OldConfig = Old;
        HadConfig = std::getenv("XDG_CONFIG_HOME") != nullptr;
        setenv("XDG_CONFIG_HOME", Dir, 1);
        Globals = std::make_unique<TfrGlobals>();
        frRememberedZoom = 1;
        frRememberedZoomMode = pzDefault;
        Previous = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            Asked.push_back(R);
            // The dialog form is gone once answered: its class is kept.
            if (R.Form != nullptr) DialogForms.push_back(R.Form->ClassName());
            A = TDialogAnswer(IDCANCEL);
            if (R.Kind == dkForm) A.Result = mrCancel;
            return true;
        });
        Main = Start();
    }
    void TearDown() override {
        if (Form != nullptr) Form->Free();
        if (Main != nullptr) Main->Free();
        SetDialogResponder(Previous);
        frPreparedPageHooks = {};
        frDesignerClass = nullptr;
        DesignerRuns.clear();
        frRememberedZoom = 1;
        frRememberedZoomMode = pzDefault;
        Globals.reset();
        TMainWindowTest::TearDown();
        if (HadConfig)
            setenv("XDG_CONFIG_HOME", OldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(ConfigDir);
    }
    TfrmTisk* Open() {
        Form = new TfrmTisk(Main, Main->GetTables()->dsB);
        Form->AfterConstruction();
        return Form;
    }
    // Count pages of a report of the test's own in the form's preview, one
    // record a page, each saying "Page n".
    void ShowPages(Integer Count) { ShowPagesIn(Form, Count); }
    static void ShowPagesIn(TfrmTisk* Form, Integer Count) {
        TfrReport* R = Form->frReport;
        R->Clear();
        auto* Pages = static_cast<TfrPages*>(R->GetPages());
        TfrPage* P = Pages->GetPage(Pages->Add());
        P->Name = "Page1";
        auto* Band = new TfrBandView;
        Band->SetBandType(btMasterData);
        Band->Name = "Master";
        Band->SetBounds(0, 40, 700, 700);
        Band->DisplayFormatText = IntToStr(Count);
        Band->ObjectPage = P;
        P->Objects.push_back(Band);
        auto* Memo = new TfrMemoView;
        Memo->Name = "Text";
        Memo->SetBounds(100, 40, 300, 40);
        Memo->Memo->SetText("Page [LINE#]");
        Memo->ObjectPage = P;
        P->Objects.push_back(Memo);
        R->SetPreview(Form->frPreview);
        ASSERT_TRUE(R->PrepareReportPages()) << R->ErrorText;
        R->ShowPreparedReport();
        ASSERT_EQ(Form->frPreview->GetPageCount(), Count);
    }
    TfrPreviewForm* W() { return Form->frPreview->GetWindow(); }
    Word Key(Word K, TShiftState Shift = {}) {
        Form->FormKeyDown(Form, K, Shift);
        return K;
    }
    std::vector<TDialogRequest> AskedOf(TDialogKind Kind) const {
        std::vector<TDialogRequest> Found;
        for (const TDialogRequest& R : Asked)
            if (R.Kind == Kind) Found.push_back(R);
        return Found;
    }

    TfrmMain* Main = nullptr;
    TfrmTisk* Form = nullptr;
    std::unique_ptr<TfrGlobals> Globals;
    std::vector<TDialogRequest> Asked;
    std::vector<AnsiString> DialogForms;
    TDialogResponder Previous;
    std::string ConfigDir, OldConfig;
    bool HadConfig = false;
};

// ---------------------------------------------------------------- components

TEST_F(PrintFormTest, TheFormAndItsComponentsAreAsDesigned) {
    Open();
    Form->HandleNeeded();
    EXPECT_EQ("frmTisk", Form->GetName());
    EXPECT_EQ("Keldro Print", Form->GetCaption());
    EXPECT_EQ(800, Form->GetClientWidth());
    EXPECT_EQ(600, Form->GetClientHeight());
    EXPECT_EQ(poDesktopCenter, Form->GetPosition());
    EXPECT_EQ(TColor(0xE3DFE0), Form->GetColor());
    EXPECT_EQ((TBorderIcons{biSystemMenu, biMinimize, biMaximize, biHelp}), Form->GetBorderIcons());
    EXPECT_EQ(wsNormal, Form->GetWindowState());

    struct TCase {
        const char* Name;
        const char* Class;
        std::function<void(TComponent*)> Check;
    };
    const TCase Cases[] = {
        {"frPreview", "TfrPreview",
         [&](TComponent* C) {
             auto* P = static_cast<TfrPreview*>(C);
             EXPECT_EQ(Form, P->GetParent());
             EXPECT_EQ(alClient, P->GetAlign());
             EXPECT_EQ(ssBoth, P->GetScrollBars());
             EXPECT_EQ(Form->TBToolbar->GetTop() + Form->TBToolbar->GetHeight(), P->GetTop())
                 << "under the tool bar";
         }},
        {"frReport", "TfrReport",
         [&](TComponent* C) {
             auto* R = static_cast<TfrReport*>(C);
             EXPECT_EQ(static_cast<TfrDataset*>(Form->frDBDataSet), R->Dataset);
             EXPECT_TRUE(R->StoreInDFM);
             EXPECT_TRUE(R->GrayedButtons);
             EXPECT_EQ(pzDefault, R->InitialZoom);
             EXPECT_EQ((TfrPreviewButtons{pbZoom, pbLoad, pbSave, pbPrint, pbFind, pbHelp, pbExit}),
                       R->PreviewButtons);
             EXPECT_TRUE(R->RebuildPrinter);
             // The stored template is loaded: its data band.
             TfrView* Band = R->FindObject("data");
             EXPECT_NE(nullptr, dynamic_cast<TfrBandView*>(Band));
         }},
        {"frDBDataSet", "TfrDBDataSet",
         [&](TComponent* C) {
             auto* D = static_cast<TfrDBDataSet*>(C);
             EXPECT_EQ(Main->GetTables()->dsB, D->GetDataSource());
             EXPECT_EQ(static_cast<TDataSet*>(Main->GetTables()->tbBm), D->GetDataSet());
         }},
        {"frRichObject1", "TfrRichObject", [](TComponent*) {}},
        {"frDesigner", "TfrDesigner", [](TComponent* C) { EXPECT_EQ(C, DesignerInstance); }},
        {"RTFExport", "TPsfrRTFExport",
         [](TComponent* C) {
             auto* E = static_cast<TPsfrRTFExport*>(C);
             EXPECT_TRUE(E->Default);
             EXPECT_FALSE(E->ShowDialog);
             EXPECT_EQ("Keldro", E->Author);
             EXPECT_EQ("Keldro", E->Creator);
             EXPECT_EQ("Order", E->Title);
             EXPECT_EQ(PsFR_E::ifJPG, E->GetExportImageFormat());
             EXPECT_EQ(pf32bit, E->ImagePixelFormat);
             EXPECT_TRUE(E->GraphicDataInBinary);
         }},
        {"PsfrEXCELExport1", "TPsfrEXCELExport",
         [](TComponent* C) {
             auto* E = static_cast<TPsfrEXCELExport*>(C);
             EXPECT_FALSE(E->Default);
             EXPECT_FALSE(E->ShowDialog);
             EXPECT_FALSE(E->ExportImages);
             EXPECT_FALSE(E->ExportFrames);
             EXPECT_EQ(lsActual, E->GetLineSpacing());
             EXPECT_EQ(16404, E->GetPositionalGridDimensions()->GetWidth());
             EXPECT_EQ(4234, E->GetPositionalGridDimensions()->GetHeight());
             EXPECT_EQ(rtPlainText, E->GetRichTextEncodingType());
         }},
        {"Timer1", "TTimer",
         [](TComponent* C) {
             auto* T = static_cast<TTimer*>(C);
             EXPECT_EQ(10u, T->GetInterval());
             EXPECT_FALSE(T->GetEnabled());
         }},
        {"MEMO1", "TRichEdit",
         [](TComponent* C) {
             auto* M = static_cast<TRichEdit*>(C);
             EXPECT_FALSE(M->GetVisible());
             EXPECT_TRUE(M->GetPlainText());
         }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TComponent* Found = Form->FindComponent(C.Name);
        ASSERT_NE(nullptr, Found);
        EXPECT_EQ(C.Class, Found->ClassName());
        C.Check(Found);
    }
    // The filters are offered by the preview's Save, RTF first.
    const AnsiString Filters = TfrPreviewForm::SaveFilterText();
    const AnsiString Rtf = LoadReportString(psRTFFilter), Excel = LoadReportString(psExcelFilter);
    EXPECT_NE(AnsiString::npos, Filters.find(Rtf + "|*.rtf")) << Filters;
    EXPECT_NE(AnsiString::npos, Filters.find(Excel + "|*.xls")) << Filters;
}

TEST_F(PrintFormTest, TheToolBarHoldsItsButtonsLeftToRightWithSpacersBetweenTheGroups) {
    Open();
    // Laid out as the window is made.
    Form->HandleNeeded();
    struct TItem {
        const char* Name;
        const char* Class;
        const char* Hint;
    };
    const TItem Expected[] = {
        {"TBButtonPrint", "TfrTBButton", "Print"},
        {"TBButtonPageSetting", "TfrTBButton", "Page properties"},
        {nullptr, "TfrTBSeparator", nullptr},
        {"TBButtonOpen", "TfrTBButton", "Load report"},
        {"TBButtonSave", "TfrTBButton", "Save report"},
        {nullptr, "TfrTBSeparator", nullptr},
        {"TBButtonSearch", "TfrTBButton", "Search"},
        {"TBButtonEdit", "TfrTBButton", "Edit report"},
        {nullptr, "TfrTBSeparator", nullptr},
        {"TBButtonFirst", "TfrTBButton", "Go to first page"},
        {"TBButtonPrevious", "TfrTBButton", "Go to previous page"},
        {"TBButtonNext", "TfrTBButton", "Go to next page"},
        {"TBButtonLast", "TfrTBButton", "Go to last page"},
        {nullptr, "TfrTBSeparator", nullptr},
        {"TBButtonZoom100", "TfrTBButton", "Original size"},
        {"TBButtonZoomPage", "TfrTBButton", "Zoom to page"},
        {"TBButtonZoomWidth", "TfrTBButton", "Zoom to page width"},
        {"TBButtonZoomOut", "TfrTBButton", "Zoom out"},
        {"tbSlideBarZoom", "TcxTrackBar", nullptr},
        {"TBButtonZoomIn", "TfrTBButton", "Zoom in"},
        {nullptr, "TfrTBSeparator", nullptr},
        {"TBButtonHelp", "TfrTBButton", "Show help"},
        {nullptr, "TfrTBSeparator", nullptr},
        {"TBButtonClose", "TfrTBButton", "Exit"},
    };
    std::vector<TControl*> Bar;
    for (Integer I = 0; I < Form->TBToolbar->GetControlCount(); ++I)
        Bar.push_back(Form->TBToolbar->GetControl(I));
    std::sort(Bar.begin(), Bar.end(), [](TControl* A, TControl* B) { return A->GetLeft() < B->GetLeft(); });
    ASSERT_EQ(std::size(Expected), Bar.size());
    for (std::size_t I = 0; I < Bar.size(); ++I) {
        const TItem& E = Expected[I];
        TControl* C = Bar[I];
        SCOPED_TRACE(I);
        EXPECT_EQ(E.Class, C->ClassName());
        if (E.Name != nullptr) {
            EXPECT_EQ(E.Name, C->GetName());
        }
        if (E.Hint != nullptr) {
            EXPECT_EQ(E.Hint, C->GetHint());
            EXPECT_TRUE(C->GetShowHint());
            auto* B = static_cast<TfrTBButton*>(C);
            EXPECT_TRUE(static_cast<bool>(B->GetOnClick())) << E.Name;
            EXPECT_FALSE(B->GetGlyph()->GetEmpty()) << E.Name;
        }
        // Side by side, none covering another.
        if (I > 0) {
            EXPECT_GE(C->GetLeft(), Bar[I - 1]->GetLeft() + Bar[I - 1]->GetWidth()) << C->GetName();
        }
        EXPECT_LE(C->GetLeft() + C->GetWidth(), Form->TBToolbar->GetClientWidth()) << C->GetName();
    }
    TcxCustomTrackBarProperties* Slider = Form->tbSlideBarZoom->GetProperties();
    EXPECT_EQ(10, Slider->GetMin());
    EXPECT_EQ(200, Slider->GetMax());
    EXPECT_EQ(10, Slider->GetFrequency());
    EXPECT_EQ(100, Form->tbSlideBarZoom->GetPosition());
    EXPECT_TRUE(static_cast<bool>(Slider->GetOnChange()));
}

// Each button is wired to the handler of its name; the customize command
// is reachable from none of the form's controls.
TEST_F(PrintFormTest, EachButtonCallsItsOwnHandlerAndNoneCustomizes) {
    Open();
    using F = TfrmTisk;
    const std::pair<TfrTBButton* F::*, void (F::*)(TObject*)> Wiring[] = {
        {&F::TBButtonPrint, &F::TBButtonPrintClick},
        {&F::TBButtonPageSetting, &F::TBButtonPageSettingClick},
        {&F::TBButtonOpen, &F::TBButtonOpenClick},
        {&F::TBButtonSave, &F::TBButtonSaveClick},
        {&F::TBButtonSearch, &F::TBButtonSearchClick},
        {&F::TBButtonEdit, &F::TBButtonEditClick},
        {&F::TBButtonFirst, &F::TBButtonFirstClick},
        {&F::TBButtonPrevious, &F::TBButtonPreviousClick},
        {&F::TBButtonNext, &F::TBButtonNextClick},
        {&F::TBButtonLast, &F::TBButtonLastClick},
        {&F::TBButtonZoom100, &F::TBButtonZoom100Click},
        {&F::TBButtonZoomPage, &F::TBButtonZoomPageClick},
        {&F::TBButtonZoomWidth, &F::TBButtonZoomWidthClick},
        {&F::TBButtonZoomOut, &F::TBButtonZoomOutClick},
        {&F::TBButtonZoomIn, &F::TBButtonZoomInClick},
        {&F::TBButtonHelp, &F::TBButtonHelpClick},
        {&F::TBButtonClose, &F::TBButtonCloseClick},
    };
    for (const auto& [Button, Handler] : Wiring) {
        SCOPED_TRACE((Form->*Button)->GetName());
        EXPECT_TRUE((Form->*Button)->GetOnClick() == TNotifyEvent(Form, Handler));
    }
    const TNotifyEvent Customize(Form, &F::TBButtonCustomizeClick);
    for (Integer I = 0; I < Form->GetComponentCount(); ++I)
        if (auto* C = dynamic_cast<TControl*>(Form->GetComponent(I))) {
            EXPECT_FALSE(C->GetOnClick() == Customize) << C->GetName();
        }
}

// ---------------------------------------------------------------- zoom

TEST_F(PrintFormTest, ZoomCommandsKeepTheSliderInStep) {
    Open();
    ShowPages(3);
    struct TCase {
        const char* Name;
        Double From;
        std::function<void()> Act;
        Double Zoom;
    };
    const TCase Cases[] = {
        {"original size", 37, [&] { Form->TBButtonZoom100->Click(); }, 100},
        {"zoom in", 100, [&] { Form->TBButtonZoomIn->Click(); }, 110},
        {"zoom in from 195", 195, [&] { Form->TBButtonZoomIn->Click(); }, 200},
        {"zoom in at 200", 200, [&] { Form->TBButtonZoomIn->Click(); }, 200},
        {"zoom in from a page zoom", 37.4, [&] { Form->TBButtonZoomIn->Click(); }, 47.4},
        {"zoom out", 100, [&] { Form->TBButtonZoomOut->Click(); }, 90},
        {"zoom out from 15", 15, [&] { Form->TBButtonZoomOut->Click(); }, 10},
        {"zoom out at 10", 10, [&] { Form->TBButtonZoomOut->Click(); }, 10},
        {"numeric pad plus from 195", 195, [&] { Key(VK_ADD); }, 200},
        {"numeric pad plus", 120, [&] { Key(VK_ADD); }, 130},
        {"numeric pad minus from 15", 15, [&] { Key(VK_SUBTRACT); }, 10},
        {"numeric pad minus", 120, [&] { Key(VK_SUBTRACT); }, 110},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Form->frPreview->SetZoom(C.From);
        C.Act();
        EXPECT_NEAR(C.Zoom, Form->frPreview->GetZoom(), 1e-9);
        EXPECT_EQ(static_cast<int>(std::lround(C.Zoom)), Form->tbSlideBarZoom->GetPosition());
    }
}

TEST_F(PrintFormTest, PageAndWidthZoomsKeepTheirModeAndTheSliderShowsThemRounded) {
    Open();
    ShowPages(2);
    struct TCase {
        const char* Name;
        TfrTBButton* TfrmTisk::*Button;
        TfrPreviewZoom Mode;
    };
    const TCase Cases[] = {{"page", &TfrmTisk::TBButtonZoomPage, pzOnePage},
                           {"page width", &TfrmTisk::TBButtonZoomWidth, pzPageWidth}};
    std::vector<Double> Zooms;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Form->frPreview->SetZoom(100);
        (Form->*C.Button)->Click();
        const Double Zoom = Form->frPreview->GetZoom();
        EXPECT_NE(100, Zoom);
        EXPECT_EQ(C.Mode, W()->ZoomMode) << "the slider following does not end the mode";
        EXPECT_EQ(static_cast<int>(std::lround(Zoom)), Form->tbSlideBarZoom->GetPosition());
        Zooms.push_back(Zoom);
    }
    // An A4 page in a box wider than high: the width zoom is the larger.
    EXPECT_LT(Zooms[0], Zooms[1]);
}

TEST_F(PrintFormTest, MovingTheSliderSetsTheZoom) {
    Open();
    ShowPages(2);
    for (int Position : {130, 10, 200, 55}) {
        Form->tbSlideBarZoom->SetPosition(Position);
        EXPECT_DOUBLE_EQ(Position, Form->frPreview->GetZoom());
        EXPECT_EQ(pzDefault, W()->ZoomMode);
    }
}

// ---------------------------------------------------------------- tool bar and keys

TEST_F(PrintFormTest, ToolBarButtonsAndKeysCallThePreview) {
    Open();
    ShowPages(3);
    frDesignerClass = &MakeRecordingDesigner;
    TfrPage Unpacked(9, 0, 0, 0, -1);
    frPreparedPageHooks.Count = [](TfrReport* R) { return R->EMFPages->GetCount(); };
    frPreparedPageHooks.Unpack = [&](TfrReport*, Integer) { return &Unpacked; };
    frPreparedPageHooks.Pack = [](TfrReport*, Integer) {};

    // Page navigation, from page 2 of 3.
    struct TNavigation {
        TfrTBButton* TfrmTisk::*Button;
        Integer Page;
    };
    const TNavigation Navigation[] = {{&TfrmTisk::TBButtonNext, 3},     {&TfrmTisk::TBButtonNext, 3},
                                      {&TfrmTisk::TBButtonPrevious, 2}, {&TfrmTisk::TBButtonFirst, 1},
                                      {&TfrmTisk::TBButtonPrevious, 1}, {&TfrmTisk::TBButtonLast, 3}};
    Form->frPreview->SetCurrentPage(2);
    for (const TNavigation& N : Navigation) {
        (Form->*N.Button)->Click();
        EXPECT_EQ(N.Page, Form->frPreview->CurrentPage()) << (Form->*N.Button)->GetName();
    }

    // Load and Save ask for a file: prepared reports to open; to save, the
    // prepared format and the two filters, starting on RTF.
    Form->TBButtonOpen->Click();
    ASSERT_EQ(1u, AskedOf(dkOpenFile).size());
    EXPECT_NE(AnsiString::npos, AskedOf(dkOpenFile)[0].Filter.find("*.frp"));
    Form->TBButtonSave->Click();
    ASSERT_EQ(1u, AskedOf(dkSaveFile).size());
    const TDialogRequest Save = AskedOf(dkSaveFile)[0];
    EXPECT_NE(AnsiString::npos, Save.Filter.find("*.rtf"));
    EXPECT_NE(AnsiString::npos, Save.Filter.find("*.xls"));
    EXPECT_EQ(TfrPreviewForm::SaveFilterIndex(), Save.FilterIndex);
    EXPECT_EQ(W()->SaveDialog->GetFilter(), Save.Filter);

    // Edit report and Insert: the designer on the page shown; the
    // customize command (no control calls it) on the template.
    Form->frPreview->SetCurrentPage(2);
    Form->TBButtonEdit->Click();
    Key(VK_INSERT);
    Form->TBButtonCustomizeClick(nullptr);
    ASSERT_EQ(3u, DesignerRuns.size());
    for (int I = 0; I < 2; ++I) {
        EXPECT_FALSE(DesignerRuns[I].FirstInstance);
        EXPECT_EQ(&Unpacked, DesignerRuns[I].Page);
    }
    EXPECT_TRUE(DesignerRuns[2].FirstInstance);
    EXPECT_EQ(3, Form->frPreview->GetPageCount()) << "the pages come back after editing";

    // Every other key is the preview's: Ctrl+Home and Ctrl+End page, a
    // plain Home does nothing there.
    Key(VK_END, {ssCtrl});
    EXPECT_EQ(3, Form->frPreview->CurrentPage());
    Form->frPreview->SetCurrentPage(2);
    Key(VK_HOME);
    EXPECT_EQ(2, Form->frPreview->CurrentPage());
    const Integer Scrolled = W()->VScrollBar->GetPosition();
    Key(VK_DOWN);
    EXPECT_GT(W()->VScrollBar->GetPosition(), Scrolled) << "arrows scroll";
    // None of these asked for a dialog of any other kind.
    EXPECT_EQ(2u, Asked.size());
}

// "Edit report" in the program's own designer: the inspector shows an
// object of the page shown, the user changes it there and closes. Every box
// on the way (the inspector's refusal of a value, "Save changes?") repaints
// the inspector while the edited page is packed back and the template read
// again; the inspector never shows an object that is gone, and the change
// reaches the preview's page.
TEST_F(PrintFormTest, EditReportsDesignerShowsOnlyObjectsThatAreThere) {
    frInitDesigner();
    ScopeGuard Done([] { frDoneDesigner(); });
    Open();
    ShowPages(2);
    std::vector<AnsiString> Boxes;
    const TDialogResponder Fixture = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        A = TDialogAnswer(IDCANCEL);
        if (R.Kind == dkForm) A.Result = mrCancel;
        if (R.Kind != dkMessageBox) return true;
        Boxes.push_back(R.Text);
        // While a box shows, its modal loop repaints what lies behind it.
        if (auto* D = dynamic_cast<TfrDesignerForm*>(frDesigner); D != nullptr && D->Inspector != nullptr) {
            D->Inspector->CB1->Repaint();
            D->Inspector->PaintBox1->Repaint();
        }
        Application->ProcessMessages();
        A = TDialogAnswer(IDYES);
        return true;
    });
    ScopeGuard Answers([Fixture] { SetDialogResponder(Fixture); });
    bool Ran = false;
    auto* Script = new TTimer(Main);
    ScopeGuard FreeScript([Script] { Script->Free(); });
    Script->SetInterval(10);
    Script->SetOnTimer([&](TObject*) {
        auto* D = dynamic_cast<TfrDesignerForm*>(frDesigner);
        if (D == nullptr || !D->GetFormState().Contains(fsModal)) return;
        Script->SetEnabled(false);
        Ran = true;
        D->SelectObject("Text");
        TfrInspForm* I = D->Inspector;
        ASSERT_NE(nullptr, I);
        ASSERT_NE(nullptr, D->GetCurrentPage());
        EXPECT_EQ(I->InspectedObject, D->GetCurrentPage()->FindObject("Text"));
        auto Enter = [I](const AnsiString& Name, const AnsiString& Text) {
            I->SetItemIndex(I->IndexOfRow(Name));
            I->Edit1->SetText(Text);
            I->Edit1->SetModified(true);
            try {
                I->CommitEdit();
            } catch (const Exception& E) {
                MessageBoxText(E.GetMessage(), "Error", MB_OK | MB_ICONERROR);
            }
        };
        Enter("Left", "wide"); // refused: no number
        Enter("Left", "120");
        EXPECT_EQ(I->InspectedObject, D->GetCurrentPage()->FindObject("Text"));
        D->CloseCommand();
    });
    Script->SetEnabled(true);
    Form->TBButtonEdit->Click();
    Script->SetEnabled(false);
    ASSERT_TRUE(Ran) << "the designer was shown";
    EXPECT_EQ(nullptr, frDesigner) << "and is gone";
    ASSERT_EQ(2u, Boxes.size());
    EXPECT_EQ(Boxes.back(), "Save changes?");
    TfrEMFPages* Pages = W()->EMFPages;
    ASSERT_NE(nullptr, Pages);
    Pages->UnpackPage(Form->frPreview->CurrentPage() - 1);
    TfrView* Text = Pages->GetPageInfo(Form->frPreview->CurrentPage() - 1).Page->FindObject("Text");
    ASSERT_NE(nullptr, Text);
    EXPECT_EQ(120, Text->Left) << "the change reached the preview's page";
}

TEST_F(PrintFormTest, SearchAndF3OpenTheSearchDialog) {
    Open();
    ShowPages(3);
    Form->Show();
    struct TCase {
        const char* Name;
        std::function<void()> Act;
        const char* Text;
        Integer Page;
    };
    const TCase Cases[] = {
        {"Search", [&] { Form->TBButtonSearch->Click(); }, "page 3", 3},
        {"F3", [&] { Key(VK_F3); }, "PAGE 2", 2},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Form->frPreview->SetCurrentPage(1);
        TSearchAnswer Answer{C.Text};
        PendingSearch = &Answer;
        ScopeGuard Clear([] { PendingSearch = nullptr; });
        SetTimer(nullptr, 0, 10, &AnswerSearchDialog);
        C.Act();
        EXPECT_TRUE(Answer.Shown);
        EXPECT_TRUE(W()->StrFound);
        EXPECT_EQ(C.Page, Form->frPreview->CurrentPage());
    }
}

TEST_F(PrintFormTest, EscapeAndExitCloseTheForm) {
    Open();
    ShowPages(1);
    struct TCase {
        const char* Name;
        std::function<void()> Act;
    };
    const TCase Cases[] = {{"Escape", [&] { Key(VK_ESCAPE); }},
                           {"Exit", [&] { Form->TBButtonClose->Click(); }}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Form->Show();
        ASSERT_TRUE(Form->GetVisible());
        C.Act();
        EXPECT_FALSE(Form->GetVisible());
    }
}

// The form asks for the preview's help button (pbHelp), which the preview
// shows only in a window of its own: the form's "?" carries it. It, F1 on
// the form and F1 while the slider has the focus each say what the
// designer's help says, once; the program's help file is its own again.
TEST_F(PrintFormTest, TheHelpButtonAndF1SayWhatTheDesignerSays) {
    Open();
    ShowPages(2);
    Form->Show();
    Application->SetHelpFile("");
    EXPECT_TRUE(Form->TBButtonHelp->GetVisible());
    struct TCase {
        const char* Name;
        std::function<void()> Act;
    };
    const TCase Cases[] = {
        {"?", [&] { Form->TBButtonHelp->Click(); }},
        {"F1", [&] { Form->Perform(WM_KEYDOWN, VK_F1, 0); }},
        {"F1 on the slider",
         [&] {
             Form->tbSlideBarZoom->SetFocus();
             Form->tbSlideBarZoom->Perform(WM_KEYDOWN, VK_F1, 0);
         }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Asked.clear();
        C.Act();
        const auto Boxes = AskedOf(dkMessageBox);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Title, "Help");
        EXPECT_EQ(Boxes[0].Text, "Cannot show the help file DEvuvi.hlp: there is no help viewer.");
        EXPECT_EQ(LastHelpRequest().Command, HELP_FINDER);
        EXPECT_EQ(Application->GetHelpFile(), "");
        EXPECT_TRUE(Form->GetVisible());
    }
}

// A click on the zoom slider gives it the focus; the form's keys still act
// from there, and its arrows stay the slider's own.
TEST_F(PrintFormTest, TheFormsKeysActWhileTheSliderHasTheFocus) {
    Open();
    ShowPages(2);
    Form->Show();
    Form->tbSlideBarZoom->SetFocus();
    ASSERT_EQ(Form->tbSlideBarZoom->GetHandle(), GetFocus());
    Form->frPreview->SetZoom(100);
    Form->tbSlideBarZoom->Perform(WM_KEYDOWN, VK_ADD, 0);
    EXPECT_DOUBLE_EQ(110, Form->frPreview->GetZoom());
    EXPECT_EQ(110, Form->tbSlideBarZoom->GetPosition());
    Form->tbSlideBarZoom->Perform(WM_KEYDOWN, VK_SUBTRACT, 0);
    EXPECT_DOUBLE_EQ(100, Form->frPreview->GetZoom());
    Form->tbSlideBarZoom->Perform(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_GT(Form->tbSlideBarZoom->GetPosition(), 100) << "the slider's own key";
    EXPECT_DOUBLE_EQ(Form->tbSlideBarZoom->GetPosition(), Form->frPreview->GetZoom());
    ASSERT_TRUE(Form->GetVisible());
    Form->tbSlideBarZoom->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(Form->GetVisible());
}

// Keys typed as the display delivers them go where the focus is. On the
// first show they are the preview's, and after any dialog (Find, the help
// box, the print dialog) they are the preview's again.
TEST_F(PrintFormTest, AfterADialogTheKeysAreThePreviewsAgain) {
    TPrivateScheduler Scheduler;
    if (!Scheduler.Started()) OUTSIDE_TOOL_MISSING() << Scheduler.Why();
    ASSERT_TRUE(Scheduler.AddPrinter("Office", TestPpd(), true)) << Scheduler.Log();
    TFreshPrinterScope Fresh;
    Open();
    ShowPages(3);
    Form->Show();
    Application->SetHelpFile("");
    struct TCase {
        const char* Name;
        std::function<void()> Before;
    };
    const TCase Cases[] = {
        {"first show", [] {}},
        {"Find",
         [&] {
             TSearchAnswer Answer{"Page 2"};
             PendingSearch = &Answer;
             ScopeGuard Clear([] { PendingSearch = nullptr; });
             SetTimer(nullptr, 0, 10, &AnswerSearchDialog);
             Form->TBButtonSearch->Click();
             ASSERT_TRUE(Answer.Shown);
         }},
        {"the help box", [&] { Form->TBButtonHelp->Click(); }},
        {"the print dialog", [&] { Form->TBButtonPrint->Click(); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Form->frPreview->SetCurrentPage(1);
        Form->TBButtonZoom100->Click();
        C.Before();
        Form->frPreview->SetCurrentPage(1);
        TypeChord({VK_CONTROL, VK_NEXT});
        EXPECT_EQ(2, Form->frPreview->CurrentPage()) << "Ctrl+PgDn pages on";
        TypeChord({VK_CONTROL, VK_PRIOR});
        EXPECT_EQ(1, Form->frPreview->CurrentPage()) << "Ctrl+PgUp pages back";
        TypeChord({VK_RIGHT});
        EXPECT_DOUBLE_EQ(100, Form->frPreview->GetZoom()) << "Right scrolls, it does not zoom";
        EXPECT_EQ(100, Form->tbSlideBarZoom->GetPosition());
        // Ctrl+F is the preview's search.
        TSearchAnswer Answer{"Page 3"};
        PendingSearch = &Answer;
        ScopeGuard Clear([] { PendingSearch = nullptr; });
        SetTimer(nullptr, 0, 10, &AnswerSearchDialog);
        TypeChord({VK_CONTROL, 'F'});
        EXPECT_TRUE(Answer.Shown) << "Ctrl+F searches";
    }
}

// Once the zoom slider has the keys (clicked, or reached with Tab), a click
// on the page gives them back to the preview: Ctrl+PgUp/PgDn page, Left and
// Right scroll instead of zooming, Ctrl+F searches, and the form's own keys
// still act.
TEST_F(PrintFormTest, AClickOnThePageTakesTheKeysBackFromTheSlider) {
    Open();
    ShowPages(3);
    Form->Show();
    Application->ProcessMessages();
    auto Click = [](TControl* Control, TPoint At) {
        const TPoint P = Control->ClientToScreen(At);
        InjectMouseButton(TInjectedButton::Left, true, P.X, P.Y);
        InjectMouseButton(TInjectedButton::Left, false, P.X, P.Y);
        Application->ProcessMessages();
    };
    TcxTrackBar* Slider = Form->tbSlideBarZoom;
    TfrPBox* Box = W()->PBox;
    struct TCase {
        const char* Name;
        std::function<void()> ToSlider;
    };
    const TCase Cases[] = {
        {"a click on the slider",
         [&] { Click(Slider, TPoint{Slider->GetWidth() / 2, Slider->GetHeight() / 2}); }},
        {"Tab", [&] { TypeChord({VK_TAB}); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        C.ToSlider();
        ASSERT_EQ(Slider->GetHandle(), GetFocus()) << "the slider has the keys";
        // Wider than the box, so that Left and Right have room to scroll.
        Form->TBButtonZoom100->Click();
        for (int Step = 0; Step < 5; ++Step)
            Form->TBButtonZoomIn->Click();
        ASSERT_DOUBLE_EQ(150, Form->frPreview->GetZoom());
        ASSERT_TRUE(W()->HScrollBar->GetEnabled());
        Form->frPreview->SetCurrentPage(1);
        // On the first page, well inside it.
        const TRect Page = W()->EMFPages->GetPageInfo(0).R;
        Click(Box, TPoint{Page.Left + 40 + W()->OfsX, Page.Top + 40 + W()->OfsY});
        EXPECT_EQ(1, Form->frPreview->CurrentPage());
        TypeChord({VK_CONTROL, VK_NEXT});
        EXPECT_EQ(2, Form->frPreview->CurrentPage()) << "Ctrl+PgDn pages on";
        TypeChord({VK_CONTROL, VK_PRIOR});
        EXPECT_EQ(1, Form->frPreview->CurrentPage()) << "Ctrl+PgUp pages back";
        const Integer Across = W()->HScrollBar->GetPosition();
        TypeChord({VK_RIGHT});
        EXPECT_DOUBLE_EQ(150, Form->frPreview->GetZoom()) << "Right scrolls, it does not zoom";
        EXPECT_EQ(150, Slider->GetPosition());
        EXPECT_GT(W()->HScrollBar->GetPosition(), Across) << "Right scrolls";
        TypeChord({VK_LEFT});
        EXPECT_EQ(Across, W()->HScrollBar->GetPosition()) << "Left scrolls back";
        EXPECT_DOUBLE_EQ(150, Form->frPreview->GetZoom());
        TypeChord({VK_ADD});
        EXPECT_DOUBLE_EQ(160, Form->frPreview->GetZoom()) << "the form's own keys act";
        EXPECT_EQ(160, Slider->GetPosition());
        TSearchAnswer Answer{"Page 3"};
        PendingSearch = &Answer;
        ScopeGuard Clear([] { PendingSearch = nullptr; });
        SetTimer(nullptr, 0, 10, &AnswerSearchDialog);
        TypeChord({VK_CONTROL, 'F'});
        EXPECT_TRUE(Answer.Shown) << "Ctrl+F searches";
    }
}

// Enter, F6 and "Print" open the print dialog, "Page properties" the page
// setup dialog; they are cancelled here, so nothing is printed.
TEST_F(PrintFormTest, EnterF6PrintAndPagePropertiesOpenThePrintersDialogs) {
    TPrivateScheduler Scheduler;
    if (!Scheduler.Started()) OUTSIDE_TOOL_MISSING() << Scheduler.Why();
    ASSERT_TRUE(Scheduler.AddPrinter("Office", TestPpd(), true)) << Scheduler.Log();
    TFreshPrinterScope Fresh;
    Open();
    ShowPages(2);
    struct TCase {
        const char* Name;
        std::function<void()> Act;
    };
    const TCase Cases[] = {{"Enter", [&] { Key(VK_RETURN); }},
                           {"F6", [&] { Key(VK_F6); }},
                           {"Print", [&] { Form->TBButtonPrint->Click(); }}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Asked.clear();
        DialogForms.clear();
        C.Act();
        ASSERT_EQ(1u, Asked.size());
        EXPECT_EQ(dkForm, Asked[0].Kind);
        EXPECT_EQ(std::vector<AnsiString>{"TfrPrintForm"}, DialogForms);
        EXPECT_EQ(2, Form->frPreview->GetPageCount()) << "the pages stay in the preview";
    }
    Asked.clear();
    Form->TBButtonPageSetting->Click();
    ASSERT_EQ(1u, Asked.size());
    EXPECT_EQ(dkPageSetup, Asked[0].Kind);
    EXPECT_EQ(2, Form->frPreview->GetPageCount());
    EXPECT_TRUE(Scheduler.Jobs().empty());
}

// "Page properties" after "Load report": the loaded pages are what the user
// has, and the template behind them is not what made them. They stay, the
// user is told why nothing changes, and a Save writes them back whole.
TEST_F(PrintFormTest, PagePropertiesAfterLoadReportKeepTheLoadedPages) {
    TPrivateScheduler Scheduler;
    if (!Scheduler.Started()) OUTSIDE_TOOL_MISSING() << Scheduler.Why();
    ASSERT_TRUE(Scheduler.AddPrinter("Office", TestPpd(), true)) << Scheduler.Log();
    TFreshPrinterScope Fresh;
    Open();
    char Made[] = "/tmp/keldro-loaded-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(Made));
    const std::string Dir = Made;
    ScopeGuard Remove([&] { std::filesystem::remove_all(Dir); });
    const std::string File = Dir + "/orders.frp";
    ShowPages(24);
    W()->SavePreparedFile(File.c_str());
    // The report behind the preview now makes two pages.
    ShowPages(2);
    std::vector<AnsiString> Boxes;
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Asked.push_back(R);
        if (R.Kind == dkMessageBox) Boxes.push_back(R.Text);
        A = TDialogAnswer(IDOK, R.Kind == dkOpenFile || R.Kind == dkSaveFile ? File.c_str() : "", 1);
        return true;
    });
    Form->TBButtonOpen->Click();
    ASSERT_EQ(24, Form->frPreview->GetPageCount());
    Asked.clear();
    Form->TBButtonPageSetting->Click();
    EXPECT_TRUE(AskedOf(dkPageSetup).empty()) << "refused before the printer's dialog";
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_EQ("The pages shown were loaded from a prepared report file: their page properties were fixed "
              "when the report was prepared and cannot be changed here. Change the page properties of the "
              "report and prepare it again.",
              Boxes[0]);
    EXPECT_EQ(24, Form->frPreview->GetPageCount()) << "the loaded pages stay";
    Form->TBButtonSave->Click();
    // The file read back holds the 24 pages it had.
    TfrReport Reader;
    Reader.LoadPreparedReport(File.c_str());
    EXPECT_EQ(24, Reader.EMFPages->GetCount());
}

// ---------------------------------------------------------------- showing

TEST_F(PrintFormTest, ShownAtItsDesignSizeThenMaximizedOnceByTheTimer) {
    Open();
    ShowPages(1);
    int Ticks = 0;
    const TNotifyEvent Tick = Form->Timer1->GetOnTimer();
    Form->Timer1->SetOnTimer([&](TObject* Sender) {
        ++Ticks;
        Tick(Sender);
    });
    Form->Show();
    EXPECT_EQ(wsNormal, Form->GetWindowState());
    EXPECT_EQ(800, Form->GetClientWidth());
    EXPECT_TRUE(Form->Timer1->GetEnabled());
    EXPECT_EQ(Form->GetHandle(), GetFocus()) << "the form takes the focus";
    for (int I = 0; I < 1000 && Ticks == 0; ++I)
        Application->HandleMessage();
    ASSERT_EQ(1, Ticks);
    EXPECT_EQ(wsMaximized, Form->GetWindowState());
    EXPECT_FALSE(Form->Timer1->GetEnabled());
    // Back to normal, it stays so: a later timer of the test fires while
    // the form's, had it gone on, would have ticked again before it.
    Form->SetWindowState(wsNormal);
    bool Later = false;
    TTimer Probe(nullptr);
    Probe.SetInterval(50);
    Probe.SetOnTimer([&](TObject*) {
        Later = true;
        Probe.SetEnabled(false);
    });
    Probe.SetEnabled(true);
    for (int I = 0; I < 1000 && !Later; ++I)
        Application->HandleMessage();
    ASSERT_TRUE(Later);
    EXPECT_EQ(1, Ticks);
    EXPECT_EQ(wsNormal, Form->GetWindowState());
}

TEST_F(PrintFormTest, TheSliderShowsTheZoomThePreviewOpensWith) {
    frRememberedZoom = 1.5;
    Open();
    ShowPages(1);
    Form->Show();
    EXPECT_DOUBLE_EQ(150, Form->frPreview->GetZoom());
    EXPECT_EQ(150, Form->tbSlideBarZoom->GetPosition());
    EXPECT_DOUBLE_EQ(150, Form->frPreview->GetZoom()) << "following does not set the zoom";
}

// ---------------------------------------------------------------- "Print selected"

// The form in its modal run, or none.
TfrmTisk* ModalPrintForm() {
    for (Integer I = 0; Screen != nullptr && I < Screen->GetFormCount(); ++I)
        if (auto* F = dynamic_cast<TfrmTisk*>(Screen->GetForms(I)))
            if (F->GetFormState().Contains(fsModal)) return F;
    return nullptr;
}

Integer PrintForms() {
    Integer Count = 0;
    for (Integer I = 0; Screen != nullptr && I < Screen->GetFormCount(); ++I)
        Count += dynamic_cast<TfrmTisk*>(Screen->GetForms(I)) != nullptr;
    return Count;
}

// Runs "Print selected" and calls Look on the form in its modal run, which
// Escape then ends.
void RunPrintSelected(TfrmMain* Main, const std::function<void(TfrmTisk*)>& Look) {
    bool Ran = false;
    auto* Script = new TTimer(Main);
    ScopeGuard Free([Script] { Script->Free(); });
    Script->SetInterval(10);
    Script->SetOnTimer([&, Script](TObject*) {
        TfrmTisk* F = ModalPrintForm();
        if (F == nullptr) return;
        Script->SetEnabled(false);
        Ran = true;
        Look(F);
        F->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    });
    Script->SetEnabled(true);
    Main->btnPrint->Click();
    EXPECT_TRUE(Ran);
}

TEST_F(PrintFormTest, PrintSelectedPreparesShowsAndFreesTheForm) {
    EXPECT_TRUE(static_cast<bool>(Main->btnPrint->GetOnClick()));
    for (int I = 0; I < 3; ++I)
        Main->GetCopies()->SaveBackupAs();
    for (int Run = 0; Run < 2; ++Run) {
        SCOPED_TRACE(Run);
        RunPrintSelected(Main, [&](TfrmTisk* F) {
            EXPECT_EQ(Main, F->GetOwner());
            EXPECT_EQ(F->frPreview, F->frReport->GetPreview());
            EXPECT_GE(F->frPreview->GetPageCount(), 1) << "prepared and shown in the panel";
            EXPECT_EQ(0, F->frReport->EMFPages->GetCount()) << "the panel holds the pages";
            EXPECT_EQ(static_cast<TDataSet*>(Main->GetTables()->tbBm), F->frDBDataSet->GetDataSet());
        });
        EXPECT_EQ(0, PrintForms()) << "freed when the modal run ends";
        EXPECT_EQ(nullptr, DesignerInstance);
    }
    EXPECT_TRUE(AskedOf(dkMessageBox).empty()) << "the report was prepared without an error";
}

// The backups' names on the cards of the preview's pages, page by page.
std::vector<std::vector<AnsiString>> CardNames(TfrmTisk* F) {
    std::vector<std::vector<AnsiString>> Pages;
    TfrEMFPages* E = F->frPreview->GetWindow()->EMFPages;
    for (Integer P = 0; E != nullptr && P < E->GetCount(); ++P) {
        E->UnpackPage(P);
        Pages.emplace_back();
        for (TfrView* V : E->GetPageInfo(P).Page->Objects)
            if (V->Name == "BackupName")
                Pages.back().push_back(V->Memo->GetCount() ? V->Memo->Get(0) : AnsiString());
        E->PackPage(P);
    }
    return Pages;
}

// Each "Print selected" prepares the cards afresh from the backups marked at
// that moment, two to a page, in the archive's order; the rest print none.
TEST_F(PrintFormTest, PrintSelectedShowsACardForEachBackupMarkedAtThatMoment) {
    for (int I = 0; I < 5; ++I)
        Main->GetCopies()->SaveBackupAs();
    TkbmMemTable* Bm = Main->GetTables()->tbBm;
    auto Mark = [Bm](Integer Index, bool On) {
        Bm->First();
        Bm->MoveBy(Index);
        EditAndPost(Bm, [Bm, On] { Bm->FieldByName("PRINT")->SetAsBoolean(On); });
    };
    using TPages = std::vector<std::vector<AnsiString>>;
    struct TRun {
        const char* Name;
        std::function<void()> Before;
        TPages Cards;
    };
    const TRun Runs[] = {
        {"two of five", [&] { Mark(1, true), Mark(3, true); }, {{"My Backup #002", "My Backup #004"}}},
        {"three of five",
         [&] { Mark(0, true), Mark(4, true), Mark(1, false); },
         {{"My Backup #001", "My Backup #004"}, {"My Backup #005"}}},
        {"none", [&] { Main->DeselectAll1Click(nullptr); }, {}},
    };
    for (const TRun& R : Runs) {
        SCOPED_TRACE(R.Name);
        R.Before();
        // The user's backup stays current whatever the report walks.
        Bm->First();
        Bm->MoveBy(2);
        TPages Shown;
        Integer Pages = -1;
        RunPrintSelected(Main, [&](TfrmTisk* F) {
            Shown = CardNames(F);
            Pages = F->frPreview->GetPageCount();
        });
        EXPECT_EQ(3, Bm->FieldByName("IDX")->GetAsInteger());
        // No card: the report has at most its one empty page.
        if (R.Cards.empty()) {
            EXPECT_LE(Pages, 1);
            for (const auto& Page : Shown) {
                EXPECT_TRUE(Page.empty());
            }
        } else {
            EXPECT_EQ(R.Cards, Shown);
            EXPECT_EQ(Integer(R.Cards.size()), Pages);
        }
    }
    EXPECT_TRUE(AskedOf(dkMessageBox).empty());
}

// The form's export filters are what the preview's Save offers while the
// form lives, RTF first as the default; freeing the form takes them and the
// designer away with it, so that no later preview reaches a freed filter.
TEST_F(PrintFormTest, TheFiltersAndTheDesignerAreOfferedWhileTheFormLives) {
    const Integer Before = frFilterCount();
    Open();
    std::vector<TComponent*> Offered;
    for (Integer I = 0; I < frFilterCount(); ++I)
        Offered.push_back(frFilter(I).Filter);
    EXPECT_EQ(Before + 2, frFilterCount());
    EXPECT_EQ(1, std::count(Offered.begin(), Offered.end(), Form->RTFExport));
    EXPECT_EQ(1, std::count(Offered.begin(), Offered.end(), Form->PsfrEXCELExport1));
    const Integer Default = TfrPreviewForm::SaveFilterIndex();
    ASSERT_GE(Default, 2);
    EXPECT_EQ(static_cast<TComponent*>(Form->RTFExport), frFilter(Default - 2).Filter);
    EXPECT_EQ(static_cast<TComponent*>(Form->frDesigner), DesignerInstance);

    Form->Free();
    Form = nullptr;
    EXPECT_EQ(Before, frFilterCount());
    EXPECT_EQ(nullptr, DesignerInstance);
}

// Keys reach the form's own handling through its window as a key press
// does, and the slider follows the zoom keys.
TEST_F(PrintFormTest, KeysReachTheFormThroughItsWindow) {
    Open();
    ShowPages(3);
    Form->Show();
    struct TCase {
        Word Key;
        Double From, Zoom;
    };
    const TCase Cases[] = {
        {VK_ADD, 195, 200}, {VK_ADD, 100, 110}, {VK_SUBTRACT, 15, 10}, {VK_SUBTRACT, 50, 40}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Key);
        Form->frPreview->SetZoom(C.From);
        Form->Perform(WM_KEYDOWN, C.Key, 0);
        EXPECT_NEAR(C.Zoom, Form->frPreview->GetZoom(), 1e-9);
        EXPECT_EQ(static_cast<int>(std::lround(C.Zoom)), Form->tbSlideBarZoom->GetPosition());
    }
    // Others are the preview's: the arrow down scrolls.
    const Integer Scrolled = W()->VScrollBar->GetPosition();
    Form->Perform(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_GT(W()->VScrollBar->GetPosition(), Scrolled);
    // Escape closes.
    Form->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(Form->GetVisible());
}

// A build that fails is reported by the report in a message box; the form
// opens all the same. Here the backups' data source has lost its table.
TEST_F(PrintFormTest, AFailedPreparationIsReportedAndTheFormStillOpens) {
    TDataSource* Backups = Main->GetTables()->dsB;
    TDataSet* Table = Backups->GetDataSet();
    Backups->SetDataSet(nullptr);
    ScopeGuard Restore([Backups, Table] { Backups->SetDataSet(Table); });
    RunPrintSelected(Main, [](TfrmTisk*) {});
    const std::vector<TDialogRequest> Boxes = AskedOf(dkMessageBox);
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_EQ("Error", Boxes[0].Title);
    EXPECT_EQ(0, PrintForms());
}

// The disk runs full while "Save report" writes over a file the user chose:
// as a prepared report, as RTF and as a workbook. Each time the error says
// the disk is full (naming the file where the failure is in it), and the
// file keeps every byte it had; nothing is left beside it.
TEST_F(PrintFormTest, SaveReportOnAFullDiskKeepsTheFileItWouldReplace) {
    Open();
    ShowPages(2);
    Integer RtfIndex = 0, XlsIndex = 0;
    for (Integer I = 0; I < frFilterCount(); ++I) {
        if (frFilter(I).Filter == Form->RTFExport) RtfIndex = 2 + I;
        if (frFilter(I).Filter == Form->PsfrEXCELExport1) XlsIndex = 2 + I;
    }
    ASSERT_GT(RtfIndex, 0);
    ASSERT_GT(XlsIndex, 0);
    struct TCase {
        const char* Name;
        Integer Index;
        bool NamesTheFile; // the failure is in writing the file itself
    };
    const TCase Cases[] = {
        {"cards.frp", 1, true}, {"cards.rtf", RtfIndex, true}, {"cards.xls", XlsIndex, false}};
    char Made[] = "/tmp/keldro-fullsave-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(Made));
    const std::string Dir = Made;
    ScopeGuard Remove([&] { std::filesystem::remove_all(Dir); });
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string File = Dir + "/" + C.Name;
        const std::string Old = std::string("what the user saved before ") + C.Name + std::string(40000, '.');
        {
            std::ofstream Out(File, std::ios::binary);
            Out << Old;
        }
        const std::string Said = RunOnAFullDisk(TFullDiskStep::Writes, [&] {
            std::vector<AnsiString> Boxes;
            SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
                if (R.Kind == dkSaveFile) {
                    A = TDialogAnswer(IDOK, File.c_str(), C.Index);
                    return true;
                }
                if (R.Kind == dkMessageBox) Boxes.push_back(R.Text);
                A = TDialogAnswer(IDOK);
                return true;
            });
            std::string Shown = "nothing raised";
            try {
                Form->TBButtonSave->Click();
            } catch (const Exception& E) {
                Shown = E.GetMessage();
            }
            for (const AnsiString& Box : Boxes)
                Shown += "; box: " + std::string(Box);
            // The pages are the preview's again after the failure.
            return Shown + " | pages " + std::to_string(Form->frPreview->GetPageCount());
        });
        EXPECT_NE(std::string::npos, Said.find("the disk is full")) << Said;
        EXPECT_NE(std::string::npos, Said.find(" | pages 2")) << Said;
        if (C.NamesTheFile) {
            EXPECT_EQ("Cannot save \"" + File +
                          "\": the disk is full. The file keeps its previous content. | pages 2",
                      Said);
        }
        std::ifstream In(File, std::ios::binary);
        EXPECT_EQ(Old, std::string(std::istreambuf_iterator<char>(In), {}));
        std::vector<std::string> Left;
        for (const auto& Entry : std::filesystem::directory_iterator(Dir))
            Left.push_back(Entry.path().filename().string());
        std::sort(Left.begin(), Left.end());
        std::vector<std::string> Expected;
        for (const TCase& Before : Cases) {
            Expected.push_back(Before.Name);
            if (&Before == &C) break;
        }
        std::sort(Expected.begin(), Expected.end());
        EXPECT_EQ(Expected, Left);
    }
}

// ---------------------------------------------------------------- stopping a save or a print

// The user stops the work the progress window shows once its first line
// reaches page Page ("Processing page: 5 from 24"): with Escape, or with a
// click on its Cancel button. The input goes in as the line changes, for the
// work to find at its next step.
class TStopAtPage {
public:
    TStopAtPage(Integer Page, bool Click) : FPage(Page), FClick(Click) {
        TLabel* Line = frProgressForm()->Label1;
        FInherited = Line->GetWindowProc();
        Line->SetWindowProc([this, Line](TMessage& M) {
            FInherited(M);
            if (M.Msg == CM_TEXTCHANGED && !Given && PageOf(Line->GetCaption()) == FPage) Give();
        });
    }
    ~TStopAtPage() { frProgressForm()->Label1->SetWindowProc(FInherited); }
    TStopAtPage(const TStopAtPage&) = delete;
    TStopAtPage& operator=(const TStopAtPage&) = delete;
    bool Given = false;

private:
    static Integer PageOf(const AnsiString& Line) {
        const auto At = Line.find(": ");
        return At == AnsiString::npos ? 0 : std::atoi(Line.c_str() + At + 2);
    }
    void Give() {
        Given = true;
        if (FClick) {
            const TPoint P = frProgressForm()->Button1->ClientToScreen({37, 12});
            InjectMouseMove(P.X, P.Y);
            InjectMouseButton(TInjectedButton::Left, true, P.X, P.Y);
            InjectMouseButton(TInjectedButton::Left, false, P.X, P.Y);
        } else {
            InjectKey(VK_ESCAPE, true);
            InjectKey(VK_ESCAPE, false);
        }
    }
    Integer FPage;
    bool FClick;
    TWndMethod FInherited;
};

// The files of a folder, sorted.
std::vector<std::string> FilesIn(const std::string& Dir) {
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir))
        Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

std::string FileBytes(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// A folder of the test's own, removed with it.
class TScratchDir {
public:
    TScratchDir() {
        char Made[] = "/tmp/keldro-stop-XXXXXX";
        if (mkdtemp(Made) != nullptr) Path = Made;
    }
    ~TScratchDir() {
        if (!Path.empty()) std::filesystem::remove_all(Path);
    }
    std::string Path;
};

// "Print selected", then in the print form: "Load report" of a 24-page
// prepared report, and "Save report" through every registered filter over
// a file the user had, or as a new file, stopped at page 5 with Escape or a
// click on the progress window's Cancel. Each time the file keeps every
// byte it had (a new one is not made), nothing is left beside it, the user
// is told, and the pages stay in the preview. Not stopped, the export is
// whole as an outside reader sees it.
TEST_F(PrintFormTest, SaveReportStoppedMidwayKeepsTheFileItWouldReplace) {
    TScratchDir Dir;
    ASSERT_FALSE(Dir.Path.empty());
    const std::string Frp = Dir.Path + "/cards.frp";
    std::string SaveAs = Frp;
    Integer SaveIndex = 1;
    std::vector<AnsiString> Boxes;
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind == dkOpenFile) {
            A = TDialogAnswer(IDOK, Frp.c_str(), 1);
            return true;
        }
        if (R.Kind == dkSaveFile) {
            A = TDialogAnswer(IDOK, SaveAs.c_str(), SaveIndex);
            return true;
        }
        if (R.Kind == dkMessageBox) Boxes.push_back(R.Text);
        A = TDialogAnswer(IDOK);
        if (R.Kind == dkForm) A.Result = mrCancel;
        return true;
    });
    // The 24-page prepared report the user saved before.
    Open();
    ShowPages(24);
    Form->TBButtonSave->Click();
    ASSERT_TRUE(std::filesystem::exists(Frp));
    Form->Free();
    Form = nullptr;

    Main->GetCopies()->SaveBackupAs();
    struct TCase {
        std::string Name;
        Integer Index;
        bool Click, Existed;
    };
    std::string Whole;
    RunPrintSelected(Main, [&](TfrmTisk* F) {
        F->TBButtonOpen->Click();
        ASSERT_EQ(24, F->frPreview->GetPageCount()) << "the prepared report is loaded";
        std::vector<TCase> Cases;
        for (Integer I = 0; I < frFilterCount(); ++I) {
            const std::string Ext = std::string(frFilter(I).FilterExt).substr(1);
            Cases.push_back({"escape" + Ext, 2 + I, false, true});
            Cases.push_back({"click" + Ext, 2 + I, true, true});
            Cases.push_back({"new" + Ext, 2 + I, true, false});
        }
        ASSERT_GE(Cases.size(), 6u) << "the form's RTF and Excel filters";
        for (const TCase& C : Cases) {
            SCOPED_TRACE(C.Name);
            SaveAs = Dir.Path + "/" + C.Name;
            SaveIndex = C.Index;
            const std::string Old = "what the user saved before as " + C.Name + std::string(30000, '.');
            if (C.Existed) {
                std::ofstream Out(SaveAs, std::ios::binary);
                Out << Old;
            }
            const std::vector<std::string> Before = FilesIn(Dir.Path);
            Boxes.clear();
            {
                TStopAtPage Stop(5, C.Click);
                F->TBButtonSave->Click();
                EXPECT_TRUE(Stop.Given);
            }
            if (C.Existed) {
                EXPECT_EQ(Old, FileBytes(SaveAs)) << "the file keeps every byte it had";
            } else {
                EXPECT_FALSE(std::filesystem::exists(SaveAs)) << "no half-written file";
            }
            EXPECT_EQ(Before, FilesIn(Dir.Path)) << "nothing left beside it";
            const AnsiString Said = "Saving \"" + SaveAs + "\" was cancelled. " +
                                    (C.Existed ? "The file keeps its previous content." : "No file was written.");
            EXPECT_EQ(std::vector<AnsiString>{Said}, Boxes);
            EXPECT_EQ(24, F->frPreview->GetPageCount()) << "the pages stay in the preview";
            EXPECT_FALSE(frProgressForm()->GetVisible());
        }
        // Not stopped, the same saves replace the files.
        for (const char* Name : {"escape.rtf", "escape.xls"}) {
            SCOPED_TRACE(Name);
            SaveAs = Dir.Path + "/" + Name;
            const std::string Ext = std::string("*") + std::filesystem::path(Name).extension().string();
            for (Integer I = 0; I < frFilterCount(); ++I)
                if (std::string(frFilter(I).FilterExt) == Ext) SaveIndex = 2 + I;
            const std::string Old = FileBytes(SaveAs);
            Boxes.clear();
            F->TBButtonSave->Click();
            EXPECT_TRUE(Boxes.empty());
            EXPECT_NE(Old, FileBytes(SaveAs));
        }
        Whole = FileBytes(Dir.Path + "/escape.rtf");
    });
    ASSERT_FALSE(Whole.empty());
    // Every page's text, as outside readers find it in the whole files.
    std::string Log;
    if (RunCommand("command -v unrtf", Log) != 0) OUTSIDE_TOOL_MISSING() << "no unrtf";
    if (RunCommand("/usr/bin/python3 -c 'import xlrd'", Log) != 0) OUTSIDE_TOOL_MISSING() << "no python3-xlrd";
    std::string Rtf, Xls;
    ASSERT_EQ(0, RunCommand("unrtf --text '" + Dir.Path + "/escape.rtf' 2>/dev/null", Rtf)) << Rtf;
    ASSERT_EQ(0, RunSystemPython("import xlrd,sys\n"
                                 "b=xlrd.open_workbook(sys.argv[1])\n"
                                 "for s in b.sheets():\n"
                                 "  for r in range(s.nrows):\n"
                                 "    for c in range(s.ncols):\n"
                                 "      v=s.cell(r,c).value\n"
                                 "      if v!='': print(v)\n",
                                 {Dir.Path + "/escape.xls"}, Xls))
        << Xls;
    for (Integer Page = 1; Page <= 24; ++Page) {
        const std::string Line = "Page " + std::to_string(Page) + "\n";
        EXPECT_NE(std::string::npos, Rtf.find(Line)) << "page " << Page << " in:\n" << Rtf;
        EXPECT_NE(std::string::npos, Xls.find(Line)) << "page " << Page << " in:\n" << Xls;
    }
}

// "Print selected", "Load report" of a 24-page prepared report, Print to a
// file-backed printer of a private scheduler, stopped at page 3 with Escape
// or a click on the progress window's Cancel: no job reaches the printer,
// and the user is told.
TEST_F(PrintFormTest, PrintStoppedMidwaySendsNothing) {
    TPrivateScheduler Scheduler;
    if (!Scheduler.Started()) OUTSIDE_TOOL_MISSING() << Scheduler.Why();
    ASSERT_TRUE(Scheduler.AddPrinter("Office", TestPpd(), true)) << Scheduler.Log();
    TFreshPrinterScope Fresh;
    TScratchDir Dir;
    ASSERT_FALSE(Dir.Path.empty());
    const std::string Frp = Dir.Path + "/cards.frp";
    std::vector<AnsiString> Boxes;
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind == dkOpenFile || R.Kind == dkSaveFile) {
            A = TDialogAnswer(IDOK, Frp.c_str(), 1);
            return true;
        }
        if (R.Kind == dkMessageBox) Boxes.push_back(R.Text);
        A = TDialogAnswer(IDOK);
        if (R.Kind == dkForm) A.Result = dynamic_cast<TfrPrintForm*>(R.Form) != nullptr ? mrOk : mrCancel;
        return true;
    });
    Open();
    ShowPages(24);
    Form->TBButtonSave->Click();
    ASSERT_TRUE(std::filesystem::exists(Frp));
    Form->Free();
    Form = nullptr;

    Main->GetCopies()->SaveBackupAs();
    RunPrintSelected(Main, [&](TfrmTisk* F) {
        F->TBButtonOpen->Click();
        ASSERT_EQ(24, F->frPreview->GetPageCount());
        for (const bool Click : {false, true}) {
            SCOPED_TRACE(Click ? "click" : "Escape");
            Boxes.clear();
            {
                TStopAtPage Stop(3, Click);
                F->TBButtonPrint->Click();
                EXPECT_TRUE(Stop.Given);
            }
            EXPECT_TRUE(Scheduler.Jobs().empty()) << "nothing reaches the printer";
            EXPECT_FALSE(Printer()->GetPrinting());
            EXPECT_EQ(std::vector<AnsiString>{"Printing was cancelled. Nothing was sent to the printer."}, Boxes);
            EXPECT_EQ(24, F->frPreview->GetPageCount());
        }
    });
}

// "Print selected" stopped while the cards are prepared, with Escape or a
// click on the progress window's Cancel: the print form does not open on
// the pages made before the stop (it once showed them as the report, to be
// printed or saved over a file as if whole).
TEST_F(PrintFormTest, PrintSelectedStoppedWhilePreparingOpensNoForm) {
    for (int I = 0; I < 9; ++I)
        Main->GetCopies()->SaveBackupAs();
    // Every backup marked: a card each, two to a page.
    TkbmMemTable* Bm = Main->GetTables()->tbBm;
    for (Bm->First(); !Bm->Eof(); Bm->Next())
        EditAndPost(Bm, [Bm] { Bm->FieldByName("PRINT")->SetAsBoolean(true); });
    for (const bool Click : {false, true}) {
        SCOPED_TRACE(Click ? "click" : "Escape");
        bool Shown = false;
        auto* Script = new TTimer(Main);
        ScopeGuard Free([Script] { Script->Free(); });
        Script->SetInterval(10);
        Script->SetOnTimer([&Shown](TObject*) {
            if (TfrmTisk* F = ModalPrintForm()) {
                Shown = true;
                F->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
            }
        });
        Script->SetEnabled(true);
        {
            TStopAtPage Stop(2, Click);
            Main->btnPrint->Click();
            EXPECT_TRUE(Stop.Given);
        }
        EXPECT_FALSE(Shown) << "no form opens on a stopped build";
        EXPECT_EQ(0, PrintForms());
    }
    // Not stopped, the form opens as before.
    RunPrintSelected(Main, [](TfrmTisk* F) { EXPECT_EQ(5, F->frPreview->GetPageCount()); });
}

// The print dialog left with its Cancel button, clicked or by Escape, after
// another printer was chosen in it: nothing is printed, nothing is said, the
// printer chosen before is back and the pages stay.
TEST_F(PrintFormTest, ThePrintDialogsCancelByClickOrEscapeChangesNothing) {
    TPrivateScheduler Scheduler;
    if (!Scheduler.Started()) OUTSIDE_TOOL_MISSING() << Scheduler.Why();
    ASSERT_TRUE(Scheduler.AddPrinter("Office", TestPpd(), true)) << Scheduler.Log();
    ASSERT_TRUE(Scheduler.AddPrinter("Second", TestPpd())) << Scheduler.Log();
    TFreshPrinterScope Fresh;
    Open();
    ShowPages(2);
    constexpr UINT Leave = WM_USER + 78;
    for (const bool Click : {true, false}) {
        SCOPED_TRACE(Click ? "click" : "Escape");
        std::vector<AnsiString> Boxes;
        bool Shown = false, Left = false;
        TWndMethod Inherited;
        SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            auto* Dialog = dynamic_cast<TfrPrintForm*>(R.Form);
            if (R.Kind == dkForm && Dialog != nullptr) {
                // Nobody answers: the dialog runs its own loop, where the
                // user chooses the second printer, then leaves.
                Shown = true;
                Inherited = Dialog->GetWindowProc();
                Dialog->SetWindowProc([&, Dialog](TMessage& M) {
                    if (M.Msg != Leave) return Inherited(M);
                    Left = true;
                    Dialog->CB1->SetItemIndex(1);
                    Dialog->CB1Click();
                    if (Click) {
                        const TPoint P = Dialog->Button2->ClientToScreen({37, 12});
                        InjectMouseMove(P.X, P.Y);
                        InjectMouseButton(TInjectedButton::Left, true, P.X, P.Y);
                        InjectMouseButton(TInjectedButton::Left, false, P.X, P.Y);
                    } else {
                        InjectKey(VK_ESCAPE, true);
                        InjectKey(VK_ESCAPE, false);
                    }
                });
                Dialog->HandleNeeded();
                PostMessageA(Dialog->GetHandle(), Leave, 0, 0);
                return false;
            }
            if (R.Kind == dkMessageBox) Boxes.push_back(R.Text);
            A = TDialogAnswer(IDOK);
            return true;
        });
        Form->TBButtonPrint->Click();
        EXPECT_TRUE(Shown);
        EXPECT_TRUE(Left);
        EXPECT_TRUE(Scheduler.Jobs().empty());
        EXPECT_TRUE(Boxes.empty());
        EXPECT_EQ(0, ReportPrinter->GetPrinterIndex()) << "the printer chosen before is back";
        EXPECT_EQ(0, Printer()->GetPrinterIndex());
        EXPECT_EQ(2, Form->frPreview->GetPageCount());
    }
}

// Pages the print dialog names that the report has not: the user is told
// which range selects nothing, and nothing goes to the printer.
TEST_F(PrintFormTest, APageRangeThatSelectsNoPageIsSaidAndNothingPrints) {
    TPrivateScheduler Scheduler;
    if (!Scheduler.Started()) OUTSIDE_TOOL_MISSING() << Scheduler.Why();
    ASSERT_TRUE(Scheduler.AddPrinter("Office", TestPpd(), true)) << Scheduler.Log();
    TFreshPrinterScope Fresh;
    Open();
    ShowPages(2);
    struct TCase {
        const char* Pages;
        Integer Which;
        const char* Said;
    } const Cases[] = {
        {"5", 0, "The page range \"5\" selects no page of this report, which has 2 pages. Nothing was printed."},
        {"3-9", 0, "The page range \"3-9\" selects no page of this report, which has 2 pages. Nothing was printed."},
        {"2", 1, "The page range \"2\" selects no odd page of this report, which has 2 pages. Nothing was printed."},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Pages);
        std::vector<TDialogRequest> Boxes;
        SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            if (auto* Dialog = dynamic_cast<TfrPrintForm*>(R.Form); R.Kind == dkForm && Dialog != nullptr) {
                Dialog->E2->SetText(C.Pages);
                Dialog->E2Click();
                Dialog->CB2->SetItemIndex(C.Which);
                A.Result = mrOk;
                return true;
            }
            if (R.Kind == dkMessageBox) Boxes.push_back(R);
            A = TDialogAnswer(IDOK);
            return true;
        });
        Form->TBButtonPrint->Click();
        ASSERT_EQ(1u, Boxes.size());
        EXPECT_EQ(C.Said, Boxes[0].Text);
        EXPECT_EQ("Print", Boxes[0].Title);
        EXPECT_TRUE(Scheduler.Jobs().empty());
        EXPECT_EQ(2, Form->frPreview->GetPageCount());
    }
    // A range the report has still prints.
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (auto* Dialog = dynamic_cast<TfrPrintForm*>(R.Form); R.Kind == dkForm && Dialog != nullptr) {
            Dialog->E2->SetText("2-5");
            Dialog->E2Click();
            A.Result = mrOk;
            return true;
        }
        A = TDialogAnswer(IDOK);
        return true;
    });
    Form->TBButtonPrint->Click();
    EXPECT_EQ(1u, Scheduler.Jobs().size());
}

} // namespace
