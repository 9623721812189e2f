/*
 * Converts text between 8-bit code pages and UTF-16, taking the character mappings from iconv. The
 * public conversion calls first turn symbolic page numbers into real ones, check arguments and
 * flags, convert the whole text into a temporary, and then copy it out or report its size.
 * Single-byte pages go through a table that is built once and shared, double-byte pages open a
 * converter for the call, and UTF-8 has routines of its own. The threads share the per-page
 * states, filled in under one mutex and read through atomics, the last lookup, and the two active
 * page numbers.
 */
#include "platform/os/CodePage.h"

#include "platform/os/Collation.h"
#include "platform/os/Kernel.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct TCodePageDef {
    UINT Number;
    const char* IconvName;
    bool DoubleByte;
};

// Keep the rows ascending by Number, since the lookup halves the range. A row's position is also
// its index into States. Being listed is not enough to be supported: DefOf still asks iconv for
// the name.
constexpr TCodePageDef Candidates[] = {
    {437, "CP437", false},          {737, "CP737", false},
    {775, "CP775", false},          {850, "CP850", false},
    {852, "CP852", false},          {855, "CP855", false},
    {857, "CP857", false},          {858, "CP858", false},
    {860, "CP860", false},          {861, "CP861", false},
    {862, "CP862", false},          {863, "CP863", false},
    {864, "CP864", false},          {865, "CP865", false},
    {866, "CP866", false},          {868, "CP868", false},
    {869, "CP869", false},          {874, "WINDOWS-874", false},
    {932, "WINDOWS-31J", true},     {936, "CP936", true},
    {949, "CP949", true},           {950, "CP950", true},
    {1250, "CP1250", false},        {1251, "CP1251", false},
    {1252, "CP1252", false},        {1253, "CP1253", false},
    {1254, "CP1254", false},        {1255, "CP1255", false},
    {1256, "CP1256", false},        {1257, "CP1257", false},
    {1258, "CP1258", false},        {10000, "MACINTOSH", false},
    {10007, "MAC-CYRILLIC", false}, {10029, "MAC-CENTRALEUROPE", false},
    {20127, "ASCII", false},        {20866, "KOI8-R", false},
    {21866, "KOI8-U", false},       {28591, "ISO-8859-1", false},
    {28592, "ISO-8859-2", false},   {28593, "ISO-8859-3", false},
    {28594, "ISO-8859-4", false},   {28595, "ISO-8859-5", false},
    {28596, "ISO-8859-6", false},   {28597, "ISO-8859-7", false},
    {28598, "ISO-8859-8", false},   {28599, "ISO-8859-9", false},
    {28605, "ISO-8859-15", false},
};

// Both directions of one single-byte page. ToWide has a value for each of the 256 bytes, undefined
// ones included, so converting to UTF-16 cannot fail. Once published through TCodePageState the
// table is only read, which is why readers take no lock.
struct TSingleByteTable {
    WideChar ToWide[256];
    std::unordered_map<WideChar, Byte> FromWide;
};

// Works in three passes: ask iconv for each byte, give the undefined bytes a substitute, then
// invert the result. Cd must convert to UTF-16LE. The caller keeps Cd and closes it.
std::unique_ptr<TSingleByteTable> BuildTable(iconv_t Cd) {
    auto Table = std::make_unique<TSingleByteTable>();
    bool Defined[256] = {};
    bool Used[256] = {};
    for (int B = 0; B < 256; ++B) {
        char In = static_cast<char>(B);
        char Out[8];
        char* InPtr = &In;
        char* OutPtr = Out;
        std::size_t InLeft = 1, OutLeft = sizeof(Out);
        // Puts the converter back into its initial state, so that nothing left from the previous
        // byte affects this one.
        iconv(Cd, nullptr, nullptr, nullptr, nullptr);
        // A byte counts as defined only if iconv accepts it, consumes it and yields exactly two
        // bytes, that is one UTF-16 unit.
        if (iconv(Cd, &InPtr, &InLeft, &OutPtr, &OutLeft) != static_cast<std::size_t>(-1) && InLeft == 0 &&
            sizeof(Out) - OutLeft == 2) {
            // Joins the little-endian pair: output bytes AC 20 become 0x20AC. The casts to Byte
            // keep a negative char from spreading its sign into the upper bits.
            WideChar W = static_cast<WideChar>(static_cast<Byte>(Out[0]) | (static_cast<Byte>(Out[1]) << 8));
            Table->ToWide[B] = W;
            Defined[B] = true;
            // Only values below 256 can collide with the same-value substitute chosen in the next
            // pass.
            if (W < 256) Used[W] = true;
        }
    }
    // Must follow the complete first pass, because a later byte may map to the very value an
    // undefined earlier byte would take. Undefined 0x81 becomes U+0081, or U+F781 if some byte
    // already stands for U+0081.
    for (int B = 0; B < 256; ++B)
        if (!Defined[B])
            Table->ToWide[B] = Used[B] ? static_cast<WideChar>(0xF700 + B) : static_cast<WideChar>(B);
    // emplace keeps an existing entry, so if two bytes show the same character, the lower byte is
    // the one converted back to.
    for (int B = 0; B < 256; ++B)
        Table->FromWide.emplace(Table->ToWide[B], static_cast<Byte>(B));
    return Table;
}

// What is known of one candidate: whether the converter has it (asked the
// first time anyone needs to know) and, for a single-byte page, its table
// (built the first time a conversion needs it). Start-up thus pays for the
// pages it uses and no others. Conversions ask per character, so a known
// answer is one atomic load; the first answer is found under Guard, and
// published only once complete.
enum : int { Unprobed, Present, Absent };

struct TCodePageState {
    std::atomic<int> Probe{Unprobed};
    std::atomic<const TSingleByteTable*> Table{nullptr};
    // Tells "not tried yet" from "tried without success": Table is null in both cases, and a
    // failed attempt is not to be repeated.
    bool TableTried = false; // under Guard
};

constexpr std::size_t CandidateCount = sizeof(Candidates) / sizeof(Candidates[0]);
// IndexOf searches by halves.
static_assert(std::is_sorted(std::begin(Candidates), std::end(Candidates),
                             [](const TCodePageDef& A, const TCodePageDef& B) {
                                 return A.Number < B.Number;
                             }));

// Constant-initialised, so usable from any static constructor or destructor;
// the tables are never freed for the same reason.
std::mutex Guard;
// Parallel to Candidates: States[I] belongs to Candidates[I].
TCodePageState States[CandidateCount];

// The page last looked up and its index, packed in one word so that any
// thread reads a matching pair: text converts a character at a time, nearly
// always through the same page.
std::atomic<std::uint64_t> LastLookup{0};

// The candidate's index; CandidateCount for a number not among them.
std::size_t IndexOf(UINT CodePage) {
    // Relaxed order is enough: the word carries the whole answer and points to no data that
    // another thread would have to publish first.
    std::uint64_t Last = LastLookup.load(std::memory_order_relaxed);
    // The page is in the upper 32 bits, the index in the lower: 1252 at index 24 is stored as 1252
    // << 32 | 24. The test against 0 keeps the initial value from passing for page 0 at index 0.
    if (Last >> 32 == CodePage && Last != 0) return static_cast<std::size_t>(Last & 0xFFFFFFFFu);
    const TCodePageDef* It = std::lower_bound(std::begin(Candidates), std::end(Candidates), CodePage,
                                              [](const TCodePageDef& D, UINT N) { return D.Number < N; });
    std::size_t Index = It != std::end(Candidates) && It->Number == CodePage
                            ? static_cast<std::size_t>(It - Candidates)
                            : CandidateCount;
    // Misses are remembered too, with CandidateCount as the index, so repeated questions about an
    // unlisted page skip the search as well.
    LastLookup.store(static_cast<std::uint64_t>(CodePage) << 32 | Index, std::memory_order_relaxed);
    return Index;
}

// Turns the symbolic numbers into real ones. It has to run before DefOf or TableOf, which know
// only the numbers in Candidates and would report a symbolic one as unknown.
UINT Resolve(UINT CodePage) {
    switch (CodePage) {
    case CP_ACP:
    case CP_THREAD_ACP:
        return GetACP();
    case CP_OEMCP:
        return GetOEMCP();
    case CP_MACCP:
        return 10000;
    default:
        return CodePage;
    }
}

// Null if the page is not listed or iconv does not have it. UTF-8 is not listed either, so callers
// test for it separately. May lock Guard, which is not recursive, so it must not be called with
// Guard held.
const TCodePageDef* DefOf(UINT CodePage) {
    std::size_t Index = IndexOf(CodePage);
    if (Index == CandidateCount) return nullptr;
    TCodePageState& State = States[Index];
    int Probe = State.Probe.load(std::memory_order_acquire);
    if (Probe == Unprobed) {
        std::lock_guard<std::mutex> Lock(Guard);
        // Asks again under the lock, since another thread may have found the answer while this one
        // waited.
        Probe = State.Probe.load(std::memory_order_relaxed);
        if (Probe == Unprobed) {
            iconv_t Cd = iconv_open("UTF-16LE", Candidates[Index].IconvName);
            Probe = Cd == reinterpret_cast<iconv_t>(-1) ? Absent : Present;
            // Opening was the whole test. Conversions and table building open converters of their
            // own.
            if (Probe == Present) iconv_close(Cd);
            State.Probe.store(Probe, std::memory_order_release);
        }
    }
    return Probe == Present ? &Candidates[Index] : nullptr;
}

// Null for a page that is unlisted, absent or double-byte; the conversion routines take that as
// the sign to go on to iconv. The acquire load pairs with the release store below, so a thread
// that sees the pointer also sees the filled table. The pointer stays valid for the life of the
// process.
const TSingleByteTable* TableOf(UINT CodePage) {
    std::size_t Index = IndexOf(CodePage);
    if (Index == CandidateCount) return nullptr;
    TCodePageState& State = States[Index];
    if (const TSingleByteTable* Table = State.Table.load(std::memory_order_acquire)) return Table;
    // Has to come before the lock below, because DefOf may take Guard itself.
    const TCodePageDef* Def = DefOf(CodePage);
    if (!Def || Def->DoubleByte) return nullptr;
    std::lock_guard<std::mutex> Lock(Guard);
    if (!State.TableTried) {
        State.TableTried = true;
        iconv_t Cd = iconv_open("UTF-16LE", Def->IconvName);
        if (Cd != reinterpret_cast<iconv_t>(-1)) {
            State.Table.store(BuildTable(Cd).release(), std::memory_order_release);
            iconv_close(Cd);
        }
    }
    return State.Table.load(std::memory_order_relaxed);
}

// A stand-in the code page can show, for a character it cannot.
WideChar BestFitFor(WideChar C) {
    WideChar Base = BaseLetterOf(C);
    if (Base != C) return Base;
    // Straight lines are listed by direction, and whatever else is in the block counts as a corner
    // or crossing: U+2550 gives '-', U+2551 gives '|', U+2554 gives '+'.
    if (C >= 0x2500 && C <= 0x257F) {
        static const WideChar Horizontal[] = {0x2500, 0x2501, 0x2504, 0x2505, 0x2508, 0x2509, 0x254C, 0x254D,
                                              0x2550, 0x2574, 0x2576, 0x2578, 0x257A, 0x257C, 0x257E};
        static const WideChar Vertical[] = {0x2502, 0x2503, 0x2506, 0x2507, 0x250A, 0x250B, 0x254E, 0x254F,
                                            0x2551, 0x2575, 0x2577, 0x2579, 0x257B, 0x257D, 0x257F};
        for (WideChar H : Horizontal)
            if (H == C) return u'-';
        for (WideChar V : Vertical)
            if (V == C) return u'|';
        return u'+';
    }
    switch (C) {
    case 0x00A0:
        return u' ';
    case 0x2018:
    case 0x2019:
    case 0x201A:
        return u'\'';
    case 0x201C:
    case 0x201D:
    case 0x201E:
        return u'"';
    case 0x2013:
    case 0x2014:
        return u'-';
    default:
        return 0;
    }
}

bool IsSurrogate(WideChar C) {
    return C >= 0xD800 && C <= 0xDFFF;
}

// Converts the whole text without a size limit from the caller. CodePage must already be resolved.
// Error is set only when the result is false.
bool ToWideAll(UINT CodePage, DWORD Flags, const char* Source, std::size_t Length, WideString& Out,
               DWORD& Error) {
    if (CodePage == CP_UTF8) {
        if ((Flags & MB_ERR_INVALID_CHARS) && !IsValidUtf8(Source, Length)) {
            Error = ERROR_NO_UNICODE_TRANSLATION;
            return false;
        }
        Out = Utf8ToWide(Source, Length);
        return true;
    }
    // Since each byte has a table entry, MB_ERR_INVALID_CHARS rejects nothing on this route.
    if (const TSingleByteTable* Table = TableOf(CodePage)) {
        Out.resize(Length);
        for (std::size_t I = 0; I < Length; ++I)
            Out[I] = Table->ToWide[static_cast<Byte>(Source[I])];
        return true;
    }
    const TCodePageDef* Def = DefOf(CodePage);
    iconv_t Cd = Def ? iconv_open("UTF-16LE", Def->IconvName) : reinterpret_cast<iconv_t>(-1);
    if (Cd == reinterpret_cast<iconv_t>(-1)) {
        Error = ERROR_INVALID_PARAMETER;
        return false;
    }
    // One UTF-16 unit at most per byte for these code pages.
    std::string Buffer(Length * 2 + 4, '\0');
    char* In = const_cast<char*>(Source);
    std::size_t InLeft = Length;
    char* OutPtr = Buffer.data();
    std::size_t OutLeft = Buffer.size();
    bool Ok = true;
    // A failing iconv call has already moved the pointers past everything it could convert, so the
    // loop resumes at the offending byte. A call that succeeds has consumed the rest and ends the
    // loop.
    while (InLeft > 0) {
        if (iconv(Cd, &In, &InLeft, &OutPtr, &OutLeft) != static_cast<std::size_t>(-1)) break;
        // EILSEQ is an invalid sequence and EINVAL one cut off by the end of the text. Both
        // concern the input and can be handled here; other errors end the conversion.
        if (errno != EILSEQ && errno != EINVAL) {
            Ok = false;
            Error = ERROR_INVALID_PARAMETER;
            break;
        }
        if (Flags & MB_ERR_INVALID_CHARS) {
            Ok = false;
            Error = ERROR_NO_UNICODE_TRANSLATION;
            break;
        }
        // A byte that starts no character becomes '?'; go on after it.
        if (OutLeft < 2) break;
        *OutPtr++ = '?';
        *OutPtr++ = 0;
        OutLeft -= 2;
        ++In;
        --InLeft;
        iconv(Cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(Cd);
    if (!Ok) return false;
    // For page 932 and the bytes 41 81, Buffer has 8 bytes. 'A' takes two, the cut-off 81 becomes
    // '?' and takes two more, which leaves OutLeft at 4 and gives (8 - 4) / 2 = 2 units.
    std::size_t Units = (Buffer.size() - OutLeft) / 2;
    Out.resize(Units);
    for (std::size_t I = 0; I < Units; ++I)
        Out[I] = static_cast<WideChar>(static_cast<Byte>(Buffer[2 * I]) |
                                       (static_cast<Byte>(Buffer[2 * I + 1]) << 8));
    return true;
}

// The counterpart of ToWideAll. UsedDefault is only ever set to true here, so the caller must
// start it at false. Default and UsedDefault play no part for UTF-8.
bool FromWideAll(UINT CodePage, DWORD Flags, const WideChar* Source, std::size_t Length, char Default,
                 std::string& Out, bool& UsedDefault, DWORD& Error) {
    const bool BestFit = !(Flags & WC_NO_BEST_FIT_CHARS);
    if (CodePage == CP_UTF8) {
        if (Flags & WC_ERR_INVALID_CHARS)
            for (std::size_t I = 0; I < Length; ++I) {
                bool High = Source[I] >= 0xD800 && Source[I] <= 0xDBFF;
                bool Low = Source[I] >= 0xDC00 && Source[I] <= 0xDFFF;
                // A high surrogate directly followed by a low one is a valid pair, and both are
                // skipped. Any surrogate that reaches the test below stands alone: D83D DE00
                // passes, D83D at the end of the text fails.
                if (High && I + 1 < Length && Source[I + 1] >= 0xDC00 && Source[I + 1] <= 0xDFFF) {
                    ++I;
                    continue;
                }
                if (High || Low) {
                    Error = ERROR_NO_UNICODE_TRANSLATION;
                    return false;
                }
            }
        Out = WideToUtf8(WideString(Source, Length));
        return true;
    }
    if (const TSingleByteTable* Table = TableOf(CodePage)) {
        Out.clear();
        Out.reserve(Length);
        for (std::size_t I = 0; I < Length; ++I) {
            const WideChar C = Source[I];
            // A surrogate pair is one character no single-byte page has.
            if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Length && Source[I + 1] >= 0xDC00 &&
                Source[I + 1] <= 0xDFFF) {
                Out += Default;
                UsedDefault = true;
                ++I;
                continue;
            }
            auto It = Table->FromWide.find(C);
            if (It == Table->FromWide.end() && BestFit)
                if (WideChar Fit = BestFitFor(C)) It = Table->FromWide.find(Fit);
            if (It != Table->FromWide.end()) {
                Out += static_cast<char>(It->second);
            } else {
                Out += Default;
                UsedDefault = true;
            }
        }
        return true;
    }
    const TCodePageDef* Def = DefOf(CodePage);
    iconv_t Cd = Def ? iconv_open(Def->IconvName, "UTF-16LE") : reinterpret_cast<iconv_t>(-1);
    if (Cd == reinterpret_cast<iconv_t>(-1)) {
        Error = ERROR_INVALID_PARAMETER;
        return false;
    }
    Out.clear();
    for (std::size_t I = 0; I < Length; ++I) {
        // A valid surrogate pair has to reach iconv as one character of four bytes; anything else,
        // a lone surrogate included, goes as one unit.
        std::size_t Units = IsSurrogate(Source[I]) && Source[I] <= 0xDBFF && I + 1 < Length &&
                                    Source[I + 1] >= 0xDC00 && Source[I + 1] <= 0xDFFF
                                ? 2
                                : 1;
        char In[4];
        for (std::size_t U = 0; U < Units; ++U) {
            In[2 * U] = static_cast<char>(Source[I + U] & 0xFF);
            In[2 * U + 1] = static_cast<char>(Source[I + U] >> 8);
        }
        auto Try = [&](const char* Data, std::size_t Bytes) {
            char Result[8];
            char* InPtr = const_cast<char*>(Data);
            char* OutPtr = Result;
            std::size_t InLeft = Bytes, OutLeft = sizeof(Result);
            iconv(Cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(Cd, &InPtr, &InLeft, &OutPtr, &OutLeft) == static_cast<std::size_t>(-1) || InLeft)
                return false;
            Out.append(Result, sizeof(Result) - OutLeft);
            return true;
        };
        bool Done = Try(In, 2 * Units);
        if (!Done && BestFit && Units == 1)
            if (WideChar Fit = BestFitFor(Source[I])) {
                char FitIn[2] = {static_cast<char>(Fit & 0xFF), static_cast<char>(Fit >> 8)};
                Done = Try(FitIn, 2);
            }
        if (!Done) {
            Out += Default;
            UsedDefault = true;
        }
        // The loop itself advances by one, so only the second half of a pair is added here.
        I += Units - 1;
    }
    iconv_close(Cd);
    return true;
}

// Lengths count elements, not bytes: five UTF-16 units return 5 and copy 10 bytes. No terminator
// is added; the result has one only if the converted source included it. A destination that is too
// small is left untouched.
template <class T>
int DeliverOut(const T& Result, typename T::value_type* Destination, int DestinationLength) {
    if (Result.size() > static_cast<std::size_t>(INT_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int Needed = static_cast<int>(Result.size());
    // Tested before Destination, so that a caller asking for the size may pass null.
    if (DestinationLength == 0) return Needed;
    if (!Destination || DestinationLength < Needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(Destination, Result.data(), Result.size() * sizeof(typename T::value_type));
    return Needed;
}

// Requires a table for both pages. The callers here pass the active pages, which
// SetActiveCodePages limits to single-byte ones. Each source byte is read before the byte at the
// same index is written, which is what lets both buffers be the same.
bool ConvertBuffer(UINT From, UINT To, LPCSTR Source, LPSTR Destination, DWORD Length) {
    if (!Source || !Destination) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const TSingleByteTable* In = TableOf(From);
    const TSingleByteTable* Out = TableOf(To);
    for (DWORD I = 0; I < Length; ++I) {
        WideChar W = In->ToWide[static_cast<Byte>(Source[I])];
        auto It = Out->FromWide.find(W);
        if (It == Out->FromWide.end())
            if (WideChar Fit = BestFitFor(W)) It = Out->FromWide.find(Fit);
        Destination[I] = It != Out->FromWide.end() ? static_cast<char>(It->second) : '?';
    }
    return true;
}

} // namespace

namespace {

// The user's locale sets them (SetActiveCodePages) before the program's text
// is made; they never change while text of the old page is held.
std::atomic<UINT> ActiveAnsi{1252};
std::atomic<UINT> ActiveOem{850};

} // namespace

UINT GetACP() {
    return ActiveAnsi.load(std::memory_order_relaxed);
}
UINT GetOEMCP() {
    return ActiveOem.load(std::memory_order_relaxed);
}

// Both pages are checked before either is stored, so a refusal leaves the old pair in place.
// Symbolic numbers such as CP_ACP are not resolved here and are refused.
bool SetActiveCodePages(UINT Ansi, UINT Oem) {
    if (!IsSingleByteCodePage(Ansi) || !IsSingleByteCodePage(Oem)) return false;
    ActiveAnsi.store(Ansi, std::memory_order_relaxed);
    ActiveOem.store(Oem, std::memory_order_relaxed);
    return true;
}

int MultiByteToWideChar(UINT CodePage, DWORD Flags, LPCSTR Source, int SourceLength, LPWSTR Destination,
                        int DestinationLength) {
    CodePage = Resolve(CodePage);
    // Arguments are checked before flags, so a call wrong in both reports ERROR_INVALID_PARAMETER.
    if (!Source || SourceLength == 0 || SourceLength < -1 || DestinationLength < 0 ||
        (CodePage != CP_UTF8 && !DefOf(CodePage))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD Allowed = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
    if ((Flags & ~Allowed) || ((Flags & MB_PRECOMPOSED) && (Flags & MB_COMPOSITE)) ||
        (CodePage == CP_UTF8 && (Flags & ~MB_ERR_INVALID_CHARS))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // With -1 the terminator is converted and counted as well: "abc" has a Length of 4.
    std::size_t Length =
        SourceLength == -1 ? std::strlen(Source) + 1 : static_cast<std::size_t>(SourceLength);
    WideString Result;
    DWORD Error = 0;
    // The text is converted in full even if only the size is wanted, so asking first and
    // converting afterwards does the work twice.
    if (!ToWideAll(CodePage, Flags, Source, Length, Result, Error)) {
        SetLastError(Error);
        return 0;
    }
    return DeliverOut(Result, Destination, DestinationLength);
}

int WideCharToMultiByte(UINT CodePage, DWORD Flags, LPCWSTR Source, int SourceLength, LPSTR Destination,
                        int DestinationLength, LPCSTR DefaultChar, LPBOOL UsedDefaultChar) {
    CodePage = Resolve(CodePage);
    if (!Source || SourceLength == 0 || SourceLength < -1 || DestinationLength < 0 ||
        (CodePage != CP_UTF8 && !DefOf(CodePage)) ||
        (CodePage == CP_UTF8 && (DefaultChar || UsedDefaultChar))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD Allowed = WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR |
                          WC_NO_BEST_FIT_CHARS | WC_ERR_INVALID_CHARS;
    if ((Flags & ~Allowed) || (CodePage == CP_UTF8 && (Flags & ~WC_ERR_INVALID_CHARS))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    std::size_t Length = 0;
    if (SourceLength == -1) {
        while (Source[Length])
            ++Length;
        ++Length;
    } else {
        Length = static_cast<std::size_t>(SourceLength);
    }
    std::string Result;
    bool Used = false;
    DWORD Error = 0;
    if (!FromWideAll(CodePage, Flags, Source, Length, DefaultChar ? *DefaultChar : '?', Result, Used,
                     Error)) {
        SetLastError(Error);
        return 0;
    }
    // Set before delivery, so a call that only asks for the size, or whose buffer is too small,
    // still learns whether the default was needed.
    if (UsedDefaultChar) *UsedDefaultChar = Used ? TRUE : FALSE;
    return DeliverOut(Result, Destination, DestinationLength);
}

BOOL OemToCharBuffA(LPCSTR Source, LPSTR Destination, DWORD Length) {
    return ConvertBuffer(GetOEMCP(), GetACP(), Source, Destination, Length) ? TRUE : FALSE;
}

BOOL CharToOemBuffA(LPCSTR Source, LPSTR Destination, DWORD Length) {
    return ConvertBuffer(GetACP(), GetOEMCP(), Source, Destination, Length) ? TRUE : FALSE;
}

// Destination needs room for strlen(Source) + 1 bytes, as each byte yields one byte and the
// terminator goes through too. A null Source returns FALSE without setting the last error.
BOOL OemToCharA(LPCSTR Source, LPSTR Destination) {
    if (!Source) return FALSE;
    return OemToCharBuffA(Source, Destination, static_cast<DWORD>(std::strlen(Source) + 1));
}

BOOL CharToOemA(LPCSTR Source, LPSTR Destination) {
    if (!Source) return FALSE;
    return CharToOemBuffA(Source, Destination, static_cast<DWORD>(std::strlen(Source) + 1));
}

BOOL GetCPInfo(UINT CodePage, LPCPINFO Info) {
    CodePage = Resolve(CodePage);
    if (!Info || (CodePage != CP_UTF8 && !DefOf(CodePage))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The zeros also end the lead byte list: IsDBCSLeadByteEx stops at the first range that starts
    // with 0.
    std::memset(Info, 0, sizeof(*Info));
    Info->DefaultChar[0] = '?';
    if (CodePage == CP_UTF8) {
        Info->MaxCharSize = 4;
        return TRUE;
    }
    // DefOf cannot be null here: it was checked above, and the answer for a page does not change
    // once found.
    Info->MaxCharSize = DefOf(CodePage)->DoubleByte ? 2 : 1;
    switch (CodePage) {
    case 932: {
        // Pairs of first and last lead byte, both inclusive: 0x81 to 0x9F and 0xE0 to 0xFC.
        const BYTE Ranges[] = {0x81, 0x9F, 0xE0, 0xFC};
        std::memcpy(Info->LeadByte, Ranges, sizeof(Ranges));
        break;
    }
    case 936:
    case 949:
    case 950: {
        const BYTE Ranges[] = {0x81, 0xFE};
        std::memcpy(Info->LeadByte, Ranges, sizeof(Ranges));
        break;
    }
    default:
        break;
    }
    return TRUE;
}

BOOL IsValidCodePage(UINT CodePage) {
    return CodePage == CP_UTF8 || DefOf(CodePage) ? TRUE : FALSE;
}

// For page 932, 0x83 lies in the first range and gives TRUE, while 0xB1 falls between the two and
// gives FALSE. An unknown page also gives FALSE, with the last error set by GetCPInfo.
BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
    CPINFO Info;
    if (!GetCPInfo(CodePage, &Info)) return FALSE;
    for (int I = 0; I + 1 < static_cast<int>(MAX_LEADBYTES) && Info.LeadByte[I]; I += 2)
        if (TestChar >= Info.LeadByte[I] && TestChar <= Info.LeadByte[I + 1]) return TRUE;
    return FALSE;
}

// The active ANSI page is a single-byte one, whose lead byte list is empty, so the answer is FALSE
// for each byte.
BOOL IsDBCSLeadByte(BYTE TestChar) {
    return IsDBCSLeadByteEx(CP_ACP, TestChar);
}

namespace {
// Character set numbers as fonts carry them.
constexpr struct {
    BYTE Charset;
    UINT CodePage;
} CharsetTable[] = {{0, 1252},   {128, 932},  {129, 949},  {134, 936},  {136, 950},
                    {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
                    {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}};
} // namespace

UINT CharsetCodePage(BYTE Charset) {
    if (Charset == 1) return GetACP();
    if (Charset == 255) return GetOEMCP();
    for (const auto& E : CharsetTable)
        if (E.Charset == Charset) return E.CodePage;
    return 0;
}

// Not an exact inverse of CharsetCodePage: 850 has no row and gives 1, which CharsetCodePage turns
// into the active ANSI page.
BYTE CodePageCharset(UINT CodePage) {
    for (const auto& E : CharsetTable)
        if (E.CodePage == CodePage) return E.Charset;
    return 1;
}

BOOL EnumSystemCodePagesA(CODEPAGE_ENUMPROCA Proc, DWORD Flags) {
    if (!Proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Flags != CP_INSTALLED && Flags != CP_SUPPORTED) {
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    // The list is complete before the first call, so Proc runs without Guard held and may itself
    // use the functions here. Text lives only for the duration of each call, so Proc must copy
    // what it wants to keep. Stopping early still returns TRUE.
    for (UINT CodePage : GetSupportedCodePages()) {
        char Text[16];
        std::snprintf(Text, sizeof(Text), "%u", CodePage);
        if (!Proc(Text)) break;
    }
    return TRUE;
}

// Probes each candidate not yet asked about, so the first call may open many converters, but it
// builds no table. UTF-8, 65001, goes last because it is above the highest candidate, 28605.
std::vector<UINT> GetSupportedCodePages() {
    std::vector<UINT> Result;
    for (const TCodePageDef& Def : Candidates)
        if (DefOf(Def.Number)) Result.push_back(Def.Number);
    Result.push_back(CP_UTF8);
    return Result;
}

bool IsSingleByteCodePage(UINT CodePage) {
    const TCodePageDef* Def = DefOf(CodePage);
    return Def && !Def->DoubleByte;
}

// Only looks: it neither probes the converter nor builds the table, so asking does not change the
// answer.
bool IsCodePageTableBuilt(UINT CodePage) {
    std::size_t Index = IndexOf(CodePage);
    return Index != CandidateCount && States[Index].Table.load(std::memory_order_acquire) != nullptr;
}

WideChar SingleByteToWide(UINT CodePage, Byte B) {
    const TSingleByteTable* Table = TableOf(CodePage);
    return Table ? Table->ToWide[B] : static_cast<WideChar>(B);
}

bool WideToSingleByte(UINT CodePage, WideChar C, Byte& B) {
    const TSingleByteTable* Table = TableOf(CodePage);
    if (!Table) return false;
    auto It = Table->FromWide.find(C);
    if (It == Table->FromWide.end()) return false;
    B = It->second;
    return true;
}
