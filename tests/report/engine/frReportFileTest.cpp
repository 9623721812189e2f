// Report files: the report stream written and read back byte for byte, the
// form property, templates, the version rules, protected files, missing
// object classes and streams that cannot be read.
#include "report/engine/frReportFile.h"

#include "FullDisk.h"
#include "ReportGlobalsSupport.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frBandView.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frPasswForm.h"
#include "report/engine/frPrinter.h"
#include "report/engine/frReport.h"
#include "report/engine/frVariables.h"
#include "report/engine/frView.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using TBytes = std::vector<Byte>;

TBytes Bytes(TMemoryStream& S) {
    const Byte* P = static_cast<const Byte*>(S.GetMemory());
    return TBytes(P, P + S.GetSize());
}

void Load(TMemoryStream& S, const TBytes& B) {
    S.Clear();
    if (!B.empty()) S.WriteBuffer(B.data(), LongInt(B.size()));
    S.SetPosition(0);
}

// A report_file_fuzz seed without its first byte, which only picks the
// stream form for the fuzz target.
void LoadFuzzSeed(TMemoryStream& S, const char* Name) {
    TFileStream F(AnsiString(KELDRO_SOURCE_DIR) + "/tests/fixtures/seeds/report_file_fuzz/" + Name,
                  fmOpenRead);
    F.SetPosition(1);
    S.CopyFrom(&F, F.GetSize() - 1);
    S.SetPosition(0);
}

Integer Int32At(const TBytes& B, size_t At) {
    return Integer(B[At] | (B[At + 1] << 8) | (B[At + 2] << 16) | (unsigned(B[At + 3]) << 24));
}

class ReportFile : public ReportGlobals {
protected:
    void SetUp() override {
        ReportGlobals::SetUp();
        frVersion = 25;
        Report = std::make_unique<TfrReport>();
        Report->SetName("Report1");
        Previous = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            Asked.push_back(R);
            if (R.Kind == dkForm) {
                auto* F = dynamic_cast<TfrPasswForm*>(R.Form);
                if (F && TypeIntoForm) {
                    // Nobody answers: the form runs and the keys reach its entry.
                    F->OnActivate = [this](TObject*) {
                        for (char C : Password) {
                            InjectKey(WORD(std::toupper(static_cast<unsigned char>(C))), true);
                            InjectKey(WORD(std::toupper(static_cast<unsigned char>(C))), false);
                        }
                        InjectKey(VK_RETURN, true);
                        InjectKey(VK_RETURN, false);
                    };
                    return false;
                }
                if (!F || !PasswordAnswer) return false;
                PasswordForm = {F->GetCaption(),
                                F->GetBorderStyle() == bsDialog && F->GetPosition() == poScreenCenter,
                                F->L1->GetCaption(),
                                F->L2->GetCaption(),
                                F->L2->GetVisible(),
                                F->E1->GetPasswordChar(),
                                F->GetActiveControl() == F->E1,
                                F->B1->GetCaption(),
                                F->B1->GetDefault() && F->B1->GetModalResult() == mrOk,
                                F->B2->GetCaption(),
                                F->B2->GetCancel() && F->B2->GetModalResult() == mrCancel};
                F->E1->SetText(Password);
                A = TDialogAnswer(PasswordOk ? mrOk : mrCancel);
                return true;
            }
            A = TDialogAnswer(IDOK);
            return true;
        });
    }
    void TearDown() override {
        SetDialogResponder(Previous);
        Report.reset();
        frVersion = 25;
        ErrorFlag = false;
        ErrorStr.clear();
        for (const AnsiString& F : Files)
            std::remove(F.c_str());
        ReportGlobals::TearDown();
    }
    TfrPages* Pages(TfrReport& R) { return static_cast<TfrPages*>(R.GetPages()); }

    // A report of the program's template shape: one landscape A4 page with
    // margins 36, two columns, the default bin, a data band with memos and
    // a picture, a dictionary, two passes.
    void BuildTemplate(TfrReport& R) {
        TfrPage* P = Pages(R)->GetPage(Pages(R)->Add());
        P->ChangePaper(9, 2970, 2100, 1, 0xFFFF);
        P->pgMargins = {36, 36, 36, 36};
        P->Columns = 2;
        P->ColumnGap = 0;
        P->Name = "";
        R.TwoPass = 0xFFFF;
        TfrView* Band = CreateReportObject(gtBand, "");
        Band->Name = "data";
        Band->SetBounds(0, 40, 500, 60);
        Band->FrameTyp = btMasterData;
        P->Objects.push_back(Band);
        for (int I = 1; I <= 3; ++I) {
            TfrView* M = CreateReportObject(gtMemo, "");
            M->Name = "Memo" + IntToStr(I);
            M->SetBounds(10 * I, 44, 80, 20);
            M->Memo->Add("[Total] and " + IntToStr(I));
            P->Objects.push_back(M);
        }
        TfrView* Pic = CreateReportObject(gtPicture, "");
        Pic->Name = "Picture1";
        Pic->SetBounds(300, 44, 40, 40);
        P->Objects.push_back(Pic);
        R.Dictionary->Variables->SetVariable(" Totals", AnsiString());
        R.Dictionary->Variables->SetVariable("Total", AnsiString("2+3"));
        R.InfoAuthor = "Nobody";
    }
    TBytes Saved(TfrReport& R) {
        TMemoryStream S;
        R.SaveToStream(&S);
        return Bytes(S);
    }
    // R, without a progress window, read back from what Src saves.
    void LoadSavedCopy(TfrReport& R, TfrReport& Src) {
        TMemoryStream S;
        Load(S, Saved(Src));
        R.ShowProgress = false;
        R.LoadFromStream(&S);
    }
    // Where the first object entry starts: after the header and the page
    // records of R.
    size_t FirstEntry(TfrReport& R) {
        size_t At = 1 + 2 + 2 + 2 + 1 + 1; // version, flags, "\001"
        for (Integer I = 0; I < Pages(R)->GetCount(); ++I) {
            TMemoryStream S;
            Pages(R)->GetPage(I)->SaveToStream(&S);
            At += 1 + size_t(S.GetSize());
        }
        return At;
    }
    AnsiString TempFile(const char* Name) {
        AnsiString F = AnsiString(::testing::TempDir()) + Name;
        Files.push_back(F);
        return F;
    }
    std::vector<AnsiString> Messages() const {
        std::vector<AnsiString> M;
        for (const TDialogRequest& R : Asked)
            if (R.Kind == dkMessageBox) M.push_back(R.Title + "|" + R.Text);
        return M;
    }

    std::unique_ptr<TfrReport> Report;
    TDialogResponder Previous;
    std::vector<TDialogRequest> Asked;
    // The test template saved as a file that asks for the password.
    AnsiString SaveProtected(const char* FileName, const AnsiString& Secret) {
        const AnsiString Name = TempFile(FileName);
        BuildTemplate(*Report);
        Report->InfoProtected = 1;
        Report->InfoPassword = Secret;
        Report->SaveToFile(Name);
        return Name;
    }
    bool PasswordAnswer = false, PasswordOk = true, TypeIntoForm = false;
    // What the password dialog showed.
    struct {
        AnsiString Caption;
        bool DialogCentred = false;
        AnsiString Prompt, Retype;
        bool RetypeVisible = true;
        char PasswordChar = 0;
        bool EntryFocused = false;
        AnsiString Ok;
        bool OkDefault = false;
        AnsiString Cancel;
        bool CancelCancels = false;
    } PasswordForm;
    AnsiString Password;
    std::vector<AnsiString> Files;
};

TEST_F(ReportFile, TheTemplateShapeRoundTripsByteForByte) {
    BuildTemplate(*Report);
    const TBytes First = Saved(*Report);
    ASSERT_GT(First.size(), 60u);
    EXPECT_EQ(First[0], 25);
    EXPECT_EQ(TBytes(First.begin() + 1, First.begin() + 9), (TBytes{0, 0, 0xFF, 0xFF, 1, 0, 1, 0}));

    // Every end offset points at the next kind byte; the last at the dictionary tag.
    size_t At = FirstEntry(*Report);
    int Entries = 0;
    while (At < First.size() && First[At] != frTagDictionary) {
        ASSERT_LE(First[At], gtLine) << At;
        EXPECT_EQ(First[At + 1], 0) << "page byte";
        const Integer Next = Int32At(First, At + 2);
        ASSERT_GT(size_t(Next), At);
        At = size_t(Next);
        ++Entries;
    }
    EXPECT_EQ(Entries, 5);
    ASSERT_LT(At, First.size());
    EXPECT_EQ(First[At], frTagDictionary);

    TfrReport Second;
    TMemoryStream S;
    Load(S, First);
    Second.LoadFromStream(&S);
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(Pages(Second)->GetCount(), 1);
    TfrPage* P = Pages(Second)->GetPage(0);
    EXPECT_EQ(P->pgSize, 9);
    EXPECT_EQ(P->pgOr, 1);
    EXPECT_EQ(P->Columns, 2);
    EXPECT_EQ(P->pgMargins.Left, 36);
    EXPECT_EQ(P->Objects.size(), 5u);
    EXPECT_EQ(Second.TwoPass, 0xFFFF);
    EXPECT_EQ(Second.InfoAuthor, "Nobody");
    EXPECT_EQ(Second.InfoCreated, Report->InfoCreated);
    EXPECT_EQ(Second.Dictionary->Variables->GetCount(), 2);
    EXPECT_EQ(Second.PrinterName, "Virtual printer");
    EXPECT_EQ(Second.FindObject("MEMO2")->Memo->GetText(), Report->FindObject("Memo2")->Memo->GetText());

    const TBytes Again = Saved(Second);
    ASSERT_EQ(Again.size(), First.size());
    // Only the last change date (the last 8 bytes) differs.
    EXPECT_EQ(TBytes(Again.begin(), Again.end() - 8), TBytes(First.begin(), First.end() - 8));
    // The trailer: generator 88, not protected, no password.
    EXPECT_EQ(First[First.size() - 18], 88);
    EXPECT_EQ(First[First.size() - 17], 0);
    EXPECT_EQ(First[First.size() - 19], 0);
    EXPECT_EQ(First[First.size() - 20], 0);
}

TEST_F(ReportFile, APasswordIsStoredAsUpperCaseHex) {
    BuildTemplate(*Report);
    Report->InfoPassword = "a?z";
    const TBytes B = Saved(*Report);
    // password: N = 6, "613F7A", then generator, protected and two dates
    const size_t At = B.size() - 18 - 6;
    EXPECT_EQ(B[At - 2], 6);
    EXPECT_EQ(B[At - 1], 0);
    EXPECT_EQ(AnsiString(reinterpret_cast<const char*>(&B[At]), 6), "613F7A");
}

TEST_F(ReportFile, FilesLoadAndAMissingFileChangesNothing) {
    const AnsiString Name = TempFile("keldro-report.frf");
    BuildTemplate(*Report);
    Report->SaveToFile(Name);
    TfrReport Other;
    EXPECT_FALSE(Other.LoadFromFile(Name + ".missing"));
    EXPECT_EQ(Other.FileName, "Untitled");
    EXPECT_EQ(Pages(Other)->GetCount(), 0);
    EXPECT_TRUE(Other.LoadFromFile(Name));
    EXPECT_EQ(Other.FileName, Name);
    EXPECT_EQ(Pages(Other)->GetPage(0)->Objects.size(), 5u);
}

TEST_F(ReportFile, TheFormPropertyHoldsTheStreamOnlyWhenStoredInTheForm) {
    BuildTemplate(*Report);
    TMemoryStream Without;
    Report->WriteBinaryData(&Without);
    EXPECT_EQ(Bytes(Without), (TBytes{25, 0, 0, 0}));

    Report->StoreInDFM = true;
    TMemoryStream With;
    Report->WriteBinaryData(&With);
    const TBytes W = Bytes(With);
    ASSERT_GT(W.size(), 8u);
    EXPECT_EQ(Int32At(W, 0), 25);
    EXPECT_EQ(size_t(Int32At(W, 4)), W.size() - 8);
    EXPECT_EQ(W[8], 25); // the report stream's version byte

    // Read into a report that does not store its template: no template.
    TfrReport NotStored;
    With.SetPosition(0);
    NotStored.ReadBinaryData(&With);
    NotStored.Loaded();
    EXPECT_EQ(Pages(NotStored)->GetCount(), 0);

    // Stored: the template is there after Loaded, and no password is asked.
    Report->InfoProtected = 1;
    Report->InfoPassword = "abc";
    TMemoryStream Protected;
    Report->WriteBinaryData(&Protected);
    TfrReport Stored;
    Stored.StoreInDFM = true;
    Protected.SetPosition(0);
    Stored.ReadBinaryData(&Protected);
    EXPECT_EQ(Pages(Stored)->GetCount(), 0);
    Stored.Loaded();
    EXPECT_EQ(Pages(Stored)->GetCount(), 1);
    EXPECT_EQ(Stored.DesignStream, nullptr);
    EXPECT_TRUE(Asked.empty());
}

// The dialog shown for real: the password typed and Enter open the report.
TEST_F(ReportFile, ThePasswordTypedIntoTheShownDialogOpensTheReport) {
    const AnsiString Name = SaveProtected("keldro-protected-typed.frf", "abc");
    TypeIntoForm = true;
    Password = "abc";
    TfrReport R;
    R.SetName("Report2");
    ASSERT_TRUE(R.LoadFromFile(Name));
    ASSERT_EQ(Pages(R)->GetCount(), 1);
    EXPECT_EQ(Pages(R)->GetPage(0)->Objects.size(), 5u);
    EXPECT_EQ(R.InfoAuthor, "Nobody");
}

TEST_F(ReportFile, AProtectedFileAsksForItsPassword) {
    const AnsiString Name = SaveProtected("keldro-protected.frf", "abc");
    struct TCase {
        bool Ok;
        const char* Typed;
        bool Loaded;
    } Cases[] = {{true, "abc", true}, {true, "ABC", false}, {false, "abc", false}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Typed);
        Asked.clear();
        PasswordAnswer = true;
        PasswordOk = C.Ok;
        Password = C.Typed;
        TfrReport R;
        R.SetName("Report2");
        // What the report held before: one page of one line.
        Pages(R)->Add();
        Pages(R)->GetPage(0)->Objects.push_back(CreateReportObject(gtLine, ""));
        const TfrView* Before = Pages(R)->GetPage(0)->Objects[0];
        R.FileName = "before.frf";
        ASSERT_TRUE(R.LoadFromFile(Name));
        ASSERT_EQ(Asked.size(), 1u);
        EXPECT_EQ(Asked[0].Kind, dkForm);
        EXPECT_EQ(Asked[0].Title, "Password");
        EXPECT_EQ(PasswordForm.Caption, "Password");
        EXPECT_TRUE(PasswordForm.DialogCentred);
        EXPECT_EQ(PasswordForm.Prompt, "Enter password for opening report");
        EXPECT_EQ(PasswordForm.Retype, "Retype password for validate");
        EXPECT_FALSE(PasswordForm.RetypeVisible);
        EXPECT_EQ(PasswordForm.PasswordChar, '*');
        EXPECT_TRUE(PasswordForm.EntryFocused);
        EXPECT_EQ(PasswordForm.Ok, "OK");
        EXPECT_TRUE(PasswordForm.OkDefault);
        EXPECT_EQ(PasswordForm.Cancel, "Cancel");
        EXPECT_TRUE(PasswordForm.CancelCancels);
        ASSERT_EQ(Pages(R)->GetCount(), 1);
        if (C.Loaded) {
            EXPECT_EQ(Pages(R)->GetPage(0)->Objects.size(), 5u);
            EXPECT_EQ(R.InfoAuthor, "Nobody");
        } else {
            // A password not given leaves the report as it was.
            EXPECT_EQ(R.LastLoad, TfrReport::lrRefused);
            ASSERT_EQ(Pages(R)->GetPage(0)->Objects.size(), 1u);
            EXPECT_EQ(Pages(R)->GetPage(0)->Objects[0], Before);
            EXPECT_EQ(R.FileName, "before.frf");
            EXPECT_EQ(R.InfoAuthor, "");
        }
    }
}

// Streams the reader refuses, or reads in part.
TEST_F(ReportFile, RefusedAndDamagedStreams) {
    BuildTemplate(*Report);
    const TBytes Good = Saved(*Report);
    const size_t Entry = FirstEntry(*Report);
    auto Patched = [&](size_t At, std::initializer_list<Byte> New) {
        TBytes B = Good;
        size_t I = At;
        for (Byte V : New)
            B[I++] = V;
        return B;
    };
    const Integer SecondEntry = Int32At(Good, Entry + 2);
    using L = TfrReport::TLoadResult;
    struct TCase {
        const char* Name;
        TBytes Data;
        size_t PagesAfter;
        size_t ObjectsAfter; // on the first page
        const char* Message;
        L Result;
    } Cases[] = {
        {"a version above 25 leaves the pages", Patched(0, {26}), 1, 7, "Unsupported FRF format",
         TfrReport::lrUnchanged},
        {"an end offset before its entry", Patched(Entry + 2, {1, 0, 0, 0}), 1, 0, "Unsupported FRF format",
         TfrReport::lrRefused},
        {"an end offset beyond the stream", Patched(Entry + 2, {0xFF, 0xFF, 0, 0}), 1, 0,
         "Unsupported FRF format", TfrReport::lrRefused},
        {"an undefined tag", Patched(Entry, {77}), 1, 0, "Unsupported FRF format", TfrReport::lrRefused},
        {"a page byte of no page skips the entry", Patched(Entry + 1, {3}), 1, 4, nullptr, TfrReport::lrWhole},
        {"a name longer than the bytes left loses that object", Patched(Entry + 6, {0xFF, 0xFF}), 1, 4,
         "The report is damaged: these objects could not be read and were left out:\ran object on page 1\r",
         TfrReport::lrPartly},
        {"a stream cut short", TBytes(Good.begin(), Good.begin() + SecondEntry + 30), 1, 0,
         "Unsupported FRF format", TfrReport::lrRefused},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Asked.clear();
        TfrReport R;
        // Two objects before: a refused version keeps them.
        BuildTemplate(R);
        Pages(R)->GetPage(0)->Objects.push_back(CreateReportObject(gtMemo, ""));
        Pages(R)->GetPage(0)->Objects.push_back(CreateReportObject(gtLine, ""));
        TMemoryStream S;
        Load(S, C.Data);
        R.Dictionary->Variables->SetVariable("Kept", AnsiString("1"));
        R.LoadFromStream(&S);
        ASSERT_EQ(size_t(Pages(R)->GetCount()), C.PagesAfter);
        EXPECT_EQ(Pages(R)->GetPage(0)->Objects.size(), C.ObjectsAfter);
        EXPECT_EQ(R.LastLoad, C.Result);
        // A report left as it was keeps its dictionary too: a plain save
        // then writes what it had.
        EXPECT_EQ(R.Dictionary->Variables->IndexOf("Kept") >= 0, C.Result == TfrReport::lrUnchanged);
        if (C.Message) {
            ASSERT_EQ(Messages().size(), 1u);
            EXPECT_EQ(Messages()[0], AnsiString("Error|") + C.Message);
        } else {
            EXPECT_TRUE(Messages().empty());
        }
    }
}

// A page's column count beyond what a page may have (16,383: a pixel each
// on the widest page a report holds), or a gap beyond the bounds of
// positions, is held to them when the page is read; the rest of the report
// reads as it is. A count of 0 or less means one column, as ever.
TEST_F(ReportFile, AColumnCountOrGapNoPageCanHoldIsHeldToWhatAPageMayHave) {
    BuildTemplate(*Report);
    const TBytes Good = Saved(*Report);
    // The page record after the header (9 bytes) and its tag: Columns and
    // ColumnGap 41 and 45 bytes into it.
    const size_t Columns = 9 + 1 + 41, Gap = Columns + 4;
    ASSERT_EQ(Int32At(Good, Columns), 2);
    const struct {
        const char* Name;
        size_t At;
        Integer Stored, Read;
    } Cases[] = {
        {"16,777,215 columns", Columns, 0x00FFFFFF, 16383}, {"2^31 - 1 columns", Columns, 0x7FFFFFFF, 16383},
        {"16,384 columns", Columns, 16384, 16383},          {"16,383 columns", Columns, 16383, 16383},
        {"-1 columns", Columns, -1, -1},                     {"a gap of 16,384", Gap, 16384, 16383},
        {"a gap of -2^31", Gap, std::numeric_limits<Integer>::min(), -16383},
        {"a gap of -16,383", Gap, -16383, -16383},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Asked.clear();
        TBytes B = Good;
        for (int I = 0; I < 4; ++I)
            B[C.At + size_t(I)] = Byte(std::uint32_t(C.Stored) >> (8 * I));
        TfrReport R;
        TMemoryStream S;
        Load(S, B);
        R.LoadFromStream(&S);
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(R.LastLoad, TfrReport::lrWhole);
        ASSERT_EQ(Pages(R)->GetCount(), 1);
        EXPECT_EQ(Pages(R)->GetPage(0)->Objects.size(), 5u);
        EXPECT_EQ(C.At == Columns ? Pages(R)->GetPage(0)->Columns : Pages(R)->GetPage(0)->ColumnGap, C.Read);
    }
}

// The report the designer's file fuzzer found (its seed without the first
// byte, which picks the road): a page of 16,777,215 columns, which the
// designer drew column by column on every paint. It reads as the same file
// with the two columns it was made with does, with the columns a page may
// have.
TEST_F(ReportFile, TheFuzzersReportOfSixteenMillionColumnsReadsWithTheColumnsAPageMayHave) {
    std::vector<std::vector<AnsiString>> Objects;
    for (const char* Name : {"report-columns-16777215.bin", "report.bin"}) {
        SCOPED_TRACE(Name);
        Asked.clear();
        TMemoryStream S;
        TFileStream F(AnsiString(KELDRO_SOURCE_DIR) + "/tests/fixtures/seeds/report_designer_open_fuzz/" + Name,
                      fmOpenRead);
        F.SetPosition(1);
        S.CopyFrom(&F, F.GetSize() - 1);
        S.SetPosition(0);
        TfrReport R;
        R.LoadFromStream(&S);
        EXPECT_EQ(R.LastLoad, TfrReport::lrWhole);
        EXPECT_TRUE(Messages().empty());
        ASSERT_GE(Pages(R)->GetCount(), 1);
        EXPECT_EQ(Pages(R)->GetPage(0)->Columns, Name[7] == 'c' ? frMaxPageColumns : 2);
        Objects.emplace_back();
        for (Integer P = 0; P < Pages(R)->GetCount(); ++P)
            for (TfrView* V : Pages(R)->GetPage(P)->Objects)
                Objects.back().push_back(V->Name);
    }
    EXPECT_EQ(Objects[0], Objects[1]);
    EXPECT_FALSE(Objects[0].empty());
}

// An object record that runs past the bytes left while its end offset is
// sound: from version 24 only that object is lost. The others, the
// dictionary and the trailer load, and the message names the lost object.
TEST_F(ReportFile, ADamagedObjectRecordLosesOnlyThatObject) {
    BuildTemplate(*Report);
    TBytes B = Saved(*Report);
    const AnsiString Text = "[Total] and 2";
    const auto At = std::search(B.begin(), B.end(), Text.begin(), Text.end());
    ASSERT_NE(At, B.end());
    // The line's length, just before its text: far past the end.
    *(At - 2) = 0xFF;
    *(At - 1) = 0xFF;
    TfrReport R;
    TMemoryStream S;
    Load(S, B);
    R.LoadFromStream(&S);
    ASSERT_EQ(Pages(R)->GetCount(), 1);
    std::vector<AnsiString> Names;
    for (TfrView* V : Pages(R)->GetPage(0)->Objects)
        Names.push_back(V->Name);
    EXPECT_EQ(Names, (std::vector<AnsiString>{"data", "Memo1", "Memo3", "Picture1"}));
    EXPECT_EQ(VarToStr(R.Dictionary->Variables->GetVariable("Total")), "2+3");
    EXPECT_EQ(R.InfoAuthor, "Nobody");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "Error|The report is damaged: these objects could not be read and were left out:\rMemo2\r");
}

// Geometry no page can hold is a damaged record: a band 0x7FFFFFFF high
// (the report_file_fuzz seed band-height-overflow.frf) overflowed the band
// engine's Top + Height when the report was prepared. The object is left out
// and named, and what is left prepares.
TEST_F(ReportFile, GeometryNoPageCanHoldIsRefusedAsItIsRead) {
    const struct {
        const char* Property;
        Integer Value;
        bool Lost;
    } Cases[] = {
        {"Height", 0x7FFFFFFF, true},     {"Top", -0x7FFFFFFF - 1, true}, {"Width", 1 << 14, true},
        {"Left", -(1 << 14), true},       {"GapX", 1 << 30, true},        {"GapY", -(1 << 30), true},
        {"Height", (1 << 14) - 1, false}, {"Top", -(1 << 14) + 1, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(AnsiString(C.Property) + "=" + IntToStr(C.Value));
        Asked.clear();
        TfrReport Src;
        BuildTemplate(Src);
        // Set as a damaged file would carry it: a script may not set it so.
        TfrView* V = Pages(Src)->GetPage(0)->Objects[0];
        const std::pair<const char*, Integer*> Fields[] = {{"Left", &V->Left},   {"Top", &V->Top},
                                                           {"Width", &V->Width}, {"Height", &V->Height},
                                                           {"GapX", &V->GapX},   {"GapY", &V->GapY}};
        for (const auto& [Name, Field] : Fields)
            if (AnsiString(Name) == C.Property) *Field = C.Value;
        TfrReport R;
        LoadSavedCopy(R, Src);
        ASSERT_EQ(Pages(R)->GetCount(), 1);
        const auto& Objects = Pages(R)->GetPage(0)->Objects;
        const bool BandKept = !Objects.empty() && Objects[0]->Name == "data";
        EXPECT_EQ(BandKept, !C.Lost);
        const std::vector<AnsiString> Told{"Error|The report is damaged: these objects could not be read and "
                                           "were left out:\rdata\r"};
        EXPECT_EQ(Messages(), C.Lost ? Told : std::vector<AnsiString>{});
        R.PrepareReport();
    }
    // The fuzz seed: its first byte picks the report stream form.
    Asked.clear();
    TMemoryStream S;
    LoadFuzzSeed(S, "band-height-overflow.frf");
    TfrReport R;
    R.ShowProgress = false;
    R.LoadFromStream(&S);
    ASSERT_EQ(Pages(R)->GetCount(), 1);
    for (TfrView* V : Pages(R)->GetPage(0)->Objects)
        EXPECT_NE(V->Name, "data");
    EXPECT_EQ(Messages().size(), 1u);
    R.PrepareReport();
}

// A memo's frame width or its line or character spacing far beyond any page
// (found by fuzzing: drawn, they overflowed the gaps and the line positions)
// is refused as its geometry is.
TEST_F(ReportFile, FrameWidthAndSpacingNoPageCanHoldAreRefusedAsTheyAreRead) {
    const struct {
        const char* Property;
        Double Value;
        bool Lost;
    } Cases[] = {
        {"FrameWidth", 2e6, true},
        {"FrameWidth", -20000, true},
        {"LineSpacing", 1 << 30, true},
        {"CharSpacing", -(1 << 20), true},
        {"LineSpacing", 1 << 14, true},
        {"FrameWidth", 16383, false},
        {"LineSpacing", (1 << 14) - 1, false},
        {"CharSpacing", -(1 << 14) + 1, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(AnsiString(C.Property) + "=" + FloatToStr(C.Value));
        Asked.clear();
        TfrReport Src;
        BuildTemplate(Src);
        auto* M = static_cast<TfrMemoView*>(Pages(Src)->GetPage(0)->Objects[1]);
        ASSERT_EQ(M->Name, "Memo1");
        if (AnsiString(C.Property) == "FrameWidth")
            M->FrameWidth = Single(C.Value);
        else
            (AnsiString(C.Property) == "LineSpacing" ? M->LineSpacing : M->CharSpacing) = Integer(C.Value);
        TfrReport R;
        LoadSavedCopy(R, Src);
        ASSERT_EQ(Pages(R)->GetCount(), 1);
        bool Kept = false;
        for (TfrView* V : Pages(R)->GetPage(0)->Objects)
            Kept = Kept || V->Name == "Memo1";
        EXPECT_EQ(Kept, !C.Lost);
        const std::vector<AnsiString> Told{"Error|The report is damaged: these objects could not be read and "
                                           "were left out:\rMemo1\r"};
        EXPECT_EQ(Messages(), C.Lost ? Told : std::vector<AnsiString>{});
    }
    // The report_file_fuzz seed: a template whose Memo1 carries spacing near
    // 2^31 (its first byte picks the template form).
    Asked.clear();
    TMemoryStream S;
    LoadFuzzSeed(S, "memo-huge-spacing.frt");
    TfrReport R;
    R.ShowProgress = false;
    R.LoadTemplateFromStream(&S, nullptr, nullptr, true);
    ASSERT_EQ(Pages(R)->GetCount(), 1);
    std::vector<AnsiString> Names;
    for (TfrView* V : Pages(R)->GetPage(0)->Objects)
        Names.push_back(V->Name);
    EXPECT_EQ(Names, (std::vector<AnsiString>{"data", "Memo2", "Memo3", "Picture1"}));
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(R.PrepareReportPages()) << R.ErrorText;
}

// An add-in whose class is not registered: the entry is stepped over by its
// end offset, the rest loads and the message names the class.
TEST_F(ReportFile, AnUnregisteredAddInIsSkippedAndNamed) {
    BuildTemplate(*Report);
    const TBytes Good = Saved(*Report);
    // Two old class names stand for one class.
    struct TCase {
        const char* Stored;
        const char* Named;
    } Cases[] = {{"TfrNowhereView", "TfrNowhereView"},
                 {"TfrBDELookupControl", "TfrDBLookupControl"},
                 {"TFRIBXLOOKUPCONTROL", "TfrDBLookupControl"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Stored);
        Asked.clear();
        // An add-in entry after the last object: its record is 5 bytes. (Picture
        // records hold absolute positions, so nothing before it moves.)
        size_t Entry = FirstEntry(*Report);
        while (Good[Entry] != frTagDictionary)
            Entry = size_t(Int32At(Good, Entry + 2));
        TBytes AddIn{gtAddIn};
        const AnsiString Class = C.Stored;
        AddIn.push_back(Byte(Class.size()));
        AddIn.push_back(0);
        AddIn.insert(AddIn.end(), Class.begin(), Class.end());
        AddIn.push_back(0);
        AddIn.push_back(0); // page
        const Integer End = Integer(Entry + AddIn.size() + 4 + 5);
        for (int I = 0; I < 4; ++I)
            AddIn.push_back(Byte(End >> (8 * I)));
        AddIn.insert(AddIn.end(), {1, 2, 3, 4, 5});
        TBytes B(Good.begin(), Good.begin() + Entry);
        B.insert(B.end(), AddIn.begin(), AddIn.end());
        B.insert(B.end(), Good.begin() + Entry, Good.end());
        TfrReport R;
        TMemoryStream S;
        Load(S, B);
        R.LoadFromStream(&S);
        ASSERT_EQ(Pages(R)->GetCount(), 1);
        EXPECT_EQ(Pages(R)->GetPage(0)->Objects.size(), 5u);
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], AnsiString("Error|Report contains the following non-plugged components:\r") +
                                     C.Named + "\rYou must include these components into your project.");
    }
}

TEST_F(ReportFile, TemplatesKeepTheirDescriptionPictureAndPages) {
    const AnsiString Name = TempFile("keldro-template.frt");
    BuildTemplate(*Report);
    TStringList Desc;
    Desc.Add("Two columns");
    Desc.Add("landscape");
    TBitmap Pic;
    Pic.SetSize(4, 3);
    Report->SaveTemplate(Name, &Desc, &Pic);

    TfrReport R;
    TStringList ReadDesc;
    TBitmap ReadPic;
    R.LoadTemplate(Name, &ReadDesc, &ReadPic, false);
    EXPECT_EQ(ReadDesc.GetText(), Desc.GetText());
    EXPECT_EQ(ReadPic.GetWidth(), 4);
    EXPECT_EQ(Pages(R)->GetCount(), 0);
    R.LoadTemplate(Name, nullptr, nullptr, true);
    ASSERT_EQ(Pages(R)->GetCount(), 1);
    EXPECT_EQ(Pages(R)->GetPage(0)->Objects.size(), 5u);
    EXPECT_EQ(R.TwoPass, 0xFFFF);

    // A description line too long to write: the file keeps its template.
    TStringList Long;
    Long.Add(AnsiString(70000, 'x'));
    EXPECT_THROW(Report->SaveTemplate(Name, &Long, nullptr), EWriteError);
    R.LoadTemplate(Name, &ReadDesc, &ReadPic, false);
    EXPECT_EQ(ReadDesc.GetText(), Desc.GetText());
}

TEST_F(ReportFile, OldStreamsWithoutAVersionByteReadAsVersion21) {
    // Flags 0 and 0xFFFF, an empty printer name in the old encoding, a
    // version-21 page record, the trailer tag.
    TBytes B{0, 0, 0xFF, 0xFF, 0, frTagPage};
    TfrPage* P = Pages(*Report)->GetPage(Pages(*Report)->Add());
    frVersion = 21;
    TMemoryStream Page;
    P->SaveToStream(&Page);
    frVersion = 25;
    // Written as 25; the old record lacks the bin, the type and what follows
    // the column gap, and has six unused bytes after the orientation.
    const TBytes Record = Bytes(Page);
    const size_t OrientationEnd = 4 + 4 + 4 + 4 + 16 + 1;
    TBytes Old(Record.begin() + 4, Record.begin() + OrientationEnd); // without the -1 marker
    Old.insert(Old.end(), 6, 0);
    Old.insert(Old.end(), Record.begin() + OrientationEnd + 4,
               Record.begin() + OrientationEnd + 4 + 2 + 2 + 4 + 4);
    B.insert(B.end(), Old.begin(), Old.end());
    B.push_back(frTagTrailer);
    TfrReport R;
    TMemoryStream S;
    Load(S, B);
    R.LoadFromStream(&S);
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(Pages(R)->GetCount(), 1);
    EXPECT_EQ(R.TwoPass, 0xFFFF);
    EXPECT_EQ(Pages(R)->GetPage(0)->Name, "Page1");
    EXPECT_EQ(R.InfoGenerator, 88);
}

// A page of the default bin keeps the default bin through a file, whatever
// bin the printer last applied.
TEST_F(ReportFile, ADefaultBinStaysTheDefault) {
    Pages(*Report)->Add();
    TfrPage* P = Pages(*Report)->GetPage(0);
    EXPECT_EQ(P->pgBin, 0xFFFF);
    const TBytes First = Saved(*Report);
    const size_t BinAt = 1 + 2 + 2 + 4 + 1 + 4 + 4 + 4 + 4 + 16 + 1;
    EXPECT_EQ(Int32At(First, BinAt), 0xFFFF);
    TfrReport Again;
    TMemoryStream S;
    Load(S, First);
    Again.LoadFromStream(&S);
    EXPECT_EQ(Pages(Again)->GetPage(0)->pgBin, 0xFFFF);
    const TBytes Second = Saved(Again);
    EXPECT_EQ(TBytes(Second.begin(), Second.end() - 8), TBytes(First.begin(), First.end() - 8));
}

// Through the form streaming: StoreInDFM comes before "ReportForm", so a
// report stored in its form gets its template back once it is loaded.
TEST_F(ReportFile, TheFormStreamingCarriesTheTemplate) {
    BuildTemplate(*Report);
    for (bool Stored : {true, false}) {
        SCOPED_TRACE(Stored);
        Report->StoreInDFM = Stored;
        TMemoryStream S;
        WriteComponentToStream(&S, Report.get());
        S.SetPosition(0);
        TfrReport Read;
        ReadComponentFromStream(&S, &Read);
        EXPECT_EQ(Read.StoreInDFM, Stored);
        EXPECT_EQ(Read.GetName(), "Report1");
        EXPECT_EQ(Read.DesignStream, nullptr);
        ASSERT_EQ(Pages(Read)->GetCount(), Stored ? 1 : 0);
        if (Stored) {
            EXPECT_EQ(Pages(Read)->GetPage(0)->Objects.size(), 5u);
        }
    }
}

// An extension block ends the pages (no handler reads it): the trailer
// follows its tag. An empty stream reads nothing and keeps the pages.
TEST_F(ReportFile, AnExtensionBlockAndAnEmptyStream) {
    BuildTemplate(*Report);
    const TBytes Good = Saved(*Report);
    size_t Trailer = FirstEntry(*Report);
    while (Good[Trailer] != frTagDictionary)
        Trailer = size_t(Int32At(Good, Trailer + 2));
    // The dictionary holds 2 variables: find the trailer tag after it.
    TfrReport Probe;
    TMemoryStream S;
    Load(S, Good);
    S.SetPosition(Int64(Trailer + 1));
    Probe.Dictionary->LoadFromStream(&S);
    Trailer = size_t(S.GetPosition());
    ASSERT_EQ(Good[Trailer], frTagTrailer);
    TBytes B = Good;
    B.insert(B.begin() + Int64(Trailer), frTagExtension);
    TfrReport R;
    Load(S, B);
    R.LoadFromStream(&S);
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(Pages(R)->GetCount(), 1);
    EXPECT_EQ(Pages(R)->GetPage(0)->Objects.size(), 5u);
    EXPECT_EQ(R.Dictionary->Variables->GetCount(), 2);
    EXPECT_EQ(R.InfoAuthor, "Nobody");

    TMemoryStream Empty;
    R.LoadFromStream(&Empty);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Pages(R)->GetPage(0)->Objects.size(), 5u);
    EXPECT_EQ(R.Dictionary->Variables->GetCount(), 0) << "the dictionary is cleared first";
}

// The report's own properties go with the form; a data set freed beside
// the report is no longer its data set.
TEST_F(ReportFile, TheReportsPropertiesAndItsDataSet) {
    Report->ReportType = rtMultiple;
    Report->InitialZoom = pzOnePage;
    Report->Title = "Backups";
    Report->PreviewButtons = {pbZoom, pbPrint, pbPageSetup};
    TMemoryStream S;
    WriteComponentToStream(&S, Report.get());
    S.SetPosition(0);
    TfrReport Read;
    ReadComponentFromStream(&S, &Read);
    EXPECT_EQ(Read.ReportType, rtMultiple);
    EXPECT_EQ(Read.InitialZoom, pzOnePage);
    EXPECT_EQ(Read.Title, "Backups");
    EXPECT_EQ(Read.PreviewButtons.ToInt(), (TfrPreviewButtons{pbZoom, pbPrint, pbPageSetup}.ToInt()));
    EXPECT_EQ(TfrReport().PreviewButtons.ToInt(), 0x7Fu) << "all but page setup";

    // Zoom, buttons and the printer rebuild are written even at their
    // defaults; the other defaults are not.
    TfrReport Default;
    Default.SetName("Report3");
    TMemoryStream D;
    WriteComponentToStream(&D, &Default);
    const std::string Written(static_cast<const char*>(D.GetMemory()), size_t(D.GetSize()));
    for (const char* Name : {"InitialZoom", "PreviewButtons", "RebuildPrinter"})
        EXPECT_NE(Written.find(Name), std::string::npos) << Name;
    for (const char* Name : {"ReportType", "ShowProgress", "DefaultCopies"})
        EXPECT_EQ(Written.find(Name), std::string::npos) << Name;

    TComponent Form;
    auto* Data = new TfrDataset(&Form);
    auto* Owned = new TfrReport(&Form);
    Owned->Dataset = Data;
    delete Data;
    EXPECT_EQ(Owned->Dataset, nullptr);
}

// A printer whose driver refuses A4 on the virtual printer's side.
class TRefusingPrinter : public TfrPrinter {
public:
    void ApplyPaperSettings() override {
        if (PaperSize == 9) throw Exception("The driver refuses the paper");
        TfrPrinter::ApplyPaperSettings();
    }
};

TEST_F(ReportFile, ChangingPrinters) {
    TRefusingPrinter Refusing;
    Refusing.PaperSize = 1;
    Refusing.SetPrinter(nullptr);
    struct TSwap {
        TfrPrinter* Saved;
        ~TSwap() { ReportPrinter = Saved; }
    } Swap{std::exchange(ReportPrinter, &Refusing)};
    Refusing.Printers->Add("Office");
    const Integer Virtual = Refusing.VirtualPrinterIndex(), Office = Refusing.Printers->IndexOf("Office");
    Pages(*Report)->Add();

    // Selecting by name: the name is kept in every case, the printer only
    // when it is in the list and the report does not print to the default.
    Report->SelectPrinterByName("Nowhere");
    EXPECT_EQ(Report->PrinterName, "Nowhere");
    EXPECT_EQ(Refusing.GetPrinterIndex(), Virtual);
    Report->UseDefaultPrinter = 1;
    Report->SelectPrinterByName("Office");
    EXPECT_EQ(Refusing.GetPrinterIndex(), Virtual);
    Report->UseDefaultPrinter = 0;

    // The pages apply their paper to the printer chosen: a landscape
    // letter page leaves the printer on letter, landscape.
    TfrPage* Page = Pages(*Report)->GetPage(0);
    Page->ChangePaper(1, 0, 0, 1, -1);
    Refusing.PaperSize = 5;
    Refusing.Orientation = 0;
    EXPECT_TRUE(Report->ChangePrinter(Virtual, Virtual));
    EXPECT_EQ(Report->PrinterName, "Virtual printer");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Refusing.PaperSize, 1);
    EXPECT_EQ(Refusing.Orientation, 1);
    EXPECT_EQ(Page->pgSize, 1);

    // The virtual printer refuses the paper it would apply: the old printer
    // is selected again, with a message.
    Refusing.SetPrinterIndex(Office);
    Refusing.PaperSize = 9;
    EXPECT_FALSE(Report->ChangePrinter(Office, Virtual));
    EXPECT_EQ(Report->PrinterName, "Office");
    EXPECT_EQ(Messages(), std::vector<AnsiString>{"Error|Printer selected is not valid"});
}

// An old framed memo is read as a memo, its 8 further bytes stepped over.
TEST_F(ReportFile, AnOldFramedMemoReadsAsAMemo) {
    TfrPage* P = Pages(*Report)->GetPage(Pages(*Report)->Add());
    TfrView* M = CreateReportObject(gtMemo, "");
    M->Name = "Framed";
    M->Memo->Add("text");
    P->Objects.push_back(M);
    Report->Dictionary->Variables->SetVariable("Total", AnsiString("2+3"));
    const TBytes Good = Saved(*Report);
    const size_t Entry = FirstEntry(*Report);
    const size_t OldEnd = size_t(Int32At(Good, Entry + 2));
    const TBytes Record(Good.begin() + Entry + 6, Good.begin() + OldEnd);
    const AnsiString Class = "TfrFramedMemoView";
    TBytes B(Good.begin(), Good.begin() + Entry);
    B.push_back(gtAddIn);
    B.push_back(Byte(Class.size()));
    B.push_back(0);
    B.insert(B.end(), Class.begin(), Class.end());
    B.push_back(0);
    B.push_back(0); // page
    const Integer End = Integer(B.size() + 4 + Record.size() + 8);
    for (int I = 0; I < 4; ++I)
        B.push_back(Byte(End >> (8 * I)));
    B.insert(B.end(), Record.begin(), Record.end());
    B.insert(B.end(), 8, 0xEE);
    B.insert(B.end(), Good.begin() + OldEnd, Good.end());
    TfrReport R;
    TMemoryStream S;
    Load(S, B);
    R.LoadFromStream(&S);
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(Pages(R)->GetCount(), 1);
    ASSERT_EQ(Pages(R)->GetPage(0)->Objects.size(), 1u);
    TfrView* Read = Pages(R)->GetPage(0)->Objects[0];
    EXPECT_EQ(Read->Kind, gtMemo);
    EXPECT_EQ(Read->Name, "Framed");
    EXPECT_EQ(Read->Memo->GetText(), M->Memo->GetText());
    EXPECT_EQ(R.Dictionary->Variables->GetCount(), 1);
}

// An object's page is one byte: objects past the 256th page are refused
// before anything is written, and a file saved over keeps its content.
TEST_F(ReportFile, ObjectsPastThe256thPageAreNotWritten) {
    const AnsiString Name = TempFile("keldro-many-pages.frf");
    BuildTemplate(*Report);
    Report->SaveToFile(Name);
    TfrReport Before;
    ASSERT_TRUE(Before.LoadFromFile(Name));
    ASSERT_EQ(Pages(Before)->GetCount(), 1);
    while (Pages(*Report)->GetCount() < 257)
        Pages(*Report)->Add();
    TfrView* Last = CreateReportObject(gtMemo, "");
    Last->Name = "OnPage256";
    Pages(*Report)->GetPage(255)->Objects.push_back(Last);

    // Up to the 256th page, and pages without objects after it, are written.
    TfrReport Read;
    TMemoryStream S;
    Load(S, Saved(*Report));
    Read.LoadFromStream(&S);
    ASSERT_EQ(Pages(Read)->GetCount(), 257);
    ASSERT_EQ(Pages(Read)->GetPage(255)->Objects.size(), 1u);
    EXPECT_EQ(Pages(Read)->GetPage(255)->Objects[0]->Name, "OnPage256");
    EXPECT_EQ(Pages(Read)->GetPage(0)->Objects.size(), 5u);

    TfrView* Beyond = CreateReportObject(gtMemo, "");
    Beyond->Name = "OnPage257";
    Pages(*Report)->GetPage(256)->Objects.push_back(Beyond);
    TMemoryStream Refused;
    EXPECT_THROW(Report->SaveToStream(&Refused), EWriteError);
    EXPECT_EQ(Refused.GetSize(), 0);
    EXPECT_THROW(Report->SaveToFile(Name), EWriteError);
    TfrReport After;
    ASSERT_TRUE(After.LoadFromFile(Name));
    EXPECT_EQ(Pages(After)->GetCount(), 1) << "the file keeps the report saved before";
    EXPECT_EQ(Pages(After)->GetPage(0)->Objects.size(), 5u);
}

// Streams of versions 23 and 24: version 23 pages carry no bin and no
// page type, name or form fields, its entries no end offsets; version 24
// reads like 25.
TEST_F(ReportFile, Versions23And24) {
    // Version 23, written field by field: one A4 landscape page, two
    // columns, one line object.
    TMemoryStream Old;
    WriteStreamByte(&Old, 23);
    WriteStreamWord(&Old, 0);
    WriteStreamWord(&Old, 0xFFFF);
    WriteStreamString(&Old, "\001");
    WriteStreamByte(&Old, frTagPage);
    for (Integer V : {9, 2970, 2100, 36, 36, 36, 36})
        WriteStreamInteger(&Old, V);
    WriteStreamByte(&Old, 1);      // landscape; no bin follows
    WriteStreamWord(&Old, 0);      // print to previous page
    WriteStreamWord(&Old, 0xFFFF); // use margins
    WriteStreamInteger(&Old, 2);   // columns
    WriteStreamInteger(&Old, 0);   // gap; no page type, name or form
    WriteStreamByte(&Old, gtLine);
    WriteStreamByte(&Old, 0); // page; no end offset
    WriteStreamString(&Old, "Rule");
    for (Integer V : {10, 20, 300, 0})
        WriteStreamInteger(&Old, V);
    WriteStreamWord(&Old, 0);             // flags
    WriteStreamWord(&Old, 0);             // frame type
    WriteStreamInteger(&Old, 1000);       // frame width 1
    WriteStreamInteger(&Old, 0);          // frame colour
    WriteStreamWord(&Old, 0);             // frame style
    WriteStreamInteger(&Old, 0x1FFFFFFF); // fill colour
    WriteStreamInteger(&Old, 0);          // display format
    WriteStreamString(&Old, "");
    TStringList None;
    WriteStreamStrings(&Old, &None); // memo
    WriteStreamStrings(&Old, &None); // script
    WriteStreamWord(&Old, 1);        // visible
    WriteStreamByte(&Old, frTagTrailer);
    TfrReport R;
    Old.SetPosition(0);
    R.LoadFromStream(&Old);
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(Pages(R)->GetCount(), 1);
    TfrPage* P = Pages(R)->GetPage(0);
    EXPECT_EQ(P->pgSize, 9);
    EXPECT_EQ(P->pgOr, 1);
    EXPECT_EQ(P->pgBin, 0xFFFF);
    EXPECT_EQ(P->Columns, 2);
    EXPECT_EQ(P->Name, "Page1");
    EXPECT_EQ(P->Script->GetCount(), 0);
    ASSERT_EQ(P->Objects.size(), 1u);
    EXPECT_EQ(P->Objects[0]->Kind, gtLine);
    EXPECT_EQ(P->Objects[0]->Name, "Rule");
    EXPECT_EQ(P->Objects[0]->Width, 300);
    EXPECT_EQ(R.TwoPass, 0xFFFF);

    // Version 24: the version-25 stream under another version byte.
    BuildTemplate(*Report);
    TBytes V24 = Saved(*Report);
    V24[0] = 24;
    TfrReport R24;
    TMemoryStream S;
    Load(S, V24);
    R24.LoadFromStream(&S);
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(Pages(R24)->GetCount(), 1);
    EXPECT_EQ(Pages(R24)->GetPage(0)->Objects.size(), 5u);
    EXPECT_EQ(Pages(R24)->GetPage(0)->pgBin, 0xFFFF);
    EXPECT_EQ(R24.InfoAuthor, "Nobody");
    TBytes Again = Saved(R24);
    Again[0] = 24;
    EXPECT_EQ(TBytes(Again.begin(), Again.end() - 8), TBytes(V24.begin(), V24.end() - 8));
}

} // namespace

namespace {
std::string FileBytes(const AnsiString& Name) {
    std::ifstream In(Name.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}
void WriteBytes(const AnsiString& Name, const std::string& Bytes) {
    std::ofstream Out(Name.c_str(), std::ios::binary | std::ios::trunc);
    Out << Bytes;
}
} // namespace

// A report file cut short (a save that stopped on a full disk, a copy
// broken off) is refused naming the file and saying it is cut short, not
// with the bare "Unsupported FRF format"; a template cut short likewise.
TEST_F(ReportFile, AFileCutShortIsNamedAndSaidToBeCut) {
    BuildTemplate(*Report);
    const AnsiString Name = TempFile("keldro-cut.frf");
    Report->SaveToFile(Name);
    const std::string Whole = FileBytes(Name);
    const size_t Entry = FirstEntry(*Report);
    // Cut inside the second object entry, and inside the dictionary.
    for (size_t Cut : {Entry + 40, Whole.size() - 60}) {
        SCOPED_TRACE(Cut);
        WriteBytes(Name, Whole.substr(0, Cut));
        Asked.clear();
        TfrReport R;
        R.ShowProgress = false;
        EXPECT_TRUE(R.LoadFromFile(Name));
        EXPECT_EQ(R.LastLoad, TfrReport::lrRefused);
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], "Error|Unsupported FRF format:\r\"" + AnsiString(PathToOS(Name)) +
                                     "\" ends after " + IntToStr(Integer(Cut)) +
                                     " bytes, before the report does: the file is cut short.");
    }

    const AnsiString Template = TempFile("keldro-cut.frt");
    TStringList Desc;
    Desc.Add("cut");
    Report->SaveTemplate(Template, &Desc, nullptr);
    const std::string WholeTemplate = FileBytes(Template);
    WriteBytes(Template, WholeTemplate.substr(0, WholeTemplate.size() - 60));
    Asked.clear();
    TfrReport T;
    T.LoadTemplate(Template, nullptr, nullptr, true);
    EXPECT_EQ(T.LastLoad, TfrReport::lrRefused);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("\"" + AnsiString(PathToOS(Template)) + "\" ends after"), AnsiString::npos)
        << Messages()[0];
}

// A template or report file that does not read whole leaves the report that
// was open as it was: the very pages and objects, its dictionary and name.
// A template cut in its head is named with the reason.
TEST_F(ReportFile, AFileThatDoesNotReadWholeLeavesTheReportAsItWas) {
    BuildTemplate(*Report);
    const AnsiString Template = TempFile("keldro-kept.frt"), Form = TempFile("keldro-kept.frf");
    TStringList Desc;
    Desc.Add("kept");
    Report->SaveTemplate(Template, &Desc, nullptr);
    Report->SaveToFile(Form);
    const std::string WholeTemplate = FileBytes(Template), WholeForm = FileBytes(Form);
    const AnsiString ShownTemplate = "\"" + AnsiString(PathToOS(Template)) + "\"";
    struct TCase {
        const char* Name;
        AnsiString File;
        std::string Bytes;
        const char* Raised; // else a message box names the file
    } Cases[] = {
        {"a template cut in its pages", Template, WholeTemplate.substr(0, WholeTemplate.size() - 60), nullptr},
        {"a template cut in its head", Template, WholeTemplate.substr(0, 3), "the file ends early"},
        {"a report cut short", Form, WholeForm.substr(0, WholeForm.size() - 60), nullptr},
        {"an empty report", Form, "", nullptr},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        WriteBytes(C.File, C.Bytes);
        Asked.clear();
        TfrReport R;
        R.ShowProgress = false;
        Pages(R)->Add();
        Pages(R)->GetPage(0)->Objects.push_back(CreateReportObject(gtLine, ""));
        const TfrPage* PageBefore = Pages(R)->GetPage(0);
        const TfrView* ObjectBefore = PageBefore->Objects[0];
        R.Dictionary->Variables->SetVariable(" Sums", AnsiString());
        R.Dictionary->Variables->SetVariable("Kept", AnsiString("2+3"));
        R.FileName = "before.frf";
        R.InfoAuthor = "Someone";
        AnsiString Raised;
        try {
            if (C.File == Template)
                R.LoadTemplate(C.File, nullptr, nullptr, true);
            else
                R.LoadFromFile(C.File);
        } catch (const EReadError& E) {
            Raised = E.GetMessage();
        }
        if (C.Raised) {
            EXPECT_EQ(Raised.rfind("Stream read error in " + ShownTemplate + ": " + C.Raised, 0), 0u) << Raised;
            EXPECT_TRUE(Messages().empty());
        } else {
            EXPECT_EQ(Raised, "");
            ASSERT_EQ(Messages().size(), 1u);
            EXPECT_NE(Messages()[0].find("\"" + AnsiString(PathToOS(C.File)) + "\""), AnsiString::npos)
                << Messages()[0];
            EXPECT_EQ(R.LastLoad, TfrReport::lrRefused);
        }
        ASSERT_EQ(Pages(R)->GetCount(), 1);
        EXPECT_EQ(Pages(R)->GetPage(0), PageBefore);
        ASSERT_EQ(Pages(R)->GetPage(0)->Objects.size(), 1u);
        EXPECT_EQ(Pages(R)->GetPage(0)->Objects[0], ObjectBefore);
        EXPECT_EQ(R.Dictionary->Variables->GetCount(), 2);
        EXPECT_EQ(VarToStr(R.Dictionary->Variables->GetVariable("Kept")), "2+3");
        EXPECT_EQ(R.FileName, "before.frf");
        EXPECT_EQ(R.InfoAuthor, "Someone");
    }
}

// Every save of the report side goes beside the file and over it: on a
// full disk the report, its template, its XML form and its prepared pages
// each leave the file they would replace byte for byte, and the error
// names the file and says the disk is full.
TEST_F(ReportFile, EverySaveOnAFullDiskLeavesTheFileItWouldReplace) {
    BuildTemplate(*Report);
    struct TCase {
        const char* File;
        std::function<void(const AnsiString&)> Save;
    };
    TStringList Desc;
    Desc.Add("a template");
    // The XML form of a page of one memo.
    TfrReport Plain;
    TfrPage* P = Pages(Plain)->GetPage(Pages(Plain)->Add());
    P->Name = "Page1";
    TfrView* M = CreateReportObject(gtMemo, "");
    M->Name = "Memo1";
    M->SetBounds(10, 10, 80, 20);
    P->Objects.push_back(M);
    const TCase Cases[] = {
        {"keldro-full.frf", [&](const AnsiString& F) { Report->SaveToFile(F); }},
        {"keldro-full.frt", [&](const AnsiString& F) { Report->SaveTemplate(F, &Desc, nullptr); }},
        {"keldro-full.fr3", [&](const AnsiString& F) { Plain.SaveToFR3File(F); }},
        {"keldro-full.frp", [&](const AnsiString& F) { Report->SavePreparedReport(F); }},
        {"keldro-full.frd", [&](const AnsiString& F) { Report->Dictionary->SaveToFile(F); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.File);
        const AnsiString Name = TempFile(C.File);
        const std::string Old = std::string("what was saved before as ") + C.File;
        WriteBytes(Name, Old);
        const std::string Said = RunOnAFullDisk(TFullDiskStep::Writes, [&] {
            C.Save(Name);
            return std::string("saved");
        });
        EXPECT_EQ("raised: Cannot save \"" + PathToOS(Name) +
                      "\": the disk is full. The file keeps its previous content.",
                  Said);
        EXPECT_EQ(Old, FileBytes(Name));
        // With room, the same save replaces it.
        C.Save(Name);
        EXPECT_NE(Old, FileBytes(Name));
    }
}
