/*
 * Turns a JSON request body into field values and writes them into a dataset's record.
 * ParseFieldValues parses the body twice: once into a JSON object, and once through
 * TNumberTextCollector, which keeps the literal text of numbers parsed as floating point so that
 * exact decimals keep their digits. ApplyFieldValues walks the object and sends each member, by
 * its JSON type, to WriteNumber or WriteText, which pick a setter from the field's data type.
 * TryParseFieldTime and LocateKeyValue turn texts and JSON values into the QVariants a field or a
 * locate compares with.
 */
#include "FieldWriting.h"

#include "Core.h"
#include "DatasetJson.h"
#include "FieldValues.h"

#include <set>

namespace Dorvik {

namespace {

// Remembers the text of each number that is a direct member of the outer
// object (the first member of a name counts, as in ParseJson).
class TNumberTextCollector : public nlohmann::json_sax<TJson> {
public:
    explicit TNumberTextCollector(std::map<std::string, std::string>& ATexts) : FTexts(ATexts) {}

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t& AText) override {
        // FDepth is 1 only for direct members of the outer object, and FKey is empty for a
        // repeated name, so only the first member of a name records its text. Integers are never
        // recorded; NumberText then uses their dump, which already matches their text.
        if (FDepth == 1 && !FKey.empty())
            FTexts.emplace(FKey, AText);
        return Value();
    }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t& AKey) override {
        // FSeen holds each top-level name seen; insert answers false in second for a repeat, and
        // that clears FKey.
        if (FDepth == 1)
            FKey = FSeen.insert(AKey).second ? AKey : std::string();
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }
    // Returning false stops the parse, and sax_parse then returns false.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // A scalar at depth 1 ends its member, so its key is cleared and cannot carry over to a later
    // value.
    bool Value() {
        if (FDepth == 1)
            FKey.clear();
        return true;
    }
    bool Open() {
        ++FDepth;
        return true;
    }
    // Closing a nested array or object returns from depth 2 to depth 1 and ends that member as a
    // scalar would.
    bool Close() {
        --FDepth;
        return Value();
    }

    std::map<std::string, std::string>& FTexts;
    std::set<std::string> FSeen;
    int FDepth = 0;
    std::string FKey;
};

QString JsonValueText(const TJson& AValue) {
    return AValue.is_string() ? FromUtf8(AValue.get<std::string>()) : FromUtf8(AValue.dump());
}

void WriteNumber(TField& AField, const std::string& ANumberText, const TJson& AValue) {
    const TFieldType Type = AField.DataType();
    // Non-negative integers are tested as unsigned first, since nlohmann also reports them as
    // integers. A fractional value sent to a whole-number field goes to SetAsFloat for the field
    // to convert or refuse.
    if (Db::IsWholeNumberType(Type) || Type == ftLargeUInt) {
        if (AValue.is_number_unsigned())
            AField.SetValue(QVariant::fromValue<qulonglong>(AValue.get<std::uint64_t>()));
        else if (AValue.is_number_integer())
            AField.SetAsLargeInt(AValue.get<std::int64_t>());
        else
            AField.SetAsFloat(AValue.get<double>());
    } else if (Db::IsTextType(Type) || Type == ftFMTBcd) {
        // The text as sent keeps every digit: for {"Price": 12.30} on an ftFMTBcd field the field
        // receives "12.30", not the nearest double.
        AField.SetAsString(FromUtf8(ANumberText));
    } else {
        AField.SetAsFloat(AValue.get<double>());
    }
}

void WriteText(TField& AField, const QString& AText) {
    const TFieldType Type = AField.DataType();
    // A date or time field takes only a text TryParseFieldTime accepts; anything else throws
    // before the field is touched.
    if (Db::IsDateTimeType(Type)) {
        const std::optional<QVariant> Moment = TryParseFieldTime(AText);
        if (!Moment)
            throw EDatabaseError(
                Format(QStringLiteral("Field %s expects a date or time in ISO 8601 form, not %s"),
                       AField.FieldName(), AText));
        AField.SetValue(*Moment);
        return;
    }
    // A row read by GET can be sent back unchanged: its binary values read
    // as placeholders.
    if (Db::IsBinaryType(Type) && IsBinaryPlaceholder(AText))
        return;
    AField.SetAsString(AText);
}

// A whole number of digits only, within [0, AHigh].
bool TimePart(QStringView AText, int AHigh, int& AValue) {
    // One or two characters only, so "7" and "07" pass and "007" fails.
    if (AText.isEmpty() || AText.size() > 2)
        return false;
    AValue = 0;
    for (const QChar C : AText) {
        if (C < u'0' || C > u'9')
            return false;
        AValue = AValue * 10 + (C.unicode() - u'0');
    }
    return AValue <= AHigh;
}

std::optional<QTime> TryParseTimeOfDay(const QString& AText) {
    const QStringList Parts = AText.split(u':');
    // Only hh:mm or hh:mm:ss with an optional fraction; any other count of colons is no time.
    if (Parts.size() < 2 || Parts.size() > 3)
        return std::nullopt;
    int Hours = 0, Minutes = 0, Seconds = 0, Milliseconds = 0;
    if (!TimePart(Parts[0], 23, Hours) || !TimePart(Parts[1], 59, Minutes))
        return std::nullopt;
    if (Parts.size() == 3) {
        const QString& Last = Parts[2];
        const qsizetype Dot = Last.indexOf(u'.');
        if (!TimePart(QStringView(Last).left(Dot < 0 ? Last.size() : Dot), 59, Seconds))
            return std::nullopt;
        if (Dot >= 0) {
            const QString Fraction = Last.mid(Dot + 1);
            if (Fraction.isEmpty())
                return std::nullopt;
            for (const QChar C : Fraction)
                if (C < u'0' || C > u'9')
                    return std::nullopt;
            // The fraction is cut or right-padded to three digits: "09.5" gives 500 ms, "09.12345"
            // gives 123 ms.
            Milliseconds =
                (Fraction.left(3) + QString(3 - std::min<qsizetype>(3, Fraction.size()), u'0')).toInt();
        }
    }
    // Every part has passed its range check, so the QTime is valid.
    return QTime(Hours, Minutes, Seconds, Milliseconds);
}

} // namespace

std::string TFieldValues::NumberText(const std::string& AName, const TJson& AValue) const {
    const auto It = NumberTexts.find(AName);
    return It != NumberTexts.end() ? It->second : AValue.dump();
}

bool ParseFieldValues(const QString& ABody, TFieldValues& AValues) {
    const std::string Text = Utf8(ABody);
    // Valid JSON that is no object, such as an array, is refused.
    if (!ParseJson(Text, AValues.Object) || !AValues.Object.is_object())
        return false;
    TNumberTextCollector Collector(AValues.NumberTexts);
    // The second pass reads the same text, so its member names match those of Object; its result
    // is the function's result.
    return TJson::sax_parse(Text, &Collector);
}

void ApplyFieldValues(TDataSet& ADataSet, const TFieldValues& AValues) {
    // Members written before one that throws stay written in the record; nothing here undoes them.
    for (auto It = AValues.Object.begin(); It != AValues.Object.end(); ++It) {
        const QString Name = FromUtf8(It.key());
        TField* Field = ADataSet.FindField(Name);
        if (!Field)
            throw EDatabaseError(Format(QStringLiteral("Unknown field: %s"), Name));
        // A calculated field is refused just like a read-only one.
        if (Field->ReadOnly() || Field->Calculated())
            throw EDatabaseError(Format(QStringLiteral("Field is not writable: %s"), Name));
        const TJson& Value = It.value();
        if (Value.is_null())
            Field->Clear();
        else if (Value.is_boolean())
            Field->SetAsBoolean(Value.get<bool>());
        else if (Value.is_number())
            WriteNumber(*Field, AValues.NumberText(It.key(), Value), Value);
        else
            WriteText(*Field, JsonValueText(Value));
    }
}

std::optional<QVariant> TryParseFieldTime(const QString& AText) {
    // After trimming, a full date-time is tried first, then a date alone (taken as the start of
    // that day), then a time of day.
    const QString Text = AText.trimmed();
    if (Text.isEmpty())
        return std::nullopt;
    const QDateTime Moment = Db::ParseDateTimeText(Text);
    if (Moment.isValid())
        return QVariant(Moment);
    const QDate Date = Db::ParseDateText(Text);
    if (Date.isValid())
        return QVariant(Date.startOfDay());
    if (const std::optional<QTime> Time = TryParseTimeOfDay(Text))
        return QVariant(*Time);
    return std::nullopt;
}

QVariant LocateKeyValue(const TDataSet& ADataSet, const TFieldValues& AValues, const std::string& AName,
                        const TJson& AValue) {
    const TField* Field = ADataSet.FindField(FromUtf8(AName));
    // On a date or time field a string that parses is compared as a moment; one that does not
    // parse falls through and is searched by its text.
    if (Field && Db::IsDateTimeType(Field->DataType()) && AValue.is_string())
        if (const std::optional<QVariant> Moment = TryParseFieldTime(FromUtf8(AValue.get<std::string>())))
            return *Moment;
    // A null becomes an invalid QVariant.
    if (AValue.is_null())
        return {};
    if (AValue.is_boolean())
        return AValue.get<bool>();
    // Unsigned is tested before integer because non-negative whole numbers answer true to both.
    if (AValue.is_number_unsigned())
        return QVariant::fromValue<qulonglong>(AValue.get<std::uint64_t>());
    if (AValue.is_number_integer())
        return QVariant::fromValue<qlonglong>(AValue.get<std::int64_t>());
    if (AValue.is_number()) {
        // An exact decimal is searched by the number's text, never a rounded double.
        if (Field && Field->DataType() == ftFMTBcd)
            return FromUtf8(AValues.NumberText(AName, AValue));
        return AValue.get<double>();
    }
    return JsonValueText(AValue);
}

} // namespace Dorvik
