// A data-aware control sees both the data layer and the panels: the
// alignment they share must be one type with one set of names.
#include "platform/db/DataSet.h"
#include "platform/db/FieldTypes.h"
#include "platform/vcl/ExtCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

TEST(AlignmentTest, FieldAndPanelShareOneAlignment) {
    static_assert(std::is_same_v<decltype(std::declval<TField&>().GetAlignment()),
                                 decltype(std::declval<TCustomPanel&>().GetAlignment())>);
    auto Field = std::make_unique<TStringField>();
    auto Panel = std::make_unique<TPanel>();
    // The names published by the panel read back through the field.
    for (const char* Name : {"taLeftJustify", "taRightJustify", "taCenter"}) {
        SetEnumProp(Panel.get(), GetPropInfo(Panel.get(), "Alignment"), Name);
        Field->SetAlignment(Panel->GetAlignment());
        EXPECT_EQ(GetEnumProp(Field.get(), "Alignment"), Name);
    }
}
