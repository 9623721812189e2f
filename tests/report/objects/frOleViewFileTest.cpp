// Embedded documents that another program wrote, in report files: kept
// unread and written back byte for byte where the entry tells where the
// record ends, carried through copies, prepared pages and templates, and a
// clear refusal where nothing tells it.
#include "report/objects/frOleView.h"

#include "ReportObjectsSupport.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"
#include "report/engine/frReportFile.h"
#include "report/engine/frVariables.h"
#include "report/engine/frView.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/OleCtnrs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using TBytes = std::vector<Byte>;

// The stand-in document the report holds before the test puts another
// program's bytes in its place.
const TBytes OwnDocument = {'K', 'O', 'L', 'E', 4, 0, 0, 0, 1, 2, 3, 4};

TBytes Bytes(TMemoryStream& S) {
    const Byte* P = static_cast<const Byte*>(S.GetMemory());
    return TBytes(P, P + S.GetSize());
}

void Fill(TMemoryStream& S, const TBytes& B) {
    S.Clear();
    if (!B.empty()) S.WriteBuffer(B.data(), LongInt(B.size()));
    S.SetPosition(0);
}

Integer Int32At(const TBytes& B, size_t At) {
    Integer V;
    std::memcpy(&V, B.data() + At, sizeof V);
    return V;
}

void SetInt32At(TBytes& B, size_t At, Integer V) {
    std::memcpy(B.data() + At, &V, sizeof V);
}

size_t Find(const TBytes& In, const TBytes& What) {
    auto It = std::search(In.begin(), In.end(), What.begin(), What.end());
    return It == In.end() ? std::string::npos : size_t(It - In.begin());
}

TfrPages* Pages(TfrReport& R) {
    return static_cast<TfrPages*>(R.GetPages());
}

TfrOLEView* OleOf(TfrReport& R, const char* Name = "Ole1") {
    for (Integer P = 0; P < Pages(R)->GetCount(); ++P)
        for (TfrView* V : Pages(R)->GetPage(P)->Objects)
            if (V->Name == Name) return dynamic_cast<TfrOLEView*>(V);
    return nullptr;
}

// Documents as another program's form may hold them: the container's own
// form must not be taken for one unless it fills the record exactly.
const struct {
    const char* Name;
    TBytes Document;
} Foreign[] = {
    {"a storage of its own",
     {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0, 0x3E, 0, 3, 0, 0xFE, 0xFF, 9,
      0,    6,    0,    0,    0,    0,    0,    0,    0, 0, 0,    1, 0, 0, 0,    7}},
    {"empty", {}},
    {"shorter than any head", {0x42, 0x00, 0x17}},
    {"our head with a count that does not fill it", {'K', 'O', 'L', 'E', 2, 0, 0, 0, 9, 9, 9, 9, 9}},
    {"our head with a count past its end", {'K', 'O', 'L', 'E', 0x40, 0, 0, 0, 1}},
    {"the head of a kept document", {'K', 'O', 'L', 'F', 1, 0, 0, 0, 0x5A}},
};

class OleViewFile : public ReportObjects {
protected:
    void SetUp() override {
        ReportObjects::SetUp();
        Previous = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind != dkMessageBox) return false;
            Shown.push_back(R.Text);
            A = TDialogAnswer(IDOK);
            return true;
        });
    }
    void TearDown() override {
        SetDialogResponder(Previous);
        ReportObjects::TearDown();
    }

    // A report of one page: a memo, then the embedded-document object Ole1
    // holding OwnDocument, its last object.
    static void Build(TfrReport& R) {
        TfrPage* P = Pages(R)->GetPage(Pages(R)->Add());
        P->ChangePaper(9, 2100, 2970, 0, 0xFFFF);
        TfrView* M = CreateReportObject(gtMemo, "");
        M->Name = "Memo1";
        M->SetBounds(10, 10, 100, 20);
        M->Memo->Add("Before");
        P->Objects.push_back(M);
        auto* O = new TfrOLEView;
        O->Name = "Ole1";
        O->SetBounds(20, 40, 120, 80);
        TMemoryStream D;
        Fill(D, OwnDocument);
        O->OleContainer->LoadFromStream(&D);
        P->Objects.push_back(O);
    }

    // Build's report stream as another program writes it: Document stands
    // in place of the stand-in, and Ole1's entry ends after it.
    static TBytes WrittenElsewhere(const TBytes& Document) {
        TfrReport R;
        Build(R);
        TMemoryStream S;
        R.SaveToStream(&S);
        TBytes B = Bytes(S);
        const size_t At = Find(B, OwnDocument);
        const TBytes Name = {'T', 'f', 'r', 'O', 'L', 'E', 'V', 'i', 'e', 'w', 0};
        const size_t Entry = Find(B, Name);
        EXPECT_NE(At, std::string::npos);
        EXPECT_NE(Entry, std::string::npos);
        const size_t EndAt = Entry + Name.size() + 1; // after the page byte
        EXPECT_EQ(size_t(Int32At(B, EndAt)), At + OwnDocument.size());
        B.erase(B.begin() + At, B.begin() + At + OwnDocument.size());
        B.insert(B.begin() + At, Document.begin(), Document.end());
        SetInt32At(B, EndAt, Integer(At + Document.size()));
        return B;
    }

    std::vector<AnsiString> Shown;
    TDialogResponder Previous;
};

// Without the date of the last change, which every writing sets anew.
TBytes Undated(TBytes B) {
    B.resize(B.size() - 8);
    return B;
}

TEST_F(OleViewFile, AnotherProgramsDocumentComesBackByteForByte) {
    for (const auto& C : Foreign) {
        SCOPED_TRACE(C.Name);
        Shown.clear();
        const TBytes Written = WrittenElsewhere(C.Document);
        TMemoryStream In;
        Fill(In, Written);
        TfrReport R;
        R.LoadFromStream(&In);
        EXPECT_TRUE(Shown.empty()) << Shown.front();
        TfrOLEView* O = OleOf(R);
        ASSERT_NE(O, nullptr) << "the object is kept";
        EXPECT_TRUE(O->OleContainer->HasObject());
        EXPECT_TRUE(O->OleContainer->IsForeign());
        EXPECT_EQ(O->OleContainer->GetData(), C.Document);
        EXPECT_EQ(O->Width, 120);
        ASSERT_EQ(Pages(R)->GetPage(0)->Objects.size(), 2u);
        EXPECT_EQ(Pages(R)->GetPage(0)->Objects[0]->Memo->GetText(), "Before\r\n");
        TMemoryStream Out;
        R.SaveToStream(&Out);
        EXPECT_EQ(Undated(Bytes(Out)), Undated(Written));
        // It shows the placeholder of a held document.
        DocMode = 1;
        O->SetBounds(10, 10, 100, 40);
        O->FrameTyp = 0;
        auto Sheet = ReportObjects::Sheet(130, 60);
        O->Draw(Sheet->GetCanvas());
        EXPECT_EQ(Sheet->GetCanvas()->GetPixel(10, 10), clGray);
        EXPECT_NE(Sheet->GetCanvas()->GetPixel(60, 30), clWhite);
        DocMode = 0;
    }
}

// Copies (undo records, the designer's copies) and prepared pages write to
// streams that tell no record's end: the document travels in the kept form
// there and still comes back bare in a report file; a template keeps it as
// a report file does.
TEST_F(OleViewFile, AnotherProgramsDocumentKeepsItsBytesThroughCopiesPagesAndTemplates) {
    const TBytes Document = Foreign[0].Document;
    const TBytes Written = WrittenElsewhere(Document);
    TMemoryStream In;
    Fill(In, Written);
    TfrReport R;
    R.LoadFromStream(&In);
    TfrOLEView* O = OleOf(R);
    ASSERT_NE(O, nullptr);

    auto Kept = [&](TfrOLEView& V) {
        EXPECT_TRUE(V.OleContainer->IsForeign());
        EXPECT_EQ(V.OleContainer->GetData(), Document);
    };
    TfrOLEView Copy;
    Copy.Assign(O);
    Kept(Copy);
    for (Byte Mode : {Byte(0), Byte(1)}) {
        SCOPED_TRACE(int(Mode));
        TfrOLEView Back;
        Load(&Back, Record(O, Mode), 25, Mode);
        Kept(Back);
    }
    O->StreamMode = 0;
    // The copy stands in for the object read from the file.
    TMemoryStream Out;
    {
        Pages(R)->GetPage(0)->Objects[1] = &Copy;
        ScopeGuard Back([&] { Pages(R)->GetPage(0)->Objects[1] = O; });
        R.SaveToStream(&Out);
    }
    EXPECT_EQ(Undated(Bytes(Out)), Undated(Written));

    const AnsiString Template = AnsiString(::testing::TempDir()) + "foreign-document.frt";
    TStringList Description;
    Description.Add("kept");
    R.SaveTemplate(Template, &Description, nullptr);
    TfrReport T;
    T.LoadTemplate(Template, nullptr, nullptr, true);
    DeleteFile(Template);
    EXPECT_TRUE(Shown.empty()) << Shown.front();
    ASSERT_NE(OleOf(T), nullptr);
    Kept(*OleOf(T));
    // Written again, it stands bare with its entry ending right after it.
    TMemoryStream FromTemplate;
    T.SaveToStream(&FromTemplate);
    const TBytes Again = Bytes(FromTemplate);
    const size_t At = Find(Again, Document);
    ASSERT_NE(At, std::string::npos);
    const TBytes Name = {'T', 'f', 'r', 'O', 'L', 'E', 'V', 'i', 'e', 'w', 0};
    EXPECT_EQ(size_t(Int32At(Again, Find(Again, Name) + Name.size() + 1)), At + Document.size());
}

// A report file whose entries do not say where their records end (below
// version 24, or an end offset of 0) cannot be read past another program's
// document: it is refused whole, with a message that names the object and
// says why, and the report is left with one empty page. The container's own
// form needs no end and still loads.
TEST_F(OleViewFile, WhereNothingTellsTheDocumentsEndTheFileIsRefusedSayingWhy) {
    const AnsiString Why =
        "The report cannot be read: Ole1 holds a document of another program, and the report "
        "does not tell where that document ends.";
    const TBytes Document = Foreign[0].Document;
    // Version 23, written field by field: one page, then Ole1.
    auto Old = [](const TBytes& Doc) {
        TMemoryStream S;
        WriteStreamByte(&S, 23);
        WriteStreamWord(&S, 0);
        WriteStreamWord(&S, 0);
        WriteStreamString(&S, "\001");
        WriteStreamByte(&S, frTagPage);
        for (Integer V : {9, 2100, 2970, 36, 36, 36, 36})
            WriteStreamInteger(&S, V);
        WriteStreamByte(&S, 0);      // portrait; no bin
        WriteStreamWord(&S, 0);      // print to previous page
        WriteStreamWord(&S, 0xFFFF); // use margins
        WriteStreamInteger(&S, 1);   // columns
        WriteStreamInteger(&S, 0);   // gap
        WriteStreamByte(&S, gtAddIn);
        WriteStreamString(&S, "TfrOLEView");
        WriteStreamByte(&S, 0); // page; no end offset
        WriteStreamString(&S, "Ole1");
        for (Integer V : {20, 40, 120, 80})
            WriteStreamInteger(&S, V);
        WriteStreamWord(&S, 1);             // flags: stretched
        WriteStreamWord(&S, 0);             // frame type
        WriteStreamInteger(&S, 1000);       // frame width 1
        WriteStreamInteger(&S, 0);          // frame colour
        WriteStreamWord(&S, 0);             // frame style
        WriteStreamInteger(&S, 0x1FFFFFFF); // fill colour
        WriteStreamInteger(&S, 0);          // display format
        WriteStreamString(&S, "");
        TStringList None;
        WriteStreamStrings(&S, &None); // memo
        WriteStreamStrings(&S, &None); // script
        WriteStreamWord(&S, 1);        // visible
        WriteStreamByte(&S, 1);        // a document follows
        if (!Doc.empty()) S.WriteBuffer(Doc.data(), LongInt(Doc.size()));
        WriteStreamByte(&S, frTagTrailer);
        return Bytes(S);
    };
    TBytes NoEnd = WrittenElsewhere(Document);
    {
        const TBytes Name = {'T', 'f', 'r', 'O', 'L', 'E', 'V', 'i', 'e', 'w', 0};
        SetInt32At(NoEnd, Find(NoEnd, Name) + Name.size() + 1, 0);
    }
    const struct {
        const char* Name;
        TBytes Stream;
        bool Refused;
    } Cases[] = {
        {"version 23", Old(Document), true},
        {"end offset 0", NoEnd, true},
        {"version 23, the container's own form", Old(OwnDocument), false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Shown.clear();
        TMemoryStream In;
        Fill(In, C.Stream);
        TfrReport R;
        R.LoadFromStream(&In);
        if (!C.Refused) {
            EXPECT_TRUE(Shown.empty());
            ASSERT_NE(OleOf(R), nullptr);
            EXPECT_FALSE(OleOf(R)->OleContainer->IsForeign());
            continue;
        }
        EXPECT_EQ(Shown, std::vector<AnsiString>{Why});
        ASSERT_EQ(Pages(R)->GetCount(), 1);
        EXPECT_TRUE(Pages(R)->GetPage(0)->Objects.empty());
    }
}


// A report as a user's may be: Memo1, Ole1 holding 608 bytes that another
// program wrote, Memo2, a dictionary variable, the report's name and
// author; Ole1's entry end offset right after its document.
struct TIssueReport {
    TBytes Bytes;
    TBytes Document;       // Ole1's
    size_t EndAt = 0;      // where Ole1's end offset is stored
    size_t Memo2 = 0;      // where Memo2's entry begins: Ole1's right end
    size_t Dictionary = 0; // the dictionary's tag
    size_t Trailer = 0;    // the trailer's tag
};

TBytes ForeignDocument() {
    // A storage's head, then bytes as such a file holds them: runs of zeros,
    // small numbers, sector chains; and near-misses of what follows an
    // entry: an empty dictionary and trailer, which end before the file.
    TBytes D = Foreign[0].Document;
    const TBytes NearMiss = {0xFE, 0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFC};
    D.insert(D.end(), NearMiss.begin(), NearMiss.end());
    D.insert(D.end(), 34, 0);
    for (size_t I = D.size(); I < 608; ++I)
        D.push_back(I % 7 == 0 ? 0 : I % 11 == 0 ? 0xFF : Byte((I * 13) & 0xFF));
    return D;
}

TIssueReport IssueReport() {
    TfrReport R;
    TfrPage* P = Pages(R)->GetPage(Pages(R)->Add());
    P->ChangePaper(9, 2100, 2970, 0, 0xFFFF);
    for (const char* Name : {"Memo1", "Ole1", "Memo2"}) {
        TfrView* V = Name[0] == 'O' ? new TfrOLEView : CreateReportObject(gtMemo, "");
        V->Name = Name;
        V->SetBounds(10, Name[4] == '2' ? 200 : 10, 120, 40);
        if (Name[0] == 'M') V->Memo->Add(AnsiString("Text of ") + Name);
        if (auto* O = dynamic_cast<TfrOLEView*>(V)) {
            TMemoryStream D;
            Fill(D, OwnDocument);
            O->OleContainer->LoadFromStream(&D);
        }
        P->Objects.push_back(V);
    }
    R.Dictionary->Variables->SetVariable(" Main", AnsiString());
    R.Dictionary->Variables->SetVariable("Total", AnsiString("2+3"));
    R.InfoName = "Finds of the year";
    R.InfoAuthor = "A. Searcher";
    TMemoryStream S;
    R.SaveToStream(&S);
    TBytes B = Bytes(S);
    TBytes Document = ForeignDocument();
    const size_t At = Find(B, OwnDocument);
    // A near-miss of an entry in it: a memo's head on page 1 with a name,
    // whose end offset leads on into the document.
    const size_t Fake = 200;
    Document[Fake] = gtMemo;
    Document[Fake + 1] = 0;
    SetInt32At(Document, Fake + 2, Integer(At + Fake + 120));
    const Byte FakeName[] = {1, 0, 'Z', 0};
    std::copy(std::begin(FakeName), std::end(FakeName), Document.begin() + Fake + 6);
    const TBytes Name = {'T', 'f', 'r', 'O', 'L', 'E', 'V', 'i', 'e', 'w', 0};
    TIssueReport Out;
    Out.EndAt = Find(B, Name) + Name.size() + 1;
    B.erase(B.begin() + At, B.begin() + At + OwnDocument.size());
    B.insert(B.begin() + At, Document.begin(), Document.end());
    const Integer Shift = Integer(Document.size()) - Integer(OwnDocument.size());
    Out.Memo2 = At + Document.size();
    SetInt32At(B, Out.EndAt, Integer(Out.Memo2));
    // Memo2's entry: kind, page, end offset; it ends at the dictionary.
    EXPECT_EQ(B[Out.Memo2], gtMemo);
    SetInt32At(B, Out.Memo2 + 2, Int32At(B, Out.Memo2 + 2) + Shift);
    Out.Dictionary = size_t(Int32At(B, Out.Memo2 + 2));
    EXPECT_EQ(B[Out.Dictionary], frTagDictionary);
    // The trailer: eight texts (the name and the author not empty), 18 bytes.
    Out.Trailer = B.size() - (8 * 2 + 17 + 11 + 18) - 1;
    EXPECT_EQ(B[Out.Trailer], frTagTrailer);
    Out.Bytes = B;
    Out.Document = Document;
    return Out;
}

// A foreign document's end offset must be where the next entry begins: one
// that points anywhere else (the file's end, the dictionary, into Memo2,
// past the file, before the document's last byte) would have the document
// swallow the objects after it or read its tail as entries. Ole1 alone is
// then left out, with a message that names it and says why; Memo2, the
// variable, the name and the author load, and a save keeps them.
TEST_F(OleViewFile, AForeignDocumentsEndMustBeWhereTheNextEntryBegins) {
    const TIssueReport Issue = IssueReport();
    const Integer Right = Integer(Issue.Memo2);
    const Integer Size = Integer(Issue.Bytes.size());
    const struct {
        const char* Name;
        Integer End;
    } Cases[] = {
        {"right after the document", Right},
        {"at the file's end", Size},
        {"on the dictionary's tag", Integer(Issue.Dictionary)},
        {"on the trailer's tag", Integer(Issue.Trailer)},
        {"inside Memo2's record", Right + 12},
        {"beyond the file", Size + 100},
        {"negative", -5},
        {"huge", 0x7FFFFFFF},
        {"one byte short", Right - 1},
        {"one byte long", Right + 1},
    };
    const AnsiString Said = "The report is damaged: these objects could not be read and were left out:\r"
                            "Ole1: the document of another program it holds does not end where the report "
                            "says\r";
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Shown.clear();
        TBytes B = Issue.Bytes;
        SetInt32At(B, Issue.EndAt, C.End);
        TMemoryStream In;
        Fill(In, B);
        TfrReport R;
        R.LoadFromStream(&In);
        const bool Kept = C.End == Right;
        auto Loaded = [&](TfrReport& From) {
            ASSERT_EQ(Pages(From)->GetCount(), 1);
            std::vector<AnsiString> Texts;
            for (TfrView* V : Pages(From)->GetPage(0)->Objects)
                Texts.push_back(V->Name + "=" + V->Memo->GetText());
            const std::vector<AnsiString> Want =
                Kept ? std::vector<AnsiString>{"Memo1=Text of Memo1\r\n", "Ole1=", "Memo2=Text of Memo2\r\n"}
                     : std::vector<AnsiString>{"Memo1=Text of Memo1\r\n", "Memo2=Text of Memo2\r\n"};
            EXPECT_EQ(Texts, Want);
            EXPECT_EQ(VarToStr(From.Dictionary->Variables->GetVariable("Total")), "2+3");
            EXPECT_EQ(From.InfoName, "Finds of the year");
            EXPECT_EQ(From.InfoAuthor, "A. Searcher");
        };
        Loaded(R);
        if (Kept) {
            EXPECT_TRUE(Shown.empty()) << Shown.front();
            EXPECT_EQ(R.LastLoad, TfrReport::lrWhole);
            ASSERT_NE(OleOf(R), nullptr);
            EXPECT_EQ(OleOf(R)->OleContainer->GetData(), Issue.Document);
        } else {
            EXPECT_EQ(Shown, std::vector<AnsiString>{Said});
            EXPECT_EQ(R.LastLoad, TfrReport::lrPartly);
        }
        // What was read is what a save writes: nothing more is lost.
        TMemoryStream Out;
        R.SaveToStream(&Out);
        Out.SetPosition(0);
        Shown.clear();
        TfrReport Back;
        Back.LoadFromStream(&Out);
        EXPECT_TRUE(Shown.empty()) << Shown.front();
        Loaded(Back);
    }
}

namespace {
// A report stream read, not held: Head, then Middle bytes made as they are
// read (the tail of a document too large to keep in a test), then Tail.
// Only what the report reader needs: reading and seeking.
class TMadeStream : public TStream {
public:
    TMadeStream(TBytes AHead, Int64 AMiddle, TBytes ATail)
        : FHead(std::move(AHead)), FMiddle(AMiddle), FTail(std::move(ATail)) {}
    using TStream::Seek;
    LongInt Read(void* Buffer, LongInt Count) override {
        auto* Out = static_cast<Byte*>(Buffer);
        const Int64 Head = Int64(FHead.size()), Size = GetSize();
        LongInt Done = 0;
        while (Done < Count && FAt < Size) {
            LongInt Run = 1;
            if (FAt < Head) {
                Out[Done] = FHead[size_t(FAt)];
            } else if (FAt < Head + FMiddle) {
                Run = LongInt(std::min<Int64>(Count - Done, Head + FMiddle - FAt));
                std::memset(Out + Done, Filler, size_t(Run));
            } else {
                Out[Done] = FTail[size_t(FAt - Head - FMiddle)];
            }
            Done += Run;
            FAt += Run;
        }
        return Done;
    }
    static constexpr Byte Filler = 0x5A;
    LongInt Write(const void*, LongInt) override { return 0; }
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
        FAt = (Origin == soBeginning ? 0 : Origin == soCurrent ? FAt : GetSize()) + Offset;
        return FAt;
    }
    Int64 GetSize() override { return Int64(FHead.size()) + FMiddle + Int64(FTail.size()); }

private:
    TBytes FHead;
    Int64 FMiddle;
    TBytes FTail;
    Int64 FAt = 0;
};
} // namespace

// A foreign document whose end is right is read whatever its size: one
// starting more than 256 MiB before the file's end is kept whole, and the
// objects after it load.
TEST_F(OleViewFile, AForeignDocumentFarBeforeTheFilesEndIsReadWhenItsEndIsRight) {
    const TIssueReport Issue = IssueReport();
    const Int64 Extra = (Int64(256) << 20) + 4096; // made bytes after the document's own
    TBytes Head(Issue.Bytes.begin(), Issue.Bytes.begin() + Issue.Memo2);
    TBytes Tail(Issue.Bytes.begin() + Issue.Memo2, Issue.Bytes.end());
    const Int64 Right = Int64(Issue.Memo2) + Extra;
    SetInt32At(Head, Issue.EndAt, Integer(Right));
    // Memo2's end offset moves with it.
    SetInt32At(Tail, 2, Integer(Int32At(Tail, 2) + Extra));
    TMadeStream In(Head, Extra, Tail);
    TfrReport R;
    R.LoadFromStream(&In);
    EXPECT_TRUE(Shown.empty()) << Shown.front();
    EXPECT_EQ(R.LastLoad, TfrReport::lrWhole);
    ASSERT_EQ(Pages(R)->GetCount(), 1);
    std::vector<AnsiString> Names;
    for (TfrView* V : Pages(R)->GetPage(0)->Objects)
        Names.push_back(V->Name);
    EXPECT_EQ(Names, (std::vector<AnsiString>{"Memo1", "Ole1", "Memo2"}));
    ASSERT_NE(OleOf(R), nullptr);
    const std::vector<Byte>& Held = OleOf(R)->OleContainer->GetData();
    ASSERT_EQ(Int64(Held.size()), Int64(Issue.Document.size()) + Extra);
    EXPECT_TRUE(std::equal(Issue.Document.begin(), Issue.Document.end(), Held.begin()));
    EXPECT_EQ(Held.back(), TMadeStream::Filler);
    EXPECT_EQ(VarToStr(R.Dictionary->Variables->GetVariable("Total")), "2+3");
}

// A template's pages block ends with the dictionary, without a trailer:
// the same rule holds there.
TEST_F(OleViewFile, ATemplatesForeignDocumentEndsWhereTheNextEntryBegins) {
    const TIssueReport Issue = IssueReport();
    TfrReport R;
    {
        TMemoryStream In;
        Fill(In, Issue.Bytes);
        R.LoadFromStream(&In);
    }
    ASSERT_TRUE(Shown.empty());
    TMemoryStream T;
    TStringList Description;
    R.SaveTemplate(AnsiString(::testing::TempDir()) + "issue.frt", &Description, nullptr);
    {
        TFileStream File(AnsiString(::testing::TempDir()) + "issue.frt", fmOpenRead);
        T.CopyFrom(&File, File.GetSize());
    }
    DeleteFile(AnsiString(::testing::TempDir()) + "issue.frt");
    TBytes B = Bytes(T);
    const TBytes Name = {'T', 'f', 'r', 'O', 'L', 'E', 'V', 'i', 'e', 'w', 0};
    const size_t EndAt = Find(B, Name) + Name.size() + 1;
    const Integer Right = Int32At(B, EndAt);
    for (Integer End : {Right, Integer(B.size()), Right + 1}) {
        SCOPED_TRACE(End);
        Shown.clear();
        TBytes Moved = B;
        SetInt32At(Moved, EndAt, End);
        TMemoryStream In;
        Fill(In, Moved);
        TfrReport Loaded;
        Loaded.LoadTemplateFromStream(&In, nullptr, nullptr, true);
        ASSERT_EQ(Pages(Loaded)->GetCount(), 1);
        const auto& Objects = Pages(Loaded)->GetPage(0)->Objects;
        ASSERT_EQ(Objects.size(), End == Right ? 3u : 2u);
        EXPECT_EQ(Objects.back()->Name, "Memo2");
        EXPECT_EQ(Shown.size(), End == Right ? 0u : 1u);
        EXPECT_EQ(Loaded.LastLoad, End == Right ? TfrReport::lrWhole : TfrReport::lrPartly);
        EXPECT_EQ(VarToStr(Loaded.Dictionary->Variables->GetVariable("Total")), "2+3");
    }
}


// A prepared-report file written elsewhere: its page entries store no end,
// so another program's document in one ends where the rest of the page
// reads as whole entries, each read by its own object, up to the page's end
// (the page's end itself for the last object). The page shows every object,
// the document kept byte for byte; packed again (an edited page) it travels
// in the kept form and unpacks the same. A page whose rest reads nowhere
// whole still cannot be read past the document, and says so.
TEST_F(OleViewFile, APreparedPageWrittenElsewhereKeepsAnotherProgramsDocument) {
    const TBytes Document = ForeignDocument();
    // The page's entries in order; "O" an embedded document.
    auto Page = [&](const char* Objects, const TBytes& Tail = {}) {
        TfrReport R;
        TfrPage* P = Pages(R)->GetPage(Pages(R)->Add());
        R.EMFPages->Insert(0, P);
        TMemoryStream* S = R.EMFPages->GetPageInfo(0).Stream.get();
        S->SetPosition(S->GetSize());
        Integer N = 0;
        for (const char* C = Objects; *C; ++C) {
            std::unique_ptr<TfrView> V(*C == 'O' ? new TfrOLEView : CreateReportObject(gtMemo, ""));
            V->Name = (*C == 'O' ? "Ole" : "Memo") + IntToStr(++N);
            V->SetBounds(10, 30 * N, 100, 20);
            V->Memo->Add("line " + IntToStr(N));
            if (auto* O = dynamic_cast<TfrOLEView*>(V.get())) {
                TMemoryStream D;
                Fill(D, OwnDocument);
                O->OleContainer->LoadFromStream(&D);
            }
            V->StreamMode = 1;
            V->ExpandedMemo->Assign(V->Memo);
            WriteStreamByte(S, V->Kind);
            if (V->Kind == gtAddIn) WriteStreamString(S, V->ClassName());
            V->SaveToStream(S);
        }
        TBytes B = Bytes(*S);
        // Bare, as the other program wrote it.
        for (size_t At; (At = Find(B, OwnDocument)) != std::string::npos;) {
            B.erase(B.begin() + At, B.begin() + At + OwnDocument.size());
            B.insert(B.begin() + At, Document.begin(), Document.end());
        }
        B.insert(B.end(), Tail.begin(), Tail.end());
        Fill(*S, B);
        TMemoryStream File;
        R.EMFPages->SaveToStream(&File);
        return Bytes(File);
    };
    const struct {
        const char* Name;
        const char* Objects;
        TBytes Tail;
        bool Read;
    } Cases[] = {
        {"between two memos", "MOM", {}, true},
        {"the page's last object", "MMO", {}, true},
        {"two documents in a row", "MOOM", {}, true},
        {"the page's first object", "OM", {}, true},
        {"bytes after the last memo that read as no entry", "MOM", {7, 7, 7}, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TMemoryStream File;
        Fill(File, Page(C.Objects, C.Tail));
        TfrReport R;
        R.EMFPages->LoadFromStream(&File);
        ASSERT_EQ(R.EMFPages->GetCount(), 1);
        if (!C.Read) {
            try {
                R.EMFPages->UnpackPage(0);
                ADD_FAILURE() << "read past the document";
            } catch (const EfrUnboundedRecord& E) {
                EXPECT_NE(E.GetMessage().find("Ole2 holds a document of another program"), AnsiString::npos)
                    << E.GetMessage();
            }
            continue;
        }
        auto Shown = [&](TfrEMFPages* From) {
            From->UnpackPage(0);
            std::string Got;
            for (TfrView* V : From->GetPageInfo(0).Page->Objects) {
                Got += V->Name.substr(0, 1);
                if (auto* O = dynamic_cast<TfrOLEView*>(V)) {
                    EXPECT_TRUE(O->OleContainer->IsForeign());
                    EXPECT_EQ(O->OleContainer->GetData(), Document) << V->Name;
                } else {
                    EXPECT_EQ(V->Memo->GetText(), "line " + V->Name.substr(4) + "\r\n");
                }
            }
            return Got;
        };
        EXPECT_EQ(Shown(R.EMFPages), C.Objects);
        // Packed again, as an edited page is, and through a file once more.
        R.EMFPages->PackPage(0);
        TMemoryStream Again;
        R.EMFPages->SaveToStream(&Again);
        Again.SetPosition(0);
        TfrReport Back;
        Back.EMFPages->LoadFromStream(&Again);
        EXPECT_EQ(Shown(Back.EMFPages), C.Objects);
    }
}

} // namespace
