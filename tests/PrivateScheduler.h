// A print scheduler of the test's own: Debian's cupsd in the foreground with
// its own configuration, socket, spool, cache and log in a temporary
// folder, so that tests never reach the system's scheduler. Its jobs'
// documents stay in the spool (PreserveJobFiles), one per job, and the
// test printers print to a file. The process under test is pointed at it
// through CUPS_SERVER for the helper's lifetime; the helper stops its
// scheduler by its own process id.
//
//   TPrivateScheduler S;
//   if (!S.Started()) OUTSIDE_TOOL_MISSING() << S.Why();
//   S.AddPrinter("Office", TestPpd());
#pragma once

#include "OutsideTool.h"

#include <cups/cups.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The test printer's description: A4 (default), Letter and A5 with
// printable areas, 300 dpi, two input slots (Upper default, Lower), PDF
// passed through unfiltered. ExtraPapers more sizes and ExtraSlots more
// slots follow, named Size<n> and Slot<n>.
inline std::string TestPpd(int ExtraPapers = 0, int ExtraSlots = 0, const std::string& LongName = "") {
    std::string P =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TEST.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n"
        "*ModelName: \"Test printer\"\n*ShortNickName: \"Test printer\"\n*NickName: \"Test printer\"\n"
        "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: RGB\n"
        "*FileSystem: False\n*Throughput: \"1\"\n*TTRasterizer: Type42\n"
        "*cupsFilter2: \"application/pdf application/pdf 0 -\"\n";
    // W and H are the paper in points; L, B, R and T are the printable area's edges measured from
    // the lower left corner, so A4's 12 12 583 830 leaves 12 points on each side of 595 x 842.
    struct TSize {
        std::string Name, Text;
        int W, H, L, B, R, T;
    };
    std::vector<TSize> Sizes = {{"A4", "A4", 595, 842, 12, 12, 583, 830},
                                {"Letter", "US Letter", 612, 792, 18, 18, 594, 774},
                                {"A5", "A5", 420, 595, 12, 12, 408, 583}};
    // Each extra size is a point larger than the one before, so no two are equal: Size0 is 200 x
    // 300, Size2 is 202 x 302 with the area 10 10 192 292. LongName changes only the readable text
    // of Size0, not its keyword.
    for (int I = 0; I < ExtraPapers; ++I)
        Sizes.push_back({"Size" + std::to_string(I), I == 0 && !LongName.empty() ? LongName : "Size " + std::to_string(I),
                         200 + I, 300 + I, 10, 10, 190 + I, 290 + I});
    // PageSize and PageRegion must offer the same choices, so both are written from the one list.
    for (const char* Key : {"PageSize", "PageRegion"}) {
        P += std::string("*OpenUI *") + Key + ": PickOne\n*OrderDependency: 10 AnySetup *" + Key + "\n*Default" +
             Key + ": A4\n";
        for (const TSize& S : Sizes)
            P += "*" + std::string(Key) + " " + S.Name + "/" + S.Text + ": \"<</PageSize[" + std::to_string(S.W) +
                 " " + std::to_string(S.H) + "]>>setpagedevice\"\n";
        P += std::string("*CloseUI: *") + Key + "\n";
    }
    P += "*DefaultImageableArea: A4\n";
    // The keywords here and under PaperDimension must match the PageSize choices, as a reader
    // joins the three by name.
    for (const TSize& S : Sizes)
        P += "*ImageableArea " + S.Name + "/" + S.Text + ": \"" + std::to_string(S.L) + " " + std::to_string(S.B) +
             " " + std::to_string(S.R) + " " + std::to_string(S.T) + "\"\n";
    P += "*DefaultPaperDimension: A4\n";
    for (const TSize& S : Sizes)
        P += "*PaperDimension " + S.Name + "/" + S.Text + ": \"" + std::to_string(S.W) + " " + std::to_string(S.H) +
             "\"\n";
    P += "*OpenUI *InputSlot/Media Source: PickOne\n*OrderDependency: 20 AnySetup *InputSlot\n"
         "*DefaultInputSlot: Upper\n*InputSlot Upper/Upper Tray: \"\"\n*InputSlot Lower/Lower Tray: \"\"\n";
    // The InputSlot group is still open here: the extra slots must come before its CloseUI line.
    // LongName serves Slot0 as it does Size0.
    for (int I = 0; I < ExtraSlots; ++I)
        P += "*InputSlot Slot" + std::to_string(I) + "/" + (I == 0 && !LongName.empty() ? LongName : "Slot " + std::to_string(I)) +
             ": \"\"\n";
    P += "*CloseUI: *InputSlot\n*OpenUI *Resolution/Resolution: PickOne\n*OrderDependency: 5 AnySetup *Resolution\n"
         "*DefaultResolution: 300dpi\n*Resolution 300dpi/300 DPI: \"\"\n*CloseUI: *Resolution\n"
         "*DefaultFont: Courier\n*Font Courier: Standard \"(002.004S)\" Standard ROM\n";
    return P;
}

// A generic PostScript driver's description: A4 and Letter, no resolution
// named (no *DefaultResolution), no filter of its own (the scheduler's
// PostScript filters convert what it is sent).
inline std::string GenericPostScriptPpd() {
    // Both areas leave 18 points on each side: for A4, 595 - 18 = 577 and 842 - 18 = 824.
    return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n*PCFileName: \"GENERIC.PPD\"\n*Manufacturer: \"Generic\"\n"
           "*Product: \"(Generic PostScript)\"\n*ModelName: \"Generic PostScript Printer\"\n"
           "*ShortNickName: \"Generic PostScript\"\n*NickName: \"Generic PostScript Printer\"\n"
           "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
           "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n*TTRasterizer: Type42\n"
           "*OpenUI *PageSize: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: A4\n"
           "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
           "*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n"
           "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: A4\n"
           "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
           "*PageRegion Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
           "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"18 18 577 824\"\n"
           "*ImageableArea Letter/US Letter: \"18 18 594 774\"\n*DefaultPaperDimension: A4\n"
           "*PaperDimension A4/A4: \"595 842\"\n*PaperDimension Letter/US Letter: \"612 792\"\n"
           "*DefaultFont: Courier\n*Font Courier: Standard \"(002.004S)\" Standard ROM\n";
}

// What the scheduler holds of one job.
struct TSchedulerJob {
    // 0 means that no job has been read yet; Jobs drops such a record.
    int Id = 0;
    std::string Title;
    int Copies = 0;
    std::string Media;
    std::string Printer;  // the queue's name
    std::string Document; // the spooled document's path
};

// The constructor does all the starting and reports through Started and Why instead of throwing
// for a missing or failed scheduler. CUPS_SERVER belongs to the whole process, so the lifetimes of
// two such objects, or of one and a TNoScheduler, must not overlap: the first to end would unset
// the variable for the other.
class TPrivateScheduler {
public:
    TPrivateScheduler() {
        static const char* const Program = "/usr/sbin/cupsd";
        if (::access(Program, X_OK) != 0) {
            FWhy = "no cupsd (Debian package cups)";
            return;
        }
        // mkdtemp replaces the X's in place, so this must be a writable array. If it fails, FDir
        // stays empty and the destructor has no folder to remove.
        char Template[] = "/tmp/keldro-cups-XXXXXX";
        if (!::mkdtemp(Template)) return;
        FDir = Template;
        namespace fs = std::filesystem;
        // The scheduler's filters and backends run as another user: they
        // must reach the folder and the device file.
        fs::permissions(FDir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        for (const char* Sub : {"spool", "cache", "state", "log", "tmp", "ppd"})
            fs::create_directories(FDir + "/" + Sub);
        FSocket = FDir + "/socket";
        // lpadmin and Jobs work without a password under this policy, and JobPrivateValues none
        // keeps job titles readable. The kept history is what lets Jobs list finished jobs.
        Write("cupsd.conf", "Listen " + FSocket +
                                "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                "PreserveJobFiles Yes\nPreserveJobHistory Yes\nMaxJobs 0\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  JobPrivateValues none\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
                                "  </Limit>\n</Policy>\n");
        // The scheduler refuses file: devices unless FileDevice is on, and both kinds of test
        // queue print to one. ErrorLog must stay the path that Log reads.
        Write("cups-files.conf", "FileDevice Yes\nServerRoot " + FDir + "\nRequestRoot " + FDir +
                                     "/spool\nCacheDir " + FDir + "/cache\nStateDir " + FDir + "/state\nTempDir " +
                                     FDir + "/tmp\nErrorLog " + FDir + "/log/error_log\nAccessLog " + FDir +
                                     "/log/access_log\nPageLog " + FDir + "/log/page_log\nPrintcap " + FDir +
                                     "/printcap\n");
        Write("device.out", "");
        // All permissions less the three execute bits: 0777 becomes 0666, so that any user can
        // write the file.
        fs::permissions(FDir + "/device.out", fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                                                 fs::perms::others_exec));
        // Built before the fork, so that the child allocates nothing between fork and exec;
        // another thread might have held the allocator's lock at the fork.
        const std::string Conf = FDir + "/cupsd.conf", Files = FDir + "/cups-files.conf";
        const pid_t Parent = ::getpid();
        FPid = ::fork();
        // With -f the scheduler stays in this very process, so FPid is the scheduler's own id for
        // waitpid and kill.
        if (FPid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            // If the parent died before prctl took effect, the death signal would never come; a
            // changed parent id shows that case. _exit leaves without running the exit handlers
            // copied from the parent.
            if (::getppid() != Parent) ::_exit(127);
            ::execl(Program, "cupsd", "-f", "-c", Conf.c_str(), "-s", Files.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (FPid < 0) return;
        // Ready once its socket takes connections; a scheduler that exits
        // instead ends the wait. Its end and the socket's creation in the
        // folder wake the wait; the bound covers the moment between the
        // socket's creation and its listening.
        const int Ended = static_cast<int>(::syscall(SYS_pidfd_open, FPid, 0));
        // Either descriptor may be -1 when the kernel call fails. poll ignores negative
        // descriptors, so the loop then simply looks again every 10 ms.
        const int Created = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (Created >= 0) ::inotify_add_watch(Created, FDir.c_str(), IN_CREATE | IN_MOVED_TO);
        for (;;) {
            int Status = 0;
            // This call has reaped the child, so its id may be reused; -1 keeps the destructor
            // from signalling a stranger and marks the failure for the check after the loop.
            if (::waitpid(FPid, &Status, WNOHANG) == FPid) {
                FPid = -1;
                FWhy = "cupsd exited: " + Log();
                break;
            }
            // Tried before the first wait, since the socket may have appeared before the watch was
            // set.
            if (Connectable()) break;
            pollfd P[2] = {{Ended, POLLIN, 0}, {Created, POLLIN, 0}};
            // Only the folder's events need handling here; the end of the process is picked up by
            // waitpid on the next turn.
            if (::poll(P, 2, 10) > 0 && (P[1].revents & POLLIN)) {
                char Events[4096];
                // Unread events would make each later poll return at once. The descriptor does not
                // block, so read fails once the queue is empty and ends the loop.
                while (::read(Created, Events, sizeof Events) > 0)
                    ;
            }
        }
        if (Ended >= 0) ::close(Ended);
        if (Created >= 0) ::close(Created);
        if (FPid < 0) return;
        ::setenv("CUPS_SERVER", FSocket.c_str(), 1);
        // libcups remembers its server per thread; null makes it forget that and read CUPS_SERVER
        // again. It acts on the calling thread only.
        cupsSetServer(nullptr);
        FStarted = true;
    }
    // The order matters: the process is pointed away first, then the scheduler is stopped and
    // waited for, and only then is its folder removed, as a running one would still write there.
    ~TPrivateScheduler() {
        if (FStarted) {
            ::unsetenv("CUPS_SERVER");
            cupsSetServer(nullptr);
        }
        if (FPid > 0) {
            ::kill(FPid, SIGTERM);
            int Status = 0;
            ::waitpid(FPid, &Status, 0);
        }
        if (!FDir.empty()) {
            // The overload with an error code does not throw for files it cannot remove, which a
            // destructor must not do.
            std::error_code E;
            std::filesystem::remove_all(FDir, E);
        }
    }
    TPrivateScheduler(const TPrivateScheduler&) = delete;
    TPrivateScheduler& operator=(const TPrivateScheduler&) = delete;

    bool Started() const { return FStarted; }
    // Meaningful only while Started is false; the initial text stays in place after a successful
    // start.
    const std::string& Why() const { return FWhy; }
    const std::string& Socket() const { return FSocket; }

    // Adds a printer printing to the device file; true when the scheduler took it.
    bool AddPrinter(const std::string& Name, const std::string& Ppd, bool MakeDefault = false) {
        // Name becomes part of a file name and of a single-quoted shell word, so it must hold
        // neither a slash nor a single quote.
        const std::string File = FDir + "/ppd-source-" + Name + ".ppd";
        Write("ppd-source-" + Name + ".ppd", Ppd);
        std::string Log;
        const std::string Env = "CUPS_SERVER='" + FSocket + "' ";
        // After -p, -E enables the queue and lets it accept jobs; before it, the same switch would
        // ask for encryption.
        if (RunCommand(Env + "/usr/sbin/lpadmin -p '" + Name + "' -E -v 'file://" + FDir + "/device.out' -P '" +
                           File + "'",
                       Log) != 0)
            return false;
        // The default is set in a second run, once the queue exists; when that fails the result is
        // false although the queue was added.
        return !MakeDefault || RunCommand(Env + "/usr/sbin/lpadmin -d '" + Name + "'", Log) == 0;
    }

    // Adds a raw queue (no driver description: the scheduler hands the
    // device what it is sent) printing to the device file.
    bool AddRawPrinter(const std::string& Name) {
        std::string Log;
        return RunCommand("CUPS_SERVER='" + FSocket + "' /usr/sbin/lpadmin -p '" + Name + "' -E -v 'file://" +
                              FDir + "/device.out' -m raw",
                          Log) == 0;
    }

    // Every job the scheduler received, oldest first.
    std::vector<TSchedulerJob> Jobs() const {
        std::vector<TSchedulerJob> Out;
        // A host beginning with a slash is a socket path, so the port is unused. The wait is
        // bounded at 5000 ms, and a failure gives an empty list, just as no jobs do.
        http_t* Http = httpConnect2(FSocket.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000,
                                    nullptr);
        if (!Http) return Out;
        ipp_t* Request = ippNewRequest(IPP_OP_GET_JOBS);
        ippAddString(Request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
        // Without this the scheduler lists only unfinished jobs, and a quickly printed one would
        // be missing.
        ippAddString(Request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
        const char* Wanted[] = {"job-id", "job-name", "copies", "media", "job-printer-uri"};
        // The count must match Wanted. These must be asked for, as Get-Jobs otherwise answers with
        // little more than the job's id and URI.
        ippAddStrings(Request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr,
                      Wanted);
        // cupsDoRequest frees Request itself; only the response is left to delete.
        if (ipp_t* Response = cupsDoRequest(Http, Request, "/")) {
            TSchedulerJob J;
            // Stores the job gathered so far and starts an empty one. The reply's leading group
            // has no job-id, so it leaves Id at 0 and adds nothing.
            auto Flush = [&] {
                if (J.Id) {
                    char Name[64];
                    // The spool names a job's first document by its id, padded to five digits: job
                    // 7 gives d00007-001.
                    std::snprintf(Name, sizeof(Name), "/spool/d%05d-001", J.Id);
                    J.Document = FDir + Name;
                    Out.push_back(J);
                }
                J = TSchedulerJob();
            };
            for (ipp_attribute_t* A = ippFirstAttribute(Response); A; A = ippNextAttribute(Response)) {
                const char* N = ippGetName(A);
                // An attribute without a name separates two groups, here two jobs.
                if (!N) {
                    Flush();
                    continue;
                }
                const std::string Name = N;
                if (Name == "job-id") J.Id = ippGetInteger(A, 0);
                if (Name == "job-name") J.Title = ippGetString(A, 0, nullptr);
                if (Name == "copies") J.Copies = ippGetInteger(A, 0);
                if (Name == "media") J.Media = ippGetString(A, 0, nullptr);
                if (Name == "job-printer-uri") {
                    const std::string Uri = ippGetString(A, 0, nullptr);
                    J.Printer = Uri.substr(Uri.rfind('/') + 1);
                }
            }
            // The last job may have no separator after it. A repeated call does no harm, as Id is
            // 0 again.
            Flush();
            ippDelete(Response);
        }
        httpClose(Http);
        std::sort(Out.begin(), Out.end(), [](const TSchedulerJob& A, const TSchedulerJob& B) { return A.Id < B.Id; });
        return Out;
    }

    // The whole error log, or an empty string when there is no such file yet.
    std::string Log() const {
        std::ifstream F(FDir + "/log/error_log");
        return std::string(std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>());
    }

private:
    void Write(const std::string& Name, const std::string& Text) {
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before a program that reads it is started.
        std::ofstream(FDir + "/" + Name, std::ios::binary) << Text;
    }
    // The socket's file exists from bind on, but connections are refused until listen; only a real
    // connect tells the two apart.
    bool Connectable() const {
        int Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (Fd < 0) return false;
        sockaddr_un A{};
        A.sun_family = AF_UNIX;
        // The path must fit sun_path, 108 bytes on Linux; under /tmp it takes 30 characters.
        std::snprintf(A.sun_path, sizeof(A.sun_path), "%s", FSocket.c_str());
        const bool Ok = ::connect(Fd, reinterpret_cast<sockaddr*>(&A), sizeof(A)) == 0;
        ::close(Fd);
        return Ok;
    }
    std::string FDir, FSocket, FWhy = "cupsd did not start";
    // Above 0 while there is a child to stop and reap, else -1.
    pid_t FPid = -1;
    bool FStarted = false;
};

// Points the process at a scheduler that does not exist, for its lifetime.
class TNoScheduler {
public:
    TNoScheduler() {
        ::setenv("CUPS_SERVER", "/nonexistent/keldro-no-scheduler", 1);
        // Makes libcups drop a server it already remembers, so that this thread's next call uses
        // the path just set.
        cupsSetServer(nullptr);
    }
    ~TNoScheduler() {
        ::unsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }
};

// A PDF document's page count, page sizes in points and text per page,
// through poppler-utils; false when they cannot read it.
struct TPdfFacts {
    int Pages = 0;
    // One entry for each page in page order, as in Texts: index 0 is page 1.
    std::vector<std::pair<double, double>> Sizes;
    std::vector<std::string> Texts;
};
inline bool HavePoppler() {
    return ::access("/usr/bin/pdfinfo", X_OK) == 0 && ::access("/usr/bin/pdftotext", X_OK) == 0 &&
           ::access("/usr/bin/pdftoppm", X_OK) == 0;
}
// Path goes into single quotes in a shell command, so it must not contain one. On false, Out may
// be partly filled.
inline bool ReadPdf(const std::string& Path, TPdfFacts& Out) {
    Out = TPdfFacts();
    std::string Info;
    // Given a page range, pdfinfo prints a size line for each page instead of one for the first; a
    // last page beyond the end is cut to the real one.
    if (RunCommand("/usr/bin/pdfinfo -f 1 -l 100000 '" + Path + "'", Info) != 0) return false;
    std::size_t At = 0;
    while ((At = Info.find("size:", At)) != std::string::npos) {
        double W = 0, H = 0;
        // The "File size:" line is found too, but "12345 bytes" yields one number and no x, so
        // sscanf returns 1 and the line is skipped.
        if (std::sscanf(Info.c_str() + At + 5, " %lf x %lf", &W, &H) == 2) Out.Sizes.emplace_back(W, H);
        At += 5;
    }
    if (const std::size_t P = Info.find("Pages:"); P != std::string::npos) Out.Pages = std::atoi(Info.c_str() + P + 6);
    // Each page is read by a run of its own, which keeps the texts apart; -q keeps messages out,
    // since RunCommand captures error output as well.
    for (int Page = 1; Page <= Out.Pages; ++Page) {
        std::string Text;
        if (RunCommand("/usr/bin/pdftotext -q -f " + std::to_string(Page) + " -l " + std::to_string(Page) + " '" +
                           Path + "' -",
                       Text) != 0)
            return false;
        Out.Texts.push_back(Text);
    }
    return true;
}
