// The export part of the report demonstration on a real display (for
// example under xvfb-run); skipped without one, and without the XTest
// extension. The demo report is saved through the RTF filter with its
// options dialog: the pointer unticks "Export Images", the JPEG quality
// box, read back from the X server, turns from the window colour to the
// inactive border's, OK writes the file, and outside readers read it.
#include "report-demo/ReportDemo.h"
#include "report-demo/ReportExportDemo.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"
#include "report/objects/PsfrRTFExport.h"
#include "report/objects/PsfrRTFExportDialog.h"
#include "report/objects/frObjects.h"

#include "OutsideTool.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/StdCtrls.h"
// The display's headers define names like KeyPress: they come last.
#include "ExportDialogX11Driver.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class ReportExportX11Test : public TX11DemoTest {};

TEST_F(ReportExportX11Test, UntickImagesGreysTheQualityBoxAndSaves) {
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
    Demo.Report->Title = "Demo";
    ASSERT_TRUE(Demo.Report->PrepareReportPages());
    const Integer Pages = Demo.Report->EMFPages->GetCount();
    TReportExportDemo Exports(Demo.Report);
    ASSERT_TRUE(Exports.RTFExport->ExportImages);
    const std::string Name = "/tmp/keldro-export-demo-" + std::to_string(::getpid()) + ".rtf";
    ScopeGuard Gone([&] { DeleteFileIfExists(Name.c_str()); });
    using TDriver = TExportDialogDriver<TPsfrRTFExportDialog>;
    TDriver D({[](TPsfrRTFExportDialog* Dialog) {
                   TEdit* Q = Dialog->edJPEGQuality;
                   return TDriver::InForm(Q, Dialog, Q->GetWidth() - 6, Q->GetHeight() / 2);
               },
               clWindow, clInactiveBorder, false, "KELDRO_EXPORT_SNAPSHOT"});
    D.Start();
    ASSERT_TRUE(Exports.SaveRTF(Name.c_str())) << "step " << D.Step << " ticks " << D.Ticks << std::hex
                                               << " quality box " << D.Before << " then " << D.After;
    EXPECT_TRUE(D.Done()) << "step " << D.Step;
    EXPECT_FALSE(Exports.RTFExport->ExportImages);
    const AnsiString Rtf = LoadFileText(Name.c_str());
    EXPECT_EQ(Rtf.find("\\pict"), AnsiString::npos);
    EXPECT_NE(Rtf.find("Demo report"), AnsiString::npos);
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());

    // Outside readers take the file.
    for (const char* Tool : {"soffice", "unrtf", "pdfinfo"}) {
        std::string Log;
        if (RunCommand(std::string("command -v ") + Tool, Log) != 0) OUTSIDE_TOOL_MISSING() << "no " << Tool;
    }
    std::string Plain;
    ASSERT_EQ(RunCommand("unrtf --text '" + Name + "'", Plain), 0) << Plain;
    EXPECT_NE(Plain.find("Demo report"), std::string::npos);
    const std::string Dir = "/tmp/keldro-export-demo-" + std::to_string(::getpid());
    ScopeGuard NoDir([&] {
        std::string Ignored;
        RunCommand("rm -rf '" + Dir + "'", Ignored);
    });
    std::string Log;
    ASSERT_EQ(RunCommand("soffice -env:UserInstallation=file://" + Dir + "/profile --headless --convert-to pdf --outdir '" +
                             Dir + "' '" + Name + "'",
                         Log),
              0)
        << Log;
    std::string Info;
    const std::string Pdf = Dir + "/" + Name.substr(Name.rfind('/') + 1, Name.size() - Name.rfind('/') - 5) + ".pdf";
    ASSERT_EQ(RunCommand("pdfinfo '" + Pdf + "'", Info), 0) << Info;
    const size_t PagesAt = Info.find("Pages:");
    ASSERT_NE(PagesAt, std::string::npos) << Info;
    EXPECT_EQ(std::atoi(Info.c_str() + PagesAt + 6), Pages) << Info;
#endif
}

} // namespace
