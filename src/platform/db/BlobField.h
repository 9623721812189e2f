// Blob fields: binary (ftBlob and the other blob types), memo (ftMemo,
// ftFmtMemo, ftOraClob) and graphic (ftGraphic) values, read and written
// through the data set's blob streams (TDataSet::CreateBlobStream).
#pragma once

#include "platform/db/Field.h"

class TBlobField : public TField {
    K_CLASS(TBlobField, TField)
public:
    explicit TBlobField(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    bool IsBlob() const override { return true; }
    Integer GetDataSize() const override { return 0; }
    // The field type the blob stands for (a blob type).
    TFieldType GetBlobType() const { return GetDataType(); }
    void SetBlobType(TFieldType Value) { SetFieldType(Value); }
    void SetFieldType(TFieldType Value) override;
    // Set by the data set when a blob stream of this field stored a change;
    // cleared (after CloseBlob) when the data set frees its field buffers.
    bool GetModified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    // The size of the value in bytes (0 when null).
    Integer GetBlobSize();
    bool GetIsNull() override;

    // Replaces the value with the whole of Stream (from its start).
    void LoadFromStream(TStream* Stream);
    // Appends the value to Stream at its position.
    void SaveToStream(TStream* Stream);
    void LoadFromFile(const AnsiString& FileName);
    void SaveToFile(const AnsiString& FileName);

    AnsiString GetAsString() override;
    void SetAsString(const AnsiString& Value) override;
    WideString GetAsWideString() override;
    void SetAsWideString(const WideString& Value) override;
    Variant GetAsVariant() override;
    void Clear() override;
    void FreeBuffers() override;
    using TField::GetText;

protected:
    void SetVarValue(const Variant& Value) override;
    void GetText(AnsiString& Text, bool DisplayText) override;

private:
    bool FModified = false;
};

class TMemoField : public TBlobField {
    K_CLASS(TMemoField, TBlobField)
public:
    explicit TMemoField(TComponent* AOwner = nullptr);
    using TField::GetText;

protected:
    void GetText(AnsiString& Text, bool DisplayText) override;
};

class TGraphicField : public TBlobField {
    K_CLASS(TGraphicField, TBlobField)
public:
    explicit TGraphicField(TComponent* AOwner = nullptr);
};
