#pragma once
// TStockData: the data module of Stock Manager. Two tables in an SQLite
// database in memory (articles and stock movements), filled with sample
// rows when the module is created, and the data sources the main form's
// controls are bound to.

#include "DataModule.h"
#include "DataSource.h"
#include "SqlConnection.h"
#include "SqlDataSet.h"

#include <QDateTime>

class TStockData : public TDataModule {
    Q_OBJECT

public:
    explicit TStockData(QObject* AParent = nullptr);
    ~TStockData() override;

    // Appends an article numbered one above the highest and stands on it.
    void NewArticle();

    // Owned in this order; the database connection stays outside the tree.
    TSqlDataSet* cdsArticle;
    TDataSource* dsArticle;
    TSqlDataSet* cdsMovement;
    TDataSource* dsMovement;

private:
    struct TArticle {
        int Number;
        const char* Description;
        const char* Group;
        double Price;
        int Stock;
        int Minimum;
        bool Blocked;
        const char* Supplier;
    };
    struct TMovement {
        int Article;
        const char* Kind;
        int Quantity;
        const char* Who;
        int DaysBack;
    };

    void DataModuleCreate();
    void FillArticles();
    void FillMovements();
    void AddArticle(const TArticle& AArticle, const QDateTime& AChanged);
    void AddMovement(const TMovement& AMovement, const QDateTime& AWhen);

    TSqlConnection FConnection;
};
