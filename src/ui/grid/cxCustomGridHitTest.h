// What lies under a point: a code, the point, the cell that was hit and,
// per class, a cursor and a drag-and-drop operation class. One instance of
// each class serves the whole program (cxGridHitTestOfClass), so a hit test
// is valid only until the next query for the same class.
//
//   code   class (the Part that answers it)
//   0      TcxGridNoneHitTest, TcxGridViewNoneHitTest
//   50     TcxGridDetailsSiteTabHitTest (a detail tab)
//   101    record        102 record cell      103 expand button   104 navigator
//   201    group-by box  202 column header    203 header sizing edge
//   204    filter button 205 footer           206 footer cell     207 group footer
//   208    group footer cell                  209 filter bar      210 filter activate
//   211    filter close  212 filter customize 213 row indicator   214 row sizing edge
//   215    indicator     216 row level indent 217 customization form
//   218    header        231 preview
#pragma once

#include "platform/vcl/Controls.h"
#include "ui/foundation/cxDragAndDropObject.h"
#include "ui/grid/Forward.h"

class TcxCustomGridDragAndDropObject;
struct TcxCustomGridDragAndDropObjectMeta;
using TcxCustomGridDragAndDropObjectClass = const TcxCustomGridDragAndDropObjectMeta*;

// The grid's cursors, set once from the control library's cursor table.
extern TCursor crcxGridHorzSize;
extern TCursor crcxGridVertSize;
extern TCursor crcxGridRemove;
extern TCursor crcxGridNoDrop;
extern TCursor crcxGridDrag;
extern TCursor crcxGridMultiDrag;

enum : Integer {
    htNone = 0,
    htTab = 50,
    htRecord = 101,
    htCell = 102,
    htExpandButton = 103,
    htNavigator = 104,
    htGroupByBox = 201,
    htColumnHeader = 202,
    htColumnHeaderHorzSizingEdge = 203,
    htColumnHeaderFilterButton = 204,
    htFooter = 205,
    htFooterCell = 206,
    htGroupFooter = 207,
    htGroupFooterCell = 208,
    htFilter = 209,
    htFilterActivateButton = 210,
    htFilterCloseButton = 211,
    htFilterCustomizeButton = 212,
    htRowIndicator = 213,
    htRowSizingEdge = 214,
    htIndicator = 215,
    htRowLevelIndent = 216,
    htCustomizationForm = 217,
    htHeader = 218,
    htPreview = 231,
};

// Class-level operations of the hit-test family.
struct TcxCustomGridHitTestMeta : TMetaClass {
    using TMetaClass::TMetaClass;
    virtual TcxCustomGridHitTest* CreateInstance() const { return nullptr; }
    virtual Integer GetHitTestCode() const { return -1; }
    virtual TCursor Cursor() const { return crDefault; }
    virtual TcxCustomGridDragAndDropObjectClass DragAndDropObjectClass() const { return nullptr; }
    template <class Self, class Base> struct Impl : TMetaClass::Impl<Self, Base> {
        using TMetaClass::Impl<Self, Base>::Impl;
        TcxCustomGridHitTest* CreateInstance() const override {
            if constexpr (std::is_default_constructible_v<Self> && !std::is_abstract_v<Self>)
                return new Self();
            else
                return nullptr;
        }
        Integer GetHitTestCode() const override { return Self::HitTestCode(); }
        TCursor Cursor() const override { return Self::HitTestCursor(); }
        TcxCustomGridDragAndDropObjectClass DragAndDropObjectClass() const override {
            return Self::HitTestDragAndDropObjectClass();
        }
    };
};
using TcxCustomGridHitTestClass = const TcxCustomGridHitTestMeta*;

class TcxCustomGridHitTest : public TObject {
public:
    using MetaType = TcxCustomGridHitTestMeta;
    K_CLASS(TcxCustomGridHitTest, TObject)
public:
    TcxCustomGridHitTest() = default;
    // Each class redefines what it answers; the metaclass reaches them.
    static Integer HitTestCode() { return -1; }
    static TCursor HitTestCursor() { return crDefault; }
    static TcxCustomGridDragAndDropObjectClass HitTestDragAndDropObjectClass() { return nullptr; }

    TcxCustomGridHitTestClass GetClass() const { return static_cast<TcxCustomGridHitTestClass>(ClassType()); }
    Integer GetHitTestCode() const { return GetClass()->GetHitTestCode(); }
    TCursor GetCursor() const { return GetClass()->Cursor(); }
    // A hit test may narrow its class's answer by what it carries.
    virtual TcxCustomGridDragAndDropObjectClass GetDragAndDropObjectClass() const {
        return GetClass()->DragAndDropObjectClass();
    }

    TPoint Pos{0, 0};
    TcxCustomGridCellViewInfo* ViewInfo = nullptr;
};

class TcxCustomGridViewHitTest : public TcxCustomGridHitTest {
    K_CLASS(TcxCustomGridViewHitTest, TcxCustomGridHitTest)
public:
    TcxCustomGridViewHitTest() = default;
    TcxCustomGridView* GridView = nullptr;
};

class TcxGridNoneHitTest : public TcxCustomGridHitTest {
    K_CLASS(TcxGridNoneHitTest, TcxCustomGridHitTest)
public:
    TcxGridNoneHitTest() = default;
    static Integer HitTestCode() { return htNone; }
};

class TcxGridViewNoneHitTest : public TcxCustomGridViewHitTest {
    K_CLASS(TcxGridViewNoneHitTest, TcxCustomGridViewHitTest)
public:
    TcxGridViewNoneHitTest() = default;
    static Integer HitTestCode() { return htNone; }
};

// A detail tab; it carries the level the tab activates and the grid.
class TcxGridDetailsSiteTabHitTest : public TcxCustomGridHitTest {
    K_CLASS(TcxGridDetailsSiteTabHitTest, TcxCustomGridHitTest)
public:
    TcxGridDetailsSiteTabHitTest() = default;
    static Integer HitTestCode() { return htTab; }
    TcxGridLevel* Level = nullptr;
    // Whose tab it is: the grid for its top tabs, a master row for the tabs
    // of that row's details.
    TObject* Owner = nullptr;
};

// The cached instance of AClass with its Pos set to APos (its other fields
// are the previous caller's until filled).
TcxCustomGridHitTest* cxGridHitTestOfClass(TcxCustomGridHitTestClass AClass, TPoint APos);
template <class T> T* cxGridHitTest(TPoint APos) {
    return static_cast<T*>(cxGridHitTestOfClass(T::ClassRef(), APos));
}
// Frees every cached instance (at the end of the program).
void cxFinalizeGridHitTests();
