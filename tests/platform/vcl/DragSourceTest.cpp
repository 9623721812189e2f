// A drag handler's Source is the drag object; DragSourceControl gives the
// control it stands for, so a target can tell which of its neighbours a
// drop comes from. While the drag goes on the cursor shows whether the
// control under the mouse would take the drop.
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

// Over a target that accepts, the source's DragCursor; over one that
// refuses, or over nothing that hears the drag, the no-drop cursor.
TEST_F(TVclTest, TheCursorShowsTheSourcesDragCursorWhereTheDropWouldBeTaken) {
    auto* F = NewForm(300, 200);
    auto* From = new TListBox(F);
    From->SetBounds(0, 0, 100, 200);
    From->SetParent(F);
    From->SetDragCursor(crHandPoint);
    auto* To = new TListBox(F);
    To->SetBounds(150, 0, 100, 200);
    To->SetParent(F);
    bool Accepting = true;
    To->OnDragOver = [&](TObject*, TObject*, int, int, TDragState, bool& Accept) { Accept = Accepting; };
    F->Show();
    Pump();
    const TPoint Start = From->ClientToScreen(TPoint{50, 50});
    TestMouseMove(Start.x, Start.y);
    Pump();
    From->BeginDrag(true);
    struct TCase {
        const char* Name;
        TControl* Over;
        bool Accepting;
        TCursor Shown;
    };
    const TCase Cases[] = {
        {"an accepting target", To, true, crHandPoint},
        {"a refusing target", To, false, crNoDrop},
        {"a control without a drag handler", From, true, crNoDrop},
        {"back over the accepting target", To, true, crHandPoint},
    };
    int Y = 40;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Accepting = C.Accepting;
        const TPoint P = C.Over->ClientToScreen(TPoint{50, Y++});
        TestMouseMove(P.x, P.y);
        Pump();
        EXPECT_EQ(GetCursor(), Screen->GetCursors(C.Shown));
    }
    From->EndDrag(false);
    delete F;
}

} // namespace
