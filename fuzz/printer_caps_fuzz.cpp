// Feeds arbitrary announcements to the mapping of a printer's papers,
// sources and resolution to capabilities, device modes and page metrics:
// zero, negative, huge or non-finite values are refused, ids stay
// distinct, names fit their slots, and nothing crashes.
#include "platform/win/WinSpool.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {
// Turns the input into typed values in the order they are asked for. Past the end each byte reads
// as 0, so a short input still builds a complete announcement and no loop here depends on how much
// is left.
struct TReader {
    const std::uint8_t* Data;
    size_t Size, At = 0;
    std::uint8_t Byte() { return At < Size ? Data[At++] : 0; }
    // An odd first byte takes eight more as the bits of a double, the first being the highest; an
    // even one takes two more as a signed number from -32768 to 32767.
    double Number() {
        // Mostly ordinary sizes, sometimes raw bit patterns (NaN, infinities).
        if (Byte() & 1) {
            std::uint64_t Bits = 0;
            for (int I = 0; I < 8; ++I)
                Bits = Bits << 8 | Byte();
            double D;
            std::memcpy(&D, &Bits, sizeof(D));
            return D;
        }
        return static_cast<std::int16_t>(Byte() << 8 | Byte());
    }
    std::string Text() {
        // Between 0 and 99 characters: a selector byte not divisible by 4 gives a letter A to Z,
        // otherwise the next byte is used raw, NUL included.
        std::string S(Byte() % 100, 'x');
        for (char& C : S)
            C = static_cast<char>(Byte() % 4 ? 'A' + Byte() % 26 : Byte());
        return S;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    TReader R{Data, Size};
    TSpoolerPrinter A;
    A.XDpi = static_cast<std::int16_t>(R.Byte() << 8 | R.Byte());
    // An odd byte makes both resolutions equal; otherwise the vertical one is read separately and
    // may be zero or negative as well.
    A.YDpi = R.Byte() & 1 ? A.XDpi : static_cast<std::int16_t>(R.Byte() << 8 | R.Byte());
    const int Papers = R.Byte() % 40, Sources = R.Byte() % 10;
    // With up to 39 papers drawing on six keywords, repeats are common, which puts the check for
    // distinct ids to work.
    static const char* const Known[] = {"A4", "Letter", "A5", "Legal", "Custom", ""};
    for (int I = 0; I < Papers; ++I) {
        TSpoolerPaper P;
        P.Keyword = R.Byte() & 1 ? Known[R.Byte() % 6] : R.Text();
        P.Text = R.Text();
        P.Width = R.Number();
        P.Length = R.Number();
        P.Left = R.Number();
        P.Bottom = R.Number();
        P.Right = R.Number();
        P.Top = R.Number();
        A.Papers.push_back(P);
    }
    for (int I = 0; I < Sources; ++I)
        A.Sources.push_back({R.Byte() & 1 ? "Upper" : R.Text(), R.Text()});
    // The test for an empty list also keeps the modulo from dividing by zero.
    if (!A.Papers.empty()) A.DefaultPaper = A.Papers[R.Byte() % A.Papers.size()].Keyword;
    TPrinterCaps Caps;
    if (!BuildPrinterCaps(A, Caps)) return 0;
    std::set<WORD> Ids;
    for (const TPrinterPaper& P : Caps.Papers) {
        // insert reports false for an id already seen. A name as long as its slot fails too, so at
        // least one character stays free.
        if (!Ids.insert(P.Id).second || P.Name.size() >= PaperNameChars || P.Width <= 0 || P.Height <= 0)
            std::abort();
    }
    for (const TPrinterBin& B : Caps.Bins)
        if (B.Name.size() >= BinNameChars) std::abort();
    DEVMODEA Mode;
    DefaultDevMode(Caps, "Fuzz", Mode);
    // Starts from the valid default mode, so only the members set below carry arbitrary values;
    // dmFields gets its low 16 bits from the input, which varies the members marked as set.
    DEVMODEA In = Mode;
    In.dmFields = (static_cast<DWORD>(R.Byte()) << 8) | R.Byte();
    In.dmPaperSize = static_cast<SHORT>(R.Byte() << 8 | R.Byte());
    // Gives 0 to 3, while portrait and landscape are 1 and 2, so values outside the defined ones
    // reach the merge.
    In.dmOrientation = static_cast<SHORT>(R.Byte() % 4);
    In.dmCopies = static_cast<SHORT>(R.Byte() << 8 | R.Byte());
    In.dmDefaultSource = static_cast<SHORT>(R.Byte() << 8 | R.Byte());
    MergeDevMode(Caps, In, Mode);
    if (Mode.dmCopies < 1) std::abort();
    TPrinterPage Page;
    // The metrics are checked only when PageOf reports a page; a refusal is an accepted result.
    if (PageOf(Caps, Mode, Page) &&
        (Page.Width <= 0 || Page.Height <= 0 || Page.PrintWidth <= 0 || Page.OffsetX < 0 || Page.OffsetY < 0))
        std::abort();
    return 0;
}
