#include "DatasetRows.h"

namespace Dorvik {

namespace {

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

} // namespace

int ForEachRow(TDataSet& ADataSet, int ASkip, int ACap, bool& ATruncated,
               const std::function<void(const QList<TField*>&)>& ARow) {
    int Count = 0;
    TBookmark Mark = ADataSet.GetBookmark();
    ADataSet.DisableControls();
    try {
        ADataSet.First();
        for (int I = 0; I < ASkip && !ADataSet.Eof(); ++I)
            ADataSet.Next();
        const QList<TField*> Fields = ADataSet.FieldList();
        while (!ADataSet.Eof()) {
            if (ACap > 0 && Count >= ACap) {
                ATruncated = true;
                break;
            }
            ARow(Fields);
            ++Count;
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
    return Count;
}

} // namespace Dorvik
