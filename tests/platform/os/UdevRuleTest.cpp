// The udev rule shipped for the detector gives access to exactly the nodes
// the program would claim: both are checked against one sysfs tree.
#include "OsTestSupport.h"

#include "platform/os/HidBackend.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fnmatch.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

// Keys are stored without their operator and values without their quotes. A key that occurs twice
// keeps its last value.
struct TRule {
    std::map<std::string, std::string> Matches; // key -> glob
    std::map<std::string, std::string> Additions;
};

// The rule file's one rule: KEY=="value" matches and KEY+="value" additions.
TRule ReadRule(const std::string& Path) {
    std::ifstream In(Path);
    // A file that cannot be read does not stop the function: no line is found, the count below
    // fails as well and an empty rule is returned.
    EXPECT_TRUE(In.good()) << Path;
    TRule Rule;
    std::string Line;
    int Rules = 0;
    while (std::getline(In, Line)) {
        if (Line.empty() || Line[0] == '#') continue;
        ++Rules;
        std::stringstream Parts(Line);
        std::string Part;
        // The split ignores quotes, so a value must not contain a comma.
        while (std::getline(Parts, Part, ',')) {
            while (!Part.empty() && Part[0] == ' ') Part.erase(0, 1);
            // For ATTRS{product}=="E-TRAC" the operator is at 14: the key is the first 14
            // characters and the value starts at 16.
            const auto Eq = Part.find("==");
            const auto Add = Part.find("+=");
            auto Value = [&](std::size_t From) {
                std::string V = Part.substr(From);
                // The size test keeps a lone quote from counting as both the opening and the
                // closing one.
                return V.size() >= 2 && V.front() == '"' && V.back() == '"' ? V.substr(1, V.size() - 2) : V;
            };
            if (Eq != std::string::npos)
                Rule.Matches[Part.substr(0, Eq)] = Value(Eq + 2);
            else if (Add != std::string::npos)
                Rule.Additions[Part.substr(0, Add)] = Value(Add + 2);
            else
                ADD_FAILURE() << "unexpected part of the rule: " << Part;
        }
    }
    // Several rules would be merged into the same maps, so exactly one is accepted.
    EXPECT_EQ(Rules, 1);
    return Rule;
}

std::string FirstLine(const std::string& Path) {
    std::ifstream In(Path);
    std::string Line;
    std::getline(In, Line);
    return Line;
}

// How udev applies the rule to a hidraw node: the node's own subsystem, and
// ATTRS{x} on the device or any of its parents.
bool RuleMatches(const TRule& Rule, const std::string& SysRoot, const std::string& Node) {
    char Real[PATH_MAX];
    // Resolving the class link gives the place in the device tree, from which the parents can be
    // reached by cutting the path. A node that does not exist matches nothing.
    if (!realpath((SysRoot + "/class/hidraw/" + Node).c_str(), Real)) return false;
    for (const auto& [Key, Glob] : Rule.Matches) {
        if (Key == "SUBSYSTEM") {
            if (fnmatch(Glob.c_str(), "hidraw", 0) != 0) return false;
        } else if (Key.rfind("ATTRS{", 0) == 0 && Key.back() == '}') {
            // ATTRS{ takes 6 characters and the brace 1: from the 14 of ATTRS{product} the 7 of
            // "product" remain.
            const std::string Attribute = Key.substr(6, Key.size() - 7);
            bool Found = false;
            // Goes up one folder at a time and stops at SysRoot, which relies on the resolved path
            // starting with SysRoot.
            for (std::string Dir = Real; Dir.size() > SysRoot.size(); Dir = Dir.substr(0, Dir.rfind('/'))) {
                struct stat St {};
                const std::string File = Dir + "/" + Attribute;
                // A file whose text does not match does not end the search; a parent may still
                // have one that does.
                if (stat(File.c_str(), &St) == 0 && S_ISREG(St.st_mode) &&
                    fnmatch(Glob.c_str(), FirstLine(File).c_str(), 0) == 0) {
                    Found = true;
                    break;
                }
            }
            if (!Found) return false;
        } else {
            // An unknown key fails the test instead of being skipped, since skipping it would make
            // the rule look wider than it is.
            ADD_FAILURE() << "the test does not evaluate " << Key;
            return false;
        }
    }
    return true;
}

// A USB device with one HID interface and its hidraw node.
void AddUsbNode(const TTempFolder& Root, int N, const std::string& Port, const std::string& Product) {
    // N must be one digit below 9 to keep the four-digit ids. N = 0 on port 1-1 gives
    // 1-1:1.0/0003:1234:0000.0001 below usb1/1-1.
    const std::string Usb = "sys/devices/pci0000:00/0000:00:14.0/usb1/" + Port;
    const std::string Hid = Usb + "/" + Port + ":1.0/0003:1234:000" + std::to_string(N) + ".000" +
                            std::to_string(N + 1);
    Root.Write(Usb + "/idVendor", "1234\n");
    Root.Write(Usb + "/idProduct", "000" + std::to_string(N) + "\n");
    Root.Write(Usb + "/product", Product + "\n");
    // The HID name has words before the product, so it differs from the text in the USB product
    // file.
    Root.Write(Hid + "/uevent", "HID_ID=0003:00001234:0000000" + std::to_string(N) + "\nHID_NAME=Test Devices " +
                                    Product + "\n");
    const std::string Node = "hidraw" + std::to_string(N);
    Root.MakeDir(Hid + "/hidraw/" + Node);
    Root.Link(Hid + "/hidraw/" + Node + "/device", "../..");
    // Links are relative to their own folder: ../../ leads from sys/class/hidraw to sys, and
    // substr(4) drops "sys/" from the target.
    Root.Link("sys/class/hidraw/" + Node, "../../" + Hid.substr(4) + "/hidraw/" + Node);
    Root.Write("dev/" + Node, "");
}

} // namespace

TEST(UdevRule, GivesAccessToExactlyTheDetectorsTheProgramClaims) {
    const TRule Rule = ReadRule(std::string(KELDRO_SOURCE_DIR) + "/scripts/udev/70-keldro-detector.rules");
    EXPECT_EQ(Rule.Matches.at("SUBSYSTEM"), "hidraw");
    EXPECT_EQ(Rule.Matches.at("ATTRS{product}"), "E-TRAC");
    EXPECT_EQ(Rule.Additions.at("TAG"), "uaccess");

    TTempFolder Root;
    AddUsbNode(Root, 0, "1-1", "E-TRAC");
    AddUsbNode(Root, 1, "1-2", "Game Pad");
    AddUsbNode(Root, 2, "1-3", "E-TRAC");
    // A longer name that starts the same: the rule's glob has no wildcard, so it must match the
    // whole text.
    AddUsbNode(Root, 3, "1-4", "E-TRAC 2");
    // A detector simulated through uhid: no USB parent, its HID name stands
    // for the product, so the program claims it but the rule cannot see it.
    const std::string Uhid = "sys/devices/virtual/misc/uhid/0003:1CE1:0ED1.0009";
    Root.Write(Uhid + "/uevent", "HID_ID=0003:00001CE1:00000ED1\nHID_NAME=E-TRAC\n");
    Root.MakeDir(Uhid + "/hidraw/hidraw9");
    Root.Link(Uhid + "/hidraw/hidraw9/device", "../..");
    Root.Link("sys/class/hidraw/hidraw9", "../../devices/virtual/misc/uhid/0003:1CE1:0ED1.0009/hidraw/hidraw9");
    Root.Write("dev/hidraw9", "");

    UseHidrawBackend(Root.Path() + "/sys", Root.Path() + "/dev");
    std::set<std::string> Claimed;
    for (const TScannedDevice& D : ScanHidDevices())
        if (D.Product == u"E-TRAC") Claimed.insert(D.Path.substr(D.Path.rfind('/') + 1));
    // The backend is switched for the scan alone; the virtual one is put back before the checks.
    UseVirtualHidBackend();

    std::set<std::string> Matched;
    for (const char* Node : {"hidraw0", "hidraw1", "hidraw2", "hidraw3", "hidraw9"})
        if (RuleMatches(Rule, Root.Path() + "/sys", Node)) Matched.insert(Node);

    // Both USB detectors are in both sets, and hidraw9 is the only difference: no folder above it
    // has a product file.
    EXPECT_EQ(Matched, (std::set<std::string>{"hidraw0", "hidraw2"}));
    EXPECT_EQ(Claimed, (std::set<std::string>{"hidraw0", "hidraw2", "hidraw9"}));
}
