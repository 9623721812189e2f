// Controls of the window against transfers, beyond the table of controls:
// a batch clicked while a single download of a pattern slot waits for its
// reply, and the avatar's own menu inside a batch.
#include "core/MainForm.h"

#include "CoreTestSupport.h"
#include "DistinctItemsSupport.h"
#include "MainFormSession.h"
#include "core/DetectorLink.h"
#include "core/LiveValues.h"
#include "core/PatternGrid.h"
#include "core/ProgramTables.h"
#include "core/NamedCopies.h"
#include "core/TransferBatches.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Menus.h"
#include "platform/win/DrawDefs.h"
#include "ui/editors/cxDBEdit.h"
#include "platform/vcl/StdCtrls.h"

#include <string>

namespace {

class AvatarMenuTest : public TMainFormSessionTest {};

class BatchInsideADownloadTest : public TMainFormSessionTest,
                                 public ::testing::WithParamInterface<TBatchButton> {};

} // namespace

// The avatar's menu (right button or menu key) loads a picture through a
// file dialog, which inside a batch's wait would hold the batch for as long
// as it stays open. Inside a whole download it is refused and told as the
// double click is, no menu and no dialog, and the batch reads everything;
// afterwards its Load asks for a picture.
TEST_F(AvatarMenuTest, TheAvatarsMenuIsRefusedAndToldInsideABatchAndWorksAfterIt) {
    TScriptedDialogs Dialogs;
    TfrmMain* F = S->Form;
    // A backup copy for the avatar to belong to.
    F->GetCopies()->SaveBackupAs();
    PutHeldItems(Model());
    PutWindowItems(*S, false);
    F->cbModeDownload->SetItemIndex(0);
    int Popped = 0;
    const TPopupMenuRunner Previous = SetPopupMenuRunner([&](TPopupMenu* Menu, TPoint) -> TMenuItem* {
        ++Popped;
        for (Integer I = 0; I < Menu->GetItems()->GetCount(); ++I)
            if (TMenuItem* Item = Menu->GetItems()->GetItem(I); Item->GetCaption().find("Load") != AnsiString::npos)
                return Item;
        return nullptr;
    });
    ScopeGuard Restore([&] { SetPopupMenuRunner(Previous); });
    auto OpenMenu = [&] { F->cxDBImage1->Perform(WM_CONTEXTMENU, 0, PointToLParam(-1, -1)); };
    bool Tried = false;
    AnsiString Told;
    S->OnWaitStep = [&] {
        if (Tried || !F->GetBatches()->IsRunning()) return;
        Tried = true;
        F->lblTransferStatus->SetCaption("");
        OpenMenu();
        Told = F->lblTransferStatus->GetCaption();
    };
    F->btnBDownloadClick(nullptr);
    S->OnWaitStep = nullptr;
    ASSERT_TRUE(Tried);
    EXPECT_EQ("Click not taken: a transfer is running", Told);
    EXPECT_EQ(0, Popped) << "no menu inside the batch";
    EXPECT_TRUE(Dialogs.Asked.empty()) << Dialogs.Asked.front().Text;
    ExpectWindowItemsAsHeld(*S, EveryItemTaken());

    OpenMenu();
    EXPECT_EQ(1, Popped);
    ASSERT_EQ(1u, Dialogs.Asked.size());
    EXPECT_EQ(dkOpenFile, Dialogs.Asked[0].Kind);
}

// Each batch clicked while a single download of slot 5 waits for its reply:
// a download batch waits for it (its reply lands in slot 5) and then reads
// everything; an upload batch drops it, says so, and sends what the window
// holds. No box, and nothing of one item lands in another.
TEST_P(BatchInsideADownloadTest, ADownloadBatchWaitsForItAnUploadBatchDropsItAndTells) {
    const TBatchButton& X = GetParam();
    TScriptedDialogs Dialogs;
    TfrmMain* F = S->Form;
    PutHeldItems(Model());
    PutWindowItems(*S, false);
    F->cbModeDownload->SetItemIndex(0);
    F->cbModeUpload->SetItemIndex(0);
    Patterns().SelectedPatternSlot = 5;
    S->Detector.HoldReplies(true);
    F->btnPDownloadClick(nullptr);
    ASSERT_NE("", F->GetLink()->GetRunningCommand());
    bool Released = false;
    bool ToldDropped = false;
    S->OnWaitStep = [&] {
        ToldDropped = ToldDropped || F->lblTransferStatus->GetCaption() == "Download dropped: an upload started";
        if (Released) return;
        Released = true;
        S->Detector.HoldReplies(false);
        S->Detector.ReleaseHeldReplies();
    };
    (F->*X.Start)(nullptr);
    S->OnWaitStep = nullptr;
    EXPECT_TRUE(Released);
    EXPECT_FALSE(F->GetBatches()->IsRunning());
    EXPECT_TRUE(Dialogs.Asked.empty()) << Dialogs.Asked.front().Text;
    const TDetectorModel& M = Model();
    TItemsTaken Taken;
    if (!X.Upload) {
        // The slot's own download is read whole before the batch.
        Taken.Preferences = Taken.Universal = X.WholeDetector;
        Taken.Modes.fill(X.WholeDetector);
        Taken.Slots.fill(true);
        ExpectWindowItemsAsHeld(*S, Taken);
        EXPECT_TRUE(HeldSlotPattern(5) == Patterns().Slot(5)) << "the slot's own reply";
        EXPECT_FALSE(ToldDropped);
        return;
    }
    // An upload takes the link over as the single Upload does: the download
    // is dropped and told, the window keeps its own slot, and the detector
    // holds what the window held.
    EXPECT_TRUE(ToldDropped);
    ExpectWindowItems(*S, Taken);
    for (Integer Slot = 1; Slot <= 8; ++Slot)
        EXPECT_TRUE(Patterns().Slot(Slot) == SlotPatternHeldBy(M, PatternSlotSelector(Slot))) << PatternSlotText(Slot);
    if (!X.WholeDetector) return;
    for (int K = 0; K < LiveModeCount; ++K) {
        SCOPED_TRACE(LiveModeText(K));
        ExpectModeFields(ModeValuesBefore(K), ModeHeldBy(M, LiveModeSelector(K)));
    }
}

INSTANTIATE_TEST_SUITE_P(Batches, BatchInsideADownloadTest, ::testing::ValuesIn(BatchButtons),
                         [](const ::testing::TestParamInfo<TBatchButton>& Info) {
                             return std::string(Info.param.What);
                         });
