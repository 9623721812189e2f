// Data sets, fields and sources written to and read from a form stream:
// persistent fields come back bound to their data set with their
// properties, and a stored Active opens the data set once loading ends.
#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"

#include <gtest/gtest.h>

namespace {

// A root that streams the components it owns, as a form or data module does
// (those with a parent travel inside it).
class TDataModuleLike : public TComponent {
    K_CLASS(TDataModuleLike, TComponent)
public:
    using TComponent::TComponent;
    // Walks the owned components in index order and hands on those without a parent. Root is
    // ignored, so the answer is the same whatever root is being written.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override {
        (void)Root;
        for (Integer I = 0; I < GetComponentCount(); ++I)
            if (!GetComponent(I)->HasParent()) Proc(GetComponent(I));
    }
};

} // namespace

TEST(Streaming, DataSetFieldsAndSourceRoundTrip) {
    // Reading creates components from the class names in the stream, so the classes have to be
    // registered before ReadComponentFromStream runs.
    RegisterClasses({TDataModuleLike::ClassRef(), TArrayDataSet::ClassRef(), TIntegerField::ClassRef(),
                     TStringField::ClassRef(), TDataSource::ClassRef()});
    TMemoryStream Stream;
    {
        // This form lives only inside the block. It is gone, with the components it owns, before
        // the second form is read, so what is found later can only come from the stream.
        TDataModuleLike Form;
        Form.SetName("Form");
        auto* Table = new TArrayDataSet(&Form);
        Table->SetName("Table");
        Table->GetFieldDefs()->Add("Contrast", ftInteger);
        Table->GetFieldDefs()->Add("Label", ftString, 12);
        // The form owns the field, while SetDataSet ties it to the table. Both links have to
        // survive the round trip.
        auto* Contrast = new TIntegerField(&Form);
        Contrast->SetName("TableContrast");
        Contrast->SetFieldName("Contrast");
        Contrast->SetMinValue(1);
        Contrast->SetMaxValue(30);
        Contrast->SetDataSet(Table);
        auto* Label = new TStringField(&Form);
        Label->SetName("TableLabel");
        Label->SetFieldName("Label");
        Label->SetSize(12);
        Label->SetDisplayLabel("Caption");
        Label->SetDataSet(Table);
        Table->SetFilter("Contrast > 3");
        Table->SetActive(true);
        auto* Src = new TDataSource(&Form);
        Src->SetName("Src");
        Src->SetAutoEdit(false);
        Src->SetDataSet(Table);
        WriteComponentToStream(&Stream, &Form);
    }
    // Writing left the position at the end of the stream, so it is rewound before reading.
    Stream.SetPosition(0);
    TDataModuleLike Form;
    ReadComponentFromStream(&Stream, &Form);
    auto* Table = dynamic_cast<TArrayDataSet*>(Form.FindComponent("Table"));
    ASSERT_NE(Table, nullptr);
    EXPECT_TRUE(Table->GetActive()) << "Active applied in Loaded";
    // Fields made by the data set itself would be default fields; false shows that the streamed
    // ones were used.
    EXPECT_FALSE(Table->GetDefaultFields());
    ASSERT_EQ(Table->GetFieldDefs()->GetCount(), 2);
    EXPECT_EQ(Table->GetFieldDefs()->GetFieldDef(1)->GetSize(), 12);
    ASSERT_EQ(Table->GetFieldCount(), 2);
    auto* Contrast = dynamic_cast<TIntegerField*>(Table->GetField(0));
    ASSERT_NE(Contrast, nullptr);
    EXPECT_EQ(Contrast->GetName(), "TableContrast");
    EXPECT_EQ(Contrast->GetMaxValue(), 30);
    EXPECT_EQ(Contrast->GetMinValue(), 1);
    EXPECT_EQ(Table->GetField(1)->GetDisplayLabel(), "Caption");
    EXPECT_EQ(Table->GetField(1)->GetSize(), 12);
    EXPECT_EQ(Table->GetFilter(), "Contrast > 3");
    auto* Src = dynamic_cast<TDataSource*>(Form.FindComponent("Src"));
    ASSERT_NE(Src, nullptr);
    EXPECT_EQ(Src->GetDataSet(), Table);
    EXPECT_FALSE(Src->GetAutoEdit());
    // The source was never given a state. It reports the browse state of the table that opened
    // during loading.
    EXPECT_EQ(Src->GetState(), dsBrowse);
    Table->Append();
    // 0 lies below the stored minimum of 1, so the restored limits are enforced as well as
    // readable. Append comes first because a field takes values only while its row is being
    // edited, and Cancel then drops that row.
    EXPECT_THROW(Contrast->SetAsInteger(0), EDatabaseError);
    Table->Cancel();
}
