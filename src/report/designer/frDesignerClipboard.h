// The designer's object clipboard: one stream per copied object, kept for
// the life of the program across designer windows and reports.
//
// Entry stream (little-endian, strings as in ReportStream.h):
//
//   field        size      content
//   kind         1         the object's kind byte (0 text, 1 picture,
//                          2 band, 3 sub-report, 4 line, 10 add-in)
//   class name   string    the object's class name
//   record       variable  the object's design record (SaveToStream),
//                          written and read at stream version 25
//
// The streams come from outside the window that pastes them, so reading
// trusts nothing: an entry that names no object, an add-in class that is
// not registered, or a record that does not read yields no object at all.
#pragma once

#include "report/engine/Forward.h"

#include "platform/rtl/Types.h"

#include <memory>
#include <vector>

class TStream;
class TfrPage;
class TfrView;

void frWriteClipboardEntry(TfrView* View, TStream* Stream);
// The object the entry holds, or null; the stream is read from its start.
std::unique_ptr<TfrView> frReadClipboardEntry(TStream* Stream);

// Where pasted objects go: the surface's left and top (negative while
// scrolled), the grid that shift is counted in, and the band whose top the
// objects take (none: the visible top-left).
struct TfrPasteTarget {
    Integer SurfaceLeft = 0;
    Integer SurfaceTop = 0;
    Integer GridSize = 4;
    TfrView* Band = nullptr;
};

// Adds every pasteable entry's object to Page, selected, named uniquely in
// the report, at the target; returns them in the order added. An entry is
// left out when it does not read, when Page already holds an object of its
// kind and class that may occur once per page, or when it is a band of a
// type Page may hold only once and already holds.
std::vector<TfrView*> frPasteEntries(TfrPage* Page, const std::vector<TStream*>& Entries,
                                     const TfrPasteTarget& Target);
