#pragma once
// The rows of a dataset as /dataset reads them: from the first (after the
// skipped ones), with the bound controls quiet, and back to the record the
// application stood on afterwards, also when reading fails. Main thread only.

#include "DataSet.h"

#include <functional>

namespace Dorvik {

// Calls ARow on each row read, at most ACap of them when ACap is above 0
// (ATruncated then tells whether rows were left), with the fields in order.
// Returns the number of rows read.
int ForEachRow(TDataSet& ADataSet, int ASkip, int ACap, bool& ATruncated,
               const std::function<void(const QList<TField*>&)>& ARow);

} // namespace Dorvik
