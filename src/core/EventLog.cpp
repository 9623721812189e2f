#include "core/EventLog.h"

#include "platform/rtl/Stream.h"

const char* const EventLogBanner[6] = {"###########################", "#                         #",
                                       "# Keldro Log File #",         "#                         #",
                                       "###########################", ""};

TEventLog::TEventLog() : FClock([] { return Now(); }) {
    for (const char* Line : EventLogBanner)
        FLines.emplace_back(Line);
}

void TEventLog::SetClock(TClock Clock) {
    FClock = Clock ? std::move(Clock) : TClock([] { return Now(); });
}

void TEventLog::LogEvent(const AnsiString& Text) {
    LogLine(DateTimeToStr(FClock()) + Text);
}

void TEventLog::LogLine(const AnsiString& Text) {
    FLines.push_back(Text);
    if (FOnLine) FOnLine(Text);
}

void TEventLog::SaveLogFile(const AnsiString& FileName) const {
    AnsiString All;
    for (const AnsiString& Line : FLines) {
        All += Line;
        All += "\r\n";
    }
    TFileStream File(FileName, fmCreate);
    if (!All.empty()) File.WriteBuffer(All.data(), static_cast<LongInt>(All.size()));
}
