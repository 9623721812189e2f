// A named copy's text is stored in its table's code page, which the table
// keeps whatever the user's is; a letter typed that the table's page lacks
// would show as typed until the close and come back as "?" (or as a near
// letter) at the next start. So a mirror refuses, when a record is posted,
// text its table cannot give back as it was typed, and says which: the value
// stays where it was typed, to be changed, as a number outside its range
// does.
#pragma once

#include "platform/rtl/Types.h"

class TDbf;
class TkbmCustomMemTable;

// Text of the user's code page as a table of CodePage gives it back once
// written and read again.
AnsiString TextAsStored(Integer CodePage, const AnsiString& Text);

// Text as the open Table stores it and gives it back: what the program
// writes itself (a name it makes, the login name) is no one's typing to be
// refused, so it goes in as the table will hold it. Text itself for a table
// of the user's code page, one not open, or one translated by a handler of
// its own.
AnsiString TextTheTableHolds(TDbf* Table, const AnsiString& Text);

// Makes Mirror refuse, on post, a record whose text fields hold what the
// open Table (TableFileName, "backup.dbf") cannot store as it reads (an
// ERefusedValue naming the first such field and its text); the
// post handler Mirror had runs after the check. Nothing is done for a table
// in the user's own code page.
void RefuseTextTheTableCannotHold(TkbmCustomMemTable* Mirror, TDbf* Table, const AnsiString& TableFileName);

// What the user is told, once a run, of letters typed that the user's own
// code page lacks (Lacking, UTF-16): they went into the box as "?", as a
// table's code page would store them. The letters are named as typed.
AnsiString LackingLettersMessage(const WideString& Lacking);
