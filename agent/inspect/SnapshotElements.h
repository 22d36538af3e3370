#pragma once
// /snapshot?format=elements: the snapshot's elements as JSON objects, with
// what a machine client matches on besides the line (class, object name,
// path, visibility, screen bounds). Main thread only.

#include "JsonWriter.h"
#include "Snapshot.h"

namespace Dorvik {

void WriteSnapshotElement(TJsonWriter& AWriter, const TSnapshotItem& AItem);

} // namespace Dorvik
