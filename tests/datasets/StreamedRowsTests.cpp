// /dataset writes its rows into the answer as it reads them. Its text must
// be, to the byte, what the tree of values built the plain way from the same
// walk gives, on the table with every field type and rows of awkward values.

#include "DatasetJson.h"
#include "DatasetRows.h"
#include "SampleFixture.h"

using namespace Dorvik;

namespace {

// The answer as it was built before: each row an object of name to value.
std::string TreeAnswer(TDataSet& ASet, int ASkip, int ACap) {
    TJson Data = DatasetHeader(ASet);
    TJson Rows = TJson::array();
    bool Truncated = false;
    ForEachRow(ASet, ASkip, ACap, Truncated, [&](const QList<TField*>& AFields) {
        TJson Row = TJson::object();
        for (const TField* Field : AFields)
            Row[Utf8(Field->FieldName())] = FieldToJson(*Field);
        Rows.push_back(std::move(Row));
    });
    const std::size_t Count = Rows.size();
    Data["rows"] = std::move(Rows);
    Data["count"] = Count;
    if (ASkip > 0)
        Data["skip"] = ASkip;
    Data["truncated"] = Truncated;
    return OkJson(Data);
}

class AwkwardDataset : public SampleDataset {
protected:
    void SetUp() override {
        SampleDataset::SetUp();
        Agent->SetMaxDatasetRows(0);
        const QString Astral = QString::fromUcs4(U"\U0001F600 \U00010348");
        const QString Texts[] = {
            QString(),
            QStringLiteral("\x01\x02\t\x1f\x7f \"quoted\" back\\slash"),
            QStringLiteral("äöü € ß ") + Astral,
            QString(QChar(0xD800)) + u'x' + QChar(0xDC00) + QChar(0xDBFF),
            QString(100000, u'w') + QChar(0x20AC),
        };
        // The fields refuse NaN and the infinities: the extremes they take.
        const double Ratios[] = {1.7976931348623157e308, -0.0, 4.9e-324, 0.1, -123456789.125};
        const QDateTime Moments[] = {
            QDateTime(QDate(5, 1, 2), QTime(3, 4, 5, 6)),
            QDateTime(QDate(12345, 6, 7), QTime(23, 59, 59, 999)),
            QDateTime(QDate(1999, 12, 31), QTime(0, 0)),
            QDateTime(QDate(2026, 2, 28), QTime(12, 30, 1, 20)),
            QDateTime(),
        };
        int Id = 100;
        for (std::size_t I = 0; I < std::size(Texts); ++I) {
            Set().Append();
            Field("Id")->SetAsInteger(Id++);
            Field("Notes")->SetAsString(Texts[I]);
            Field("Code")->SetAsString(Texts[I].left(10));
            Field("Ratio")->SetAsFloat(Ratios[I]);
            if (Moments[I].isValid()) {
                Field("Moment")->SetAsDateTime(Moments[I]);
                Field("Day")->SetValue(Moments[I].date());
                Field("Clock")->SetValue(Moments[I].time());
            }
            Set().Post();
        }
        Set().First();
    }
};

TEST_F(AwkwardDataset, StreamedRowsAreTheTreeOfValuesText) {
    const struct {
        int Skip;
        int Max;
    } Pages[] = {{0, 0}, {3, 0}, {0, 4}, {2, 5}, {14, 0}, {100, 0}};
    for (const auto& P : Pages) {
        // Both from the same cursor: the header tells where it stands.
        Set().First();
        const TAgentAnswer Answer = Get(QStringLiteral("&skip=%1&max=%2").arg(P.Skip).arg(P.Max));
        ASSERT_EQ(Answer.Status, 200) << Answer.Error();
        Set().First();
        EXPECT_EQ(Utf8(Answer.Text), TreeAnswer(Set(), P.Skip, P.Max))
            << "skip " << P.Skip << ", max " << P.Max;
    }
}

TEST_F(AwkwardDataset, DatesAndTimesReadAsQtWritesThem) {
    const TAgentAnswer Answer = Get(QStringLiteral("&max=0"));
    ASSERT_EQ(Answer.Status, 200) << Answer.Error();
    const TJson& Rows = Answer.Data()["rows"];
    ASSERT_EQ(Rows.size(), std::size_t(Set().RecordCount()));
    const struct {
        const char* Field;
        QString (*Text)(const TField&);
    } Forms[] = {
        {"Moment",
         [](const TField& F) { return F.AsDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }},
        {"Day", [](const TField& F) { return F.Value().toDate().toString(QStringLiteral("yyyy-MM-dd")); }},
        {"Clock", [](const TField& F) { return F.Value().toTime().toString(QStringLiteral("hh:mm:ss")); }},
    };
    Set().First();
    for (const TJson& Row : Rows) {
        for (const auto& Form : Forms) {
            if (!Field(Form.Field)->IsNull()) {
                EXPECT_EQ(Row[Form.Field], Utf8(Form.Text(*Field(Form.Field))))
                    << Form.Field << " of " << Row["Id"];
            }
        }
        Set().Next();
    }
}

} // namespace
