// Feeds arbitrary bytes as the rich-text object's own record, after a valid
// common record (the first byte picks design or prepared mode). The record
// either loads or raises the report's read error; what loaded writes a
// record that reads back to the same bytes.
#include "report/engine/frGlobals.h"
#include "report/objects/frRichView.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    frVersion = 25;
    TfrRichView Template;
    Template.StreamMode = Byte(Data[0] & 1);
    TMemoryStream S;
    Template.TfrView::SaveToStream(&S);
    // An end position that is often right: just after the record's bytes.
    if (Size > 1) S.WriteBuffer(Data + 1, LongInt(Size - 1));
    S.SetPosition(0);
    TfrRichView V;
    V.StreamMode = Template.StreamMode;
    try {
        V.LoadFromStream(&S);
    } catch (const EReadError&) {
        return 0;
    }
    TMemoryStream Once, Twice;
    V.SaveToStream(&Once);
    Once.SetPosition(0);
    TfrRichView W;
    W.StreamMode = V.StreamMode;
    W.LoadFromStream(&Once);
    W.SaveToStream(&Twice);
    if (Once.GetSize() != Twice.GetSize() ||
        std::memcmp(Once.GetMemory(), Twice.GetMemory(), size_t(Once.GetSize())) != 0)
        std::abort();
    return 0;
}
