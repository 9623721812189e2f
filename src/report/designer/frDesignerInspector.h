// The designer's side of the object inspector: filling its rows from the
// selected objects of the current page (or from the page itself) and
// applying a changed row back to them.
#pragma once

#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

class TObject;
class TfrInspForm;
class TfrPage;
class TfrView;
class TStrings;

// What filling and applying need of the designer window.
struct TfrInspectorSite {
    TfrPage* Page = nullptr; // the current design page
    Integer PageNumber = 1;  // its number from 1
    Byte Units = 0;          // 0 pixels, 1 millimetres, 2 inches
    // An undo step of kind edit for the selected objects.
    std::function<void()> RecordEditUndo;
    // The report is marked modified.
    std::function<void()> SetModified;
    // The current page is shown again after a page property changed.
    std::function<void()> ShowPage;
    // After every change: the page redrawn, the tool bars following the
    // selection, the fields window's lists, the status bar and page box.
    std::function<void()> AfterApply;
    // Set while a page property other than "Type" is applied: showing the
    // page again then leaves the inspector alone.
    bool ApplyingPageProperty = false;
    // The objects the rows were read from (the page, or the selected
    // objects): the inspected object is one of them, and the rows' editors
    // and enumeration names belong to them.
    std::vector<TObject*> Sources;
};

// The selected objects of Page in page order.
std::vector<TfrView*> frSelectedObjects(TfrPage* Page);

// Rebuilds the inspector's rows from the selection (or the page) and
// refreshes it.
void frFillInspector(TfrInspForm* Insp, TfrInspectorSite& Site);
// Applies row Index of the inspector to the selection (or the page); the
// inspector is refilled afterwards, also when the value fails to convert
// (the error still reaches the caller).
void frApplyInspectorRow(TfrInspForm* Insp, TfrInspectorSite& Site, Integer Index);
// Freed, a page or an object, is about to be freed: when the rows were
// read from it the inspector forgets them and its inspected object.
void frInspectorObjectFreeing(TfrInspForm* Insp, TfrInspectorSite& Site, TObject* Freed);
// Adds the Name of every object of Page, then "Page1" .. "PageN" for the
// report's pages.
void frListInspectorObjects(TfrPage* Page, Integer PageCount, TStrings* Items);
