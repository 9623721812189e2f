/*
 * Checks that a data binding forwards its notifications to assigned callbacks, and what it answers
 * by default.
 */
#include "ui/data/cxDataBinding.h"

#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <string>

TEST(DataBindingTest, CallbacksReachTheBoundObjectOnlyWhenAssigned) {
    TPersistent Owner;
    TObject Bound;
    TcxDataBinding B(&Owner, &Bound);
    EXPECT_EQ(B.GetOwner(), &Owner);
    // Unassigned callbacks are skipped.
    B.DataChanged();
    B.DataSetChanged();
    B.UpdateData();
    std::string Calls;
    // Each callback adds its letter only if the sender is the bound object, so "dsu" proves the
    // sender, the order and a single call each.
    B.OnDataChange = [&](TObject* S) { Calls += S == &Bound ? "d" : "?"; };
    B.OnDataSetChange = [&](TObject* S) { Calls += S == &Bound ? "s" : "?"; };
    B.OnUpdateData = [&](TObject* S) { Calls += S == &Bound ? "u" : "?"; };
    B.DataChanged();
    B.DataSetChanged();
    B.UpdateData();
    EXPECT_EQ(Calls, "dsu");
    EXPECT_TRUE(B.CanModify());
    EXPECT_TRUE(B.Modify());
    EXPECT_TRUE(B.IsDataAvailable());
    EXPECT_TRUE(VarIsNull(B.GetStoredValue()));
    EXPECT_FALSE(B.ExecuteAction(nullptr));
}
