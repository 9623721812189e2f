// detector_emulator_uhid: the simulated detector as a kernel HID device, for
// trying the real program against it. Needs /dev/uhid (and the right to open
// it); the device lives until the program ends (Ctrl+C).
//
// The device: bus USB, name "E-TRAC", a vendor-defined collection with one
// 64-byte input and one 64-byte output report, no report ID:
//   06 00 FF   usage page 0xFF00        09 01  usage 1     A1 01  collection
//   09 01 15 00 26 FF 00 75 08 95 40 81 02   64 input bytes
//   09 01 95 40 91 02                          64 output bytes       C0
// Each UHID_OUTPUT event (the report the program wrote, without report ID
// when the device has none) goes to the model with a report ID 0 put in
// front; every reply report goes back as UHID_INPUT2.
#include "detector-emulator/DetectorModel.h"

#include <linux/uhid.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

const std::uint8_t Descriptor[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x01,
                                   0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40,
                                   0x81, 0x02, 0x09, 0x01, 0x95, 0x40, 0x91, 0x02, 0xC0};

volatile std::sig_atomic_t Stop = 0;

void OnSignal(int) {
    Stop = 1;
}

bool WriteEvent(int Fd, const uhid_event& Event) {
    const ssize_t N = write(Fd, &Event, sizeof(Event));
    if (N != static_cast<ssize_t>(sizeof(Event))) {
        std::fprintf(stderr, "uhid write failed: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        const bool Help = argc == 2 && !std::strcmp(argv[1], "--help");
        std::fprintf(Help ? stdout : stderr,
                     "usage: %s [UHID-DEVICE]\n"
                     "Creates a simulated E-TRAC on the kernel's uhid device (default /dev/uhid;\n"
                     "needs root or write access to it) until interrupted (Ctrl+C).\n",
                     argv[0]);
        return Help ? 0 : 2;
    }
    const char* Path = argc > 1 ? argv[1] : "/dev/uhid";
    const int Fd = open(Path, O_RDWR | O_CLOEXEC);
    if (Fd < 0) {
        std::fprintf(stderr, "cannot open %s: %s\n", Path, std::strerror(errno));
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    uhid_event Create{};
    Create.type = UHID_CREATE2;
    std::snprintf(reinterpret_cast<char*>(Create.u.create2.name), sizeof(Create.u.create2.name), "E-TRAC");
    std::snprintf(reinterpret_cast<char*>(Create.u.create2.phys), sizeof(Create.u.create2.phys),
                  "keldro-emulator");
    Create.u.create2.rd_size = sizeof(Descriptor);
    Create.u.create2.bus = 0x03; // BUS_USB
    Create.u.create2.vendor = 0x1CE1;
    Create.u.create2.product = 0x0ED1;
    Create.u.create2.version = 0x0100;
    std::memcpy(Create.u.create2.rd_data, Descriptor, sizeof(Descriptor));
    if (!WriteEvent(Fd, Create)) {
        close(Fd);
        return 1;
    }
    std::printf("E-TRAC emulator running on %s\n", Path);

    TDetectorModel Model;
    while (!Stop) {
        pollfd P{Fd, POLLIN, 0};
        const int R = poll(&P, 1, 500);
        if (R < 0 && errno != EINTR) break;
        if (R <= 0) continue;
        uhid_event Event{};
        const ssize_t N = read(Fd, &Event, sizeof(Event));
        if (N <= 0) continue;
        if (Event.type != UHID_OUTPUT) continue;
        // Never trust the size the kernel hands on: cut it to the event's buffer.
        std::size_t Size = Event.u.output.size;
        if (Size > sizeof(Event.u.output.data)) Size = sizeof(Event.u.output.data);
        std::uint8_t Report[65] = {};
        const std::uint8_t* Data = Event.u.output.data;
        // Without numbered reports the kernel may or may not pass the leading 0.
        if (Size == 65 && Data[0] == 0) {
            ++Data;
            --Size;
        }
        std::memcpy(Report + 1, Data, Size < 64 ? Size : 64);
        for (const TDetectorBytes& Reply : Model.TakeOutputReport(Report, sizeof(Report))) {
            uhid_event Input{};
            Input.type = UHID_INPUT2;
            Input.u.input2.size = static_cast<__u16>(Reply.size());
            std::memcpy(Input.u.input2.data, Reply.data(), Reply.size());
            if (!WriteEvent(Fd, Input)) break;
        }
        const auto& Requests = Model.GetRequests();
        if (!Requests.empty()) {
            const TDetectorRequest& Last = Requests.back();
            std::printf("request seq %02X: %s, %u bytes%s\n", Last.Sequence,
                        DetectorRequestKindName(Last.Kind), Last.Length,
                        Last.CheckOk ? "" : " (check byte wrong)");
            Model.ClearRequests();
        }
    }
    uhid_event Destroy{};
    Destroy.type = UHID_DESTROY;
    WriteEvent(Fd, Destroy);
    close(Fd);
    return 0;
}
