/*
 * Checks that one designer component at most is alive, that its options survive a round trip
 * through a component stream, that an unset designer entry answers as if cancelled, and that the
 * size of a click-inserted object follows the grid and font size. The component tests meet in the
 * global DesignerInstance, which the constructor sets and the destructor clears, so one component
 * has to be destroyed before the next is built. The size test works through the global
 * frNewObjectDefaults and puts it back when done.
 */
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"

#include "report/engine/ReportGlobalsSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TypInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using DesignerComponent = ReportGlobals;

TEST_F(DesignerComponent, OnlyOneExistsAtATime) {
    EXPECT_EQ(DesignerInstance, nullptr);
    auto First = std::make_unique<TfrDesigner>();
    EXPECT_EQ(DesignerInstance, First.get());
    EXPECT_TRUE(First->GetCloseQuery());
    EXPECT_TRUE(First->GetHideDisabledButtons());
    try {
        // The constructor has to throw here. No destructor runs for an object whose constructor
        // threw, so the refused component must leave DesignerInstance as it was, which is checked
        // after the catch.
        TfrDesigner Second;
        FAIL() << "a second designer component was made";
    } catch (const EComponentError& E) {
        EXPECT_STREQ(E.what(), "You already have one TfrDesigner component");
    }
    EXPECT_EQ(DesignerInstance, First.get());
    First.reset();
    EXPECT_EQ(DesignerInstance, nullptr);
    TfrDesigner Again;
    EXPECT_EQ(DesignerInstance, &Again);
}

// The component's options and events are published; a form stores only
// the options that differ from the constructor's.
TEST_F(DesignerComponent, PublishesItsOptionsAndEvents) {
    for (const char* Name :
         {"CloseQuery", "HideDisabledButtons", "OpenDir", "SaveDir", "TemplateDir", "OnLoadReport", "OnSaveReport",
          "OnShow"})
        EXPECT_NE(GetPropInfo(TfrDesigner::ClassRef(), Name), nullptr) << Name;
    // Returns the written component as raw bytes, so a test can search them for property names and
    // see which ones were stored.
    auto Stored = [](TfrDesigner* D) {
        TMemoryStream S;
        WriteComponentToStream(&S, D);
        return std::string(static_cast<const char*>(S.GetMemory()), size_t(S.GetSize()));
    };
    std::string Changed;
    {
        // The block ends D's life before Back is made further down; with D still alive, Back's
        // constructor would throw.
        TfrDesigner D;
        D.SetName("frDesigner");
        const std::string Fresh = Stored(&D);
        for (const char* Name : {"CloseQuery", "HideDisabledButtons", "OpenDir", "SaveDir", "TemplateDir"})
            EXPECT_EQ(Fresh.find(Name), std::string::npos) << Name;
        D.SetCloseQuery(false);
        D.SetHideDisabledButtons(false);
        D.SetTemplateDir("C:\\templates");
        Changed = Stored(&D);
    }
    TMemoryStream In;
    In.WriteBuffer(Changed.data(), LongInt(Changed.size()));
    In.SetPosition(0);
    TfrDesigner Back;
    ReadComponentFromStream(&In, &Back);
    EXPECT_FALSE(Back.GetCloseQuery());
    EXPECT_FALSE(Back.GetHideDisabledButtons());
    EXPECT_EQ(Back.GetTemplateDir(), "C:\\templates");
    EXPECT_EQ(Back.GetOpenDir(), "");
}

TEST(DesignerEntries, AnEmptyEntryAnswersCancelled) {
    TfrDesignerEntries Entries;
    AnsiString Field = "kept";
    EXPECT_FALSE(frCallEntry(Entries.InsertField, nullptr, Field));
    EXPECT_EQ(frCallEntry(Entries.CreateFieldsWindow, nullptr), nullptr);
    Entries.InsertField = [](TfrDesignerForm*, AnsiString& F) {
        F = "Name";
        return true;
    };
    EXPECT_TRUE(frCallEntry(Entries.InsertField, nullptr, Field));
    EXPECT_EQ(Field, "Name");
}

struct SizeCase {
    Integer Grid, FontSize, Width, Height;
};

TEST(DesignerDefaults, ClickInsertedObjectSize) {
    // The width is 96 on grids 4 and 8 but 108, six cells, on grid 18. The height does not simply
    // grow with the font: on grid 8, size 14 gives 24 while 17 gives 20 again.
    const SizeCase Cases[] = {{4, 10, 96, 20}, {18, 10, 108, 18}, {18, 12, 108, 20}, {8, 13, 96, 20},
                              {8, 14, 96, 24}, {18, 16, 108, 24}, {8, 17, 96, 20}, {4, 11, 96, 20}};
    // The checks in the loop are EXPECT, not ASSERT, so a failing case still reaches the line that
    // restores these defaults.
    const TfrNewObjectDefaults Saved = frNewObjectDefaults;
    for (const SizeCase& C : Cases) {
        frNewObjectDefaults.FontSize = C.FontSize;
        const TSize Size = frDefaultObjectSize(C.Grid);
        EXPECT_EQ(Size.cx, C.Width) << C.Grid << " " << C.FontSize;
        EXPECT_EQ(Size.cy, C.Height) << C.Grid << " " << C.FontSize;
    }
    frNewObjectDefaults = Saved;
}

} // namespace
