#include "core/EventLog.h"

#include "platform/os/FileReplace.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"

#include <cerrno>
#include <cstring>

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
    // Written whole under a name of its own, then moved over the file:
    // whatever stands at the name (a link to another file, a FIFO nobody
    // reads) is replaced, never written through, and a close cut short
    // leaves the previous log as it was.
    const AnsiString Fresh = FileName + ".new";
    const auto Failed = [&FileName](int Error) {
        EFCreateError E("Cannot create file \"%s\". %s", {ShownFileName(FileName), std::strerror(Error)});
        E.ErrorCode = Error;
        return E;
    };
    // A leftover of a close cut short, or a link: the name itself goes.
    DeleteFile(Fresh);
    const Integer Out = FileCreate(Fresh);
    if (Out < 0) throw Failed(errno);
    std::size_t Done = 0;
    while (Done < All.size()) {
        const Integer N = FileWrite(Out, All.data() + Done, static_cast<LongWord>(All.size() - Done));
        if (N <= 0) {
            const int Error = N == 0 ? ENOSPC : errno;
            FileClose(Out);
            DeleteFile(Fresh);
            throw Failed(Error);
        }
        Done += static_cast<std::size_t>(N);
    }
    FileClose(Out);
    if (!RenameFileReplacing(Fresh, FileName)) {
        const int Error = errno;
        DeleteFile(Fresh);
        throw Failed(Error);
    }
}
