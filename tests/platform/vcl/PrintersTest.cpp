// The printer object without a spooler: no printers, no selection, and a
// clear error for every call that needs a printer.
#include "platform/vcl/Printers.h"

#include "PrivateScheduler.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Printers, WithoutSpoolerNothingIsListedOrSelected) {
    TNoScheduler None;
    TPrinter P;
    EXPECT_EQ(P.GetPrinters()->GetCount(), 0);
    EXPECT_EQ(P.GetPrinterIndex(), -1);
    EXPECT_FALSE(P.GetPrinting());
    char Device[128], Driver[128], Port[128];
    // Filled with letters first, so that an empty string afterwards proves that GetPrinter wrote
    // the closing zero itself.
    std::memset(Device, 'x', sizeof(Device));
    std::memset(Driver, 'x', sizeof(Driver));
    std::memset(Port, 'x', sizeof(Port));
    // Only a mark that is not null; it is never locked. The call has to overwrite it with null.
    HGLOBAL Mode = reinterpret_cast<HGLOBAL>(1);
    P.GetPrinter(Device, Driver, Port, Mode);
    EXPECT_STREQ(Device, "");
    EXPECT_STREQ(Driver, "");
    EXPECT_STREQ(Port, "");
    EXPECT_EQ(Mode, nullptr);
    // The default printer is "none" here.
    P.SetPrinterIndex(-1);
    EXPECT_EQ(P.GetPrinterIndex(), -1);
}

TEST(Printers, CallsThatNeedAPrinterRaise) {
    TNoScheduler None;
    TPrinter P;
    EXPECT_THROW(P.SetPrinterIndex(0), EPrinter);
    EXPECT_THROW(P.SetPrinter("Office", "", "", nullptr), EPrinter);
    EXPECT_THROW(P.GetHandle(), EPrinter);
    EXPECT_THROW(P.GetPageWidth(), EPrinter);
    EXPECT_THROW(P.GetPageHeight(), EPrinter);
    // Run again only for the text of the message. If nothing were thrown this block would pass
    // silently, so the check above has to show that the call throws.
    try {
        P.GetHandle();
    } catch (const EPrinter& E) {
        EXPECT_EQ(E.GetMessage(), "Printer selected is not valid");
    }
}

TEST(Printers, TheApplicationsPrinterIsOneObjectUntilReplaced) {
    TPrinter* First = Printer();
    EXPECT_EQ(Printer(), First);
    auto* Mine = new TPrinter;
    TPrinter* Old = SetPrinter(Mine);
    EXPECT_EQ(Old, First);
    EXPECT_EQ(Printer(), Mine);
    // SetPrinter gives back the printer it replaces, so this deletes Mine and leaves the first one
    // in place for later tests.
    delete SetPrinter(Old);
    EXPECT_EQ(Printer(), First);
}
