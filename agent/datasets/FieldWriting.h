#pragma once
// Field values from JSON: the body of a dataset operation (an object of
// field values, with the exact text of every number), writing it into the
// record being edited, reading date and time texts, and the values a
// locate searches for. Main thread only, except ParseFieldValues.

#include "Json.h"

#include "DataSet.h"

#include <QVariant>

#include <map>
#include <optional>
#include <string>

namespace Dorvik {

// A body of field values: the object, and for each member whose value is a
// number the number's text as sent (a double would round an exact decimal).
struct TFieldValues {
    TJson Object = TJson::object();
    std::map<std::string, std::string> NumberTexts;
    // The text of a member's number as sent.
    std::string NumberText(const std::string& AName, const TJson& AValue) const;
};

// False when ABody is no JSON object.
bool ParseFieldValues(const QString& ABody, TFieldValues& AValues);

// Writes each member into the field of its name, in body order. Throws
// EDatabaseError for an unknown or read-only field and for a value the
// field refuses.
void ApplyFieldValues(TDataSet& ADataSet, const TFieldValues& AValues);

// An ISO 8601 date or date-time (one with a zone is turned into local
// time) as a QDateTime, or a time of day (hh:mm, hh:mm:ss, hh:mm:ss.fff)
// as a QTime; nothing for anything else.
std::optional<QVariant> TryParseFieldTime(const QString& AText);

// The value a locate compares the field of AName with.
QVariant LocateKeyValue(const TDataSet& ADataSet, const TFieldValues& AValues, const std::string& AName,
                        const TJson& AValue);

} // namespace Dorvik
