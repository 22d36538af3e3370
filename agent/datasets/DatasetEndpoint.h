#pragma once
// /dataset: GET lists the fields and rows of a dataset (or only the record
// it stands on), POST moves its cursor, locates, inserts, edits, posts,
// cancels, deletes or refreshes. Reading leaves the cursor and the bound
// controls as they were, and neither reading nor an operation touches an
// edit in progress.

#include "Core.h"

class TDataSet;

namespace Dorvik {

// The dataset of that name or owner path (forms, data modules and the
// application's components; not the control tree). False with the refusal
// (404, or 409 when it is closed).
bool FindDataset(const QString& AName, TDataSet*& ADataSet, TDorvikResponse& ARefusal);

TDorvikResponse HandleDataset(const TDorvikContext& AContext, const TDorvikParams& AParams);
TDorvikResponse HandleDatasetOp(const TDorvikContext& AContext, const TDorvikParams& AParams,
                                const QString& ABody);

} // namespace Dorvik
