// A drag handler's Source is the drag object; DragSourceControl gives the
// control it stands for, so a target can tell which of its neighbours a
// drop comes from.
#include "VclTestSupport.h"

#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

namespace {

TEST_F(TVclTest, ADroppedControlDragNamesItsControl) {
    auto* F = NewForm(300, 200);
    auto* From = new TListBox(F);
    From->SetBounds(0, 0, 100, 200);
    From->SetParent(F);
    auto* To = new TListBox(F);
    To->SetBounds(150, 0, 100, 200);
    To->SetParent(F);
    TObject* Over = nullptr;
    TObject* Dropped = nullptr;
    To->OnDragOver = [&](TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
        Over = DragSourceControl(Source);
        Accept = Over == From;
    };
    To->OnDragDrop = [&](TObject*, TObject* Source, int, int) { Dropped = DragSourceControl(Source); };
    F->Show();
    Pump();
    const TPoint Start = From->ClientToScreen(TPoint{50, 50});
    TestMouseMove(Start.x, Start.y);
    Pump();
    From->BeginDrag(true);
    const TPoint End = To->ClientToScreen(TPoint{50, 50});
    TestMouseMove(End.x, End.y);
    Pump();
    EXPECT_EQ(Over, From);
    From->EndDrag(true);
    EXPECT_EQ(Dropped, From);
    // Anything else stands for itself.
    EXPECT_EQ(DragSourceControl(To), To);
    EXPECT_EQ(DragSourceControl(nullptr), nullptr);
    delete F;
}

} // namespace
