// The table view's drag-and-drop objects reach the view they started in.
#include "TableViewTestSupport.h"

#include "ui/grid/cxCustomGridTableController.h"

#include <memory>

namespace {

using TTableDragAndDropTest = TTableViewTest;

// The object is given only a control; view, controller and view info are all derived from it, so
// the three answers must match what the view itself returns.
TEST_F(TTableDragAndDropTest, ObjectReachesTheTableViewOfItsSite) {
    auto Obj = std::make_unique<TcxCustomGridTableDragAndDropObject>(View->GetSite());
    EXPECT_EQ(Obj->GetTableView(), View);
    EXPECT_EQ(Obj->GetTableController(), View->GetController());
    EXPECT_EQ(Obj->GetTableViewInfo(), View->GetViewInfo());
}

// The grid is no table view's site, so a caller must expect null here.
TEST_F(TTableDragAndDropTest, ObjectOutsideATableViewsSiteReachesNothing) {
    auto Obj = std::make_unique<TcxCustomGridTableDragAndDropObject>(Grid);
    EXPECT_EQ(Obj->GetTableView(), nullptr);
    EXPECT_EQ(Obj->GetTableController(), nullptr);
    EXPECT_EQ(Obj->GetTableViewInfo(), nullptr);
}

} // namespace
