// What the user typed into a data-aware box (or a grid cell being edited)
// stays in the box, or in the record being edited, until it is posted: the
// focus leaving the box or a move to another record posts it. A close that
// writes the tables posts it first, as the focus leaving would.
#pragma once

#include "platform/rtl/Types.h"

#include <vector>

class TDataSet;

struct TPendingTable {
    TDataSet* DataSet;
    // The table's name, as the user is told of an edit that could not be
    // posted.
    AnsiString Name;
};

// Posts the edit pending on each active data set: the values its boxes hold
// go into the record, then the record is written. An edit that cannot be
// posted (a value its field refuses) is given up so that the rest of its
// table can still be written; one line per such table, naming it and why.
std::vector<AnsiString> PostPendingEdits(const std::vector<TPendingTable>& Tables);

// The text that tells the user of the edits PostPendingEdits could not
// post; empty when there are none. The close tells it once the tables are
// written.
AnsiString NotPostedMessage(const std::vector<AnsiString>& NotPosted);
