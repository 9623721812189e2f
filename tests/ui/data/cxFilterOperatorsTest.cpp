// Date ranges of the date operators, checked against Python's datetime for
// many days under locales whose week starts on Sunday and on Monday.
#include "OutsideTool.h"

#include "platform/os/Locale.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeGuard.h"
#include "ui/data/cxDataUtils.h"
#include "ui/data/cxFilter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(FilterDateRange, SundayUnderAMondayWeek) {
    const LCID Saved = GetThreadLocale();
    auto Restore = ScopeGuard([&] { SetThreadLocale(Saved); });
    SetThreadLocale(0x0407);
    const TDateTime Sunday = EncodeDate(2024, 6, 9);
    TDateTime S, E;
    // The range is half-open: Sunday 9 June closes the week of Monday 3 June, so the end is the
    // 10th, the first day outside it.
    cxGetFilterDateRange(foThisWeek, Sunday, S, E);
    EXPECT_EQ(S, EncodeDate(2024, 6, 3));
    EXPECT_EQ(E, EncodeDate(2024, 6, 10));
    // From November only the end crosses into the new year, while from December both bounds do, so
    // the two calls exercise different carries.
    cxGetFilterDateRange(foNextMonth, EncodeDate(2024, 11, 5), S, E);
    EXPECT_EQ(S, EncodeDate(2024, 12, 1));
    EXPECT_EQ(E, EncodeDate(2025, 1, 1));
    cxGetFilterDateRange(foNextMonth, EncodeDate(2024, 12, 5), S, E);
    EXPECT_EQ(S, EncodeDate(2025, 1, 1));
    EXPECT_EQ(E, EncodeDate(2025, 2, 1));
    // Day 31 must not leak into the result, and stepping back from January must also lower the
    // year.
    cxGetFilterDateRange(foLastMonth, EncodeDate(2024, 1, 31), S, E);
    EXPECT_EQ(S, EncodeDate(2023, 12, 1));
    EXPECT_EQ(E, EncodeDate(2024, 1, 1));
}

// Reads one day serial per line and prints twelve start and end pairs for it. The pairs must stay
// in the order of the operator constants from foYesterday to foNextYear, because the test reads
// them by position. Months are counted from year 0 so that carries need no special case: December
// 2024 plus one gives 2024 * 12 + 11 + 1 = 24300, which splits into year 2025, month 1. With
// Monday first, a Sunday goes back (0 - 1) % 7 = 6 days.
const char* const RangeScript = R"PY(import datetime
import sys
first = int(sys.argv[1])  # 0 = Sunday
base = datetime.date(1899, 12, 30)
def serial(d): return (d - base).days
def month(y, m, k):
    i = y * 12 + (m - 1) + k
    return datetime.date(i // 12, i % 12 + 1, 1)
out = []
for line in sys.stdin:
    t = base + datetime.timedelta(days=int(line))
    sun0 = (t.weekday() + 1) % 7
    w = t - datetime.timedelta(days=(sun0 - first) % 7)
    d = datetime.timedelta
    r = [(t - d(1), t), (t, t + d(1)), (t + d(1), t + d(2)),
         (w - d(7), w), (month(t.year, t.month, -1), month(t.year, t.month, 0)),
         (datetime.date(t.year - 1, 1, 1), datetime.date(t.year, 1, 1)),
         (w, w + d(7)), (month(t.year, t.month, 0), month(t.year, t.month, 1)),
         (datetime.date(t.year, 1, 1), datetime.date(t.year + 1, 1, 1)),
         (w + d(7), w + d(14)), (month(t.year, t.month, 1), month(t.year, t.month, 2)),
         (datetime.date(t.year + 1, 1, 1), datetime.date(t.year + 2, 1, 1))]
    out.append(' '.join('%d %d' % (serial(a), serial(b)) for a, b in r))
print('\n'.join(out))
)PY";

TEST(FilterDateRange, AgreesWithPythonDatetime) {
    const std::string Python = "/usr/bin/python3";
    if (::access(Python.c_str(), X_OK) != 0) OUTSIDE_TOOL_MISSING() << "no " << Python;
    const LCID Saved = GetThreadLocale();
    auto Restore = ScopeGuard([&] { SetThreadLocale(Saved); });
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char Dir[] = "/tmp/keldro-dates-XXXXXX";
    ASSERT_NE(::mkdtemp(Dir), nullptr);
    const std::string Script = std::string(Dir) + "/ranges.py", Input = std::string(Dir) + "/days.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes the script to
    // disk before Python opens it.
    std::ofstream(Script) << RangeScript;
    std::vector<int> Days;
    // Every day of 2023 and 2024 (a leap year, both year ends) and a few more.
    for (int D = static_cast<int>(EncodeDate(2023, 1, 1)); D <= static_cast<int>(EncodeDate(2025, 1, 3)); ++D)
        Days.push_back(D);
    {
        // The inner block closes the file, so the days are complete on disk before the command
        // reads them.
        std::ofstream Out(Input);
        for (int D : Days)
            Out << D << '\n';
    }
    for (LCID Locale : {LCID(0x0409), LCID(0x0407)}) {
        SetThreadLocale(Locale);
        std::string Output;
        // The week start is asked for after the locale switch, so the script and the tested
        // function work from the same first day.
        std::string Command =
            Python + " '" + Script + "' " + std::to_string(LocaleFirstWeekDay()) + " < '" + Input + "'";
        FILE* Pipe = ::popen(Command.c_str(), "r");
        ASSERT_NE(Pipe, nullptr);
        char Buf[4096];
        while (std::fgets(Buf, sizeof(Buf), Pipe))
            Output += Buf;
        // The pipe is read to its end before this call, which waits for the child and returns its
        // wait status.
        int Status = ::pclose(Pipe);
        ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Output;
        std::istringstream Lines(Output);
        for (int D : Days) {
            for (Byte Kind = foYesterday; Kind <= foNextYear; ++Kind) {
                long long WantStart = 0, WantEnd = 0;
                // The numbers are consumed strictly in sequence, so a short output has to stop the
                // test here; going on would compare against stale zeros.
                ASSERT_TRUE(Lines >> WantStart >> WantEnd);
                TDateTime S, E;
                cxGetFilterDateRange(Kind, D, S, E);
                EXPECT_EQ(S, WantStart) << "day " << D << " kind " << int(Kind) << " locale " << Locale;
                EXPECT_EQ(E, WantEnd) << "day " << D << " kind " << int(Kind) << " locale " << Locale;
            }
        }
    }
    // rmdir removes only an empty directory, so both files have to go first.
    std::remove(Script.c_str());
    std::remove(Input.c_str());
    ::rmdir(Dir);
}

} // namespace
