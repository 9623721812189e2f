// Prepared pages: records made from design pages, packing and unpacking the
// objects, prepared-report files in the current and older layouts, the
// checks that refuse damaged files, and the hit test of "URL" objects.
#include "report/engine/frPreparedPages.h"

#include "ReportBuildSupport.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frPrinter.h"
#include "report/engine/frProgress.h"

#include "platform/os/Shell.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Metafile.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fixture over ReportBuild that works on the prepared pages held in Report->EMFPages.
// MakeThreePages fills them, Bytes turns a saved stream into a string whose offsets the tests can
// read or overwrite, and Load feeds such a string back as if it were a file.
class PreparedPages : public ReportBuild {
protected:
    // Three prepared pages of different paper, bin and margins, each with
    // one memo naming its page.
    void MakeThreePages() {
        AddBand(btMasterData, 40, 20, "Master", "3");
        AddMemo("M", 10, 40, 100, 18, "page [LINE#]");
        Report->Activate();
        TfrEMFPages* E = Report->EMFPages;
        // Each pair is a paper size and an orientation. Sizes and orientations differ between
        // neighbouring pages, so a record read from the wrong place shows up as a wrong paper.
        const Integer Papers[3][2] = {{9, 0}, {11, 1}, {9, 1}};
        for (Integer I = 0; I < 3; ++I) {
            // One design page serves for the three records: Add copies its paper, bin and margins,
            // so they have to be changed before each Add. Only the third page gets a bin of its
            // own, 7; the others keep -1.
            Page->ChangePaper(Papers[I][0], 0, 0, Byte(Papers[I][1]), I == 2 ? 7 : -1);
            // Left and bottom depend on the page: for I = 2 the margins are 20, 20, 30, 42, which
            // the load test checks again.
            Page->pgMargins = TRect{10 * I, 20, 30, 40 + I};
            E->Add(Page);
            TfrMemoView Memo;
            // The "URL" at the start of the name is what makes the hit test treat the memo as a
            // link; a test that wants a plain object renames it.
            Memo.Name = "URL" + IntToStr(I + 1);
            Memo.SetBounds(10, 20 + I, 100, 18);
            Memo.StreamMode = 1;
            Memo.Tag = "http://example.com/" + IntToStr(I);
            Memo.ExpandedMemo->SetText("page " + IntToStr(I + 1));
            TMemoryStream* S = E->GetPageInfo(I).Stream.get();
            // Add has already written the version byte into the record's stream, so the object
            // must go behind it. Writing at the start would overwrite the version.
            S->Seek(Int64(0), soEnd);
            WriteStreamByte(S, gtMemo);
            Memo.SaveToStream(S);
        }
    }
    // Copies the whole stream whatever its position. The explicit length keeps the zero bytes,
    // which a plain C string would end at.
    static AnsiString Bytes(TMemoryStream& S) {
        return AnsiString(static_cast<const char*>(S.GetMemory()), size_t(S.GetSize()));
    }
    // Reads a four-byte integer at any offset. An offset too near the end records a failure and
    // gives 0 instead of reading outside the string: of 10 bytes, 6 is the last offset accepted.
    static Integer IntAt(const AnsiString& B, size_t At) {
        Integer V = 0;
        if (At + 4 > B.size()) {
            ADD_FAILURE() << "offset " << At << " outside " << B.size();
            return V;
        }
        // Offsets in the file follow the length of the printer name and need not be aligned for an
        // integer, hence the copy instead of a cast.
        std::memcpy(&V, B.data() + At, 4);
        return V;
    }
    // Where the page count stands: after version, compression and the printer name.
    static size_t CountAt(const AnsiString& B) { return 4 + (Byte(B[2]) | Byte(B[3]) << 8) + 1; }
    void Load(const AnsiString& File) {
        TMemoryStream S;
        S.WriteBuffer(File.data(), LongInt(File.size()));
        // Writing leaves the position at the end, where LoadFromStream would find nothing to read.
        // Its exceptions pass through to the caller, which the tests of damaged files rely on.
        S.SetPosition(0);
        Report->EMFPages->LoadFromStream(&S);
    }
};

// The bytes of a page record without bin and margins (files before 24).
AnsiString OldRecord(Integer EndOffset, const AnsiString& Data) {
    TMemoryStream S;
    // EndOffset counts from the start of the file, not of the record. The fields up to Data take 4
    // + 2 + 4 + 4 + 1 + 1 = 16 bytes, the 16 that callers add when they work out the offset.
    WriteStreamInteger(&S, EndOffset);
    WriteStreamWord(&S, 9);
    WriteStreamInteger(&S, 2100);
    WriteStreamInteger(&S, 2970);
    WriteStreamByte(&S, 0);
    WriteStreamByte(&S, 1);
    S.WriteBuffer(Data.data(), LongInt(Data.size()));
    return AnsiString(static_cast<const char*>(S.GetMemory()), size_t(S.GetSize()));
}

} // namespace

TEST_F(PreparedPages, ARecordCopiesTheDesignPagesPaperAndStartsWithTheVersion) {
    Page->ChangePaper(9, 0, 0, 1, -1);
    Page->pgMargins = TRect{1, 2, 3, 4};
    struct TCounter {
        std::vector<Integer> Began;
        void BeginPage(Integer N) { Began.push_back(N); }
    } Counter;
    // The event keeps the address of Counter, so Counter must still exist whenever Add can raise
    // it.
    Report->OnBeginPage = TBeginPageEvent(&Counter, &TCounter::BeginPage);
    Report->Activate();
    // An index other than 0 shows that the event hands on PageIndex and not the place of the new
    // record, which is 0 here.
    PageIndex = 4;
    Report->EMFPages->Add(Page);
    const TfrPageInfo& I = Report->EMFPages->GetPageInfo(0);
    EXPECT_EQ(I.pgSize, Page->pgSize);
    EXPECT_EQ(I.pgOr, 1);
    EXPECT_EQ(I.pgBin, Page->pgBin);
    EXPECT_TRUE(I.UseMargins);
    EXPECT_EQ(I.pgMargins.Bottom, 4);
    EXPECT_EQ(I.PrnInfo.PageWidth, Page->PrnInfo.PageWidth);
    // A new record holds its version byte and no objects yet; objects are appended after it.
    EXPECT_EQ(I.Stream->GetSize(), 1);
    EXPECT_EQ(static_cast<const Byte*>(I.Stream->GetMemory())[0], 25);
    EXPECT_EQ(Counter.Began, std::vector<Integer>{4});
    PageIndex = 0;
}

TEST_F(PreparedPages, AThreePageFileLoadsAndSavesAgainByteForByte) {
    MakeThreePages();
    TMemoryStream First;
    Report->EMFPages->SaveToStream(&First);
    const AnsiString B = Bytes(First);
    ASSERT_EQ(Byte(B[0]), 25);
    ASSERT_EQ(Byte(B[1]), 0);
    // The end offsets chain from record to record and end at the generator.
    size_t At = CountAt(B) + 4;
    // Every record opens with the offset of its own end, which is also the start of the next
    // record. At therefore moves from record to record, and the check that End lies beyond At
    // catches an offset that stands still or runs back.
    for (Integer I = 0; I < 3; ++I) {
        const Integer End = IntAt(B, At);
        ASSERT_GT(size_t(End), At);
        At = size_t(End);
    }
    // After the last record a single byte is left, the generator, so the chain must stop one short
    // of the file's size.
    EXPECT_EQ(At, B.size() - 1);
    EXPECT_EQ(Byte(B.back()), 88);

    // The pages are dropped first, so that what is compared below can have come from the file
    // alone.
    Report->EMFPages->Clear();
    Load(B);
    ASSERT_EQ(Report->EMFPages->GetCount(), 3);
    const TfrPageInfo& Third = Report->EMFPages->GetPageInfo(2);
    EXPECT_EQ(Third.pgBin, 7);
    EXPECT_EQ(Third.pgOr, 1);
    EXPECT_EQ(Third.pgMargins.Left, 20);
    EXPECT_EQ(Third.pgMargins.Bottom, 42);
    EXPECT_EQ(Report->EMFPages->GetPageInfo(1).pgSize, 11);
    TMemoryStream Second;
    Report->EMFPages->SaveToStream(&Second);
    // Comparing the bytes of the second save also covers fields that are not checked one by one
    // above.
    EXPECT_EQ(Bytes(Second), B);
    std::vector<TPrinted> Rows = Printed();
    ASSERT_EQ(Rows.size(), 3u);
    EXPECT_EQ(Rows[2].Text, "page 3");
    // MakeThreePages puts each memo at 20 + I, so the third stands at 22.
    EXPECT_EQ(Rows[2].Top, 22);
}

TEST_F(PreparedPages, APreparedReportSavesAndLoadsWithItsPages) {
    AddBand(btMasterData, 40, 400, "Master", "5");
    AddMemo("M", 10, 40, 100, 18, "row [LINE#]");
    Prepare();
    // Taken before the load, which replaces the pages these rows were read from.
    const std::vector<TPrinted> Before = Printed();
    TMemoryStream File;
    Report->EMFPages->SaveToStream(&File);
    File.SetPosition(0);
    Report->EMFPages->LoadFromStream(&File);
    const std::vector<TPrinted> After = Printed();
    ASSERT_EQ(After.size(), Before.size());
    for (size_t I = 0; I < After.size(); ++I) {
        EXPECT_EQ(After[I].Page, Before[I].Page);
        EXPECT_EQ(After[I].Text, Before[I].Text);
        EXPECT_EQ(After[I].Top, Before[I].Top);
    }
}

// A first byte outside 24..31 is no version: the file is read from its start
// as the oldest layout (a version byte of 23 or below cannot be told apart).
TEST_F(PreparedPages, OlderLayoutsReadWithoutBinAndMargins) {
    struct TCase {
        const char* Name;
        AnsiString Head; // before the page count
    };
    const TCase Cases[] = {
        // Compression 0, then the printer name "P" as a legacy string.
        {"no version byte", AnsiString("\x00P\x00", 3)},
        {"no version byte, no printer name", AnsiString("\x00\x00", 2)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        AnsiString File = C.Head;
        // The record's data is one byte, version 25 (hexadecimal 19), with no object after it.
        const AnsiString Data("\x19", 1);
        // The first record follows the four bytes of the page count. With the three-byte head,
        // Start is 3 + 4 = 7 and the record ends at 7 + 16 + 1 = 24, where the generator byte
        // stands.
        const size_t Start = File.size() + 4;
        // The length is given because the literal contains zero bytes; without it the string would
        // end after the first byte.
        File += AnsiString("\x01\x00\x00\x00", 4);
        File += OldRecord(Integer(Start + 16 + Data.size()), Data);
        // 77 differs from the 88 that a save writes here, so finding it in InfoGenerator proves
        // that the byte was read from this file.
        File += AnsiString(1, char(77));
        Load(File);
        ASSERT_EQ(Report->EMFPages->GetCount(), 1);
        const TfrPageInfo& I = Report->EMFPages->GetPageInfo(0);
        // The old record has no bin or margins, so these must come out as the defaults: bin -1 and
        // margins of 0.
        EXPECT_EQ(I.pgBin, -1);
        EXPECT_EQ(I.pgMargins.Left, 0);
        EXPECT_TRUE(I.UseMargins);
        EXPECT_EQ(I.pgSize, 9);
        EXPECT_EQ(Report->InfoGenerator, 77);
        Report->InfoGenerator = 88;
    }
}

TEST_F(PreparedPages, ASecondByteOfFiveIsAMetafilePreparedReport) {
    TMetafile Meta;
    Meta.SetWidth(50);
    Meta.SetHeight(40);
    {
        // The canvas hands its drawing to Meta when it is destroyed, so this block has to end
        // before Meta is saved.
        TMetafileCanvas Canvas(&Meta, nullptr);
        Canvas.Rectangle(0, 0, 10, 10);
    }
    TMemoryStream Pic;
    Meta.SaveToStream(&Pic);
    const AnsiString Data = Bytes(Pic);
    // The printer name as a legacy list, then the count and one page.
    AnsiString File = AnsiString("\x19\x05", 2) + "Virtual printer" + AnsiString(1, '\0');
    // The head is 2 + 15 + 1 = 18 bytes, so the record starts at 22. It uses the layout without
    // bin and margins although the first byte is 25.
    const size_t Start = File.size() + 4;
    File += AnsiString("\x01\x00\x00\x00", 4);
    File += OldRecord(Integer(Start + 16 + Data.size()), Data);
    Load(File);
    ASSERT_EQ(Report->EMFPages->GetCount(), 1);
    std::vector<TPrinted> Rows = Printed();
    ASSERT_EQ(Rows.size(), 1u);
    const TfrPageInfo& I = Report->EMFPages->GetPageInfo(0);
    // The metafile becomes one picture that covers the page from corner to corner, whatever its
    // own 50 x 40 size.
    EXPECT_EQ(Rows[0].Left, 0);
    EXPECT_EQ(Rows[0].Top, 0);
    EXPECT_EQ(Rows[0].Width, I.PrnInfo.PageWidth);
    EXPECT_EQ(Rows[0].Height, I.PrnInfo.PageHeight);
    Report->EMFPages->UnpackPage(0);
    auto* P = dynamic_cast<TfrPictureView*>(I.Page->Objects.at(0));
    ASSERT_NE(P, nullptr);
    EXPECT_NE(dynamic_cast<TMetafile*>(P->Picture->GetGraphic()), nullptr);
}

TEST_F(PreparedPages, DamagedFilesAreRefusedWithTheReadError) {
    MakeThreePages();
    TMemoryStream Good;
    Report->EMFPages->SaveToStream(&Good);
    const AnsiString B = Bytes(Good);
    // CountAt takes the length of the printer name from bytes 2 and 3. For a length of 15 the
    // count stands at 4 + 15 + 1 = 20 and the first record at 24.
    const size_t Count = CountAt(B), First = Count + 4;
    // The end of the first record is where the second begins, so the same number serves below as
    // the place of the second end offset.
    const Integer FirstEnd = IntAt(B, First);
    // Gives a copy of the good file with one integer overwritten; B itself stays whole for the
    // next case.
    auto With = [&](size_t At, Integer V) {
        AnsiString C = B;
        std::memcpy(C.data() + At, &V, 4);
        return C;
    };
    struct TCase {
        const char* Name;
        AnsiString File;
    };
    // Each case breaks one rule of the file: the count must fit the file and not be negative, and
    // an end offset must lie within the file and beyond the start of its record. First + 3, for
    // instance, falls inside the four bytes of the offset itself.
    const TCase Cases[] = {
        {"page count beyond the file", With(Count, 1000000)},
        {"negative page count", With(Count, -1)},
        {"end offset beyond the file", With(First, Integer(B.size()) + 1)},
        {"end offset inside the record", With(First, Integer(First) + 3)},
        {"second end offset before the first", With(size_t(FirstEnd), FirstEnd - 1)},
        {"file cut short", B.substr(0, B.size() - 30)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_THROW(Load(C.File), EReadError);
    }
    AnsiString Compressed = B;
    // Byte 1 is the compression. The text of the error is checked too, since a bare read error
    // would not tell the user why the file is refused.
    Compressed[1] = 1;
    try {
        Load(Compressed);
        ADD_FAILURE() << "a compressed file loaded";
    } catch (const EReadError& E) {
        EXPECT_NE(E.GetMessage().find("compressed"), AnsiString::npos);
    }
}

TEST_F(PreparedPages, UrlObjectsShowTheirAddressAndOpenOnlyWebAddresses) {
    MakeThreePages();
    std::vector<AnsiString> Opened;
    // Stands in for the system's shell, so that a click notes its target and starts no program. It
    // refers to the local Opened and must be taken out again before the test returns.
    SetShellLauncher([&](const AnsiString& Target) {
        Opened.push_back(Target);
        return true;
    });
    TfrEMFPages* E = Report->EMFPages;
    for (Integer I = 0; I < 3; ++I)
        E->GetPageInfo(I).UseMargins = true;
    struct TCase {
        const char* Tag;
        bool Opens;
    };
    const TCase Cases[] = {
        {"http://example.com/a", true}, {"https://example.com/b", true},
        {"mail@example.com", false},    {"/bin/sh", false},
        {"file:///etc/passwd", false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Tag);
        E->UnpackPage(0);
        // The hit test reads the tag from the unpacked object, so the page has to be unpacked
        // before the tag is changed.
        E->GetPageInfo(0).Page->Objects[0]->Tag = C.Tag;
        AnsiString Hint;
        TCursor Cursor = crDefault;
        // With false the call is a mouse move: it gives the hand cursor and the address for any
        // tag, including those a click will not open. The point (20, 25) lies in the first memo,
        // which spans 10 to 110 across and 20 to 38 down.
        EXPECT_TRUE(E->DoClick(0, TPoint{20, 25}, false, Hint, Cursor));
        EXPECT_EQ(Cursor, crHandPoint);
        EXPECT_EQ(Hint, C.Tag);
        Opened.clear();
        // A marker that the click must replace: with an empty text when the address was opened,
        // with the address when it was not.
        Hint = "old";
        EXPECT_TRUE(E->DoClick(0, TPoint{20, 25}, true, Hint, Cursor));
        EXPECT_EQ(Opened.size(), C.Opens ? 1u : 0u);
        EXPECT_EQ(Hint, C.Opens ? AnsiString() : AnsiString(C.Tag));
    }
    // Outside every object nothing answers.
    AnsiString Hint;
    TCursor Cursor = crDefault;
    EXPECT_FALSE(E->DoClick(0, TPoint{500, 500}, false, Hint, Cursor));
    EXPECT_EQ(Cursor, crDefault);
    SetShellLauncher(nullptr);
    // The scheme is compared without regard to case, and ftp counts as openable besides http and
    // https.
    EXPECT_TRUE(IsOpenableLink("FTP://example.com"));
}

TEST_F(PreparedPages, DrawingAPageThatIsNotVisibleFreesItsObjects) {
    MakeThreePages();
    TfrEMFPages* E = Report->EMFPages;
    auto* Bitmap = new TBitmap;
    Bitmap->SetSize(200, 300);
    std::unique_ptr<TBitmap> Own(Bitmap);
    TfrPageInfo& I = E->GetPageInfo(1);
    I.Visible = true;
    // Drawing a visible page unpacks it and leaves the objects in place; the same call with
    // Visible off is what releases them.
    E->Draw(1, Bitmap->GetCanvas(), TRect{0, 0, 200, 300});
    EXPECT_NE(I.Page, nullptr);
    I.Visible = false;
    E->Draw(1, Bitmap->GetCanvas(), TRect{0, 0, 200, 300});
    EXPECT_EQ(I.Page, nullptr);
}

// Found by fuzzing: objects far beyond any paper would have been drawn to
// settle their width, walking frame lines of millions of pixels.
TEST_F(PreparedPages, AnObjectFarBeyondAnyPaperMakesItsPageUnreadable) {
    for (const char* Name : {"huge-auto-width-memo.frp", "long-frame-lines.frp"}) {
        SCOPED_TRACE(Name);
        TMemoryStream File;
        File.LoadFromFile(AnsiString(KELDRO_FIXTURES) + "/seeds/report_pages_fuzz/" + Name);
        Report->EMFPages->LoadFromStream(&File);
        ASSERT_EQ(Report->EMFPages->GetCount(), 2);
        Integer Refused = 0;
        // Loading succeeds because the objects stay packed until UnpackPage, so the refusal
        // appears there, page by page. The pages are tried separately, so that the first error
        // does not hide the second page.
        for (Integer I = 0; I < 2; ++I) {
            try {
                Report->EMFPages->UnpackPage(I);
            } catch (const EReadError&) {
                ++Refused;
            }
        }
        EXPECT_EQ(Refused, 2);
        CurPage = nullptr;
    }
}

// Found by fuzzing: a custom paper compared with the one applied before it,
// both read from files, overflowed when they lay more than an integer apart.
TEST_F(PreparedPages, CustomPapersFarApartLoadWithTheirOwnSizes) {
    const AnsiString Seeds = AnsiString(KELDRO_FIXTURES) + "/seeds/report_pages_fuzz/";
    // The fuzzer's input, after a page of the tallest paper.
    ReportPrinter->SetPrinterInfo(256, 1000, 0x7FFFFFF0, -1, 0, true);
    TMemoryStream Found;
    Found.LoadFromFile(Seeds + "custom-paper-far-off.frp");
    Report->EMFPages->LoadFromStream(&Found);
    ASSERT_EQ(Report->EMFPages->GetCount(), 1);
    EXPECT_EQ(Report->EMFPages->GetPageInfo(0).pgHeight, -1392494075);
    EXPECT_EQ(ReportPrinter->PaperHeight, -1392494075);
    // The same in one file: the tallest paper, then the fuzzer's page.
    TMemoryStream Both;
    Both.LoadFromFile(Seeds + "custom-papers-far-apart.frp");
    Report->EMFPages->LoadFromStream(&Both);
    ASSERT_EQ(Report->EMFPages->GetCount(), 2);
    const Integer Heights[2] = {0x7FFFFFF0, -1392494075};
    for (Integer I = 0; I < 2; ++I) {
        const TfrPageInfo& Info = Report->EMFPages->GetPageInfo(I);
        EXPECT_EQ(Info.pgSize, 256) << I;
        EXPECT_EQ(Info.pgWidth, 3211264) << I;
        EXPECT_EQ(Info.pgHeight, Heights[I]) << I;
        Report->EMFPages->UnpackPage(I);
        ASSERT_NE(Report->EMFPages->GetPageInfo(I).Page, nullptr) << I;
        EXPECT_EQ(Report->EMFPages->GetPageInfo(I).Page->pgHeight, Heights[I]) << I;
    }
    CurPage = nullptr;
}

TEST_F(PreparedPages, LoadingAFileTakesItsPrinterAndPrintingHandsTheRequestOn) {
    MakeThreePages();
    TMemoryStream File;
    Report->EMFPages->SaveToStream(&File);
    // A different name before the load shows that the one found afterwards came from the file.
    Report->PrinterName = "elsewhere";
    File.SetPosition(0);
    Report->EMFPages->LoadFromStream(&File);
    EXPECT_EQ(Report->PrinterName, "Virtual printer");

    // Without the progress window the printing runs directly with the hover
    // event detached; with it, inside the shown window, captioned as printing.
    for (bool Window : {false, true}) {
        SCOPED_TRACE(Window);
        Report->ShowProgress = Window;
        Report->Title = "Finds";
        struct TWatch {
            bool Attached = false;
            void Over(TfrView*, SmallInt&) {}
        } Watch;
        Report->OnMouseOverObject = TMouseOverObjectEvent(&Watch, &TWatch::Over);
        AnsiString Pages, Caption, Line;
        bool Shown = false;
        // The handler runs in place of the printing and notes the state at that moment, since the
        // window and the event are put back before PrintPreparedReport returns.
        Report->PrintHandler = [&] {
            Watch.Attached = bool(Report->OnMouseOverObject);
            Pages = Report->PrintPageNumbers;
            TfrProgressForm* F = frProgressForm();
            Shown = F->GetVisible();
            Caption = F->GetCaption();
            Line = F->Label1->GetCaption();
        };
        // A stop request left from an earlier run must be cleared, or it would end the new
        // printing at once.
        Report->StopRequested = true;
        Report->PrintPreparedReport("1-2", 3, 0, false);
        EXPECT_EQ(Pages, "1-2");
        EXPECT_EQ(Report->PrintCopies, 3);
        EXPECT_FALSE(Report->PrintCollate);
        EXPECT_FALSE(Report->StopRequested);
        EXPECT_EQ(Watch.Attached, Window);
        EXPECT_TRUE(bool(Report->OnMouseOverObject));
        EXPECT_EQ(Shown, Window);
        if (Window) {
            EXPECT_EQ(Caption, "Preparing report - Finds");
            EXPECT_EQ(Line, "Printing page:");
            EXPECT_FALSE(frProgressForm()->GetVisible()) << "closed when the printing is done";
        }
    }
}

TEST_F(PreparedPages, APackedPageKeepsWhatWasEditedInItsObjects) {
    MakeThreePages();
    TfrEMFPages* E = Report->EMFPages;
    E->UnpackPage(1);
    TfrView* V = E->GetPageInfo(1).Page->Objects.at(0);
    V->Memo->SetText("edited");
    V->Top = 77;
    // Packing writes the objects back into the record's stream, starting again with the version
    // byte; Printed then finds the edited text and place.
    E->PackPage(1);
    EXPECT_EQ(static_cast<const Byte*>(E->GetPageInfo(1).Stream->GetMemory())[0], 25);
    std::vector<TPrinted> Rows = Printed();
    ASSERT_EQ(Rows.size(), 3u);
    EXPECT_EQ(Rows[1].Text, "edited");
    EXPECT_EQ(Rows[1].Top, 77);
    EXPECT_EQ(Rows[0].Text, "page 1");
    // The later pages move up by one, so the edited page is now at index 0.
    E->Delete(0);
    ASSERT_EQ(E->GetCount(), 2);
    EXPECT_EQ(Printed().at(0).Text, "edited");
}

// Without the page's own margins, objects stand inside the printer's margins
// and are scaled to the printable area; events hear of any object hit.
TEST_F(PreparedPages, TheHitTestScalesIntoThePrintableAreaAndTellsTheEvents) {
    MakeThreePages();
    TfrEMFPages* E = Report->EMFPages;
    TfrPageInfo& I = E->GetPageInfo(0);
    I.UseMargins = false;
    I.pgMargins = TRect{30, 40, 30, 40};
    E->UnpackPage(0);
    TfrView* V = I.Page->Objects.at(0);
    // Without the "URL" name the memo is no link, so the cursor and the answer come from the
    // events alone.
    V->Name = "Plain";
    const TfrPageMetrics& M = I.PrnInfo;
    ASSERT_GT(M.PageWidth, 0);
    // The left and right margins, 30 each, come off the printable width, the top and bottom ones,
    // 40 each, off the height. With a printable width of 760 and a page width of 800, Kx would be
    // 700 / 800 = 0.875.
    const double Kx = double(M.PrintableWidth - 60) / M.PageWidth;
    const double Ky = double(M.PrintableHeight - 80) / M.PageHeight;
    // Aims at the middle of the object, so that cutting the result to whole pixels cannot move the
    // point off its edge.
    const TPoint Inside{Integer(30 + M.OffsetX + (V->Left + V->Width / 2) * Kx),
                        Integer(40 + M.OffsetY + (V->Top + V->Height / 2) * Ky)};
    struct TEvents {
        std::vector<TfrView*> Clicked, Over;
        void Click(TfrView* View) { Clicked.push_back(View); }
        void Hover(TfrView* View, SmallInt& Cursor) {
            Over.push_back(View);
            Cursor = crCross;
        }
    } Events;
    Report->OnObjectClick = TObjectClickEvent(&Events, &TEvents::Click);
    Report->OnMouseOverObject = TMouseOverObjectEvent(&Events, &TEvents::Hover);
    AnsiString Hint = "kept";
    TCursor Cursor = crDefault;
    EXPECT_TRUE(E->DoClick(0, Inside, false, Hint, Cursor));
    EXPECT_EQ(Cursor, crCross);
    EXPECT_EQ(Hint, "kept");
    EXPECT_TRUE(E->DoClick(0, Inside, true, Hint, Cursor));
    // One entry in each list shows that a move raises the hover event alone and a click the click
    // event alone.
    EXPECT_EQ(Events.Over, std::vector<TfrView*>{V});
    EXPECT_EQ(Events.Clicked, std::vector<TfrView*>{V});
    // The unscaled place of the object is outside it once the margins apply.
    EXPECT_FALSE(E->DoClick(0, TPoint{V->Left + 1, V->Top + 1}, true, Hint, Cursor));
    EXPECT_EQ(Events.Clicked.size(), 1u);
}
