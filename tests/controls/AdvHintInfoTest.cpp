/*
 * Checks that one TAdvHintInfo takes over the state of another through Assign, which properties it
 * shows to the property lookup helpers, and that an object of a foreign class leaves its title
 * alone. The tests work through the public setters and getters, with a small counter object
 * listening for the picture's change event.
 */
#include "controls/AdvHintInfo.h"

#include "controls/GDIPicture.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TCounter : TObject {
    int Changes = 0;
    void Change(TObject*) { ++Changes; }
};

TEST(AdvHintInfo, AssignCopiesEverythingIncludingAnEmptyPicture) {
    TAdvHintInfo Source;
    Source.SetTitle("Backup");
    Source.GetNotes()->Add("first");
    Source.SetShowHelp(true);
    Source.SetWideTitle(u"wide");
    Source.SetWideNotes(u"wide notes");
    TAdvHintInfo Target;
    // The target starts with a real image because Source's picture is empty, so the copy has
    // something to erase.
    Target.GetPicture()->LoadFromFile(std::string(KELDRO_SOURCE_DIR) + "/tests/fixtures/gdiplus/rgb.png");
    ASSERT_FALSE(Target.GetPicture()->GetEmpty());
    TCounter C;
    // Attached after the load, so the count covers Assign alone.
    Target.GetPicture()->SetOnChange(TNotifyEvent(&C, &TCounter::Change));
    Target.Assign(&Source);
    EXPECT_EQ(Target.GetTitle(), "Backup");
    EXPECT_EQ(Target.GetNotes()->GetText(), Source.GetNotes()->GetText());
    EXPECT_TRUE(Target.GetShowHelp());
    EXPECT_EQ(Target.GetWideTitle(), u"wide");
    EXPECT_EQ(Target.GetWideNotes(), u"wide notes");
    EXPECT_TRUE(Target.GetPicture()->GetEmpty());
    EXPECT_EQ(C.Changes, 1);
}

TEST(AdvHintInfo, PublishesPictureShowHelpNotesAndTitleOnly) {
    TAdvHintInfo Info;
    std::vector<std::string> Names;
    for (PPropInfo P : GetPropList(&Info))
        Names.push_back(P->Name);
    // The comparison depends on order, and the wide title and notes must be absent from the list.
    EXPECT_EQ(Names, (std::vector<std::string>{"Picture", "ShowHelp", "Notes", "Title"}));
    PPropInfo ShowHelp = GetPropInfo(&Info, "ShowHelp");
    ASSERT_NE(ShowHelp, nullptr);
    EXPECT_TRUE(IsDefaultPropValue(&Info, ShowHelp)) << "False is not streamed";
    Info.SetShowHelp(true);
    EXPECT_FALSE(IsDefaultPropValue(&Info, ShowHelp));
}

TEST(AdvHintInfo, AssignFromAnotherClassChangesNothing) {
    TAdvHintInfo Target;
    Target.SetTitle("kept");
    TStringList Other;
    Target.Assign(&Other);
    EXPECT_EQ(Target.GetTitle(), "kept");
}

} // namespace
