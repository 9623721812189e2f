// The print dialog's page list (see frPageList.h).
#include "report/engine/frPageList.h"

#include "platform/rtl/Conversions.h"

#include <algorithm>

TfrPageList frParsePageList(const AnsiString& Text, Integer PageCount) {
    TfrPageList List;
    AnsiString S;
    for (char C : Text)
        if (C != ' ') S += C;
    if (S.empty()) return List;
    PageCount = std::max<Integer>(PageCount, 0);
    List.All = false;
    List.Selected.assign(static_cast<std::size_t>(PageCount), false);
    // An open range gets its end here: with 8 pages "2,5-" becomes "2,5-8". The comma added next
    // closes the last part, so the loop needs no step after it.
    if (S.back() == '-') S += IntToStr(PageCount);
    S += ',';
    AnsiString Part;
    Integer RangeStart = 0;
    bool InRange = false;
    auto Mark = [&](Integer From, Integer To) {
        // A range shrinks to its overlap with the existing pages: of 8 pages, 7-20 marks 7 and 8.
        // A reversed range such as 5-3 marks nothing.
        From = std::max<Integer>(From, 1);
        To = std::min(To, PageCount);
        for (Integer N = From; N <= To; ++N)
            List.Selected[static_cast<std::size_t>(N - 1)] = true;
    };
    for (char C : S) {
        if (C == '-') {
            RangeStart = StrToInt(Part);
            InRange = true;
            Part.clear();
        } else if (C == ',') {
            const Integer N = StrToInt(Part);
            if (InRange)
                Mark(RangeStart, N);
            else
                Mark(N, N);
            InRange = false;
            Part.clear();
        } else {
            Part += C;
        }
    }
    return List;
}

Integer frFirstPrintedPage(const TfrPageList& List, Integer PageCount, Integer Which) {
    for (Integer I = 0; I < PageCount; ++I) {
        const Integer PageNo = I + 1;
        // Which tests the page number, counted from 1, while the result is an index: with 8 pages
        // all listed, Which 2 skips page 1 and returns 1.
        const bool Wanted = !(Which == 1 && PageNo % 2 == 0) && !(Which == 2 && PageNo % 2 == 1);
        if (Wanted && List.Contains(PageNo)) return I;
    }
    return -1;
}
