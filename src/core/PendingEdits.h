// What the user typed into a data-aware box (or a grid cell being edited)
// stays in the box, or in the record being edited, until it is posted: the
// focus leaving the box or a move to another record posts it. A close that
// writes the tables posts it first, as the focus leaving would.
//
// A value that cannot be kept (a date that is none, text the table cannot
// store) costs that value alone: it is left out, the record keeps every
// other value typed into it, and the user is told which field lost which
// text and why.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <vector>

class TDataSet;
class TField;

struct TPendingTable {
    TDataSet* DataSet;
    // The table's name, as the user is told of an edit that could not be
    // posted.
    AnsiString Name;
};

// A post refused for one value of the record: the refusal names the field
// and the text it holds, so that a close can leave that value out and post
// the rest of the record. Its message is the one a user sees at a post.
class ERefusedValue : public Exception {
    K_CLASS(ERefusedValue, Exception)
public:
    ERefusedValue() = default;
    // Message: "\"<Text>\" cannot be kept in \"<field's display name>\": <Why>".
    ERefusedValue(::TField* AField, const AnsiString& AText, const AnsiString& AWhy);
    ::TField* Field = nullptr;
    AnsiString Text;
    AnsiString Why;
};

// What a close could not keep of one table's pending edit.
struct TNotPosted {
    // "<table>: ..." naming the field, the text and why.
    AnsiString Line;
    // The whole edit was given up (no single value could be named as the
    // one refused), not one value of it.
    bool WholeRecord = false;
};

// Posts the edit pending on each active data set: the values its boxes hold
// go into the record, then the record is written. A box whose value is
// refused (its field cannot take the text, or the post refuses the value)
// is set back to the record's value and the rest is posted; only an edit
// whose refusal names no value is given up whole, so that the rest of its
// table can still be written. One entry per value (or edit) not kept.
std::vector<TNotPosted> PostPendingEdits(const std::vector<TPendingTable>& Tables);

// The text that tells the user of what PostPendingEdits could not keep;
// empty when it kept everything. The close tells it once the tables are
// written.
AnsiString NotPostedMessage(const std::vector<TNotPosted>& NotPosted);
