#include "DatasetEndpoint.h"

#include "ComponentPaths.h"
#include "DatasetJson.h"
#include "FieldWriting.h"
#include "MainThread.h"

#include "DataSet.h"

#include <optional>
#include <string>
#include <vector>

namespace Dorvik {

namespace {

const QString AllowedOps =
    QStringLiteral("first, prior, next, last, goto, locate, insert, edit, post, cancel, delete, refresh");

bool IsEditing(TDataSetState AState) {
    return AState == dsEdit || AState == dsInsert || AState == dsSetKey;
}

bool HasCurrentRecord(const TDataSet& ADataSet) {
    return !ADataSet.IsEmpty() && !(ADataSet.Bof() && ADataSet.Eof());
}

TDorvikResponse DatasetConflict(const QString& AName, const QString& AReason) {
    return ConflictResponse(QStringLiteral("Dataset"), AName, AReason);
}

// Goes back to the remembered record and lets the bound controls update
// again, the latter also when going back fails.
void RestoreCursor(TDataSet& ADataSet, TBookmark& AMark) {
    try {
        if (ADataSet.BookmarkValid(AMark))
            ADataSet.GotoBookmark(AMark);
    } catch (...) {
        ADataSet.FreeBookmark(AMark);
        ADataSet.EnableControls();
        throw;
    }
    ADataSet.FreeBookmark(AMark);
    ADataSet.EnableControls();
}

// Walks the rows with the bound controls quiet and returns to the record
// the application stood on, also when reading fails.
TJson ReadRows(TDataSet& ADataSet, int ASkip, int ACap, bool& ATruncated) {
    TJson Rows = TJson::array();
    TBookmark Mark = ADataSet.GetBookmark();
    ADataSet.DisableControls();
    try {
        ADataSet.First();
        for (int I = 0; I < ASkip && !ADataSet.Eof(); ++I)
            ADataSet.Next();
        const QList<TField*> Fields = ADataSet.FieldList();
        std::vector<std::string> Names;
        for (const TField* Field : Fields)
            Names.push_back(Utf8(Field->FieldName()));
        while (!ADataSet.Eof()) {
            if (ACap > 0 && static_cast<int>(Rows.size()) >= ACap) {
                ATruncated = true;
                break;
            }
            TJson Row = TJson::object();
            for (qsizetype I = 0; I < Fields.size(); ++I)
                Row[Names[I]] = FieldToJson(*Fields[I]);
            Rows.push_back(std::move(Row));
            ADataSet.Next();
        }
    } catch (...) {
        try {
            RestoreCursor(ADataSet, Mark);
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
    RestoreCursor(ADataSet, Mark);
    return Rows;
}

int WholeNumberParam(const TDorvikParams& AParams, const QString& AName) {
    bool Ok = false;
    const int Value = TrimText(AParams.Value(AName)).toInt(&Ok);
    return Ok ? Value : 0;
}

// One operation; a refusal is answered, success gives nothing.
struct TOpRequest {
    QString Name;
    QString Op;
    const TDorvikParams& Params;
    bool HasBody = false;
    const TFieldValues& Values;
};

std::optional<TDorvikResponse> Goto(TDataSet& ADataSet, const TOpRequest& R) {
    if (!ADataSet.IsSequenced())
        return DatasetConflict(R.Name, QStringLiteral("does not number its records - use op=locate instead"));
    const int Row = WholeNumberParam(R.Params, QStringLiteral("row"));
    if (Row <= 0)
        return ErrorResponse(QStringLiteral("op=goto needs row, counted from 1."), 400);
    if (Row > ADataSet.RecordCount())
        return ErrorResponse(Format(QStringLiteral("Row %d is past the end - the dataset holds %d."), Row,
                                    ADataSet.RecordCount()),
                             404);
    ADataSet.SetRecNo(Row);
    return std::nullopt;
}

std::optional<TDorvikResponse> Locate(TDataSet& ADataSet, const TOpRequest& R, bool& AFound) {
    const TJson& Object = R.Values.Object;
    if (!R.HasBody || Object.empty())
        return ErrorResponse(QStringLiteral("locate needs field values in the body."), 400);
    QStringList KeyFields;
    QVariantList KeyValues;
    for (auto It = Object.begin(); It != Object.end(); ++It) {
        KeyFields << FromUtf8(It.key());
        KeyValues << LocateKeyValue(ADataSet, R.Values, It.key(), It.value());
    }
    TLocateOptions Options;
    if (!ParamFlag(&R.Params, QStringLiteral("case")))
        Options |= loCaseInsensitive;
    if (ParamFlag(&R.Params, QStringLiteral("partial")))
        Options |= loPartialKey;
    AFound = ADataSet.Locate(KeyFields.join(u';'),
                             KeyValues.size() == 1 ? KeyValues.first() : QVariant(KeyValues), Options);
    return std::nullopt;
}

// Writes the body's values and posts; without a body the record stays
// open for later operations.
void FinishEdit(TDataSet& ADataSet, const TOpRequest& R) {
    if (!R.HasBody)
        return;
    ApplyFieldValues(ADataSet, R.Values);
    ADataSet.Post();
}

std::optional<TDorvikResponse> RunOp(TDataSet& ADataSet, const TOpRequest& R, bool& AFound) {
    const QString& Op = R.Op;
    if (Op == u"first")
        ADataSet.First();
    else if (Op == u"prior")
        ADataSet.Prior();
    else if (Op == u"next")
        ADataSet.Next();
    else if (Op == u"last")
        ADataSet.Last();
    else if (Op == u"goto")
        return Goto(ADataSet, R);
    else if (Op == u"locate")
        return Locate(ADataSet, R, AFound);
    else if (Op == u"insert") {
        ADataSet.Append();
        FinishEdit(ADataSet, R);
    } else if (Op == u"edit") {
        if (!HasCurrentRecord(ADataSet))
            return DatasetConflict(R.Name, QStringLiteral("has no record to edit - op=insert makes one"));
        ADataSet.Edit();
        FinishEdit(ADataSet, R);
    } else if (Op == u"post")
        ADataSet.Post();
    else if (Op == u"cancel")
        ADataSet.Cancel();
    else if (Op == u"delete")
        ADataSet.Delete();
    else if (Op == u"refresh")
        ADataSet.Refresh();
    else
        return ErrorResponse(QStringLiteral("Unknown operation: ") + Op + QStringLiteral(" (allowed: ") +
                                 AllowedOps + u')',
                             400);
    return std::nullopt;
}

} // namespace

bool FindDataset(const QString& AName, TDataSet*& ADataSet, TDorvikResponse& ARefusal) {
    ADataSet = qobject_cast<TDataSet*>(FindByOwnerPath(AName));
    if (!ADataSet) {
        ARefusal = NotFoundResponse(QStringLiteral("dataset"), AName);
        return false;
    }
    if (!ADataSet->Active()) {
        ARefusal = DatasetConflict(AName, QStringLiteral("is not open"));
        return false;
    }
    return true;
}

TDorvikResponse HandleDataset(const TDorvikContext& AContext, const TDorvikParams& AParams) {
    const QString Name = AParams.Value(QStringLiteral("name"));
    const int Cap = ParamMax(&AParams, AContext.MaxDatasetRows);
    const int Skip = std::max(0, WholeNumberParam(AParams, QStringLiteral("skip")));
    const bool AtCurrent = SameText(TrimText(AParams.Value(QStringLiteral("at"))), u"current");
    return RunSyncResponse([&] {
        TDataSet* DataSet = nullptr;
        TDorvikResponse Refusal;
        if (!FindDataset(Name, DataSet, Refusal))
            return Refusal;
        if (!AtCurrent && DataSet->IsUniDirectional())
            return DatasetConflict(Name,
                                   QStringLiteral("is unidirectional - reading the rows would use it up for "
                                                  "the application; ask for at=current"));
        if (!AtCurrent && IsEditing(DataSet->State()))
            return DatasetConflict(
                Name,
                Format(QStringLiteral("is being edited (%s) - reading the rows would post or cancel that "
                                      "edit; ask for at=current, or again once it is posted"),
                       Db::StateName(DataSet->State())));
        TJson Data = DatasetHeader(*DataSet);
        if (AtCurrent) {
            Data["record"] = RecordToJson(*DataSet);
            return OkResponse(Data, 200);
        }
        bool Truncated = false;
        TJson Rows = ReadRows(*DataSet, Skip, Cap, Truncated);
        const auto Count = Rows.size();
        Data["rows"] = std::move(Rows);
        Data["count"] = Count;
        if (Skip > 0)
            Data["skip"] = Skip;
        Data["truncated"] = Truncated;
        return OkResponse(Data, 200);
    });
}

TDorvikResponse HandleDatasetOp(const TDorvikContext& AContext, const TDorvikParams& AParams,
                                const QString& ABody) {
    const QString Name = AParams.Value(QStringLiteral("name"));
    const QString Op = TrimText(AParams.Value(QStringLiteral("op"))).toLower();
    if (Op.isEmpty())
        return ErrorResponse(QStringLiteral("Parameter op is required."), 400);
    return RunSyncResponse([&] {
        TDataSet* DataSet = nullptr;
        TDorvikResponse Refusal;
        if (!FindDataset(Name, DataSet, Refusal))
            return Refusal;
        if (IsEditing(DataSet->State()) && Op != u"post" && Op != u"cancel")
            return DatasetConflict(Name,
                                   Format(QStringLiteral("is being edited (%s) - op=post or op=cancel first, "
                                                         "the edit is the user's"),
                                          Db::StateName(DataSet->State())));
        TFieldValues Values;
        const bool HasBody = !TrimText(ABody).isEmpty();
        if (HasBody && !ParseFieldValues(ABody, Values))
            return ErrorResponse(QStringLiteral("Body is not a JSON object of field values."), 400);
        const TOpRequest Request{Name, Op, AParams, HasBody, Values};
        bool Found = false;
        try {
            if (std::optional<TDorvikResponse> Answer = RunOp(*DataSet, Request, Found))
                return *Answer;
        } catch (...) {
            const std::exception_ptr E = std::current_exception();
            if ((Op == u"insert" || Op == u"edit") &&
                (DataSet->State() == dsEdit || DataSet->State() == dsInsert)) {
                try {
                    DataSet->Cancel();
                } catch (...) {
                    // The operation's own failure is the answer.
                }
            }
            return AContext.ExceptionResponse(E, QStringLiteral("Dataset ") + Op, 409, &AParams, true);
        }
        TJson Data = DatasetHeader(*DataSet);
        Data["op"] = Utf8(Op);
        if (Op == u"locate")
            Data["found"] = Found;
        Data["record"] = RecordToJson(*DataSet);
        return OkResponse(Data, 200);
    });
}

} // namespace Dorvik
