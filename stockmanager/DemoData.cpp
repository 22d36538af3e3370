/*
 * Sets up the stock data module: two SQL datasets on the module's own connection, each paired with
 * a data source, and both filled with fixed sample rows when the module is built. The constructor
 * links each source to its dataset, then DataModuleCreate fills Article before Movement. Each
 * table is filled by defining its columns, then appending one row per entry through AddArticle or
 * AddMovement. Both datasets are left on their first row. NewArticle later appends a row whose
 * number comes from a full scan of the article table.
 */
#include "DemoData.h"

#include <QRandomGenerator>

namespace {

// Turns the UTF-8 C strings of the sample tables into QStrings; an empty literal gives an empty
// string.
QString Text(const char* AText) {
    return QString::fromUtf8(AText);
}

} // namespace

TStockData::TStockData(QObject* AParent)
    : TDataModule(AParent), cdsArticle(new TSqlDataSet(this)), dsArticle(new TDataSource(this)),
      cdsMovement(new TSqlDataSet(this)), dsMovement(new TDataSource(this)) {
    setObjectName(QStringLiteral("StockData"));
    cdsArticle->setObjectName(QStringLiteral("cdsArticle"));
    dsArticle->setObjectName(QStringLiteral("dsArticle"));
    cdsMovement->setObjectName(QStringLiteral("cdsMovement"));
    dsMovement->setObjectName(QStringLiteral("dsMovement"));
    // Each data source gets its dataset before the tables are filled, so controls bound to a
    // source later find the filled rows.
    dsArticle->SetDataSet(cdsArticle);
    dsMovement->SetDataSet(cdsMovement);
    DataModuleCreate();
}

// FConnection is a member, destroyed as soon as this body ends, while the datasets are QObject
// children deleted only afterwards by the base class; closing them here is what puts them before
// the connection.
TStockData::~TStockData() {
    // The tables go before their database connection does.
    cdsArticle->Close();
    cdsMovement->Close();
}

void TStockData::DataModuleCreate() {
    FillArticles();
    FillMovements();
}

void TStockData::FillArticles() {
    // Connection name and table name are set before CreateTable builds the table from the column
    // list.
    cdsArticle->SetConnectionName(FConnection.Name());
    cdsArticle->SetTableName(QStringLiteral("Article"));
    // The column names here must match the FieldByName calls in AddArticle, NewArticle and the
    // main form; the size is given for the string columns and 0 elsewhere.
    cdsArticle->CreateTable({{QStringLiteral("Number"), ftInteger, 0, false},
                             {QStringLiteral("Description"), ftString, 60, false},
                             {QStringLiteral("Group"), ftString, 20, false},
                             {QStringLiteral("Price"), ftFloat, 0, false},
                             {QStringLiteral("Stock"), ftInteger, 0, false},
                             {QStringLiteral("Minimum"), ftInteger, 0, false},
                             {QStringLiteral("Blocked"), ftBoolean, 0, false},
                             {QStringLiteral("Supplier"), ftString, 40, false},
                             {QStringLiteral("Changed"), ftDateTime, 0, false}});
    // Sample rows in TArticle order; the Changed time is not stored here but made up per row
    // below.
    static const TArticle Articles[] = {
        {1001, "Weighing pan, stainless steel 300x300", "Accessory", 89.5, 42, 10, false, "Sommer Metalwork"},
        {1002, "Weighing pan, stainless steel 400x400", "Accessory", 124.0, 7, 10, false, "Sommer Metalwork"},
        {1010, "Load cell 6 kg", "Part", 212.75, 15, 5, false, "Sensorik Nord"},
        {1011, "Load cell 30 kg", "Part", 268.0, 0, 4, false, "Sensorik Nord"},
        {1012, "Load cell 150 kg", "Part", 415.9, 3, 2, false, "Sensorik Nord"},
        {1200, "Indicator QV-3", "Device", 1290.0, 6, 2, false, "Hansen Electronics"},
        {1201, "Indicator QV-8 Touch", "Device", 1875.0, 2, 2, false, "Hansen Electronics"},
        {1300, "Label printer LX-50", "Device", 649.0, 11, 3, false, "Printware Ltd"},
        {1301, "Label roll 60x40, 1000 pcs", "Supply", 18.9, 240, 50, false, "Printware Ltd"},
        {1302, "Label roll 100x60, 500 pcs", "Supply", 24.5, 96, 50, false, "Printware Ltd"},
        {1400, "Calibration weight 1 kg M1", "Test gear", 78.0, 8, 4, false, "Eichtechnik Sued"},
        {1401, "Calibration weight 5 kg M1", "Test gear", 154.0, 4, 2, false, "Eichtechnik Sued"},
        {1402, "Calibration weight 20 kg M1", "Test gear", 389.0, 1, 2, false, "Eichtechnik Sued"},
        {1500, "Power supply 24V 2A", "Part", 34.2, 63, 20, false, "Vogel Electric"},
        {1501, "Power supply 12V 5A (discontinued)", "Part", 41.8, 5, 0, true, "Vogel Electric"},
        {1600, "Connection cable M12, 5 m", "Supply", 27.4, 130, 40, false, "Vogel Electric"},
        {1601, "Connection cable M12, 10 m", "Supply", 39.9, 58, 20, false, "Vogel Electric"},
        {1700, "Service contract Basic (12 months)", "Service", 490.0, 0, 0, false, ""},
        {1701, "Service contract Plus (12 months)", "Service", 890.0, 0, 0, false, ""},
        {1800, "Legacy device QV-1 (blocked)", "Device", 0.0, 2, 0, true, ""},
    };
    const QDateTime Now = QDateTime::currentDateTime();
    // bounded(400) gives 0 to 399, so each article's Changed lies up to 399 hours before Now; a
    // draw of 25 puts it 90000 seconds back. The LL keeps the product 64-bit.
    for (const TArticle& Article : Articles)
        AddArticle(Article, Now.addSecs(-3600LL * QRandomGenerator::global()->bounded(400)));
    // Leaves the cursor on the first article, the row the form starts on.
    cdsArticle->First();
}

void TStockData::FillMovements() {
    cdsMovement->SetConnectionName(FConnection.Name());
    cdsMovement->SetTableName(QStringLiteral("Movement"));
    cdsMovement->CreateTable({{QStringLiteral("Article"), ftInteger, 0, false},
                              {QStringLiteral("Kind"), ftString, 12, false},
                              {QStringLiteral("Quantity"), ftInteger, 0, false},
                              {QStringLiteral("Who"), ftString, 20, false},
                              {QStringLiteral("When"), ftDateTime, 0, false}});
    // Quantity is signed, receipts positive and issues negative; the article numbers refer to rows
    // of the article table.
    static const TMovement Movements[] = {
        {1001, "Receipt", 50, "Sommer", 34},  {1001, "Issue", -8, "Counter 1", 12},
        {1002, "Receipt", 20, "Sommer", 30},  {1002, "Issue", -13, "Counter 1", 5},
        {1010, "Receipt", 20, "Nord", 21},    {1010, "Issue", -5, "Assembly", 3},
        {1011, "Issue", -12, "Assembly", 2},  {1402, "Receipt", 2, "Sued", 60},
        {1402, "Issue", -1, "Test bench", 9}, {1301, "Receipt", 500, "Printware", 18},
    };
    const QDateTime Now = QDateTime::currentDateTime();
    for (const TMovement& Movement : Movements)
        AddMovement(Movement, Now.addDays(-Movement.DaysBack));
    cdsMovement->First();
}

// Writes one article as a new row: Append opens it, each column is set by name, Post stores it.
void TStockData::AddArticle(const TArticle& AArticle, const QDateTime& AChanged) {
    cdsArticle->Append();
    cdsArticle->FieldByName(QStringLiteral("Number"))->SetAsInteger(AArticle.Number);
    cdsArticle->FieldByName(QStringLiteral("Description"))->SetAsString(Text(AArticle.Description));
    cdsArticle->FieldByName(QStringLiteral("Group"))->SetAsString(Text(AArticle.Group));
    cdsArticle->FieldByName(QStringLiteral("Price"))->SetAsFloat(AArticle.Price);
    cdsArticle->FieldByName(QStringLiteral("Stock"))->SetAsInteger(AArticle.Stock);
    cdsArticle->FieldByName(QStringLiteral("Minimum"))->SetAsInteger(AArticle.Minimum);
    cdsArticle->FieldByName(QStringLiteral("Blocked"))->SetAsBoolean(AArticle.Blocked);
    cdsArticle->FieldByName(QStringLiteral("Supplier"))->SetAsString(Text(AArticle.Supplier));
    cdsArticle->FieldByName(QStringLiteral("Changed"))->SetAsDateTime(AChanged);
    cdsArticle->Post();
}

void TStockData::AddMovement(const TMovement& AMovement, const QDateTime& AWhen) {
    cdsMovement->Append();
    cdsMovement->FieldByName(QStringLiteral("Article"))->SetAsInteger(AMovement.Article);
    cdsMovement->FieldByName(QStringLiteral("Kind"))->SetAsString(Text(AMovement.Kind));
    cdsMovement->FieldByName(QStringLiteral("Quantity"))->SetAsInteger(AMovement.Quantity);
    cdsMovement->FieldByName(QStringLiteral("Who"))->SetAsString(Text(AMovement.Who));
    cdsMovement->FieldByName(QStringLiteral("When"))->SetAsDateTime(AWhen);
    cdsMovement->Post();
}

void TStockData::NewArticle() {
    // Highest starts at 0, so on an empty table the new article gets number 1.
    int Highest = 0;
    // Controls are switched off while the scan walks every row, and switched on again both
    // normally and on an exception, which is then passed on.
    cdsArticle->DisableControls();
    try {
        TField* Number = cdsArticle->FieldByName(QStringLiteral("Number"));
        // With the sample data the highest number found is 1800, so the new article becomes 1801.
        cdsArticle->First();
        while (!cdsArticle->Eof()) {
            Highest = std::max(Highest, Number->AsInteger());
            cdsArticle->Next();
        }
    } catch (...) {
        cdsArticle->EnableControls();
        throw;
    }
    cdsArticle->EnableControls();

    // The new row gets default values and is posted at once, so it is stored before anyone edits
    // it.
    cdsArticle->Append();
    cdsArticle->FieldByName(QStringLiteral("Number"))->SetAsInteger(Highest + 1);
    cdsArticle->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("New article"));
    cdsArticle->FieldByName(QStringLiteral("Group"))->SetAsString(QStringLiteral("Accessory"));
    cdsArticle->FieldByName(QStringLiteral("Price"))->SetAsFloat(0);
    cdsArticle->FieldByName(QStringLiteral("Stock"))->SetAsInteger(0);
    cdsArticle->FieldByName(QStringLiteral("Minimum"))->SetAsInteger(0);
    cdsArticle->FieldByName(QStringLiteral("Blocked"))->SetAsBoolean(false);
    cdsArticle->FieldByName(QStringLiteral("Changed"))->SetAsDateTime(QDateTime::currentDateTime());
    cdsArticle->Post();
}
