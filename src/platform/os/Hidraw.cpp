// The Linux hidraw backend.
//
// Sysfs, for a node hidrawN (paths below the configurable sysfs root):
//   class/hidraw/hidrawN               link to the node's class device
//   class/hidraw/hidrawN/device        link to the HID device, whose folder holds
//     uevent                           lines KEY=VALUE: HID_ID=bbbb:vvvvvvvv:pppppppp
//                                      (bus, vendor, product in hex), HID_NAME=
//                                      "manufacturer product", HID_UNIQ=serial
//     report_descriptor                the report descriptor, binary
//   a parent folder of the HID device with idVendor is the USB device:
//     product, manufacturer, serial    strings (UTF-8, one line)
//     bcdDevice                        the version, 4 hex digits
// The node itself is <dev root>/hidrawN. Reads hand up one report per
// read(), as many bytes as the device sent: with numbered reports the ID
// comes first, without them the data alone (we put the ID byte 0 in front).
// Writes take the report ID in byte 0 (0 for unnumbered reports; the kernel
// drops it then).
#include "platform/os/HidBackend.h"
#include "platform/os/Kernel.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <linux/netlink.h>
#include <map>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Follows links and accepts folders too. A dangling link, or a path that may not be searched,
// counts as absent.
bool FileExists(const AnsiString& Path) {
    struct stat St {};
    return stat(Path.c_str(), &St) == 0;
}

// Reads at most Limit bytes of a (small) sysfs file; false when it cannot.
bool ReadFileBytes(const AnsiString& Path, std::string& Out, std::size_t Limit = 65536) {
    int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) return false;
    Out.clear();
    char Buffer[4096];
    while (Out.size() < Limit) {
        // The last read is shortened to what is left of Limit, so Out cannot grow past it.
        ssize_t N = read(Fd, Buffer, std::min(sizeof(Buffer), Limit - Out.size()));
        if (N < 0 && errno == EINTR) continue;
        // A read error ends the loop like the end of the file and the result is still true, so
        // callers that need content must test for empty.
        if (N <= 0) break;
        Out.append(Buffer, static_cast<std::size_t>(N));
    }
    close(Fd);
    return true;
}

// Line is left alone when the file cannot be read; an empty file gives true and an empty line.
bool ReadLine(const AnsiString& Path, AnsiString& Line) {
    std::string Raw;
    if (!ReadFileBytes(Path, Raw, 4096)) return false;
    Line = SysfsFirstLine(Raw);
    return true;
}

// An empty result means the path does not resolve. Links have to be resolved before ParentOf can
// climb, because it works on the text alone.
AnsiString RealPath(const AnsiString& Path) {
    char Buffer[PATH_MAX];
    return realpath(Path.c_str(), Buffer) ? AnsiString(Buffer) : AnsiString();
}

// "/a/b" gives "/a", while "/a" gives an empty string, which ends the climb in FindUsbParent.
AnsiString ParentOf(const AnsiString& Path) {
    std::size_t Slash = Path.find_last_of('/');
    return Slash == AnsiString::npos || Slash == 0 ? AnsiString() : Path.substr(0, Slash);
}

// "hidraw" followed by digits only.
bool IsHidrawName(const char* Name, int* Number = nullptr) {
    if (std::strncmp(Name, "hidraw", 6) != 0 || !Name[6]) return false;
    long Value = 0;
    for (const char* P = Name + 6; *P; ++P) {
        // The limit is tested before each multiplication, so the largest number that gets through
        // is 10000009, which fits an int.
        if (*P < '0' || *P > '9' || Value > 1000000) return false;
        Value = Value * 10 + (*P - '0');
    }
    if (Number) *Number = static_cast<int>(Value);
    return true;
}

// What sysfs says about one node, read once per open.
struct THidrawNode {
    AnsiString Name;
    // Fully resolved; empty when the device link cannot be followed.
    AnsiString HidDir;
    std::map<AnsiString, AnsiString> Uevent;
    // Empty when no USB device lies above the HID device. GetString chooses its source by this.
    AnsiString UsbDir;
};

class THidrawBackend;

// One opened node. It owns Fd, which is -1 after a query-only open: identity and strings then come
// from sysfs, and data transfers are refused. The report layout is parsed once, on construction,
// and kept.
class THidrawOpenDevice : public THidOpenDevice {
public:
    THidrawOpenDevice(THidrawNode ANode, int AFd, DWORD AAccess)
        : Node(std::move(ANode)), Fd(AFd), Access(AAccess) {
        // A failure is only remembered in FHaveInfo. The object stays usable: GetReportInfo then
        // fails, and Write trusts the caller's size.
        DWORD Ignored = 0;
        FHaveInfo = LoadReportInfo(FInfo, Ignored);
    }
    ~THidrawOpenDevice() override {
        // Closed here and not in Close(), so a thread still polling or reading cannot find the
        // descriptor number reused for another file.
        if (Fd >= 0) close(Fd);
    }

    bool GetAttributes(THidIdentity& Identity, DWORD& Error) override {
        // HID_ID=bus:vendor:product, each in hex; vendor and product must fit 16 bits.
        auto It = Node.Uevent.find("HID_ID");
        std::uint32_t Bus = 0, Vendor = 0, Product = 0;
        bool Ok = It != Node.Uevent.end();
        if (Ok) {
            const AnsiString& Id = It->second;
            // For "0003:00001234:0000ABCD" A is 4 and B is 13, giving bus 3, vendor 0x1234 and
            // product 0xABCD. Without a first colon the second search is skipped, since npos + 1
            // would wrap to 0 and search from the start.
            std::size_t A = Id.find(':'), B = A == AnsiString::npos ? A : Id.find(':', A + 1);
            Ok = B != AnsiString::npos && ParseSysfsHex(Id.substr(0, A), Bus) &&
                 ParseSysfsHex(Id.substr(A + 1, B - A - 1), Vendor) && ParseSysfsHex(Id.substr(B + 1), Product) &&
                 Bus <= 0xFFFF && Vendor <= 0xFFFF && Product <= 0xFFFF;
        }
        if (!Ok) {
            Error = ERROR_GEN_FAILURE;
            return false;
        }
        Identity.BusType = static_cast<WORD>(Bus);
        Identity.VendorID = static_cast<WORD>(Vendor);
        Identity.ProductID = static_cast<WORD>(Product);
        std::uint32_t Version = 0;
        AnsiString Bcd;
        // The version is optional: without a USB parent or a readable bcdDevice it is 0 and the
        // call still succeeds. "0110" becomes 0x0110.
        if (!Node.UsbDir.empty() && ReadLine(Node.UsbDir + "/bcdDevice", Bcd) && ParseSysfsHex(Bcd, Version) &&
            Version <= 0xFFFF)
            Identity.VersionNumber = static_cast<WORD>(Version);
        else
            Identity.VersionNumber = 0;
        return true;
    }

    // With a USB parent only its own files count: a string absent there is an error and does not
    // fall back to HID_NAME, which would mix manufacturer and product.
    bool GetString(THidString Kind, WideString& Text, DWORD& Error) override {
        AnsiString Utf8;
        bool Found = false;
        const char* UsbName = Kind == THidString::Product        ? "product"
                              : Kind == THidString::Manufacturer ? "manufacturer"
                                                                 : "serial";
        if (!Node.UsbDir.empty()) Found = ReadLine(Node.UsbDir + "/" + UsbName, Utf8) && !Utf8.empty();
        if (!Found && Node.UsbDir.empty()) {
            // No USB parent: the HID name ("manufacturer product", what the
            // node's name ioctl answers) stands for the product; the unique
            // id for the serial number.
            const char* Key = Kind == THidString::Product        ? "HID_NAME"
                              : Kind == THidString::SerialNumber ? "HID_UNIQ"
                                                                 : nullptr;
            // Manufacturer has no key of its own, so without a USB parent it ends in
            // ERROR_GEN_FAILURE.
            auto It = Key ? Node.Uevent.find(Key) : Node.Uevent.end();
            if (It != Node.Uevent.end() && !It->second.empty()) {
                Utf8 = It->second;
                Found = true;
            }
            if (!Found && Kind == THidString::Product && Fd >= 0) {
                char Name[256] = {};
                // The kernel is offered one byte less than the zeroed buffer holds, so Name ends
                // with a zero even when it is cut.
                if (ioctl(Fd, HIDIOCGRAWNAME(sizeof(Name) - 1), Name) > 0 && Name[0]) {
                    Utf8 = Name;
                    Found = true;
                }
            }
        }
        if (!Found) {
            Error = ERROR_GEN_FAILURE;
            return false;
        }
        Text = Utf8ToWide(Utf8);
        return true;
    }

    bool GetReportInfo(THidReportInfo& Info, DWORD& Error) override {
        if (!FHaveInfo) {
            Error = ERROR_GEN_FAILURE;
            return false;
        }
        Info = FInfo;
        return true;
    }

    // The first check that fails decides the error. Without numbered reports byte 0 must still be
    // present and be 0.
    bool Write(const BYTE* Data, DWORD Size, DWORD& Written, DWORD& Error) override {
        // With a known layout exactly one full report is sent: for a length of 65, a Size of 100
        // writes 65 bytes and a Size of 10 is refused. With no layout the caller's Size is used.
        DWORD Length = FHaveInfo && FInfo.OutputReportByteLength ? FInfo.OutputReportByteLength : Size;
        if (!CanWrite() || Fd < 0)
            Error = ERROR_ACCESS_DENIED;
        else if (IsClosed())
            Error = ERROR_INVALID_HANDLE;
        else if (FHaveInfo && FInfo.OutputReportByteLength == 0)
            Error = ERROR_INVALID_FUNCTION;
        else if (Size < Length || Size == 0)
            Error = ERROR_INVALID_USER_BUFFER;
        else if (FHaveInfo && !FInfo.UsesReportIds && Data[0] != 0)
            Error = ERROR_INVALID_PARAMETER;
        // Error is tested as it came in, so the caller must pass it as 0.
        if (Error) return false;
        for (int Attempt = 0;; ++Attempt) {
            ssize_t N = write(Fd, Data, Length);
            if (N >= 0) {
                Written = static_cast<DWORD>(N);
                return true;
            }
            if (errno == EINTR) continue;
            // The node is non-blocking, so a busy device answers EAGAIN. There are at most three
            // waits of up to a second for room, then ERROR_TIMEOUT.
            if (errno == EAGAIN && Attempt < 3) {
                pollfd P{Fd, POLLOUT, 0};
                poll(&P, 1, 1000);
                continue;
            }
            Error = errno == EAGAIN ? ERROR_TIMEOUT : ErrorFromErrno(errno);
            return false;
        }
    }

    // Data[0] names the wanted report on entry. The request number itself carries Size, which is
    // how the kernel learns the buffer's length.
    bool GetFeature(BYTE* Data, DWORD Size, DWORD& Error) override {
        if (Fd < 0) {
            Error = ERROR_ACCESS_DENIED;
            return false;
        }
        if (ioctl(Fd, HIDIOCGFEATURE(Size), Data) < 0) {
            Error = ErrorFromErrno(errno);
            return false;
        }
        return true;
    }

    bool SetFeature(const BYTE* Data, DWORD Size, DWORD& Error) override {
        if (Fd < 0) {
            Error = ERROR_ACCESS_DENIED;
            return false;
        }
        // Here too Data[0] is the report ID, 0 for unnumbered reports.
        if (ioctl(Fd, HIDIOCSFEATURE(Size), Data) < 0) {
            Error = ErrorFromErrno(errno);
            return false;
        }
        return true;
    }

    // Drops queued reports until a read brings nothing, which on a non-blocking descriptor is at
    // once when the queue is empty. The limit of 1024 keeps a device that sends without pause from
    // holding the caller here.
    void FlushInput() override {
        if (Fd < 0) return;
        BYTE Buffer[4096];
        for (int I = 0; I < 1024 && read(Fd, Buffer, sizeof(Buffer)) > 0; ++I) {
        }
    }

    bool HasInput() override {
        if (Fd < 0 || !CanRead() || IsClosed()) return false;
        pollfd P{Fd, POLLIN, 0};
        // A timeout of 0 only looks, without waiting or taking a report. POLLIN is tested because
        // poll also returns above 0 for an error or hang-up.
        return poll(&P, 1, 0) > 0 && (P.revents & POLLIN) != 0;
    }

    bool CanRead() const override { return (Access & GENERIC_READ) != 0; }
    bool CanWrite() const override { return (Access & GENERIC_WRITE) != 0; }
    // A negative descriptor is ignored by poll(), so a closed device no longer wakes anyone
    // through it.
    int PollFd() override { return IsClosed() ? -1 : Fd; }

    // The result says whether the read is finished, not whether it worked: true with Error set is
    // a failed read, false means no report yet and the caller should wait and try again. Error is
    // not cleared on success.
    bool TryComplete(BYTE* Buffer, DWORD Size, DWORD& Bytes, DWORD& Error) override {
        // Tested first, so a reader woken by Close() ends as aborted and takes no further report.
        if (IsClosed()) {
            Error = ERROR_OPERATION_ABORTED;
            return true;
        }
        if (Fd < 0 || !CanRead()) {
            Error = ERROR_ACCESS_DENIED;
            return true;
        }
        // A local buffer is needed because an ID byte may have to go in front of the data before
        // it reaches the caller.
        BYTE Report[4096];
        ssize_t N = read(Fd, Report, sizeof(Report));
        // Readiness can be gone by the time of the read, for instance when another thread took the
        // report.
        if (N < 0 && (errno == EAGAIN || errno == EINTR)) return false;
        if (N <= 0) {
            // End of file or an error: the node is gone.
            Error = N == 0 || errno == ENODEV || errno == EIO || errno == ENXIO ? ERROR_DEVICE_NOT_CONNECTED
                                                                                : ErrorFromErrno(errno);
            return true;
        }
        Bytes = FrameHidrawInputReport(Report, static_cast<std::size_t>(N), FHaveInfo ? &FInfo : nullptr,
                                       Buffer, Size);
        return true;
    }

    THidrawNode Node;
    // Must be non-blocking: FlushInput and TryComplete would otherwise hang on an empty queue.
    int Fd;
    // The access asked for at Open; CanRead and CanWrite answer from these bits.
    DWORD Access;

private:
    bool LoadReportInfo(THidReportInfo& Info, DWORD& Error) {
        std::string Descriptor;
        // Sysfs comes first because it also serves query-only opens; the ioctls below need an open
        // node. An empty file counts as no descriptor.
        bool Have = !Node.HidDir.empty() &&
                    ReadFileBytes(Node.HidDir + "/report_descriptor", Descriptor, 4096) &&
                    !Descriptor.empty();
        if (!Have && Fd >= 0) {
            int DescSize = 0;
            hidraw_report_descriptor Raw{};
            if (ioctl(Fd, HIDIOCGRDESCSIZE, &DescSize) >= 0 && DescSize > 0 &&
                DescSize <= HID_MAX_DESCRIPTOR_SIZE) {
                // The kernel copies as many bytes as size says, so it must be set before the
                // request. The check above keeps it within Raw.value.
                Raw.size = static_cast<__u32>(DescSize);
                if (ioctl(Fd, HIDIOCGRDESC, &Raw) >= 0) {
                    Descriptor.assign(reinterpret_cast<const char*>(Raw.value), Raw.size);
                    Have = true;
                }
            }
        }
        if (!Have) {
            Error = ERROR_GEN_FAILURE;
            return false;
        }
        Info = ParseHidReportDescriptor(reinterpret_cast<const BYTE*>(Descriptor.data()), Descriptor.size());
        return true;
    }

    // Meaningful only while FHaveInfo is true.
    THidReportInfo FInfo;
    bool FHaveInfo = false;
};

// Finds nodes through sysfs and opens them below the dev root. At most one monitor thread per
// object watches for nodes that appear or vanish and reports them through NotifyHidDeviceChange.
class THidrawBackend : public THidBackend {
public:
    THidrawBackend(AnsiString ASysRoot, AnsiString ADevRoot, bool AWatchDev)
        : FSysRoot(std::move(ASysRoot)), FDevRoot(std::move(ADevRoot)), FWatchDev(AWatchDev) {}
    // The thread uses this object, and destroying a std::thread that is still joinable ends the
    // program, so it has to be joined first.
    ~THidrawBackend() override { StopMonitor(); }

    // Asks for class and not class/hidraw: without the latter the backend still counts as
    // available, and Enumerate returns an empty list.
    bool IsAvailable() const override { return FileExists(FSysRoot + "/class"); }

    std::vector<THidInterface> Enumerate() override {
        std::vector<std::pair<int, AnsiString>> Names;
        if (DIR* Dir = opendir((FSysRoot + "/class/hidraw").c_str())) {
            while (dirent* Entry = readdir(Dir)) {
                int Number = 0;
                if (IsHidrawName(Entry->d_name, &Number)) Names.emplace_back(Number, Entry->d_name);
            }
            closedir(Dir);
        }
        // Sorts by number first, so hidraw2 comes before hidraw10.
        std::sort(Names.begin(), Names.end());
        std::vector<THidInterface> Result;
        for (auto& [Number, Name] : Names) {
            AnsiString HidDir = RealPath(FSysRoot + "/class/hidraw/" + Name + "/device");
            // The device number follows the resolved HID folder, and the node name only stands in
            // when the link cannot be resolved.
            Result.push_back({FDevRoot + "/" + Name, DevInstOf(HidDir.empty() ? Name : HidDir)});
        }
        return Result;
    }

    // Takes paths as Enumerate builds them, <dev root>/hidrawN; others are reported as not found.
    // Sysfs details that cannot be read do not stop the open, they only make later queries fail.
    std::shared_ptr<THidOpenDevice> Open(const AnsiString& Path, DWORD Access, DWORD& Error) override {
        const AnsiString Prefix = FDevRoot + "/";
        AnsiString Name =
            Path.compare(0, Prefix.size(), Prefix) == 0 ? Path.substr(Prefix.size()) : AnsiString();
        const AnsiString SysDir = FSysRoot + "/class/hidraw/" + Name;
        // The name is tested first. It may hold nothing but digits after "hidraw", so no slash can
        // lead the path out of the two folders.
        if (!IsHidrawName(Name.c_str()) || !FileExists(SysDir)) {
            Error = ERROR_FILE_NOT_FOUND;
            return nullptr;
        }
        THidrawNode Node;
        Node.Name = Name;
        Node.HidDir = RealPath(SysDir + "/device");
        std::string Uevent;
        if (!Node.HidDir.empty() && ReadFileBytes(Node.HidDir + "/uevent", Uevent, 16384))
            Node.Uevent = ParseSysfsUevent(Uevent);
        Node.UsbDir = FindUsbParent(Node.HidDir);

        int Fd = -1;
        if (Access & (GENERIC_READ | GENERIC_WRITE)) {
            int Mode = (Access & GENERIC_READ) && (Access & GENERIC_WRITE) ? O_RDWR
                       : (Access & GENERIC_WRITE)                          ? O_WRONLY
                                                                           : O_RDONLY;
            // O_CLOEXEC keeps the descriptor from being inherited by programs started later.
            Fd = open(Path.c_str(), Mode | O_NONBLOCK | O_CLOEXEC);
            if (Fd < 0) {
                Error = ErrorFromErrno(errno);
                return nullptr;
            }
        } else if (!FileExists(Path)) {
            // Query-only access needs the node to exist, not permission on it.
            Error = ERROR_FILE_NOT_FOUND;
            return nullptr;
        }
        // From here the device object owns Fd and closes it.
        return std::make_shared<THidrawOpenDevice>(std::move(Node), Fd, Access);
    }

    // Does nothing while a thread exists. If no event source can be opened it returns without a
    // thread, so a later StopMonitor has nothing to do and a later StartMonitor can try again.
    void StartMonitor() override {
        std::lock_guard<std::mutex> Guard(FMonitorLock);
        if (FMonitor.joinable()) return;
        // The stop signal: RunMonitor polls it beside the event source.
        FStopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        int Source = -1;
        bool Netlink = false;
        // Kernel uevents are preferred. The dev folder is watched instead when FWatchDev asks for
        // it or when the socket cannot be opened or bound.
        if (!FWatchDev) {
            Source = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
            sockaddr_nl Address{};
            Address.nl_family = AF_NETLINK;
            Address.nl_groups = 1; // the kernel's own uevents
            if (Source >= 0 && bind(Source, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0) {
                close(Source);
                Source = -1;
            }
            Netlink = Source >= 0;
        }
        if (Source < 0) {
            Source = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            if (Source >= 0 && inotify_add_watch(Source, FDevRoot.c_str(),
                                                 IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) < 0) {
                close(Source);
                Source = -1;
            }
        }
        if (Source < 0 || FStopFd < 0) {
            if (Source >= 0) close(Source);
            if (FStopFd >= 0) close(FStopFd);
            FStopFd = -1;
            return;
        }
        // Source now belongs to the thread, which closes it on its way out. FStopFd stays with
        // StopMonitor and is set before the thread starts.
        FMonitor = std::thread([this, Source, Netlink] { RunMonitor(Source, Netlink); });
    }

    // Returns once the thread has ended, so a notification under way is finished first. The caller
    // must not hold a lock that NotifyHidDeviceChange or a callback needs.
    void StopMonitor() override {
        std::lock_guard<std::mutex> Guard(FMonitorLock);
        if (!FMonitor.joinable()) return;
        uint64_t One = 1;
        // The eventfd stays readable after this, so the signal is not lost when the thread is busy
        // outside poll.
        ssize_t Ignored = write(FStopFd, &One, sizeof(One));
        (void)Ignored;
        FMonitor.join();
        // Only after the join, as the thread polls this descriptor until it ends.
        close(FStopFd);
        FStopFd = -1;
    }

private:
    void RunMonitor(int Source, bool Netlink) {
        alignas(inotify_event) char Buffer[8192];
        for (;;) {
            pollfd Fds[2] = {{Source, POLLIN, 0}, {FStopFd, POLLIN, 0}};
            // No timeout: the thread sleeps until an event or the stop signal arrives.
            if (poll(Fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            // Looked at before the source, so waiting events do not delay a stop.
            if (Fds[1].revents) break;
            if (!(Fds[0].revents & POLLIN)) continue;
            ssize_t N = read(Source, Buffer, sizeof(Buffer));
            if (N <= 0) continue;
            bool Changed = false;
            if (Netlink) {
                Changed = IsHidrawUevent(Buffer, static_cast<std::size_t>(N));
            } else {
                Changed = InotifyNamesHidraw(Buffer, static_cast<std::size_t>(N));
            }
            // Several events in one read give one notification. It runs on this thread, so a slow
            // callback holds up later events and StopMonitor.
            if (Changed) NotifyHidDeviceChange();
        }
        close(Source);
    }

    // Climbs at most eight folders, starting above the HID device. From
    // .../1-2/1-2:1.0/0003:1234:ABCD.0001 it first tries 1-2:1.0, which is an interface without
    // idVendor, then finds 1-2.
    AnsiString FindUsbParent(const AnsiString& HidDir) const {
        AnsiString Root = RealPath(FSysRoot);
        AnsiString Dir = HidDir;
        for (int Level = 0; Level < 8 && !Dir.empty(); ++Level) {
            Dir = ParentOf(Dir);
            // Stops at the sysfs root. Comparing lengths is enough because both paths are resolved
            // and a folder below the root has the longer one.
            if (Dir.size() <= Root.size()) break;
            if (FileExists(Dir + "/idVendor")) return Dir;
        }
        return AnsiString();
    }

    DWORD DevInstOf(const AnsiString& Key) {
        std::lock_guard<std::mutex> Guard(FDevInstLock);
        // emplace leaves a known key alone, so a number is used up only for a new one: keys a, b,
        // a give 1, 2, 1. Entries are not removed, so a folder that comes back gets its old
        // number.
        auto [It, Inserted] = FDevInsts.emplace(Key, FNextDevInst);
        if (Inserted) ++FNextDevInst;
        return It->second;
    }

    const AnsiString FSysRoot;
    const AnsiString FDevRoot;
    const bool FWatchDev;
    std::mutex FDevInstLock;
    std::map<AnsiString, DWORD> FDevInsts;
    DWORD FNextDevInst = 1;
    // Guards FMonitor and FStopFd between start and stop. RunMonitor reads FStopFd without it,
    // since the value is fixed while the thread runs and StopMonitor holds this lock during the
    // join.
    std::mutex FMonitorLock;
    std::thread FMonitor;
    int FStopFd = -1;
};

} // namespace

// Splits at the first '=', so a value may contain more of them. For a repeated key the last line
// wins, and the final line needs no line break.
std::map<AnsiString, AnsiString> ParseSysfsUevent(const std::string& Text) {
    std::map<AnsiString, AnsiString> Pairs;
    std::size_t Start = 0;
    while (Start < Text.size()) {
        std::size_t End = Text.find('\n', Start);
        if (End == std::string::npos) End = Text.size();
        const std::size_t Eq = Text.find('=', Start);
        // The search may run into a later line: in "A\nB=1" it finds the '=' at 3 while the first
        // line ends at 1, so "A" is skipped.
        if (Eq != std::string::npos && Eq < End)
            Pairs[Text.substr(Start, Eq - Start)] = Text.substr(Eq + 1, End - Eq - 1);
        Start = End + 1;
    }
    return Pairs;
}

// Without a line break the whole text is the line. Only the end is trimmed; leading blanks stay.
AnsiString SysfsFirstLine(const std::string& Raw) {
    AnsiString Line = Raw.substr(0, Raw.find('\n'));
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ' || Line.back() == '\0'))
        Line.pop_back();
    return Line;
}

// Eight digits fill 32 bits, so Value cannot overflow. A prefix such as 0x is refused. On failure
// Value may hold the digits read so far.
bool ParseSysfsHex(const AnsiString& Text, std::uint32_t& Value) {
    if (Text.empty() || Text.size() > 8) return false;
    Value = 0;
    for (char C : Text) {
        int Digit = C >= '0' && C <= '9'   ? C - '0'
                    : C >= 'a' && C <= 'f' ? C - 'a' + 10
                    : C >= 'A' && C <= 'F' ? C - 'A' + 10
                                           : -1;
        if (Digit < 0) return false;
        Value = Value * 16 + static_cast<std::uint32_t>(Digit);
    }
    return true;
}

// The buffer holds events back to back, each a fixed header followed by Event.len bytes of
// zero-padded name.
bool InotifyNamesHidraw(const char* Buffer, std::size_t Size) {
    bool Named = false;
    std::size_t Pos = 0;
    // Pos does not pass Size, because both steps forward are checked first, so the subtraction
    // cannot wrap.
    while (Size - Pos >= sizeof(inotify_event)) {
        inotify_event Event;
        // Copied out, so Buffer needs no particular alignment.
        std::memcpy(&Event, Buffer + Pos, sizeof(Event));
        Pos += sizeof(inotify_event);
        // A name said to run past what was read ends the walk.
        if (Event.len > Size - Pos) break;
        const char* Name = Buffer + Pos;
        const std::size_t NameLength = strnlen(Name, Event.len);
        // Only the beginning is compared; a name like "hidrawx" merely costs an extra
        // notification.
        if (NameLength >= 6 && std::memcmp(Name, "hidraw", 6) == 0) Named = true;
        Pos += Event.len;
    }
    return Named;
}

DWORD FrameHidrawInputReport(const BYTE* Read, std::size_t N, const THidReportInfo* Info, BYTE* Buffer,
                             DWORD Size) {
    // As long as the device sent it: a report cut short must reach the
    // reader short, or its missing bytes would be taken for zeros.
    const std::size_t Offset = Info && Info->UsesReportIds ? 0 : 1;
    // Eight unnumbered bytes and a Size of 64 give 9: the zero ID and the data. With a Size of 4
    // the result is the ID and three data bytes. Without Info reports are taken as unnumbered.
    const std::size_t Total = std::min<std::size_t>(N + Offset, Size);
    // An empty read gives 0 rather than a lone ID byte, and a Size of 0 must not reach the write
    // to Buffer[0].
    if (N == 0 || Total == 0) return 0;
    if (Offset) Buffer[0] = 0;
    if (Total > Offset) std::memcpy(Buffer + Offset, Read, Total - Offset);
    return static_cast<DWORD>(Total);
}

// The message is a run of zero-terminated fields. Both the subsystem and an add or remove action
// must appear in it, so other actions on a node are ignored.
bool IsHidrawUevent(const char* Message, std::size_t Size) {
    bool Subsystem = false, Action = false;
    std::size_t Pos = 0;
    while (Message && Pos < Size) {
        const char* Field = Message + Pos;
        // Bounded because the last field may lack its zero; Pos then passes Size by one, which
        // ends the loop.
        std::size_t Length = strnlen(Field, Size - Pos);
        std::string Text(Field, Length);
        if (Text == "SUBSYSTEM=hidraw") Subsystem = true;
        if (Text == "ACTION=add" || Text == "ACTION=remove") Action = true;
        Pos += Length + 1;
    }
    return Subsystem && Action;
}

// Takes effect at once for new opens, and monitoring moves over if callbacks are registered.
// Devices already open stay with the old backend.
void UseHidrawBackend(const AnsiString& SysfsRoot, const AnsiString& DevRoot, bool WatchDevFolder) {
    SetHidBackend(std::make_unique<THidrawBackend>(SysfsRoot, DevRoot, WatchDevFolder));
}
