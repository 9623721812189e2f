/*
 * Tests how an adapter is chosen for a data set by its class and how the default detail adapter
 * finds records. An adapter is registered with a data set class, and a lookup takes the most
 * specific registered class that fits the data set. One test works on a list of its own, while
 * others use the shared default lists that controllers also ask. A test that changes a shared list
 * has to put it back.
 */
#include "ui/data/cxDBAdapters.h"

#include "DBDataTestSupport.h"
#include "platform/db/Params.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"

#include <gtest/gtest.h>

namespace {

// One step further from TDataSet than the memory table, which gives the list three levels to
// order.
class TDerivedTable : public TkbmMemTable {
    K_CLASS(TDerivedTable, TkbmMemTable)
public:
    TDerivedTable() : TkbmMemTable(nullptr) {}
};

// Adds nothing to its base. It exists so that two adapter classes can be told apart when one is
// unregistered.
class TOtherAdapter : public TcxDBProviderDetailFilterAdapter {
    K_CLASS(TOtherAdapter, TcxDBProviderDetailFilterAdapter)
public:
    using TcxDBProviderDetailFilterAdapter::TcxDBProviderDetailFilterAdapter;
};

} // namespace

TEST(DBAdaptersTest, MoreSpecificClassesAreFoundFirst) {
    TcxDBAdapterList L;
    // Registered as base, most derived, then middle, so the last one has to be placed between the
    // other two.
    L.RegisterAdapter(TDataSet::ClassRef(), cxDBAdapterClass<TcxDBProviderDetailFilterAdapter>());
    L.RegisterAdapter(TDerivedTable::ClassRef(), cxDBAdapterClass<TOtherAdapter>());
    L.RegisterAdapter(TkbmMemTable::ClassRef(), cxDBAdapterClass<TOtherAdapter>());
    // TDataSet, TkbmMemTable, TDerivedTable: a descendant's adapter goes after
    // its ancestor's and before a more specific one already there.
    ASSERT_EQ(L.GetCount(), 3);
    EXPECT_EQ(L.Items(0)->GetDataSetClass(), TDataSet::ClassRef());
    EXPECT_EQ(L.Items(1)->GetDataSetClass(), TkbmMemTable::ClassRef());
    EXPECT_EQ(L.Items(2)->GetDataSetClass(), TDerivedTable::ClassRef());
    TDerivedTable Derived;
    TkbmMemTable Plain(nullptr);
    // An exact class beats its ancestors: the derived table gets entry 2 and the plain one entry
    // 1.
    EXPECT_EQ(L.FindFor(&Derived), L.Items(2));
    EXPECT_EQ(L.FindFor(&Plain), L.Items(1));
    EXPECT_EQ(L.FindFor(nullptr), nullptr);
    // An entry goes only when both the data set class and the adapter class match.
    L.UnregisterAdapter(TkbmMemTable::ClassRef(), cxDBAdapterClass<TcxDBProviderDetailFilterAdapter>());
    EXPECT_EQ(L.GetCount(), 3) << "another adapter class stays";
    L.UnregisterAdapter(TkbmMemTable::ClassRef(), cxDBAdapterClass<TOtherAdapter>());
    // With its own entry gone, the memory table falls back to the one for its ancestor TDataSet.
    EXPECT_EQ(L.FindFor(&Plain), L.Items(0));
}

TEST(DBAdaptersTest, EveryDataSetFindsTheDefaultAdapters) {
    TkbmMemTable T(nullptr);
    // The adapters are registered for TDataSet, so a memory table is served through its ancestor.
    EXPECT_NE(dynamic_cast<TcxDBFilterOperatorAdapter*>(cxGetFilterOperatorAdapters()->FindFor(&T)), nullptr);
    EXPECT_NE(dynamic_cast<TcxDBProviderDetailFilterAdapter*>(cxGetDetailFilterAdapters()->FindFor(&T)),
              nullptr);
}

TEST(DBAdaptersTest, DetailFirstLocatesOutsideSQLMode) {
    TTestTable T({{1, "a"}, {2, "b"}, {3, "c"}});
    TcxDBProviderDetailFilterAdapter A(TDataSet::ClassRef());
    // Starts as true so that the checks prove the call writes false.
    bool Reopened = true;
    A.DetailFirst(&T.Table, "IDX", Variant(2), false, Reopened);
    EXPECT_FALSE(Reopened);
    EXPECT_EQ(T.CurrentIdx(), 2);
    // SQL mode needs published Params: a memory table has none.
    A.DetailFirst(&T.Table, "IDX", Variant(3), true, Reopened);
    EXPECT_FALSE(Reopened);
    EXPECT_EQ(T.CurrentIdx(), 2);
    EXPECT_FALSE(A.IsCurrentQuery(&T.Table, "IDX", Variant(2)));
}

TEST(DBAdaptersTest, WithoutADetailAdapterTheControllerSaysSo) {
    TcxDBAdapterList* L = cxGetDetailFilterAdapters();
    L->UnregisterAdapter(TDataSet::ClassRef(), cxDBAdapterClass<TcxDBProviderDetailFilterAdapter>());
    // The list is shared with the other tests. The guard registers the adapter again however this
    // test ends, also when an assertion fails.
    ScopeGuard Restore(
        [L] { L->RegisterAdapter(TDataSet::ClassRef(), cxDBAdapterClass<TcxDBProviderDetailFilterAdapter>()); });
    TTestTable T({{1, "a"}});
    TTestDBDataController C;
    C.AddColumn("IDX");
    C.SetDataSource(&T.Source);
    try {
        C.GetDetailFilterAdapter();
        FAIL() << "no adapter";
    } catch (const EcxInvalidDataControllerOperation& E) {
        EXPECT_EQ(E.GetMessage(), "DetailFilterController not found");
    }
}
