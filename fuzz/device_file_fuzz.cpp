// Arbitrary bytes as each device-format file, imported into the program's
// live tables and pattern arrays: no crash, no record left in edit state,
// and a file that is refused changes nothing.
//
// Input: byte 0 picks the format (and the mode or slot it goes to); the
// rest is the file.
#include "FuzzTempDir.h"
#include "ProgramWorld.h"
#include "core/FileTransfers.h"
#include "core/LiveValues.h"
#include "core/PatternSlots.h"
#include "core/ProgramTables.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "storage/memtable/MemTable.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Writes the input to one fixed path, imports it by the route the first byte picks, and compares
// snapshots of the live tables and pattern arrays. The world is built once per process and keeps
// what accepted files changed, so the reference is the snapshot taken just before each import and
// not a fresh state.
struct TWorld : TProgramWorld {
    TFileTransfers Files{&Tables, &Patterns};
    AnsiString FileName = PathFromOS(MakeFuzzTempDir("keldro-device-file-fuzz-") + "/device");
};

struct TSnapshot {
    TPreferenceValues P;
    TUniversalValues U;
    std::vector<TModeValues> Modes;
    std::vector<AnsiString> LivePatterns;
    std::array<TPatternGrid, PatternSlotCount + 1> Slots;
    TPatternGrid Current;
    // The defaulted comparison covers every member, so a value added to the snapshot joins the
    // refusal check without further code, provided its type can be compared.
    bool operator==(const TSnapshot&) const = default;
};

// Preferences and universal settings are read from live table 0 alone, while mode values and
// pattern text are gathered from each live table.
TSnapshot Take(TWorld& W) {
    TSnapshot S{ReadPreferences(W.Tables.Live(0), LivePreferenceNames),
                ReadUniversal(W.Tables.Live(0), LiveUniversalNames),
                {},
                {},
                W.Patterns.SlotPattern,
                W.Patterns.CurrentModePattern};
    for (Integer K = 0; K < LiveModeCount; ++K) {
        S.Modes.push_back(ReadMode(W.Tables.Live(K), LiveModeNames()));
        S.LivePatterns.push_back(W.Tables.Live(K)->FieldByName(LiveField::Pattern)->GetAsString());
    }
    return S;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size == 0) return 0;
    static TWorld W;
    {
        // The enclosing block closes the file before an importer opens it by name.
        TFileStream Out(W.FileName, fmCreate);
        if (Size > 1) Out.WriteBuffer(Data + 1, static_cast<LongInt>(Size - 1));
    }
    const TSnapshot Before = Take(W);
    bool Refused = false;
    try {
        // The remainder by 4 picks the importer and the quotient picks its target: byte 9 gives
        // remainder 1, a mode import, with quotient 2 reduced modulo LiveModeCount.
        switch (Data[0] % 4) {
        case 0:
            W.Files.ImportUniversalSettings(W.FileName);
            break;
        case 1:
            W.Files.ImportMode(Data[0] / 4 % LiveModeCount, W.FileName);
            break;
        case 2:
            // Adding 1 after the modulo keeps the slot between 1 and PatternSlotCount, so slot 0
            // is not a target.
            W.Files.ImportPattern(Data[0] / 4 % PatternSlotCount + 1, W.FileName);
            break;
        default:
            W.Files.ImportImage(W.FileName);
            break;
        }
    } catch (const EInOutError&) {
        // Only EInOutError counts as a refusal; an exception of another type leaves the function
        // and ends the run.
        Refused = true;
    }
    for (Integer K = 0; K < LiveModeCount; ++K)
        if (W.Tables.Live(K)->GetState() != dsBrowse) std::abort();
    if (Refused && !(Before == Take(W))) std::abort();
    return 0;
}
