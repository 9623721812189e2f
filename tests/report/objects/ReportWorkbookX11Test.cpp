// The workbook half of the report demonstration's exports on a real display
// (for example under xvfb-run); skipped without one, and without the XTest
// extension. The demo report is saved through the workbook filter with its
// options dialog: the pointer ticks "Include Images", the image format box,
// read back from the X server, turns from the button face colour to the
// highlight text colour, OK writes the file, and the reader module reads it.
#include "report-demo/ReportDemo.h"
#include "report-demo/ReportExportDemo.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"
#include "report/objects/PsfrEXCELExport.h"
#include "report/objects/PsfrEXCELExportDialog.h"
#include "report/objects/frObjects.h"

#include "OutsideTool.h"
#include "WorkbookSupport.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/StdCtrls.h"
// The display's headers define names like KeyPress: they come last.
#include "../../platform/vcl/VclDemoX11Support.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

#ifdef KELDRO_HAVE_XTEST
TPsfrEXCELExportDialog* OpenDialog() {
    for (Integer I = 0; I < Screen->GetFormCount(); ++I)
        if (auto* D = dynamic_cast<TPsfrEXCELExportDialog*>(Screen->GetForms(I))) return D;
    return nullptr;
}

TPoint InForm(TControl* C, TForm* F, int X, int Y) {
    const TPoint P = C->ClientToScreen(TPoint{X, Y});
    const TPoint O = F->ClientToScreen(TPoint{0, 0});
    return TPoint{P.X - O.X, P.Y - O.Y};
}

// The dialog is modal: a timer, which its loop runs, drives it one step at a
// time, each once the last one has shown its effect on the display.
class TDriver : protected TFormPixels {
public:
    int Step = 0, Ticks = 0;
    std::uint32_t Before = 0, After = 0;

    void Tick() {
        TPsfrEXCELExportDialog* D = OpenDialog();
        if (++Ticks > 600) {
            if (D) D->SetModalResult(mrCancel);
            Step = -1;
            return;
        }
        if (!D || !IsOnDisplay(D->GetHandle()) || !Grab(D)) return;
        TComboBox* Format = D->cbImageFormat;
        // The box's face between its text and its drop button.
        const TPoint Probe = InForm(Format, D, Format->GetWidth() - 24, Format->GetHeight() / 2);
        switch (Step) {
        case 0: {
            Before = At(Probe.X, Probe.Y);
            if (Before != Rgb(clBtnFace)) return;
            TCheckBox* Box = D->chkExportImages;
            const TPoint Mark = InForm(Box, D, 7, Box->GetHeight() / 2);
            if (ClickOnDisplay(D->GetHandle(), Mark.X, Mark.Y, 1)) Step = 1;
            return;
        }
        case 1:
            if (!D->chkExportImages->GetChecked()) return;
            After = At(Probe.X, Probe.Y);
            if (After != Rgb(clHighlightText)) return;
            if (const char* Shot = std::getenv("KELDRO_WORKBOOK_SNAPSHOT")) SaveWindowPng(D->GetHandle(), Shot);
            {
                TButton* Ok = D->btnOK;
                const TPoint P = InForm(Ok, D, Ok->GetWidth() / 2, Ok->GetHeight() / 2);
                if (ClickOnDisplay(D->GetHandle(), P.X, P.Y, 1)) Step = 2;
            }
            return;
        default: return;
        }
    }
};
TDriver* Driver = nullptr;
void Drive(HWND, UINT, UINT_PTR Id, DWORD) {
    if (!Driver || Driver->Step >= 2 || Driver->Step < 0) {
        KillTimer(nullptr, Id);
        return;
    }
    Driver->Tick();
}
#endif

class ReportWorkbookX11Test : public TX11DemoTest {};

TEST_F(ReportWorkbookX11Test, TickImagesLightsTheFormatBoxAndSaves) {
#ifndef KELDRO_HAVE_XTEST
    GTEST_SKIP() << "no XTest";
#else
    std::vector<AnsiString> Errors;
    Application->OnException = [&](TObject*, Exception& E) { Errors.push_back(E.GetMessage()); };
    auto Globals = std::make_unique<TfrGlobals>();
    frInitReportObjects();
    ScopeGuard Units([] { frDoneReportObjects(); });
    TReportDemo Demo(24);
    Demo.Report->ShowProgress = false;
    ASSERT_TRUE(Demo.Report->PrepareReportPages());
    TReportExportDemo Exports(Demo.Report);
    ASSERT_FALSE(Exports.WorkbookExport->ExportImages);
    const std::string Name = "/tmp/keldro-workbook-demo-" + std::to_string(::getpid()) + ".xls";
    ScopeGuard Gone([&] { DeleteFileIfExists(Name.c_str()); });
    TDriver D;
    Driver = &D;
    ScopeGuard NoDriver([] { Driver = nullptr; });
    SetTimer(nullptr, 0, 50, &Drive);
    ASSERT_TRUE(Exports.SaveWorkbook(Name.c_str()))
        << "step " << D.Step << " ticks " << D.Ticks << std::hex << " format box " << D.Before << " then " << D.After;
    EXPECT_EQ(D.Step, 2);
    EXPECT_TRUE(Exports.WorkbookExport->ExportImages);
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());
    const std::string File = LoadFileText(Name.c_str());
    const TWorkbookRecords Book = ReadWorkbook(File);
    ASSERT_EQ(Book.Sheets.size(), 1u);
    bool Title = false;
    for (const TBIFFRecord& R : Book.Sheets[0].Records)
        Title |= R.Id == 0x0204 && R.Body.substr(8) == "Demo report";
    EXPECT_TRUE(Title);

    // The reader module takes the file.
    std::string Log;
    if (RunCommand("/usr/bin/python3 -c 'import xlrd'", Log) != 0) OUTSIDE_TOOL_MISSING() << "no xlrd: " << Log;
    Log.clear();
    ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"import xlrd,sys; s=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0); "
                         "print(s.name, any(c.value == 'Demo report' for r in range(s.nrows) for c in s.row(r)))\" '" +
                             Name + "'",
                         Log),
              0)
        << Log;
    EXPECT_EQ(Log, "Sheet1 True\n");
#endif
}

} // namespace
