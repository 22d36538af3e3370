/*
 * Serves reads of and operations on a dataset found by name or owner path. Both handlers read
 * their parameters on the calling thread and do all dataset work inside RunSyncResponse, where
 * FindDataset refuses a dataset that is absent or closed. A read answers either the current record
 * alone or every row, streamed through RowsAnswer. A full read is refused when it would walk a
 * unidirectional dataset or cross an edit in progress. During an edit an operation is refused
 * unless it is post or cancel; otherwise RunOp carries it out. The answer then shows the header
 * and the record the cursor stands on.
 */
#include "DatasetEndpoint.h"

#include "ComponentPaths.h"
#include "DatasetJson.h"
#include "DatasetRows.h"
#include "FieldWriting.h"
#include "JsonWriter.h"
#include "MainThread.h"

#include "DataSet.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace Dorvik {

namespace {

// The operations RunOp knows, named in its refusal of any other.
const QString AllowedOps =
    QStringLiteral("first, prior, next, last, goto, locate, insert, edit, post, cancel, delete, refresh");

// dsSetKey counts as editing too, so it blocks operations the same way an open edit does.
bool IsEditing(TDataSetState AState) {
    return AState == dsEdit || AState == dsInsert || AState == dsSetKey;
}

// Bof and Eof both set is taken as having no record, even when IsEmpty says otherwise.
bool HasCurrentRecord(const TDataSet& ADataSet) {
    return !ADataSet.IsEmpty() && !(ADataSet.Bof() && ADataSet.Eof());
}

TDorvikResponse DatasetConflict(const QString& AName, const QString& AReason) {
    return ConflictResponse(QStringLiteral("Dataset"), AName, AReason);
}

// A missing, blank or non-numeric parameter reads as 0, and each caller treats that as absent.
// Goto refuses it, and skip takes it as none.
int WholeNumberParam(const TDorvikParams& AParams, const QString& AName) {
    bool Ok = false;
    const int Value = TrimText(AParams.Value(AName)).toInt(&Ok);
    return Ok ? Value : 0;
}

// One operation; a refusal is answered, success gives nothing.
struct TOpRequest {
    QString Name;
    QString Op;
    // Params and Values are references, so a request is valid only while the handler's locals it
    // was built from live.
    const TDorvikParams& Params;
    bool HasBody = false;
    const TFieldValues& Values;
};

std::optional<TDorvikResponse> Goto(TDataSet& ADataSet, const TOpRequest& R) {
    // Row numbers mean something only in a sequenced dataset; elsewhere a record is found by its
    // values.
    if (!ADataSet.IsSequenced())
        return DatasetConflict(R.Name, QStringLiteral("does not number its records - use op=locate instead"));
    // Rows count from 1, so row=1 is the first record and row=RecordCount the last.
    const int Row = WholeNumberParam(R.Params, QStringLiteral("row"));
    if (Row <= 0)
        return ErrorResponse(QStringLiteral("op=goto needs row, counted from 1."), 400);
    // Past the end is a 404, not a 400: the number is well formed but names no row.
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
    // Each body member is one key field. Its JSON value goes through LocateKeyValue together with
    // the dataset and the field's name.
    for (auto It = Object.begin(); It != Object.end(); ++It) {
        KeyFields << FromUtf8(It.key());
        KeyValues << LocateKeyValue(ADataSet, R.Values, It.key(), It.value());
    }
    TLocateOptions Options;
    // Matching ignores case unless case is set, and takes whole keys unless partial is set.
    if (!ParamFlag(&R.Params, QStringLiteral("case")))
        Options |= loCaseInsensitive;
    if (ParamFlag(&R.Params, QStringLiteral("partial")))
        Options |= loPartialKey;
    // Several fields are joined with ";" and their values go as one list; a single field's value
    // goes alone. A miss is not a refusal; it only leaves AFound false.
    AFound = ADataSet.Locate(KeyFields.join(u';'),
                             KeyValues.size() == 1 ? KeyValues.first() : QVariant(KeyValues), Options);
    return std::nullopt;
}

// Writes the body's values and posts; without a body the record stays
// open for later operations.
void FinishEdit(TDataSet& ADataSet, const TOpRequest& R) {
    if (!R.HasBody)
        return;
    // Values are written before Post, so if either throws the record stays open for the catch in
    // HandleDatasetOp to cancel.
    ApplyFieldValues(ADataSet, R.Values);
    ADataSet.Post();
}

// Navigation, post, cancel, delete and refresh give nothing back here. Only goto, locate, an edit
// without a record and an unknown name answer. Exceptions from the dataset pass through to the
// caller.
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
        // Edit needs a record under the cursor. On an empty dataset, op=insert is the way to get
        // one.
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

// The rows written into the answer as they are read, after the header's
// members: no tree of values for thousands of rows.
TDorvikResponse RowsAnswer(TDataSet& ADataSet, int ASkip, int ACap) {
    static std::atomic<std::size_t> LastSize{0};
    TJsonAnswer Answer(&LastSize);
    TJsonWriter& W = Answer.Data();
    W.BeginObject();
    // The header's members are written first, so the rows answer opens with the same members as
    // the current-record answer.
    const TJson Header = DatasetHeader(ADataSet);
    for (auto It = Header.begin(); It != Header.end(); ++It) {
        W.Key(It.key());
        W.Value(It.value());
    }
    W.Key("rows");
    W.BeginArray();
    // TRowMembers keeps one index per distinct field name, so a repeated name is written once per
    // row instead of as a duplicate key.
    const TRowMembers Members(ADataSet.FieldList());
    bool Truncated = false;
    // The callback indexes AFields with positions taken from FieldList, so the two lists have to
    // line up. Truncated reports whether ForEachRow stopped at the cap.
    const int Count = ForEachRow(ADataSet, ASkip, ACap, Truncated, [&](const QList<TField*>& AFields) {
        W.BeginObject();
        for (const TRowMembers::TMember& M : Members.List) {
            W.Key(M.Name);
            WriteField(W, *AFields[M.Field]);
        }
        W.EndObject();
    });
    W.EndArray();
    W.Key("count");
    W.Integer(Count);
    // skip appears only when rows were skipped; count is whatever ForEachRow returned.
    if (ASkip > 0) {
        W.Key("skip");
        W.Integer(ASkip);
    }
    W.Key("truncated");
    W.Bool(Truncated);
    W.EndObject();
    return Answer.Response(200);
}

} // namespace

bool FindDataset(const QString& AName, TDataSet*& ADataSet, TDorvikResponse& ARefusal) {
    // qobject_cast gives null both when no component has that name and when the component is not a
    // dataset, and both cases answer 404.
    ADataSet = qobject_cast<TDataSet*>(FindByOwnerPath(AName));
    if (!ADataSet) {
        ARefusal = NotFoundResponse(QStringLiteral("dataset"), AName);
        return false;
    }
    // A closed dataset exists but cannot be read, hence 409 instead of 404.
    if (!ADataSet->Active()) {
        ARefusal = DatasetConflict(AName, QStringLiteral("is not open"));
        return false;
    }
    return true;
}

TDorvikResponse HandleDataset(const TDorvikContext& AContext, const TDorvikParams& AParams) {
    const QString Name = AParams.Value(QStringLiteral("name"));
    // The lambda captures these locals by reference. This holds because RunSync returns only once
    // the job has run, or has been withdrawn and never runs.
    const int Cap = ParamMax(&AParams, AContext.MaxDatasetRows);
    // A negative skip counts as none.
    const int Skip = std::max(0, WholeNumberParam(AParams, QStringLiteral("skip")));
    // at=current is matched regardless of case and surrounding blanks.
    const bool AtCurrent = SameText(TrimText(AParams.Value(QStringLiteral("at"))), u"current");
    return RunSyncResponse([&] {
        TDataSet* DataSet = nullptr;
        TDorvikResponse Refusal;
        if (!FindDataset(Name, DataSet, Refusal))
            return Refusal;
        // Only the current record can be read from a unidirectional dataset, since walking its
        // rows cannot be undone.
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
        // The current record alone needs no walk, so it is answered in every state, open edits
        // included.
        if (AtCurrent) {
            TJson Data = DatasetHeader(*DataSet);
            Data["record"] = RecordToJson(*DataSet);
            return OkResponse(Data, 200);
        }
        return RowsAnswer(*DataSet, Skip, Cap);
    });
}

TDorvikResponse HandleDatasetOp(const TDorvikContext& AContext, const TDorvikParams& AParams,
                                const QString& ABody) {
    const QString Name = AParams.Value(QStringLiteral("name"));
    // The op is trimmed and lowered once, so "First " and "first" match the same branch in every
    // comparison below.
    const QString Op = TrimText(AParams.Value(QStringLiteral("op"))).toLower();
    if (Op.isEmpty())
        return ErrorResponse(QStringLiteral("Parameter op is required."), 400);
    return RunSyncResponse([&] {
        TDataSet* DataSet = nullptr;
        TDorvikResponse Refusal;
        if (!FindDataset(Name, DataSet, Refusal))
            return Refusal;
        // Only post and cancel pass during an edit, so no other operation ends that edit as a side
        // effect.
        if (IsEditing(DataSet->State()) && Op != u"post" && Op != u"cancel")
            return DatasetConflict(Name,
                                   Format(QStringLiteral("is being edited (%s) - op=post or op=cancel first, "
                                                         "the edit is the user's"),
                                          Db::StateName(DataSet->State())));
        TFieldValues Values;
        // A blank body counts as no body; for insert and edit that leaves the new or edited record
        // open.
        const bool HasBody = !TrimText(ABody).isEmpty();
        if (HasBody && !ParseFieldValues(ABody, Values))
            return ErrorResponse(QStringLiteral("Body is not a JSON object of field values."), 400);
        const TOpRequest Request{Name, Op, AParams, HasBody, Values};
        bool Found = false;
        // RunOp answers refusals itself; exceptions thrown by the dataset are caught here.
        try {
            if (std::optional<TDorvikResponse> Answer = RunOp(*DataSet, Request, Found))
                return *Answer;
        } catch (...) {
            const std::exception_ptr E = std::current_exception();
            // An insert or edit that threw with its record still open is cancelled, so the failed
            // record does not stay in edit and block every later operation. A post that throws is
            // left open.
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
        // The answer shows where the cursor stands after the operation. found appears only for
        // locate, where a miss still answers 200.
        TJson Data = DatasetHeader(*DataSet);
        Data["op"] = Utf8(Op);
        if (Op == u"locate")
            Data["found"] = Found;
        Data["record"] = RecordToJson(*DataSet);
        return OkResponse(Data, 200);
    });
}

} // namespace Dorvik
