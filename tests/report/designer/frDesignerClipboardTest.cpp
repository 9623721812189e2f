// The designer's object clipboard: entries written and read back, damaged
// and unknown entries, and pasting across pages (the visible top-left, a
// band as target, a second page header discarded, one-per-page objects,
// unique names).
#include "report/designer/frDesignerClipboard.h"

#include "DesignPagesSupport.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frBandView.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frView.h"

#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
// Stands in for the designer's clipboard: Copy writes one stream for each selected object, in page
// order, and Paste hands those streams to frPasteEntries. The fixture keeps the streams, so one
// Copy can serve several pastes, even onto different pages.
class DesignerClipboard : public DesignPages {
protected:
    void Copy(TfrPage* P) {
        Streams.clear();
        for (TfrView* V : P->Objects)
            if (V->Selected) {
                Streams.push_back(std::make_unique<TMemoryStream>());
                frWriteClipboardEntry(V, Streams.back().get());
            }
    }
    std::vector<TfrView*> Paste(TfrPage* P, const TfrPasteTarget& Target = {}) {
        std::vector<TStream*> Entries;
        for (auto& S : Streams)
            Entries.push_back(S.get());
        // Only borrowed pointers are passed. Tests paste the same streams repeatedly, so each
        // entry has to be read from its start whatever position an earlier write or read left.
        return frPasteEntries(P, Entries, Target);
    }
    std::vector<std::unique_ptr<TMemoryStream>> Streams;
};
} // namespace

TEST_F(DesignerClipboard, AnEntryHoldsKindClassAndRecordAtVersion25) {
    TfrView* A = Add(Page(0), "A", 12, 34, 56, 78);
    A->Memo->Add("[Total]");
    A->FrameColor = 0x808000;
    frVersion = 23; // what a reader left behind
    TMemoryStream S;
    frWriteClipboardEntry(A, &S);
    // Writing uses the version 25 form whatever frVersion holds, and must put the caller's value
    // back afterwards; the same is asked of reading below.
    EXPECT_EQ(frVersion, 23);
    S.SetPosition(0);
    EXPECT_EQ(ReadStreamByte(&S), gtMemo);
    EXPECT_EQ(ReadStreamString(&S), A->ClassName());
    EXPECT_EQ(ReadStreamString(&S), "A"); // the record follows, version 25 form
    // The three reads above left the position inside the record, so this succeeds only because the
    // reader goes back to the start of the stream itself.
    std::unique_ptr<TfrView> B = frReadClipboardEntry(&S);
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(frVersion, 23);
    EXPECT_EQ(B->Name, "A");
    EXPECT_EQ((TRect{B->Left, B->Top, B->Width, B->Height}), (TRect{12, 34, 56, 78}));
    EXPECT_EQ(B->Memo->GetText(), A->Memo->GetText());
    EXPECT_EQ(B->FrameColor, 0x808000u);
    // The name comes back unchanged, but the object gets an ID of its own, so the copy and its
    // source can be told apart.
    EXPECT_NE(B->ID, A->ID);
}

TEST_F(DesignerClipboard, DamagedOrUnknownEntriesGiveNoObject) {
    TfrView* A = Add(Page(0), "A", 0);
    TMemoryStream Whole;
    frWriteClipboardEntry(A, &Whole);
    auto Bytes = [](std::initializer_list<unsigned char> B) {
        auto S = std::make_unique<TMemoryStream>();
        for (unsigned char C : B)
            S->Write(&C, 1);
        return S;
    };
    std::vector<std::unique_ptr<TMemoryStream>> Bad;
    Bad.push_back(Bytes({}));                           // empty
    Bad.push_back(Bytes({7, 0, 0, 0}));                 // a kind that is no object
    Bad.push_back(Bytes({10, 3, 0, 'T', 'x', 'y', 0})); // an add-in nobody registered
    Bad.push_back(Bytes({0, 0xFF, 0xFF, 'T'}));         // a name longer than the stream
    auto Cut = std::make_unique<TMemoryStream>();       // the record cut short
    // Half of a valid entry, so the reading starts well and fails only part of the way through.
    Cut->Write(Whole.GetMemory(), LongInt(Whole.GetSize() / 2));
    Bad.push_back(std::move(Cut));
    for (auto& S : Bad) {
        // ErrorFlag is global, so it is cleared before each entry; a bad entry must be answered
        // with null alone and not leave the flag set for later code.
        ErrorFlag = false;
        EXPECT_EQ(frReadClipboardEntry(S.get()), nullptr) << S->GetSize() << " bytes";
        EXPECT_FALSE(ErrorFlag);
    }
}

TEST_F(DesignerClipboard, PastedObjectsGoToTheVisibleTopLeftKeepingTheirPlaces) {
    TfrPage* From = Page(1);
    Add(From, "A", 100, 200);
    Add(From, "B", 140, 260);
    Add(From, "C", 120, 220);
    Select(From, "ABC");
    Copy(From);
    struct Case {
        const char* What;
        Integer SurfaceLeft, SurfaceTop, Grid;
        Integer AX, AY, BX, BY;
    };
    // The smallest left and top of the copied objects, 100 and 200, move to the visible corner,
    // rounded down to the grid. Scrolled by 50 and 30 on grid 8, the corner is 48, 24; B lay 40
    // right of and 60 below A, so it lands at 88, 84.
    const Case Cases[] = {
        {"not scrolled", 10, 10, 4, 0, 0, 40, 60},
        {"scrolled by 50 and 30 on grid 8", -50, -30, 8, 48, 24, 88, 84},
        {"scrolled by 36 on grid 18", -36, 0, 18, 36, 0, 76, 60},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TfrPage* To = Page(0);
        // Each case starts from an empty page, which also ends the objects pasted by the case
        // before; their pointers must not be used after this.
        To->Clear();
        const std::vector<TfrView*> Added = Paste(To, {C.SurfaceLeft, C.SurfaceTop, C.Grid, nullptr});
        ASSERT_EQ(Added.size(), 3u);
        EXPECT_EQ((TPoint{Added[0]->Left, Added[0]->Top}), (TPoint{C.AX, C.AY}));
        EXPECT_EQ((TPoint{Added[1]->Left, Added[1]->Top}), (TPoint{C.BX, C.BY}));
        for (TfrView* V : Added)
            EXPECT_TRUE(V->Selected);
    }
    // The copies on page 0 got names of their own: the originals keep theirs.
    EXPECT_EQ(Names(From), "ABC");
    for (TfrView* V : Page(0)->Objects)
        EXPECT_EQ(Report->FindObject(V->Name), V) << V->Name;
}

TEST_F(DesignerClipboard, ATargetBandGivesItsTopToEveryPastedObject) {
    Add(Page(1), "A", 100, 200);
    Add(Page(1), "B", 140, 260);
    Select(Page(1), "AB");
    Copy(Page(1));
    TfrBandView* Band = AddBand(Page(0), "M", btMasterData, 120);
    const std::vector<TfrView*> Added = Paste(Page(0), {10, 10, 4, Band});
    ASSERT_EQ(Added.size(), 2u);
    // With a target band the vertical distances are dropped: B was 60 below A, yet both take the
    // band's top, 120. Horizontal distances stay, 140 - 100 = 40.
    EXPECT_EQ(Added[0]->Top, 120);
    EXPECT_EQ(Added[1]->Top, 120);
    EXPECT_EQ(Added[1]->Left, 40);
}

TEST_F(DesignerClipboard, ASecondPageHeaderIsDiscardedTheRestPasted) {
    AddBand(Page(1), "H", btPageHeader, 0);
    AddBand(Page(1), "D", btMasterData, 50);
    Add(Page(1), "A", 10, 60);
    Select(Page(1), "HDA");
    Copy(Page(1));
    AddBand(Page(0), "P", btPageHeader, 0);
    AddBand(Page(0), "Q", btMasterData, 40);
    // The entries arrive as H, D, A. P already fills the page header's place, so H is dropped and
    // the other two join P and Q, which makes four objects.
    const std::vector<TfrView*> Added = Paste(Page(0));
    ASSERT_EQ(Added.size(), 2u); // the master data band may occur again
    EXPECT_EQ(Added[0]->Kind, gtBand);
    EXPECT_EQ(Added[1]->Kind, gtMemo);
    EXPECT_EQ(Page(0)->Objects.size(), 4u);

    // On a page without one the header comes along.
    EXPECT_EQ(Paste(Page(0)).size(), 2u);
    // P goes with the rest of the page, so the same three entries are now all accepted.
    Page(0)->Clear();
    EXPECT_EQ(Paste(Page(0)).size(), 3u);
}

TEST_F(DesignerClipboard, AnObjectAllowedOncePerPageIsNotPastedTwice) {
    TfrView* A = Add(Page(1), "A", 0);
    A->Flags |= flOnePerPage;
    // A line is built by hand because Add makes memos; B has to differ in kind from X so that only
    // A is refused.
    TfrView* B = CreateReportObject(gtLine, "");
    B->Name = "B";
    B->SetBounds(40, 10, 60, 0);
    Page(1)->Objects.push_back(B);
    Select(Page(1), "AB");
    Copy(Page(1));
    // The page's own object of the same kind and class decides.
    Add(Page(0), "X", 0)->Flags |= flOnePerPage;
    const std::vector<TfrView*> Added = Paste(Page(0));
    ASSERT_EQ(Added.size(), 1u);
    EXPECT_EQ(Added[0]->Kind, gtLine);
    // Had the refused A, at left 0, been counted, B would have stayed at 40.
    EXPECT_EQ(Added[0]->Left, 0); // the smallest left counts pasteable entries only
    // A was copied with the flag set, yet it is accepted once X no longer carries it: the object
    // already on the page decides, not the incoming one.
    Page(0)->FindObject("X")->Flags &= Word(~flOnePerPage);
    EXPECT_EQ(Paste(Page(0)).size(), 2u);
}
