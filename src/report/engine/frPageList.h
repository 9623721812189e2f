// The page list typed into the print dialog: page numbers and ranges
// separated by commas ("1,3,5-12"; "3-" runs to the last page; blanks are
// ignored). A part that is no whole number raises the conversion error.
#pragma once

#include "platform/rtl/Types.h"

#include <vector>

struct TfrPageList {
    // An empty text selects every page.
    bool All = true;
    // Selected[n - 1]: page n is in the list (numbers above the page count
    // match nothing).
    std::vector<bool> Selected;
    bool Contains(Integer PageNo) const {
        return All || (PageNo >= 1 && PageNo <= static_cast<Integer>(Selected.size()) && Selected[PageNo - 1]);
    }
};

// Range ends are bounded by PageCount before a range is expanded, so the
// work and memory stay within the page count whatever the text asks.
TfrPageList frParsePageList(const AnsiString& Text, Integer PageCount);

// The index (from 0) of the first of PageCount pages that List and Which
// (0 all pages, 1 odd ones, 2 even ones) print; -1 when they print none.
Integer frFirstPrintedPage(const TfrPageList& List, Integer PageCount, Integer Which);
