/*
 * Sends system colour messages to the shared listener window and checks which palette notifiers
 * are called and in what order. The window exists while at least one notifier does, so messages
 * are sent only once a test has created its own.
 */
#include "ui/foundation/cxSystemPaletteChangedNotifier.h"

#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(cxSystemPaletteChangedNotifier, PrimaryNotifiersAreToldFirst) {
    std::vector<std::string> Order;
    // Notifiers kept for the whole run (the painters' shared ones) keep the
    // listener alive.
    const bool Kept = GetSystemPaletteListenerWindow() != nullptr;
    {
        // Created in mixed order, so the result shows both rules: primary notifiers form the first
        // group, and within each group creation order is kept.
        TcxSystemPaletteChangedNotifier Normal1(false), Primary1(true), Normal2(false), Primary2(true);
        Normal1.OnPaletteChanged = [&](TObject*) { Order.push_back("normal 1"); };
        Primary1.OnPaletteChanged = [&](TObject*) { Order.push_back("primary 1"); };
        Normal2.OnPaletteChanged = [&](TObject*) { Order.push_back("normal 2"); };
        Primary2.OnPaletteChanged = [&](TObject*) { Order.push_back("primary 2"); };
        HWND Window = GetSystemPaletteListenerWindow();
        ASSERT_NE(Window, nullptr);
        SendMessage(Window, WM_SYSCOLORCHANGE, 0, 0);
        EXPECT_EQ(Order, (std::vector<std::string>{"primary 1", "primary 2", "normal 1", "normal 2"}));
        // Other messages are left to the default procedure.
        Order.clear();
        SendMessage(Window, WM_USER + 1, 0, 0);
        EXPECT_TRUE(Order.empty());
    }
    EXPECT_EQ(GetSystemPaletteListenerWindow() != nullptr, Kept) << "the last notifier frees the listener";
}

TEST(cxSystemPaletteChangedNotifier, ANotifierFreedByAnotherIsNotCalled) {
    auto* Second = new TcxSystemPaletteChangedNotifier(false);
    int SecondCalls = 0;
    Second->OnPaletteChanged = [&](TObject*) { ++SecondCalls; };
    // Being primary, First is called before Second although it was created later, so the deletion
    // falls in the middle of the broadcast, before Second's turn.
    TcxSystemPaletteChangedNotifier First(true);
    First.OnPaletteChanged = [&](TObject*) {
        delete Second;
        Second = nullptr;
    };
    SendMessage(GetSystemPaletteListenerWindow(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(SecondCalls, 0);
}

} // namespace
