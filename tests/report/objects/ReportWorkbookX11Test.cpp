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
#include "ExportDialogX11Driver.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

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
    using TDriver = TExportDialogDriver<TPsfrEXCELExportDialog>;
    // The format box's face between its text and its drop button.
    TDriver D({[](TPsfrEXCELExportDialog* Dialog) {
                   TComboBox* Format = Dialog->cbImageFormat;
                   return TDriver::InForm(Format, Dialog, Format->GetWidth() - 24, Format->GetHeight() / 2);
               },
               clBtnFace, clHighlightText, true, "KELDRO_WORKBOOK_SNAPSHOT"});
    D.Start();
    ASSERT_TRUE(Exports.SaveWorkbook(Name.c_str()))
        << "step " << D.Step << " ticks " << D.Ticks << std::hex << " format box " << D.Before << " then " << D.After;
    EXPECT_TRUE(D.Done()) << "step " << D.Step;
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
