#include "platform/win/Printer.h"
#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
std::string TempPath(const char* Name) {
    return std::string(P_tmpdir) + "/" + Name + std::to_string(getpid()) + ".pdf";
}
std::string ReadAll(const std::string& Path) {
    std::ifstream F(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>());
}
} // namespace

TEST(PrinterTest, PagesBecomeAPdfAtTheDeviceResolution) {
    std::string Path = TempPath("keldro-print");
    // An A4 page at 100 dpi.
    HDC DC = CreatePdfDC(Path.c_str(), 827, 1169, 100);
    ASSERT_NE(DC, nullptr);
    EXPECT_EQ(GetDeviceCaps(DC, LOGPIXELSX), 100);
    EXPECT_EQ(GetDeviceCaps(DC, HORZRES), 827);
    EXPECT_EQ(GetDeviceCaps(DC, HORZSIZE), 210);
    EXPECT_EQ(GetDeviceCaps(DC, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(StartPage(DC), SP_ERROR) << "no document yet";
    DOCINFOA Info{sizeof(DOCINFOA), "Backup", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(DC, &Info), 0);
    for (int Page = 0; Page < 2; ++Page) {
        ASSERT_GT(StartPage(DC), 0);
        EXPECT_EQ(GetPixel(DC, 10, 10), RGB(255, 255, 255)) << "every page starts blank";
        TRect R{10, 10, 110, 60};
        FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EXPECT_EQ(GetPixel(DC, 10, 10), RGB(0, 0, 0));
        ASSERT_GT(EndPage(DC), 0);
    }
    ASSERT_GT(EndDoc(DC), 0);
    DeleteDC(DC);
    std::string Pdf = ReadAll(Path);
    ASSERT_GE(Pdf.size(), 5u);
    EXPECT_EQ(Pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(Pdf.find("/Count 2"), std::string::npos) << "two pages";
    std::remove(Path.c_str());
}

TEST(PrinterTest, AbortedDocumentsLeaveNoFile) {
    std::string Path = TempPath("keldro-abort");
    HDC DC = CreatePdfDC(Path.c_str(), 100, 100, 72);
    DOCINFOA Info{sizeof(DOCINFOA), "x", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(DC, &Info), 0);
    StartPage(DC);
    EXPECT_GT(AbortDoc(DC), 0);
    DeleteDC(DC);
    std::ifstream F(Path);
    EXPECT_FALSE(F.good());
    EXPECT_EQ(CreatePdfDC(Path.c_str(), 0, 100, 72), nullptr);
}
