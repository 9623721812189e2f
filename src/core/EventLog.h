// The event log: every event of the detector link, one line each, kept in
// memory for the whole run and written to "Keldro.log" when the main window
// closes.
//
// Keldro.log: the lines in order, each ended by CR LF, 8-bit text in the
// ANSI code page; an earlier file is replaced. It opens with the six banner
// lines below. An event line is the local date and time (short date, blank,
// long time) followed by the event text, which starts with a blank; a hex
// line ("W"/"R", two hex digits, two blanks, then "XX " per byte) follows
// " BYTES WRITTEN" / " BYTES READ" without a time stamp.
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Object.h"

#include <functional>
#include <vector>

extern const char* const EventLogBanner[6];
constexpr const char* LogFileName = "Keldro.log";

class TEventLog : public TObject {
    K_CLASS(TEventLog, TObject)
public:
    using TClock = std::function<TDateTime()>;

    TEventLog();

    // Appends the date and time followed by Text.
    void LogEvent(const AnsiString& Text);
    // Appends Text as it is.
    void LogLine(const AnsiString& Text);
    // Writes every line with CR LF, creating or replacing the file (what
    // stands at the name, a link among them, is replaced, not written
    // through); raises the stream's file-creation error when it cannot be
    // written.
    void SaveLogFile(const AnsiString& FileName) const;

    Integer GetCount() const { return static_cast<Integer>(FLines.size()); }
    const AnsiString& GetLine(Integer Index) const { return FLines.at(static_cast<std::size_t>(Index)); }
    const std::vector<AnsiString>& GetLines() const { return FLines; }
    // Called for every line appended (the hidden log control mirrors them).
    void SetOnLine(std::function<void(const AnsiString&)> Handler) { FOnLine = std::move(Handler); }
    // The time stamp source (tests fix it); default the local clock.
    void SetClock(TClock Clock);
    TDateTime GetNow() const { return FClock(); }

private:
    std::vector<AnsiString> FLines;
    TClock FClock;
    std::function<void(const AnsiString&)> FOnLine;
};
