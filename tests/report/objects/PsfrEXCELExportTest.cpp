// The workbook export: cells on the positional grid, number recognition,
// the spacing modes, sheets, drawing objects, and the limits of the format.
// Pages are fed to the filter as the common base leaves them (its Texts and
// Objects lists), so that positions are exact.
#include "report/objects/PsfrEXCELExport.h"

#include "OutsideTool.h"
#include "ReportObjectsSupport.h"
#include "WorkbookSupport.h"
#include "report-demo/ReportDemo.h"
#include "report-demo/ReportExportDemo.h"

#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"
#include "report/objects/PsfrEXCELExportDialog.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

struct TextAt {
    Extended X, Y;
    AnsiString Text;
    std::uint32_t Color = 0;
    Byte Style = 0;
    Integer Width = 0, Height = 0; // the text's extent, screen pixels
    Integer Size = 10;             // points
};

struct Cell {
    unsigned Row, Column, XF;
    bool Number;
    std::string Text;
    double Value;
};

std::vector<Cell> CellsOf(const TSheetRecords& Sheet) {
    std::vector<Cell> Out;
    for (const TBIFFRecord& R : Sheet.Records) {
        if (R.Id == 0x0204)
            Out.push_back({LE16(R.Body, 0), LE16(R.Body, 2), LE16(R.Body, 4), false,
                           R.Body.substr(8, LE16(R.Body, 6)), 0});
        else if (R.Id == 0x0203)
            Out.push_back({LE16(R.Body, 0), LE16(R.Body, 2), LE16(R.Body, 4), true, "", LEDouble(R.Body, 6)});
    }
    return Out;
}

// A sheet's records without its head after the BOF (the page settings and
// the column widths): the BOF, then DIMENSIONS.
std::vector<TBIFFRecord> WithoutHead(std::vector<TBIFFRecord> R) {
    static const std::set<unsigned> Head = {0x0225, 0x0081, 0x001B, 0x0026, 0x0027,
                                            0x0028, 0x0029, 0x00A1, 0x007D};
    size_t End = 1;
    while (End < R.size() && Head.count(R[End].Id))
        ++End;
    EXPECT_GT(End, 1u) << "a head";
    R.erase(R.begin() + 1, R.begin() + std::min(End, R.size()));
    return R;
}

class WorkbookExport : public ReportObjects {
protected:
    // One page after the other; each page's texts (Arial 10 unless said)
    // and objects, the page PageHeight screen units high.
    std::string Run(const std::vector<std::vector<TextAt>>& Pages, Extended PageHeight = 1600,
                    const std::function<void(Integer Page)>& AddObjects = nullptr) {
        TMemoryStream Out;
        Filter->Stream = &Out;
        Filter->FileName = "book.xls";
        Filter->OnBeginDoc();
        for (size_t P = 0; P < Pages.size(); ++P) {
            Filter->OnBeginPage();
            Filter->PageHeight = PageHeight;
            for (const TextAt& T : Pages[P]) {
                auto Rec = std::make_unique<TPsfrTextRec>();
                Rec->X = T.X;
                Rec->Y = T.Y;
                Rec->Text = T.Text;
                Rec->Font.Name = "Arial";
                Rec->Font.Size = T.Size;
                Rec->Font.Color = T.Color;
                Rec->Font.Style = T.Style;
                Rec->Font.Charset = 1;
                Rec->Width = T.Width;
                Rec->Height = T.Height;
                Filter->Texts.push_back(std::move(Rec));
            }
            if (AddObjects) AddObjects(Integer(P));
            Filter->OnEndPage();
        }
        Filter->OnEndDoc();
        Filter->Stream = nullptr;
        return std::string(static_cast<const char*>(Out.GetMemory()), size_t(Out.GetSize()));
    }
    std::vector<Cell> Cells(const std::vector<std::vector<TextAt>>& Pages, size_t Sheet = 0) {
        Book = ReadWorkbook(Run(Pages));
        EXPECT_LT(Sheet, Book.Sheets.size());
        return Sheet < Book.Sheets.size() ? CellsOf(Book.Sheets[Sheet]) : std::vector<Cell>{};
    }
    // The format index of a cell's XF.
    unsigned FormatOf(const Cell& C) const { return LE16(Book.All(0x00E0).at(C.XF).Body, 2); }
    unsigned FontOf(const Cell& C) const { return LE16(Book.All(0x00E0).at(C.XF).Body, 0); }
    // The FONT record of a font index (4 does not exist).
    std::string FontRecord(unsigned Index) const {
        return Book.All(0x0031).at(Index < 4 ? Index : Index - 1).Body;
    }

    void SetUp() override {
        ReportObjects::SetUp();
        Filter = std::make_unique<TPsfrEXCELExport>();
    }
    void TearDown() override {
        Filter.reset();
        ReportObjects::TearDown();
    }

    std::unique_ptr<TPsfrEXCELExport> Filter;
    TWorkbookRecords Book;
};

TEST_F(WorkbookExport, Defaults) {
    EXPECT_FALSE(Filter->GetAllTextInGeneralFormat());
    EXPECT_EQ(Filter->GetColumnSpacing(), lsActual);
    EXPECT_EQ(Filter->GetLineSpacing(), lsActual);
    EXPECT_EQ(Filter->GetPositionalGridDimensions()->GetWidth(), 16934);
    EXPECT_EQ(Filter->GetPositionalGridDimensions()->GetHeight(), 4234);
    EXPECT_EQ(Filter->GetExportImageFormat(), PsFR_E_EXCEL::ifWMF);
    EXPECT_FALSE(Filter->GetOneSheetPerPage());
    EXPECT_EQ(Filter->GetRichTextEncodingType(), rtImage);
    EXPECT_FALSE(Filter->ExportImages);
    EXPECT_FALSE(Filter->ExportFrames);
    EXPECT_TRUE(Filter->ExportRichText);
    EXPECT_EQ(Filter->ImageDPI, -1);
    bool Registered = false;
    for (Integer I = 0; I < frFilterCount(); ++I)
        if (frFilter(I).Filter == Filter.get()) {
            Registered = true;
            EXPECT_EQ(frFilter(I).FilterDesc, "Excel Document (*.xls)");
            EXPECT_EQ(frFilter(I).FilterExt, "*.xls");
        }
    EXPECT_TRUE(Registered);

    TPsPositionalGridDimensions Grid;
    Grid.SetWidth(0);
    Grid.SetHeight(-5);
    EXPECT_EQ(Grid.GetWidth(), 16934) << "values below 1 are ignored";
    EXPECT_EQ(Grid.GetHeight(), 4234);
    Grid.SetWidth(1);
    Grid.SetHeight(777);
    Filter->SetPositionalGridDimensions(&Grid);
    EXPECT_EQ(Filter->GetPositionalGridDimensions()->GetWidth(), 1);
    EXPECT_EQ(Filter->GetPositionalGridDimensions()->GetHeight(), 777);
}

TEST_F(WorkbookExport, TextsLandOnTheirGridCells) {
    EXPECT_NEAR(Filter->ColumnPosition(128), 1.99992, 1e-5);
    EXPECT_NEAR(Filter->RowPosition(48), 2.99953, 1e-5);
    // A memo's lines, 16 pixels apart, near the top: consecutive rows.
    const auto C = Cells({{{128, 48, "a"}, {0, 0, "b"}, {0, 16, "c"}, {0, 32, "d"}, {700, 100, "e"}}});
    const std::map<std::string, std::pair<unsigned, unsigned>> Want = {
        {"a", {3, 2}}, {"b", {0, 0}}, {"c", {1, 0}}, {"d", {2, 0}}, {"e", {6, 11}}};
    ASSERT_EQ(C.size(), Want.size());
    for (const Cell& X : C) {
        EXPECT_EQ(X.Row, Want.at(X.Text).first) << X.Text;
        EXPECT_EQ(X.Column, Want.at(X.Text).second) << X.Text;
    }
    // Rows in order of Y, then X.
    EXPECT_EQ(C.front().Text, "b");
    EXPECT_EQ(C.back().Text, "e");
}

TEST_F(WorkbookExport, NumbersAreRecognised) {
    struct Case {
        const char* Text;
        bool Number;
        unsigned Format;
        double Value;
    };
    const Case Cases[] = {{"1234", true, 1, 1234},      {"3.50", true, 2, 3.5}, {"12 kg", false, 0, 0},
                          {"1,234", true, 1, 1234},     {" -7 ", true, 1, -7},  {"", false, 0, 0},
                          {"1,234.5", true, 2, 1234.5}, {"abc", false, 0, 0}};
    std::vector<TextAt> Page;
    for (size_t I = 0; I < std::size(Cases); ++I)
        Page.push_back({0, Extended(16 * I), Cases[I].Text});
    const auto C = Cells({Page});
    ASSERT_EQ(C.size(), std::size(Cases) - 1) << "an empty text writes no cell";
    size_t K = 0;
    for (const Case& W : Cases) {
        if (!*W.Text) continue;
        SCOPED_TRACE(W.Text);
        const Cell& X = C.at(K++);
        EXPECT_EQ(X.Number, W.Number);
        EXPECT_EQ(FormatOf(X), W.Format);
        if (W.Number)
            EXPECT_EQ(X.Value, W.Value);
        else
            EXPECT_EQ(X.Text, W.Text);
    }
}

TEST_F(WorkbookExport, AllTextInGeneralFormatWritesLabels) {
    Filter->SetAllTextInGeneralFormat(true);
    const auto C = Cells({{{0, 0, "1234"}, {0, 16, "3.50"}, {0, 32, "12 kg"}}});
    ASSERT_EQ(C.size(), 3u);
    for (const Cell& X : C) {
        EXPECT_FALSE(X.Number) << X.Text;
        EXPECT_EQ(FormatOf(X), 0u);
    }
}

TEST_F(WorkbookExport, CommaDecimalLocale) {
    const char SavedDecimal = DecimalSeparator, SavedThousand = ThousandSeparator;
    DecimalSeparator = ',';
    ThousandSeparator = '.';
    const auto C = Cells({{{0, 0, "1.234,5"}, {0, 16, "3,50"}, {0, 32, "1234"}, {0, 48, "3.50"}}});
    DecimalSeparator = SavedDecimal;
    ThousandSeparator = SavedThousand;
    ASSERT_EQ(C.size(), 4u);
    EXPECT_TRUE(C[0].Number);
    EXPECT_EQ(C[0].Value, 1234.5);
    EXPECT_EQ(FormatOf(C[0]), 2u);
    EXPECT_EQ(C[1].Value, 3.5);
    EXPECT_EQ(FormatOf(C[1]), 2u);
    EXPECT_EQ(C[2].Value, 1234);
    EXPECT_EQ(FormatOf(C[2]), 1u);
    EXPECT_TRUE(C[3].Number) << "the thousand separator is dropped";
    EXPECT_EQ(C[3].Value, 350);
    EXPECT_EQ(FormatOf(C[3]), 1u);
}

TEST_F(WorkbookExport, OneBlankLineSpacingSkipsARow) {
    Filter->SetLineSpacing(lsOneBlank);
    Filter->SetOneSheetPerPage(true);
    // Two texts on one positional row share it; every new row skips one.
    const std::vector<std::vector<TextAt>> Pages = {{{0, 0, "a"}, {200, 0, "b"}, {0, 16, "c"}, {0, 64, "d"}},
                                                    {{0, 32, "e"}}};
    Book = ReadWorkbook(Run(Pages));
    ASSERT_EQ(Book.Sheets.size(), 2u);
    const auto C = CellsOf(Book.Sheets[0]);
    ASSERT_EQ(C.size(), 4u);
    EXPECT_EQ(C[0].Row, 1u);
    EXPECT_EQ(C[1].Row, 1u);
    EXPECT_EQ(C[2].Row, 3u);
    EXPECT_EQ(C[3].Row, 5u);
    EXPECT_EQ(CellsOf(Book.Sheets[1]).at(0).Row, 1u) << "each page's rows count from its own top";
}

TEST_F(WorkbookExport, SpacedColumnsCountTheTextsToTheLeft) {
    Filter->SetColumnSpacing(lsOneBlank);
    // Column positions 0, 2 (128 px), 5 (320 px) and 2 again on another row.
    const auto C = Cells({{{0, 0, "a"}, {128, 0, "b"}, {320, 0, "c"}, {128, 16, "d"}}});
    ASSERT_EQ(C.size(), 4u);
    EXPECT_EQ(C[0].Column, 0u);
    EXPECT_EQ(C[1].Column, 2u);
    EXPECT_EQ(C[2].Column, 4u);
    EXPECT_EQ(C[3].Column, 2u);
}

TEST_F(WorkbookExport, OneSheetOrOnePerPage) {
    for (bool PerPage : {false, true}) {
        SCOPED_TRACE(PerPage);
        Filter->SetOneSheetPerPage(PerPage);
        // 160 screen units are exactly 10 rows of 4234.
        Book = ReadWorkbook(Run({{{0, 0, "p1"}, {0, 16, "p1b"}}, {{0, 0, "p2"}}, {{0, 16, "p3"}}},
                                160 * 4234 / 4233.333333333));
        ASSERT_EQ(Book.Sheets.size(), PerPage ? 3u : 1u);
        for (size_t I = 0; I < Book.Sheets.size(); ++I)
            EXPECT_EQ(Book.Sheets[I].Name, "Sheet" + std::to_string(I + 1));
        // BOF, the page settings (the default row height, the options,
        // breaks where the one sheet's later pages begin, four margins,
        // the setup), COLINFO, DIMENSIONS, the page records, WINDOW2 on the
        // first sheet only, EOF.
        for (size_t I = 0; I < Book.Sheets.size(); ++I) {
            std::vector<TBIFFRecord> R = Book.Sheets[I].Records;
            std::vector<unsigned> Head = {0x0225, 0x0081, 0x0026, 0x0027, 0x0028, 0x0029, 0x00A1, 0x007D};
            if (!PerPage) Head.insert(Head.begin() + 2, 0x001B);
            ASSERT_GE(R.size(), Head.size() + 3);
            for (size_t K = 0; K < Head.size(); ++K)
                EXPECT_EQ(R[1 + K].Id, Head[K]) << K;
            if (!PerPage) {
                EXPECT_EQ(R[3].Body, std::string("\x02\x00\x0A\x00\x14\x00", 6)) << "rows 10 and 20";
            }
            R.erase(R.begin() + 1, R.begin() + 1 + Head.size());
            EXPECT_EQ(R[0].Body, std::string("\x00\x05\x10\x00\x6B\x12\xCC\x07", 8));
            EXPECT_EQ(R[1].Id, 0x0200u);
            EXPECT_EQ(R[1].Body, std::string(10, '\0'));
            EXPECT_EQ(R.back().Id, 0x000Au);
            bool Window2 = false;
            for (const TBIFFRecord& W : R)
                if (W.Id == 0x023E) {
                    Window2 = true;
                    EXPECT_EQ(W.Body, std::string("\xB6\x06\0\0\0\0\0\0\0\0", 10));
                    EXPECT_EQ(&W, &R[R.size() - 2]);
                }
            EXPECT_EQ(Window2, I == 0);
        }
        if (PerPage) {
            EXPECT_EQ(CellsOf(Book.Sheets[1]).at(0).Row, 0u);
            EXPECT_EQ(CellsOf(Book.Sheets[2]).at(0).Row, 1u);
        } else {
            const auto C = CellsOf(Book.Sheets[0]);
            ASSERT_EQ(C.size(), 4u);
            EXPECT_EQ(C[2].Text, "p2");
            EXPECT_EQ(C[2].Row, 10u);
            EXPECT_EQ(C[3].Row, 21u);
        }
    }
}

TEST_F(WorkbookExport, GlobalsRecords) {
    Book = ReadWorkbook(Run({{{0, 0, "a", 0x0000FF, psfsBold | psfsItalic},
                              {0, 16, "b", 0x00FF00, psfsUnderline | psfsStrikeOut}}}));
    const auto& G = Book.Globals;
    ASSERT_GE(G.size(), 3u);
    EXPECT_EQ(G[0].Id, 0x0809u);
    EXPECT_EQ(G[0].Body, std::string("\x00\x05\x05\x00\x6B\x12\xCC\x07", 8));
    EXPECT_EQ(G[1].Id, 0x0042u);
    EXPECT_EQ(LE16(G[1].Body, 0), 1252u);
    EXPECT_EQ(G[2].Id, 0x003Du);
    EXPECT_EQ(G[2].Body, std::string("\0\0\x69\0\x9F\x33\x5D\x1B\x38\0\0\0\0\0\x01\0\x58\x02", 18));
    const auto Fonts = Book.All(0x0031);
    ASSERT_EQ(Fonts.size(), 6u);
    const std::string Default("\xC8\0\0\0\x08\0\x90\x01\0\0\0\0\x01\0\x05"
                              "Arial",
                              20);
    for (int I = 0; I < 4; ++I)
        EXPECT_EQ(Fonts[I].Body, Default);
    // Bold italic in the first palette colour, underlined struck-out in the second.
    EXPECT_EQ(Fonts[4].Body, std::string("\xC8\0\x02\0\x08\0\xBC\x02\0\0\0\0\x01\0\x05"
                                         "Arial",
                                         20));
    EXPECT_EQ(Fonts[5].Body, std::string("\xC8\0\x08\0\x09\0\x90\x01\0\0\x01\0\x01\0\x05"
                                         "Arial",
                                         20));
    const auto XFs = Book.All(0x00E0);
    ASSERT_EQ(XFs.size(), 18u);
    for (int I = 0; I < 15; ++I)
        EXPECT_EQ(XFs[I].Body, std::string("\0\0\0\0\xF5\xFF\x20\xF4\xC0\x20\0\0\0\0\0\0", 16));
    EXPECT_EQ(XFs[15].Body, std::string("\0\0\0\0\x01\0\x20\0\xC0\x20\0\0\0\0\0\0", 16));
    EXPECT_EQ(XFs[16].Body, std::string("\x05\0\0\0\x01\0\x20\0\xC0\x20\0\0\0\0\0\0", 16));
    EXPECT_EQ(XFs[17].Body, std::string("\x06\0\0\0\x01\0\x20\0\xC0\x20\0\0\0\0\0\0", 16));
    ASSERT_EQ(Book.All(0x0293).size(), 1u);
    EXPECT_EQ(Book.All(0x0293)[0].Body, std::string("\0\x80\0\xFF", 4));
    ASSERT_EQ(Book.All(0x0092).size(), 1u);
    EXPECT_EQ(Book.All(0x0092)[0].Body, std::string("\x02\0\xFF\0\0\0\0\xFF\0\0", 10));
}

// A font in a system colour takes the palette entry of the colour it stands
// for now, wherever that entry lies: after a red line, a window-text line
// is not red.
TEST_F(WorkbookExport, SystemColoursTakeThePaletteEntryOfTheirRGB) {
    for (TColor System : {clWindowText, clBtnFace, clHighlight}) {
        SCOPED_TRACE(ColorToString(System));
        Filter = std::make_unique<TPsfrEXCELExport>();
        const auto Cells = this->Cells({{{0, 0, "red", 0x0000FF}, {0, 16, "system", std::uint32_t(System)}}});
        ASSERT_EQ(Cells.size(), 2u);
        const std::string Palette = Book.All(0x0092).at(0).Body;
        auto EntryOf = [&](const Cell& C) {
            const unsigned Index = LE16(FontRecord(FontOf(C)), 4);
            EXPECT_GE(Index, 8u);
            EXPECT_LT(Index - 8, LE16(Palette, 0));
            return Palette.substr(2 + 4 * (Index - 8), 3);
        };
        EXPECT_EQ(EntryOf(Cells[0]), std::string("\xFF\0\0", 3));
        const COLORREF RGB = ColorToRGB(System);
        EXPECT_EQ(EntryOf(Cells[1]),
                  std::string({char(RGB & 0xFF), char((RGB >> 8) & 0xFF), char((RGB >> 16) & 0xFF)}));
    }
}

// A text keeps what it stands on: its cell takes the fill of the last
// object beneath it (white on a dark band stays readable), frames exported
// or not; a text on no fill keeps the plain cell format.
TEST_F(WorkbookExport, TextsOnAFillGetThatFillAsTheirCells) {
    constexpr std::uint32_t Dark = 0x3A4A2E, Light = 0xC0DCC0;
    for (bool Frames : {false, true}) {
        SCOPED_TRACE(Frames);
        Filter = std::make_unique<TPsfrEXCELExport>();
        Filter->ExportFrames = Frames;
        const auto Band = [](Extended X, Extended Y, Extended W, Extended H, std::uint32_t Fill) {
            auto R = std::make_unique<TPsfrDataRec>();
            R->ClassName = "TfrMemoView";
            R->X = X;
            R->Y = Y;
            R->Width = W;
            R->Height = H;
            R->FillColor = psNoFill;
            R->BackColor = Fill;
            return R;
        };
        Book = ReadWorkbook(
            Run({{{10, 10, "Title", 0xFFFFFF}, {10, 100, "Plain"}, {150, 10, "Inner"}}}, 1600, [&](Integer) {
                Filter->Objects.push_back(Band(0, 0, 300, 40, Dark));
                Filter->Objects.push_back(Band(140, 0, 60, 40, Light));
                Filter->Objects.push_back(Band(0, 90, 300, 40, psNoFill));
            }));
        const auto Cells = CellsOf(Book.Sheets.at(0));
        ASSERT_EQ(Cells.size(), 3u);
        const std::string Palette = Book.All(0x0092).at(0).Body;
        auto FillOf = [&](const std::string& Text) {
            const auto C =
                std::find_if(Cells.begin(), Cells.end(), [&](const Cell& X) { return X.Text == Text; });
            EXPECT_NE(C, Cells.end()) << Text;
            return Book.All(0x00E0).at(C->XF).Body;
        };
        auto RGBOf = [&](unsigned Index) {
            EXPECT_GE(Index, 8u);
            return Palette.substr(2 + 4 * (Index - 8), 3);
        };
        for (const auto& [Text, Colour] : {std::pair{"Title", Dark}, std::pair{"Inner", Light}}) {
            const std::string XF = FillOf(Text);
            EXPECT_EQ(Byte(XF[7]), 0x40) << Text << ": the cell's own area attributes";
            const std::uint32_t Area = LE32(XF, 8);
            EXPECT_EQ((Area >> 16) & 0x3F, 1u) << Text << ": a solid fill";
            EXPECT_EQ((Area >> 7) & 0x7F, 0x41u);
            EXPECT_EQ(RGBOf(Area & 0x7F), std::string({char(Colour & 0xFF), char((Colour >> 8) & 0xFF),
                                                       char((Colour >> 16) & 0xFF)}))
                << Text;
        }
        EXPECT_EQ(FillOf("Plain").substr(6), std::string("\x20\0\xC0\x20\0\0\0\0\0\0", 10));
    }
}

// A filled object under part of a text only: the cell takes the fill under
// the text's centre, not the one under its top-left corner.
TEST_F(WorkbookExport, ATextStraddlingTwoFillsTakesTheOneUnderItsCentre) {
    constexpr std::uint32_t Left = 0x0000FF, Right = 0x00FF00;
    Book = ReadWorkbook(Run({{{50, 2, "Straddling", 0, 0, 100, 16}}}, 1600, [&](Integer) {
        for (const auto& [X, W, Fill] : {std::tuple{0.0, 90.0, Left}, std::tuple{90.0, 210.0, Right}}) {
            auto R = std::make_unique<TPsfrDataRec>();
            R->ClassName = "TfrMemoView";
            R->X = X;
            R->Width = W;
            R->Height = 40;
            R->FillColor = psNoFill;
            R->BackColor = Fill;
            Filter->Objects.push_back(std::move(R));
        }
    }));
    const auto Cells = CellsOf(Book.Sheets.at(0));
    ASSERT_EQ(Cells.size(), 1u);
    const std::uint32_t Area = LE32(Book.All(0x00E0).at(Cells[0].XF).Body, 8);
    const std::string Palette = Book.All(0x0092).at(0).Body;
    const unsigned Index = Area & 0x7F;
    ASSERT_GE(Index, 8u);
    EXPECT_EQ(Palette.substr(2 + 4 * (Index - 8), 3), std::string("\0\xFF\0", 3)) << "the right-hand fill";
}

// A filled text wider than its cell runs on over the empty cells to its
// right: each takes the text's format (its fill) as a blank cell, up to the
// cell its right end lies in, and no further than the next text's cell. A
// text without fill writes no blank cells.
TEST_F(WorkbookExport, AFilledTextRunsOnOverBlankCellsOfItsFill) {
    struct Case {
        const char* Name;
        std::vector<TextAt> Texts;
        std::uint32_t Fill;
        std::vector<unsigned> Blanks; // columns of row 0
    };
    constexpr std::uint32_t Dark = 0x3A4A2E, None = psNoFill;
    const Case Cases[] = {
        // 150 units from column 1: 2.34 columns, to the middle of column 3.
        {"runs on", {{64, 0, "My Backup #001", 0xFFFFFF, 0, 150, 16}}, Dark, {2, 3}},
        {"stopped by a text",
         {{64, 0, "My Backup #001", 0xFFFFFF, 0, 150, 16}, {192, 0, "x", 0, 0, 8, 16}},
         Dark,
         {2}},
        {"fits its cell", {{64, 0, "Short", 0xFFFFFF, 0, 50, 16}}, Dark, {}},
        {"no fill", {{64, 0, "My Backup #001", 0, 0, 150, 16}}, None, {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Filter = std::make_unique<TPsfrEXCELExport>();
        Book = ReadWorkbook(Run({C.Texts}, 1600, [&](Integer) {
            auto R = std::make_unique<TPsfrDataRec>();
            R->ClassName = "TfrMemoView";
            R->Width = 700;
            R->Height = 40;
            R->FillColor = psNoFill;
            R->BackColor = C.Fill;
            Filter->Objects.push_back(std::move(R));
        }));
        const auto Cells = CellsOf(Book.Sheets.at(0));
        ASSERT_FALSE(Cells.empty());
        std::vector<unsigned> Blanks;
        for (const TBIFFRecord& R : Book.Sheets.at(0).Records)
            if (R.Id == 0x0201) {
                ASSERT_EQ(R.Body.size(), 6u);
                EXPECT_EQ(LE16(R.Body, 0), 0u);
                EXPECT_EQ(LE16(R.Body, 4), Cells[0].XF) << "the text's own format";
                Blanks.push_back(LE16(R.Body, 2));
            }
        EXPECT_EQ(Blanks, C.Blanks);
    }
}

// Every column of every sheet is one grid column wide: 48 points of the
// default grid, in 256ths of Arial 10's digit width (5.56 points).
TEST_F(WorkbookExport, ColumnsTakeTheGridsWidth) {
    for (const auto& [Grid, Width] : {std::pair{16934, 2210u}, std::pair{33868, 4420u}}) {
        Filter = std::make_unique<TPsfrEXCELExport>();
        Filter->GetPositionalGridDimensions()->SetWidth(Grid);
        Filter->SetOneSheetPerPage(true);
        Book = ReadWorkbook(Run({{{0, 0, "a"}}, {{0, 0, "b"}}}));
        ASSERT_EQ(Book.Sheets.size(), 2u);
        for (const auto& Sheet : Book.Sheets) {
            const auto It = std::find_if(Sheet.Records.begin(), Sheet.Records.end(),
                                         [](const TBIFFRecord& R) { return R.Id == 0x007D; });
            ASSERT_NE(It, Sheet.Records.end()) << Grid;
            ASSERT_EQ(It->Body.size(), 11u);
            EXPECT_EQ(LE16(It->Body, 0), 0u);
            EXPECT_EQ(LE16(It->Body, 2), 255u);
            EXPECT_EQ(LE16(It->Body, 4), Width) << Grid;
            EXPECT_EQ(LE16(It->Body, 6), 15u);
        }
    }
}

// An empty text line writes no cell but keeps its place: its format is
// numbered in page order and its column counts in the spacing modes.
TEST_F(WorkbookExport, EmptyTextsTakeAFormatAndAColumn) {
    Filter->SetColumnSpacing(lsOneBlank);
    // Column positions 0, 3 (the empty bold text at 200 px) and 5 (320 px).
    const auto C = Cells({{{0, 0, "a"}, {200, 0, "", 0, psfsBold}, {320, 0, "c"}}});
    ASSERT_EQ(C.size(), 2u);
    EXPECT_EQ(C[0].Column, 0u);
    EXPECT_EQ(C[1].Column, 4u);
    const auto XFs = Book.All(0x00E0);
    ASSERT_EQ(XFs.size(), 18u);
    EXPECT_EQ(LE16(XFs[17].Body, 0), 6u) << "the empty text's bold font";
    EXPECT_EQ(C[0].XF, 16u);
    EXPECT_EQ(C[1].XF, 16u);
}

// A form stores the filter's settings only where they differ from the
// constructor's.
TEST_F(WorkbookExport, StoresOnlyWhatDiffersFromTheDefaults) {
    auto Stored = [](TPsfrEXCELExport* F) {
        TMemoryStream S;
        WriteComponentToStream(&S, F);
        return std::string(static_cast<const char*>(S.GetMemory()), size_t(S.GetSize()));
    };
    TComponent Owner(nullptr);
    auto* F = new TPsfrEXCELExport(&Owner);
    F->SetName("PsfrEXCELExport1");
    const std::string Fresh = Stored(F);
    for (const char* Name : {"PositionalGridDimensions", "ExportImages", "ExportFrames", "LineSpacing",
                             "OneSheetPerPage", "RichTextEncodingType", "ExportImageFormat"})
        EXPECT_EQ(Fresh.find(Name), std::string::npos) << Name;

    F->GetPositionalGridDimensions()->SetHeight(777);
    F->SetOneSheetPerPage(true);
    const std::string Changed = Stored(F);
    EXPECT_NE(Changed.find("PositionalGridDimensions.Height"), std::string::npos);
    EXPECT_EQ(Changed.find("PositionalGridDimensions.Width"), std::string::npos);
    TMemoryStream In;
    In.WriteBuffer(Changed.data(), LongInt(Changed.size()));
    In.SetPosition(0);
    TPsfrEXCELExport Back;
    ReadComponentFromStream(&In, &Back);
    EXPECT_EQ(Back.GetPositionalGridDimensions()->GetHeight(), 777);
    EXPECT_EQ(Back.GetPositionalGridDimensions()->GetWidth(), 16934);
    EXPECT_TRUE(Back.GetOneSheetPerPage());
}

TEST_F(WorkbookExport, EmptyDocumentGivesOneEmptySheet) {
    Book = ReadWorkbook(Run({}));
    ASSERT_EQ(Book.Sheets.size(), 1u);
    EXPECT_EQ(Book.Sheets[0].Name, "Sheet1");
    EXPECT_TRUE(CellsOf(Book.Sheets[0]).empty());
}

// Texts that land on one cell are joined, left to right; rows past the
// format's last continue on a further sheet; columns stop at the last one;
// colours past the palette take its first entry; labels stop at 255 bytes.
TEST_F(WorkbookExport, LimitsOfTheFormat) {
    // Two texts 20 pixels apart share column 0; a lone number stays one.
    auto C = Cells({{{20, 0, "right"}, {0, 0, "left"}, {0, 16, "42"}}});
    ASSERT_EQ(C.size(), 2u);
    EXPECT_EQ(C[0].Text, "left right");
    EXPECT_FALSE(C[0].Number);
    EXPECT_TRUE(C[1].Number);

    // Row 16384 + 5 (one row is 16.0016 screen units).
    const Extended Row = 4234 / 25400.0 * 96;
    Book = ReadWorkbook(Run({{{0, 0, "top"}, {0, Row * (16384 + 5), "far"}, {100000, 0, "wide"}}}));
    ASSERT_EQ(Book.Sheets.size(), 2u);
    EXPECT_EQ(Book.Sheets[1].Name, "Sheet2");
    const auto First = CellsOf(Book.Sheets[0]), Second = CellsOf(Book.Sheets[1]);
    ASSERT_EQ(First.size(), 2u);
    EXPECT_EQ(First[1].Text, "wide");
    EXPECT_EQ(First[1].Column, 255u);
    ASSERT_EQ(Second.size(), 1u);
    EXPECT_EQ(Second[0].Text, "far");
    EXPECT_EQ(Second[0].Row, 5u);

    // Sixty colours; a 300-character label.
    std::vector<TextAt> Page;
    for (int I = 0; I < 60; ++I)
        Page.push_back({0, Extended(16 * I), "c", std::uint32_t(I + 1)});
    Page.push_back({0, 16 * 61, AnsiString(300, 'x')});
    C = Cells({Page});
    ASSERT_EQ(C.size(), 61u);
    EXPECT_EQ(LE16(FontRecord(FontOf(C[0])), 4), 8u);
    EXPECT_EQ(LE16(FontRecord(FontOf(C[1])), 4), 9u);
    EXPECT_EQ(LE16(FontRecord(FontOf(C[55])), 4), 63u);
    EXPECT_EQ(LE16(FontRecord(FontOf(C[56])), 4), 8u) << "past the 56 palette entries";
    EXPECT_EQ(LE16(Book.All(0x0092).at(0).Body, 0), 56u);
    EXPECT_EQ(C[60].Text, std::string(255, 'x'));
}

// Texts that land on one cell are joined left to right whichever order
// they came in and whatever other cells' texts lie between them in page
// order (the same row holds texts a few units apart in Y); the cells follow
// in the order their first texts come down the page, and the formats in
// the order of the page's texts.
TEST_F(WorkbookExport, TextsOfOneCellJoinLeftToRightInAnyOrder) {
    const std::vector<TextAt> Texts = {
        {30, 4, "c"}, {0, 0, "a"}, {100, 2, "other"}, {10, 6, "b", 0, psfsBold}, {0, 40, "7"}, {20, 40, "x"}};
    for (const std::vector<size_t>& Given : std::vector<std::vector<size_t>>{
             {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {3, 1, 5, 0, 2, 4}, {2, 0, 4, 1, 5, 3}}) {
        std::vector<TextAt> Page;
        for (size_t I : Given)
            Page.push_back(Texts[I]);
        const auto C = Cells({Page});
        ASSERT_EQ(C.size(), 3u);
        EXPECT_EQ(C[0].Text, "a b c");
        EXPECT_EQ(C[0].Row, 0u);
        EXPECT_EQ(C[0].Column, 0u);
        EXPECT_EQ(C[1].Text, "other");
        EXPECT_EQ(C[1].Column, 2u);
        EXPECT_EQ(C[2].Text, "7 x") << "a number joined with a text is a text";
        EXPECT_FALSE(C[2].Number);
        EXPECT_EQ(C[2].Row, 2u);
        // Formats: a, other, c (plain), b (bold), 7 (plain, integer), x.
        const auto XFs = Book.All(0x00E0);
        ASSERT_EQ(XFs.size(), 16u + 3u);
        EXPECT_EQ(LE16(FontRecord(LE16(XFs[16].Body, 0)), 6), 400u);
        EXPECT_EQ(LE16(FontRecord(LE16(XFs[17].Body, 0)), 6), 700u) << "the bold font";
        EXPECT_EQ(LE16(XFs[18].Body, 0), LE16(XFs[16].Body, 0));
        EXPECT_EQ(LE16(XFs[18].Body, 2), 1u) << "the integer format";
        EXPECT_EQ(C[0].XF, 16u);
        EXPECT_EQ(C[2].XF, 16u);
    }
}

// A page's records go to its own file in the temporary directory as they
// are, read back into the workbook at the end.
TEST_F(WorkbookExport, APageFileHoldsThePagesRecords) {
    const std::string Dir = testing::TempDir() + "keldro_workbook_page_" + std::to_string(::getpid());
    ASSERT_EQ(std::system(("rm -rf " + Dir + " && mkdir -p " + Dir).c_str()), 0);
    const char* Saved = std::getenv("TMPDIR");
    const std::string SavedValue = Saved ? Saved : "";
    ::setenv("TMPDIR", Dir.c_str(), 1);
    auto Files = [&] {
        std::vector<std::string> Names;
        TSearchRec F;
        for (Integer R = FindFirst(Dir + "/*", faAnyFile, F); R == 0; R = FindNext(F))
            if (F.Name != "." && F.Name != "..") Names.push_back(F.Name);
        FindClose(F);
        return Names;
    };
    const std::string Label = std::string("\x04\x02\x0B\0\0\0\0\0\x10\0\x03\0", 12) + "one";
    {
        TMemoryStream Out;
        Filter->Stream = &Out;
        Filter->OnBeginDoc();
        for (const char* Text : {"one", "two"}) {
            Filter->OnBeginPage();
            Filter->PageHeight = 1600;
            auto Rec = std::make_unique<TPsfrTextRec>();
            Rec->Text = Text;
            Rec->Font.Name = "Arial";
            Rec->Font.Size = 10;
            Filter->Texts.push_back(std::move(Rec));
            Filter->OnEndPage();
            if (std::string(Text) == "one") {
                const auto Names = Files();
                ASSERT_EQ(Names.size(), 1u);
                EXPECT_EQ(Names[0].rfind("Sheet1", 0), 0u) << Names[0];
                std::string Bytes;
                {
                    TFileStream Page(Dir + "/" + Names[0], fmOpenRead);
                    Bytes.resize(size_t(Page.GetSize()));
                    Page.ReadBuffer(Bytes.data(), LongInt(Bytes.size()));
                }
                EXPECT_EQ(Bytes, Label);
            }
        }
        EXPECT_EQ(Files().size(), 2u);
        Filter->OnEndDoc();
        Filter->Stream = nullptr;
        Book = ReadWorkbook(std::string(static_cast<const char*>(Out.GetMemory()), size_t(Out.GetSize())));
    }
    EXPECT_TRUE(Files().empty());
    const auto C = CellsOf(Book.Sheets.at(0));
    ASSERT_EQ(C.size(), 2u);
    EXPECT_EQ(C[0].Text, "one");
    EXPECT_EQ(C[1].Text, "two");
    EXPECT_GT(C[1].Row, 90u) << "the second page below the first";
    if (Saved)
        ::setenv("TMPDIR", SavedValue.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    std::system(("rm -rf " + Dir).c_str());
}

std::unique_ptr<TPsfrDataRec> PictureRecord(Extended X, Extended Y, Integer W, Integer H) {
    auto Rec = std::make_unique<TPsfrDataRec>();
    Rec->ClassName = "TfrPictureView";
    Rec->X = X;
    Rec->Y = Y;
    Rec->Width = W;
    Rec->Height = H;
    Rec->PictureWidth = W;
    Rec->PictureHeight = H;
    Rec->Picture = std::make_unique<TBitmap>();
    Rec->Picture->SetPixelFormat(pf24bit);
    Rec->Picture->SetSize(W, H);
    Rec->Picture->GetCanvas()->GetBrush()->SetColor(clRed);
    Rec->Picture->GetCanvas()->FillRect(TRect{0, 0, W, H});
    return Rec;
}

TEST_F(WorkbookExport, PicturesBecomeDrawingObjects) {
    Filter->ExportImages = true;
    Filter->SetExportImageFormat(PsFR_E_EXCEL::ifBMP);
    Filter->SetOneSheetPerPage(true);
    Book = ReadWorkbook(Run({{{0, 0, "a"}}, {{0, 0, "b"}}}, 1600,
                            [this](Integer) { Filter->Objects.push_back(PictureRecord(64, 32, 40, 40)); }));
    ASSERT_EQ(Book.Sheets.size(), 2u);
    for (size_t S = 0; S < 2; ++S) {
        SCOPED_TRACE(S);
        // BOF, the head, DIMENSIONS, OBJ, IMDATA, CONTINUE x 2, the cell...
        std::vector<TBIFFRecord> R = WithoutHead(Book.Sheets[S].Records);
        ASSERT_GE(R.size(), 7u);
        EXPECT_EQ(R[1].Id, 0x0200u);
        EXPECT_EQ(R[2].Id, 0x005Du);
        EXPECT_EQ(LE32(R[2].Body, 0), S + 1) << "the counter runs across pages";
        EXPECT_EQ(LE16(R[2].Body, 6), S + 1);
        EXPECT_EQ(LE16(R[2].Body, 10), 0u); // 64 px: column 0.99996
        EXPECT_EQ(LE16(R[2].Body, 14), 1u); // 32 px: row 1.99969
        EXPECT_EQ(R[3].Id, 0x007Fu);
        const std::uint32_t Size = LE32(R[3].Body, 4);
        EXPECT_EQ(Size, 12u + 40 * 40 * 3);
        EXPECT_EQ(R[3].Body.size(), 2076u);
        EXPECT_EQ(R[3].Body.substr(8, 12), std::string("\x0C\0\0\0\x28\0\x28\0\x01\0\x18\0", 12));
        EXPECT_EQ(R[4].Id, 0x003Cu);
        EXPECT_EQ(R[4].Body.size(), 2068u);
        EXPECT_EQ(R[5].Id, 0x003Cu);
        EXPECT_EQ(R[5].Body.size(), Size - 2 * 2068);
        EXPECT_EQ(R[6].Id, 0x0204u) << "drawing objects come before the cells";
    }
}

TEST_F(WorkbookExport, MetafilePicture) {
    Filter->ExportImages = true;
    Book = ReadWorkbook(
        Run({{}}, 1600, [this](Integer) { Filter->Objects.push_back(PictureRecord(0, 0, 30, 20)); }));
    std::vector<TBIFFRecord> R = WithoutHead(Book.Sheets.at(0).Records);
    ASSERT_GE(R.size(), 4u);
    EXPECT_EQ(R[1].Id, 0x0200u);
    EXPECT_EQ(LE16(R[2].Body, 44), 2u);
    ASSERT_EQ(R[3].Id, 0x007Fu);
    EXPECT_EQ(LE16(R[3].Body, 0), 2u);
    EXPECT_EQ(LE16(R[3].Body, 8), 8u) << "mapping mode";
    EXPECT_GT(LE16(R[3].Body, 10), 0u);
    EXPECT_GT(LE16(R[3].Body, 12), 0u);
    // A Windows metafile header follows: type 1, header size 9 words.
    EXPECT_EQ(LE16(R[3].Body, 16), 1u);
    EXPECT_EQ(LE16(R[3].Body, 18), 9u);
}

TEST_F(WorkbookExport, FramesBecomeLinesInPaletteColours) {
    Filter->ExportFrames = true;
    Book = ReadWorkbook(Run({{{0, 0, "a", 0x00FF00}}}, 1600, [this](Integer) {
        auto Rec = std::make_unique<TPsfrDataRec>();
        Rec->ClassName = "TfrMemoView";
        Rec->X = 64;
        Rec->Y = 16;
        Rec->Width = 128;
        Rec->Height = 32;
        Rec->FrameTyp = 8 | 4; // top and left
        Rec->FrameColor = 0x0000FF;
        Rec->FrameStyle = psDash;
        Rec->FillColor = psNoFill;
        Filter->Objects.push_back(std::move(Rec));
    }));
    std::vector<TBIFFRecord> Lines;
    for (const TBIFFRecord& R : Book.Sheets.at(0).Records)
        if (R.Id == 0x005D) Lines.push_back(R);
    ASSERT_EQ(Lines.size(), 2u);
    // The frame colour was met first: palette entry 0, index 8.
    EXPECT_EQ(LE16(Book.All(0x0092).at(0).Body, 0), 2u);
    EXPECT_EQ(Book.All(0x0092).at(0).Body.substr(2, 4), std::string("\xFF\0\0\0", 4));
    for (const TBIFFRecord& L : Lines) {
        EXPECT_EQ(LE16(L.Body, 4), 1u);
        EXPECT_EQ(static_cast<unsigned char>(L.Body[34]), 8u);
        EXPECT_EQ(L.Body[35], 1) << "dash";
    }
    // Top: from (64, 16) across; left: down from the same corner.
    EXPECT_EQ(LE16(Lines[0].Body, 10), 0u);
    EXPECT_EQ(LE16(Lines[0].Body, 18), 2u);
    EXPECT_EQ(LE16(Lines[0].Body, 14), LE16(Lines[0].Body, 22));
    EXPECT_EQ(LE16(Lines[1].Body, 10), LE16(Lines[1].Body, 18));
    EXPECT_EQ(LE16(Lines[1].Body, 22), 2u); // 48 px: row 2.9995
}

// The object pass by kind: which records give a picture, which give frames.
std::unique_ptr<TPsfrDataRec> ObjectRecord(const char* ClassName, bool WithPicture = true) {
    auto Rec = WithPicture ? PictureRecord(64, 32, 40, 20) : std::make_unique<TPsfrDataRec>();
    Rec->ClassName = ClassName;
    Rec->X = 64;
    Rec->Y = 32;
    Rec->Width = 40;
    Rec->Height = 20;
    Rec->FillColor = psNoFill;
    return Rec;
}

std::vector<TBIFFRecord> DrawingObjects(const TSheetRecords& Sheet) {
    std::vector<TBIFFRecord> Out;
    for (const TBIFFRecord& R : Sheet.Records)
        if (R.Id == 0x005D) Out.push_back(R);
    return Out;
}

TEST_F(WorkbookExport, PicturesByObjectKind) {
    struct Case {
        const char* Name;
        std::function<std::unique_ptr<TPsfrDataRec>()> Make;
        bool ExportImages;
        TPsRichTextEncodingType Encoding;
        unsigned Pictures;
        std::vector<std::string> Texts;
    };
    auto Rich = [](bool WithPicture) {
        auto Rec = ObjectRecord("TfrRichView", WithPicture);
        Rec->RichStream = std::make_unique<TMemoryStream>();
        Rec->RichPlainText = "one\r\ntwo";
        return Rec;
    };
    auto Rotated = [] {
        auto Rec = ObjectRecord("TfrMemoView");
        Rec->Rotated = true;
        return Rec;
    };
    auto NoWidth = [] {
        auto Rec = ObjectRecord("TfrPictureView");
        Rec->PictureWidth = 0;
        return Rec;
    };
    const Case Cases[] = {
        {"picture", [] { return ObjectRecord("TfrPictureView"); }, true, rtImage, 1, {}},
        {"picture, images off", [] { return ObjectRecord("TfrPictureView"); }, false, rtImage, 0, {}},
        {"picture of no width", NoWidth, true, rtImage, 0, {}},
        {"line", [] { return ObjectRecord("TfrLineView"); }, true, rtImage, 0, {}},
        {"check box", [] { return ObjectRecord("TfrCheckBoxView"); }, true, rtImage, 0, {}},
        {"memo", [] { return ObjectRecord("TfrMemoView"); }, true, rtImage, 0, {}},
        {"rotated memo", Rotated, true, rtImage, 1, {}},
        {"rich text as a picture", [&] { return Rich(true); }, true, rtImage, 1, {}},
        {"rich text, images off", [&] { return Rich(true); }, false, rtImage, 0, {}},
        {"rich text as text", [&] { return Rich(false); }, false, rtPlainText, 0, {"one", "two"}},
        {"rich text as text, images on", [&] { return Rich(true); }, true, rtPlainText, 0, {"one", "two"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Filter = std::make_unique<TPsfrEXCELExport>();
        Filter->ExportImages = C.ExportImages;
        Filter->SetRichTextEncodingType(C.Encoding);
        Book = ReadWorkbook(Run({{}}, 1600, [&](Integer) { Filter->Objects.push_back(C.Make()); }));
        const auto Objects = DrawingObjects(Book.Sheets.at(0));
        EXPECT_EQ(Objects.size(), C.Pictures);
        for (const TBIFFRecord& O : Objects)
            EXPECT_EQ(LE16(O.Body, 4), 8u);
        const auto Cells = CellsOf(Book.Sheets.at(0));
        ASSERT_EQ(Cells.size(), C.Texts.size());
        for (size_t I = 0; I < Cells.size(); ++I) {
            EXPECT_EQ(Cells[I].Text, C.Texts[I]);
            EXPECT_EQ(Cells[I].Column, 1u); // 64 px: column 0.99996
            EXPECT_EQ(Cells[I].Row, 2 + I) << "the lines one below the other";
            // Arial 10 in the system's window-text colour: palette index 8,
            // and the colour's palette entry black.
            const std::string Font = FontRecord(FontOf(Cells[I]));
            EXPECT_EQ(LE16(Font, 0), 200u);
            EXPECT_EQ(LE16(Font, 4), 8u);
            EXPECT_EQ(Font.substr(15), "Arial");
        }
        if (!C.Texts.empty()) {
            const std::string Palette = Book.All(0x0092).at(0).Body;
            ASSERT_EQ(LE16(Palette, 0), 1u);
            EXPECT_EQ(Palette.substr(2), std::string(4, '\0'));
        }
    }
}

TEST_F(WorkbookExport, FramesByKindAndSides) {
    struct Case {
        const char* Class;
        Byte FrameTyp;
        // Per object: type, then left and right column, top and bottom row.
        std::vector<std::array<unsigned, 5>> Objects;
    };
    // The record spans columns 0..1.56 (0..100 px) and rows 1.06..3.06 (17..49 px).
    const Case Cases[] = {
        {"TfrMemoView", 15, {{8, 0, 1, 1, 3}}},
        {"TfrMemoView", 0, {{8, 0, 1, 1, 3}}},
        // Sides in the order top, bottom, right, left (all four are 15).
        {"TfrMemoView", 8 | 2 | 1, {{1, 0, 1, 1, 1}, {1, 0, 1, 3, 3}, {1, 1, 1, 1, 3}}},
        {"TfrMemoView", 4 | 1, {{1, 1, 1, 1, 3}, {1, 0, 0, 1, 3}}},
        {"TfrLineView", 2, {{1, 0, 1, 3, 3}}},
        {"TfrCheckBoxView", 1, {{1, 1, 1, 1, 3}}},
        {"TfrPictureView", 15, {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Class) + " " + std::to_string(C.FrameTyp));
        Filter = std::make_unique<TPsfrEXCELExport>();
        Filter->ExportFrames = true;
        Book = ReadWorkbook(Run({{}}, 1600, [&](Integer) {
            auto Rec = ObjectRecord(C.Class, false);
            Rec->X = 0;
            Rec->Y = 17;
            Rec->Width = 100;
            Rec->Height = 32;
            Rec->FrameTyp = C.FrameTyp;
            Rec->FrameWidth = 2;
            Rec->FrameColor = 0x0000FF;
            Rec->FillColor = 0x00FF00;
            Filter->Objects.push_back(std::move(Rec));
        }));
        const auto Objects = DrawingObjects(Book.Sheets.at(0));
        ASSERT_EQ(Objects.size(), C.Objects.size());
        for (size_t I = 0; I < Objects.size(); ++I) {
            SCOPED_TRACE(I);
            const std::string& B = Objects[I].Body;
            EXPECT_EQ(LE16(B, 4), C.Objects[I][0]);
            EXPECT_EQ(LE16(B, 10), C.Objects[I][1]);
            EXPECT_EQ(LE16(B, 18), C.Objects[I][2]);
            EXPECT_EQ(LE16(B, 14), C.Objects[I][3]);
            EXPECT_EQ(LE16(B, 22), C.Objects[I][4]);
        }
    }
}

// The data of the first picture of a sheet: IMDATA's from offset 8 and the
// CONTINUE records after it.
std::string FirstPictureData(const TSheetRecords& Sheet) {
    std::string D;
    bool In = false;
    for (const TBIFFRecord& R : Sheet.Records) {
        if (R.Id == 0x007F && !In) {
            In = true;
            D = R.Body.substr(8);
        } else if (In && R.Id == 0x003C) {
            D += R.Body;
        } else if (In) {
            break;
        }
    }
    return D;
}

// What a whole-frame rectangle draws (FrameTyp 15: the frame's pen and the
// fill's brush; FrameTyp 0: the fill's brush with no outline), read from
// the records of the picture's Windows metafile and from the pixels of its
// bitmap form.
TEST_F(WorkbookExport, WholeFrameRectanglesDrawWithTheFramesPenAndTheFillsBrush) {
    constexpr unsigned PenSolid = 0, PenDash = 1, PenNull = 5, BrushSolid = 0, BrushNull = 1;
    const struct {
        const char* What;
        Byte FrameTyp;
        Byte FrameStyle;
        Extended FrameWidth;
        std::uint32_t FrameColor, FillColor;
        unsigned PenStyle, PenWidth, BrushStyle;
    } Cases[] = {
        {"all sides, solid, filled", 15, psSolid, 3.4, 0x0000FF, 0x00FF00, PenSolid, 3, BrushSolid},
        {"all sides, dashed, no fill", 15, psDash, 1, 0xFF0000, psNoFill, PenDash, 1, BrushNull},
        {"no sides, filled", 0, psSolid, 2, 0x0000FF, 0xFF00FF, PenNull, 0, BrushSolid},
        {"no sides, no fill", 0, psSolid, 2, 0x0000FF, psNoFill, PenNull, 0, BrushNull},
    };
    constexpr Integer W = 100, H = 32;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        const auto Export = [&](TpsfrExcelImageFormat Format) {
            Filter = std::make_unique<TPsfrEXCELExport>();
            Filter->ExportFrames = true;
            Filter->SetExportImageFormat(Format);
            Book = ReadWorkbook(Run({{}}, 1600, [&](Integer) {
                auto Rec = ObjectRecord("TfrMemoView", false);
                Rec->X = 0;
                Rec->Y = 17;
                Rec->Width = W;
                Rec->Height = H;
                Rec->FrameTyp = C.FrameTyp;
                Rec->FrameStyle = C.FrameStyle;
                Rec->FrameWidth = C.FrameWidth;
                Rec->FrameColor = C.FrameColor;
                Rec->FillColor = C.FillColor;
                Filter->Objects.push_back(std::move(Rec));
            }));
            return FirstPictureData(Book.Sheets.at(0));
        };
        // The metafile: after its 8-byte header and the 18-byte metafile
        // header, records of a size in words, a function and parameters.
        const std::string Wmf = Export(PsFR_E_EXCEL::ifWMF);
        ASSERT_GT(Wmf.size(), 8u + 18u);
        // Objects take the lowest free slot of the metafile's table when
        // made, and are selected and deleted by their slot: the pen and the
        // brush selected when the rectangle is drawn are its own.
        struct TObject {
            unsigned Function;
            std::string Params;
        };
        std::vector<TObject> Table;
        std::string Pen, Brush;
        std::vector<std::string> Rectangles, PensUsed, BrushesUsed;
        for (size_t At = 8 + 18; At + 6 <= Wmf.size();) {
            const size_t Size = size_t(LE32(Wmf, At)) * 2;
            if (Size < 6 || At + Size > Wmf.size()) break;
            const unsigned Function = LE16(Wmf, At + 4);
            const std::string Params = Wmf.substr(At + 6, Size - 6);
            At += Size;
            if (Function == 0x02FA || Function == 0x02FC || Function == 0x02FB || Function == 0x00F7 ||
                Function == 0x06FF || Function == 0x0142 || Function == 0x01F9) {
                auto Free = std::find_if(Table.begin(), Table.end(),
                                         [](const TObject& O) { return O.Function == 0; });
                if (Free == Table.end()) Free = Table.insert(Table.end(), TObject{});
                *Free = TObject{Function, Params};
            } else if (Function == 0x01F0 && LE16(Params, 0) < Table.size()) {
                Table[LE16(Params, 0)] = TObject{};
            } else if (Function == 0x012D && LE16(Params, 0) < Table.size()) {
                const TObject& O = Table[LE16(Params, 0)];
                if (O.Function == 0x02FA) Pen = O.Params;
                if (O.Function == 0x02FC) Brush = O.Params;
            } else if (Function == 0x041B) {
                Rectangles.push_back(Params);
                PensUsed.push_back(Pen);
                BrushesUsed.push_back(Brush);
            }
        }
        ASSERT_EQ(Rectangles.size(), 1u);
        // Bottom, right, top, left.
        EXPECT_EQ(LE16(Rectangles[0], 0), unsigned(H));
        EXPECT_EQ(LE16(Rectangles[0], 2), unsigned(W));
        EXPECT_EQ(LE16(Rectangles[0], 4), 0u);
        EXPECT_EQ(LE16(Rectangles[0], 6), 0u);
        // A pen: style, width (x and y), colour; a brush: style, colour, hatch.
        ASSERT_GE(PensUsed[0].size(), 10u);
        EXPECT_EQ(LE16(PensUsed[0], 0) & 0xFF, C.PenStyle);
        if (C.PenStyle != PenNull) {
            EXPECT_EQ(LE16(PensUsed[0], 2), C.PenWidth);
            EXPECT_EQ(LE32(PensUsed[0], 6) & 0xFFFFFF, C.FrameColor);
        }
        ASSERT_GE(BrushesUsed[0].size(), 6u);
        EXPECT_EQ(LE16(BrushesUsed[0], 0), C.BrushStyle);
        if (C.BrushStyle == BrushSolid) {
            EXPECT_EQ(LE32(BrushesUsed[0], 2) & 0xFFFFFF, C.FillColor);
        }

        // The bitmap form: a 12-byte core header, rows of 24 bits bottom-up.
        const std::string Bmp = Export(PsFR_E_EXCEL::ifBMP);
        ASSERT_EQ(LE16(Bmp, 4), unsigned(W));
        ASSERT_EQ(LE16(Bmp, 6), unsigned(H));
        const size_t Stride = (size_t(W) * 3 + 3) / 4 * 4;
        ASSERT_EQ(Bmp.size(), 12 + Stride * H);
        const auto Pixel = [&](Integer X, Integer Y) {
            const size_t At = 12 + Stride * size_t(H - 1 - Y) + size_t(X) * 3;
            return std::uint32_t(Byte(Bmp[At])) << 16 | std::uint32_t(Byte(Bmp[At + 1])) << 8 |
                   Byte(Bmp[At + 2]);
        };
        const std::uint32_t Middle = Pixel(W / 2, H / 2);
        if (C.FillColor != psNoFill) {
            EXPECT_EQ(Middle, C.FillColor) << "the fill";
        }
        if (C.FrameTyp == 0) {
            // No outline: the fill (or nothing) up to the edges (without a
            // pen the platform fills one pixel short on the right and below).
            EXPECT_EQ(Pixel(0, H / 2), Middle);
            EXPECT_EQ(Pixel(W / 2, 0), Middle);
            EXPECT_EQ(Pixel(W - 2, H - 2), Middle);
            continue;
        }
        // The outline in the frame's colour along the left edge, as wide as
        // the pen; a dashed top edge has gaps, a solid one none.
        EXPECT_EQ(Pixel(0, H / 2), C.FrameColor);
        Integer Thick = 0;
        while (Thick < W / 2 && Pixel(Thick, H / 2) == C.FrameColor)
            ++Thick;
        EXPECT_GE(Thick, Integer(C.PenWidth + 1) / 2) << "the pen's width inside the rectangle";
        EXPECT_LE(Thick, Integer(C.PenWidth));
        Integer Gaps = 0;
        for (Integer X = 1; X < W - 1; ++X)
            Gaps += Pixel(X, 0) != C.FrameColor;
        if (C.PenStyle == PenDash)
            EXPECT_GT(Gaps, 10);
        else
            EXPECT_EQ(Gaps, 0);
    }
}

// On one sheet, a later page's drawing objects sit below the earlier pages,
// as its cells do.
TEST_F(WorkbookExport, SingleSheetOffsetsDrawingObjects) {
    Filter->ExportImages = true;
    Filter->ExportFrames = true;
    Filter->SetExportImageFormat(PsFR_E_EXCEL::ifBMP);
    const Extended PageHeight = 160 * 4234 / 4233.333333333; // ten rows
    // Both objects at 40 px: row 2.5 of their page.
    Book = ReadWorkbook(Run({{}, {}}, PageHeight, [this](Integer) {
        auto Picture = ObjectRecord("TfrPictureView");
        Picture->Y = 40;
        Filter->Objects.push_back(std::move(Picture));
        auto Line = ObjectRecord("TfrLineView", false);
        Line->Y = 40;
        Line->FrameTyp = 8;
        Filter->Objects.push_back(std::move(Line));
    }));
    ASSERT_EQ(Book.Sheets.size(), 1u);
    const auto Objects = DrawingObjects(Book.Sheets[0]);
    ASSERT_EQ(Objects.size(), 4u);
    for (size_t Page = 0; Page < 2; ++Page)
        for (size_t K = 0; K < 2; ++K)
            EXPECT_EQ(LE16(Objects[2 * Page + K].Body, 14), 2 + 10 * Page) << Page << " " << K;
}

TEST_F(WorkbookExport, AnObjectThatFailsCostsOnlyItself) {
    Filter->ExportFrames = true;
    Filter->SetExportImageFormat(PsFR_E_EXCEL::ifBMP);
    Book = ReadWorkbook(Run({{{0, 0, "a"}}}, 1600, [this](Integer) {
        // A framed memo whose size cannot be rounded, between two good ones.
        for (Extended Width : {Extended(10), Extended(INFINITY), Extended(10)}) {
            auto Rec = std::make_unique<TPsfrDataRec>();
            Rec->ClassName = "TfrMemoView";
            Rec->Width = Width;
            Rec->Height = 10;
            Rec->FrameTyp = 15;
            Rec->FillColor = psNoFill;
            Filter->Objects.push_back(std::move(Rec));
        }
    }));
    unsigned Objects = 0, Labels = 0;
    for (const TBIFFRecord& R : Book.Sheets.at(0).Records) {
        Objects += R.Id == 0x005D;
        Labels += R.Id == 0x0204;
    }
    EXPECT_EQ(Objects, 2u);
    EXPECT_EQ(Labels, 1u);
}

TEST_F(WorkbookExport, PageFilesAreRemovedWhateverHappens) {
    const std::string Dir = testing::TempDir() + "keldro_workbook_" + std::to_string(::getpid());
    ASSERT_EQ(std::system(("rm -rf " + Dir + " && mkdir -p " + Dir).c_str()), 0);
    const char* Saved = std::getenv("TMPDIR");
    const std::string SavedValue = Saved ? Saved : "";
    ::setenv("TMPDIR", Dir.c_str(), 1);
    auto Count = [&] {
        TSearchRec F;
        Integer N = 0;
        for (Integer R = FindFirst(Dir + "/*", faAnyFile, F); R == 0; R = FindNext(F))
            if (F.Name != "." && F.Name != "..") ++N;
        FindClose(F);
        return N;
    };
    Run({{{0, 0, "a"}}, {{0, 0, "b"}}});
    EXPECT_EQ(Count(), 0);
    // An export that stops after its pages: the next document and the
    // filter's end take the files away.
    {
        TPsfrEXCELExport Other;
        TMemoryStream Out;
        Other.Stream = &Out;
        Other.OnBeginDoc();
        Other.OnBeginPage();
        Other.OnEndPage();
        EXPECT_EQ(Count(), 1);
    }
    EXPECT_EQ(Count(), 0);
    if (Saved)
        ::setenv("TMPDIR", SavedValue.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    std::system(("rm -rf " + Dir).c_str());
}

TEST_F(WorkbookExport, DialogLoadsAndStoresEveryControl) {
    TPsfrEXCELExportDialog Dialog(Filter.get());
    Dialog.AfterConstruction();
    EXPECT_EQ(Dialog.GetCaption(), "Excel Export Setup");
    const struct {
        TControl* Control;
        const char* Caption;
    } Captions[] = {{Dialog.lblLineSpacing, "Line Spacing"},
                    {Dialog.chkAllTextInGeneralFormat, "All Text In General Format"},
                    {Dialog.chkExportImages, "Include Images"},
                    {Dialog.chkExportRichText, "Include RichText"},
                    {Dialog.lblRichTextEncodingType, "RichText Encoding Type"},
                    {Dialog.lblImageFormat, "Export Image Format"},
                    {Dialog.chkOneSheetPerPage, "One Sheet Per Page"},
                    {Dialog.lblColumnSpacing, "Column Spacing"},
                    {Dialog.gbPositionalGrid, "Positional Grid Dimensions"},
                    {Dialog.lblPositionalGridWidth, "Positional Grid Width"},
                    {Dialog.lblPositionalGridHeight, "Positional Grid Height"}};
    for (const auto& C : Captions)
        EXPECT_EQ(C.Control->GetCaption(), C.Caption);
    EXPECT_EQ(
        Dialog.cbLineSpacing->GetItems()->GetCommaText(),
        "Actual,\"No Blank\",\"One Blank\",\"Two Blank\",\"Three Blank\",\"Four Blank\",\"Five Blank\"");
    EXPECT_EQ(Dialog.cbImageFormat->GetItems()->GetCommaText(), "BMP,WMF");
    EXPECT_EQ(Dialog.cbRichTextEncodingType->GetItems()->GetCommaText(), "Image,\"Plain Text\"");

    Filter->SetLineSpacing(lsTwoBlank);
    Filter->SetRichTextEncodingType(rtPlainText);
    Dialog.FormShow();
    EXPECT_EQ(Dialog.cbLineSpacing->GetItemIndex(), 3);
    EXPECT_EQ(Dialog.cbRichTextEncodingType->GetItemIndex(), 1);
    EXPECT_EQ(Dialog.cbImageFormat->GetItemIndex(), 1);
    EXPECT_EQ(Dialog.edPositionalGridWidth->GetText(), "16934");
    EXPECT_EQ(Dialog.edPositionalGridHeight->GetText(), "4234");
    EXPECT_FALSE(Dialog.cbImageFormat->GetEnabled());
    EXPECT_EQ(Dialog.cbImageFormat->GetColor(), clBtnFace);
    Dialog.chkExportImages->SetChecked(true); // its click handler runs
    EXPECT_TRUE(Dialog.cbImageFormat->GetEnabled());
    EXPECT_TRUE(Dialog.lblImageFormat->GetEnabled());
    EXPECT_EQ(Dialog.cbImageFormat->GetColor(), clHighlightText);

    Dialog.chkOneSheetPerPage->SetChecked(true);
    Dialog.chkAllTextInGeneralFormat->SetChecked(true);
    Dialog.chkExportFrames->SetChecked(true);
    Dialog.cbColumnSpacing->SetItemIndex(6);
    Dialog.cbImageFormat->SetItemIndex(0);
    Dialog.edPositionalGridWidth->SetText("0");
    Dialog.edPositionalGridHeight->SetText("1000");
    ASSERT_TRUE(Dialog.btnOKClick());
    EXPECT_TRUE(Filter->GetOneSheetPerPage());
    EXPECT_TRUE(Filter->GetAllTextInGeneralFormat());
    EXPECT_TRUE(Filter->ExportFrames);
    EXPECT_TRUE(Filter->ExportImages);
    EXPECT_EQ(Filter->GetColumnSpacing(), lsFiveBlank);
    EXPECT_EQ(Filter->GetLineSpacing(), lsTwoBlank);
    EXPECT_EQ(Filter->GetExportImageFormat(), PsFR_E_EXCEL::ifBMP);
    EXPECT_EQ(Filter->GetPositionalGridDimensions()->GetWidth(), 16934) << "below 1: ignored";
    EXPECT_EQ(Filter->GetPositionalGridDimensions()->GetHeight(), 1000);

    // Only digits and backspace reach the grid boxes.
    for (char Key : {'a', '-', '5', '\b'}) {
        char K = Key;
        Dialog.edPositionalGridWidth->OnKeyPress(Dialog.edPositionalGridWidth, K);
        EXPECT_EQ(K, (Key == '5' || Key == '\b') ? Key : 0) << int(Key);
    }
}

TEST_F(WorkbookExport, DialogWithAnEmptyGridBoxStoresNothing) {
    std::vector<AnsiString> Shown;
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Shown.push_back(R.Text);
        A.Result = IDOK;
        return true;
    });
    TPsfrEXCELExportDialog Dialog(Filter.get());
    Dialog.AfterConstruction();
    Dialog.FormShow();
    Dialog.chkOneSheetPerPage->SetChecked(true);
    Dialog.edPositionalGridWidth->SetText("500");
    Dialog.edPositionalGridHeight->SetText("");
    EXPECT_FALSE(Dialog.btnOKClick());
    SetDialogResponder(nullptr);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_NE(Shown[0].find("is not a valid integer value"), AnsiString::npos) << Shown[0];
    EXPECT_FALSE(Filter->GetOneSheetPerPage());
    EXPECT_EQ(Filter->GetPositionalGridDimensions()->GetWidth(), 16934);
}

// Outside readers: the workbook reader module reads the sheets, cell types,
// values, formats and fonts; the office suite converts the first sheet to
// the same cells as CSV.
TEST_F(WorkbookExport, OutsideReadersAgree) {
    if (access("/usr/bin/python3", X_OK) != 0) OUTSIDE_TOOL_MISSING() << "no /usr/bin/python3";
    std::string Log;
    if (RunCommand("/usr/bin/python3 -c 'import xlrd'", Log) != 0)
        OUTSIDE_TOOL_MISSING() << "no xlrd: " << Log;
    if (access("/usr/bin/soffice", X_OK) != 0) OUTSIDE_TOOL_MISSING() << "no /usr/bin/soffice";

    const std::string Dir = testing::TempDir() + "keldro_workbook_outside_" + std::to_string(::getpid());
    ASSERT_EQ(std::system(("rm -rf " + Dir + " && mkdir -p " + Dir + "/out " + Dir + "/profile").c_str()), 0);
    struct Remove {
        std::string D;
        ~Remove() { std::system(("rm -rf " + D).c_str()); }
    } Cleanup{Dir};
    Filter->SetOneSheetPerPage(true);
    const std::string Book = Run({{{0, 0, "Sensitivity", 0, psfsBold},
                                   {128, 0, "1234"},
                                   {256, 0, "3.50"},
                                   {0, 16, "12 kg"},
                                   {128, 16, "Tone ID", 0x0000FF, psfsItalic}},
                                  {{64, 32, "second"}}});
    {
        FILE* F = std::fopen((Dir + "/book.xls").c_str(), "wb");
        ASSERT_NE(F, nullptr);
        std::fwrite(Book.data(), 1, Book.size(), F);
        std::fclose(F);
    }
    const std::string Script =
        "import xlrd,sys\n"
        "b=xlrd.open_workbook(sys.argv[1],formatting_info=True)\n"
        "print(b.biff_version,b.codepage,b.nsheets)\n"
        "for s in b.sheets():\n"
        " print(s.name)\n"
        " for r in range(s.nrows):\n"
        "  for c in range(s.ncols):\n"
        "   x=s.cell(r,c)\n"
        "   if x.ctype==0: continue\n"
        "   xf=b.xf_list[x.xf_index]\n"
        "   f=b.font_list[xf.font_index]\n"
        "   print(r,c,x.ctype,repr(x.value),xf.format_key,f.name,f.weight,f.italic,f.colour_index)\n";
    Log.clear();
    ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"" + Script + "\" " + Dir + "/book.xls", Log), 0) << Log;
    // Version 0x0500 with the year 1996 in its BOF reads as the later
    // variant of the same record format.
    EXPECT_EQ(Log, "70 1252 2\n"
                   "Sheet1\n"
                   "0 0 1 'Sensitivity' 0 Arial 700 0 8\n"
                   "0 2 2 1234.0 1 Arial 400 0 8\n"
                   "0 4 2 3.5 2 Arial 400 0 8\n"
                   "1 0 1 '12 kg' 0 Arial 400 0 8\n"
                   "1 2 1 'Tone ID' 0 Arial 400 1 9\n"
                   "Sheet2\n"
                   "2 1 1 'second' 0 Arial 400 0 8\n");

    Log.clear();
    const std::string Convert =
        "cd " + Dir + " && HOME=" + Dir + " timeout 300 /usr/bin/soffice -env:UserInstallation=file://" +
        Dir + "/profile --headless --convert-to csv --outdir " + Dir + "/out " + Dir + "/book.xls";
    ASSERT_EQ(RunCommand(Convert, Log), 0) << Log;
    Log.clear();
    ASSERT_EQ(RunCommand("cat " + Dir + "/out/book.csv", Log), 0) << Log;
    EXPECT_EQ(Log, "Sensitivity,,1234,,3.5\n12 kg,,Tone ID,,\n");
}

// The band under a title shows whole: a filled object that a text stands
// on fills every empty cell it covers (a cell it covers at least half of),
// its texts' cells included wherever their lines rounded; a filled object
// without a text fills nothing, and neither does anything off the page.
TEST_F(WorkbookExport, AFilledObjectThatATextStandsOnFillsItsCells) {
    constexpr std::uint32_t Dark = 0x3A4A2E, Light = 0xC0DCC0;
    const auto Box = [](Extended X, Extended Y, Extended W, Extended H, std::uint32_t Fill) {
        auto R = std::make_unique<TPsfrDataRec>();
        R->ClassName = "TfrMemoView";
        R->X = X;
        R->Y = Y;
        R->Width = W;
        R->Height = H;
        R->FillColor = psNoFill;
        R->BackColor = Fill;
        return R;
    };
    // Columns are 64 units, rows 16: the band covers columns 0 to 4 (its
    // right edge at 4.69) and rows 0 and 1 (its bottom at 2.4997); the
    // date's line, on the band, rounds to row 2, which the band takes too.
    // The light box and the one off the page have no text.
    TextAt Title{4, 4, "Title", 0xFFFFFF, 0, 50, 16};
    TextAt Date{250, 30, "Date", 0xFFFFFF, 0, 30, 16};
    const auto Export = [&](Extended PageWidth) {
        Book = ReadWorkbook(Run({{Title, Date}}, 1600, [&](Integer) {
            Filter->PageWidth = PageWidth;
            Filter->Objects.push_back(Box(0, 0, 300, 40, Dark));
            Filter->Objects.push_back(Box(0, 200, 300, 40, Light));
            Filter->Objects.push_back(Box(0, 1700, 300, 40, Dark));
        }));
    };
    Export(1200);
    const auto Cells = CellsOf(Book.Sheets.at(0));
    ASSERT_EQ(Cells.size(), 2u);
    std::map<std::pair<unsigned, unsigned>, unsigned> Blanks; // row, column: XF
    for (const TBIFFRecord& R : Book.Sheets.at(0).Records)
        if (R.Id == 0x0201) {
            const auto [It, New] =
                Blanks.emplace(std::pair{LE16(R.Body, 0), LE16(R.Body, 2)}, LE16(R.Body, 4));
            EXPECT_TRUE(New) << "one blank a cell";
        }
    std::set<std::pair<unsigned, unsigned>> Want;
    for (unsigned Row = 0; Row <= 2; ++Row)
        for (unsigned Column = 0; Column <= 4; ++Column)
            Want.insert({Row, Column});
    for (const Cell& C : Cells)
        Want.erase({C.Row, C.Column});
    std::set<std::pair<unsigned, unsigned>> Got;
    for (const auto& [Place, XF] : Blanks) {
        Got.insert(Place);
        const std::uint32_t Area = LE32(Book.All(0x00E0).at(XF).Body, 8);
        EXPECT_EQ((Area >> 16) & 0x3F, 1u) << "a solid fill";
        EXPECT_EQ(Book.All(0x0092).at(0).Body.substr(2 + 4 * ((Area & 0x7F) - 8), 3),
                  std::string("\x2E\x4A\x3A", 3))
            << "the band's colour at " << Place.first << "," << Place.second;
    }
    EXPECT_EQ(Got, Want);
    // Without the page's size nothing is known to lie on it.
    Filter = std::make_unique<TPsfrEXCELExport>();
    Export(0);
    for (const TBIFFRecord& R : Book.Sheets.at(0).Records)
        EXPECT_NE(R.Id, 0x0201u) << "no fill beyond the texts' own run";
}

// Rows are a grid row high (the default row height, set), and a row whose
// letters need more is as high as they need: a line of 1.15 times their
// size. Grid rows of 4234 thousandths of a millimetre are 12 points.
TEST_F(WorkbookExport, RowsAreAGridRowHighUnlessTheirLettersNeedMore) {
    TextAt Small{0, 0, "small"}, Large{0, 32, "large"}, Larger{64, 64, "larger"}, Beside{0, 64, "beside"};
    Large.Size = 14;
    Larger.Size = 20;
    Book = ReadWorkbook(Run({{Small, Large, Larger, Beside}}));
    const auto& Records = Book.Sheets.at(0).Records;
    const auto Default =
        std::find_if(Records.begin(), Records.end(), [](const TBIFFRecord& R) { return R.Id == 0x0225; });
    ASSERT_NE(Default, Records.end());
    EXPECT_EQ(Default->Body, std::string("\x01\x00\xF0\x00", 4)) << "set, 240 twips";
    std::map<unsigned, std::string> Rows;
    for (const TBIFFRecord& R : Records)
        if (R.Id == 0x0208) {
            ASSERT_EQ(R.Body.size(), 16u);
            Rows[LE16(R.Body, 0)] = R.Body;
        }
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(LE16(Rows.at(2), 6), 14u * 23);
    EXPECT_EQ(LE16(Rows.at(4), 6), 20u * 23);
    EXPECT_EQ(LE16(Rows.at(4), 2), 0u) << "the row's first cell";
    EXPECT_EQ(LE16(Rows.at(4), 4), 2u) << "after its last";
    for (const auto& [Row, Body] : Rows) {
        EXPECT_EQ(LE16(Body, 12), 0x0040u) << "its height set";
        EXPECT_EQ(LE16(Body, 14), 15u);
    }
    // Any other grid: its rows in twips.
    Filter = std::make_unique<TPsfrEXCELExport>();
    Filter->GetPositionalGridDimensions()->SetHeight(8467);
    Book = ReadWorkbook(Run({{Small}}));
    for (const TBIFFRecord& R : Book.Sheets.at(0).Records)
        if (R.Id == 0x0225) {
            EXPECT_EQ(LE16(R.Body, 2), 480u);
        }
}

// A sheet prints as the report's pages do: without margins of its own (the
// pages' margins are in the sheet), on the first page's paper and in its
// orientation, scaled to one page wide, with a break where each prepared
// page after the first begins: every text of page k stands between break
// k - 1 and break k.
TEST_F(WorkbookExport, ASheetPrintsOnItsPagesPaperOnePageWideABreakAtEveryPage) {
    for (const Byte Orientation : {Byte(0), Byte(1)}) {
        SCOPED_TRACE(int(Orientation));
        TReportDemo Demo(100, false);
        Demo.Report->ShowProgress = false;
        auto* Page = static_cast<TfrPage*>(Demo.Report->GetPages()->GetPage(0));
        // A4 upright or A5 across.
        if (Orientation)
            Page->ChangePaper(11, 1480, 2100, 1, -1);
        else
            Page->ChangePaper(9, 2100, 2970, 0, -1);
        ASSERT_TRUE(Demo.Report->PrepareReportPages());
        const Integer Pages = Demo.Report->EMFPages->GetCount();
        ASSERT_GT(Pages, 2);
        const TfrPageInfo& First = Demo.Report->EMFPages->GetPageInfo(0);
        EXPECT_EQ(First.pgOr, Orientation);
        TReportExportDemo Exports(Demo.Report);
        ApplyPrintFormSettings(Exports.WorkbookExport);
        const std::string Path =
            testing::TempDir() + "keldro_workbook_pages_" + std::to_string(::getpid()) + ".xls";
        ASSERT_TRUE(Exports.SaveWorkbook(Path));
        std::string File;
        {
            TFileStream In(Path, fmOpenRead);
            File.resize(size_t(In.GetSize()));
            In.ReadBuffer(File.data(), LongInt(File.size()));
        }
        DeleteFile(Path);
        Book = ReadWorkbook(File);
        ASSERT_EQ(Book.Sheets.size(), 1u);
        const auto& Records = Book.Sheets[0].Records;
        auto Find = [&](unsigned Id) {
            return std::find_if(Records.begin(), Records.end(),
                                [&](const TBIFFRecord& R) { return R.Id == Id; });
        };
        ASSERT_NE(Find(0x0081), Records.end());
        EXPECT_EQ(LE16(Find(0x0081)->Body, 0) & 0x0100, 0x0100u) << "scaled to fit pages";
        for (unsigned Margin : {0x0026u, 0x0027u, 0x0028u, 0x0029u}) {
            ASSERT_NE(Find(Margin), Records.end()) << Margin;
            EXPECT_EQ(LEDouble(Find(Margin)->Body, 0), 0.0) << Margin;
        }
        ASSERT_NE(Find(0x00A1), Records.end());
        const std::string& Setup = Find(0x00A1)->Body;
        ASSERT_EQ(Setup.size(), 34u);
        EXPECT_EQ(LE16(Setup, 0), unsigned(First.pgSize)) << "the page's paper";
        EXPECT_EQ(LE16(Setup, 2), 100u);
        EXPECT_EQ(LE16(Setup, 6), 1u) << "one page wide";
        EXPECT_EQ(LE16(Setup, 8), 0u) << "as many tall as it takes";
        EXPECT_EQ(LE16(Setup, 10) & 0x0006, Orientation ? 0u : 2u) << "portrait or landscape, paper set";
        EXPECT_EQ(LEDouble(Setup, 16), 0.0) << "no header margin";
        EXPECT_EQ(LEDouble(Setup, 24), 0.0) << "no footer margin";
        EXPECT_EQ(LE16(Setup, 32), 1u) << "one copy";
        ASSERT_NE(Find(0x001B), Records.end());
        const std::string& Breaks = Find(0x001B)->Body;
        ASSERT_EQ(LE16(Breaks, 0), unsigned(Pages - 1));
        ASSERT_EQ(Breaks.size(), 2 + 2 * size_t(Pages - 1));
        std::vector<unsigned> At = {0};
        for (Integer I = 0; I < Pages - 1; ++I)
            At.push_back(LE16(Breaks, 2 + 2 * size_t(I)));
        At.push_back(0xFFFFFFFF);
        // "Page k/n" stands on page k.
        for (const TBIFFRecord& R : Records)
            if (R.Id == 0x0204 && R.Body.compare(8, 5, "Page ") == 0) {
                const unsigned K = unsigned(std::atoi(R.Body.c_str() + 13));
                ASSERT_GE(K, 1u);
                ASSERT_LE(K, unsigned(Pages));
                EXPECT_GE(LE16(R.Body, 0), At[K - 1]) << R.Body.substr(8);
                EXPECT_LT(LE16(R.Body, 0), At[K]) << R.Body.substr(8);
            }
    }
}

// Pages 8,192 rows high: the second page begins half way down the first
// sheet, the third at the second sheet's first row, the fourth half way
// down it. A sheet's print begins a page at its first row anyway: a break
// is set only where a page begins further down.
TEST_F(WorkbookExport, APageThatBeginsASheetSetsNoBreakThere) {
    const Extended Row = 4234 / 25400.0 * 96; // one row in screen units
    Book = ReadWorkbook(
        Run({{{0, 0, "p1"}}, {{0, 0, "p2"}}, {{0, 0, "p3"}}, {{0, 0, "p4"}}}, Row * 8192));
    ASSERT_EQ(Book.Sheets.size(), 2u);
    for (size_t S = 0; S < 2; ++S) {
        SCOPED_TRACE(S);
        const auto& Records = Book.Sheets[S].Records;
        const auto Breaks = std::find_if(Records.begin(), Records.end(),
                                         [](const TBIFFRecord& R) { return R.Id == 0x001B; });
        ASSERT_NE(Breaks, Records.end());
        EXPECT_EQ(Breaks->Body, std::string("\x01\x00\x00\x20", 4)) << "one break, at row 8192";
        const auto C = CellsOf(Book.Sheets[S]);
        ASSERT_EQ(C.size(), 2u);
        EXPECT_EQ(C[0].Text, S == 0 ? "p1" : "p3");
        EXPECT_EQ(C[0].Row, 0u);
        EXPECT_EQ(C[1].Row, 8192u);
    }
}

// One sheet a page: no breaks, each sheet fit to one page wide.
TEST_F(WorkbookExport, ASheetOfOnePageHasNoBreaks) {
    Filter->SetOneSheetPerPage(true);
    Book = ReadWorkbook(Run({{{0, 0, "a"}}, {{0, 0, "b"}}}));
    ASSERT_EQ(Book.Sheets.size(), 2u);
    for (const auto& Sheet : Book.Sheets) {
        EXPECT_TRUE(std::none_of(Sheet.Records.begin(), Sheet.Records.end(),
                                 [](const TBIFFRecord& R) { return R.Id == 0x001B; }));
        EXPECT_TRUE(std::any_of(Sheet.Records.begin(), Sheet.Records.end(),
                                [](const TBIFFRecord& R) { return R.Id == 0x00A1 && LE16(R.Body, 6) == 1; }));
    }
}

// The print form's road: the demo report through the report's export call
// with the print form's settings: only cells, one per text line, on one
// sheet, the pages one below the other.
TEST_F(WorkbookExport, PrintFormSettingsWriteTheDemoReportAsCells) {
    TReportDemo Demo(40, false);
    Demo.Report->ShowProgress = false;
    ASSERT_TRUE(Demo.Report->PrepareReportPages());
    ASSERT_GT(Demo.Report->EMFPages->GetCount(), 1);
    TReportExportDemo Exports(Demo.Report);
    ApplyPrintFormSettings(Exports.WorkbookExport);
    const std::string Path =
        testing::TempDir() + "keldro_workbook_demo_" + std::to_string(::getpid()) + ".xls";
    ASSERT_TRUE(Exports.SaveWorkbook(Path));
    std::string File;
    {
        TFileStream In(Path, fmOpenRead);
        File.resize(size_t(In.GetSize()));
        In.ReadBuffer(File.data(), LongInt(File.size()));
    }
    DeleteFile(Path);
    Book = ReadWorkbook(File);
    ASSERT_EQ(Book.Sheets.size(), 1u);
    unsigned Objects = 0;
    std::vector<std::string> Labels;
    unsigned LastRow = 0;
    for (const TBIFFRecord& R : Book.Sheets[0].Records) {
        Objects += R.Id == 0x005D || R.Id == 0x007F;
        if (R.Id == 0x0204) Labels.push_back(R.Body.substr(8));
        if (R.Id == 0x0204 || R.Id == 0x0203) LastRow = std::max(LastRow, LE16(R.Body, 0));
    }
    EXPECT_EQ(Objects, 0u);
    EXPECT_NE(std::find(Labels.begin(), Labels.end(), "Demo report"), Labels.end());
    EXPECT_TRUE(std::any_of(Labels.begin(), Labels.end(),
                            [](const std::string& L) { return L.rfind("Page 2/", 0) == 0; }));
    EXPECT_GT(LastRow, 70u) << "the second page continues below the first";
}

} // namespace
