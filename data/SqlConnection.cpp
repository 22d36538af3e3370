/*
 * Registers and opens one QSqlDatabase under a name unique in the process, then closes and removes
 * it again in the destructor.
 */
#include "SqlConnection.h"

#include "DataSetTypes.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <atomic>

TSqlConnection::TSqlConnection(const QString& ADatabaseName, const QString& ADriver) {
    // Atomic, so connections made on several threads still get distinct names.
    static std::atomic<int> Serial{0};
    FName = QStringLiteral("dorvikdata-%1").arg(++Serial);
    if (!QSqlDatabase::isDriverAvailable(ADriver))
        throw EDatabaseError(QStringLiteral("The SQL driver %1 is not available.").arg(ADriver));
    QString Error;
    {
        // The handle lives inside this block so that it is gone before removeDatabase runs, which
        // Qt expects of every copy.
        QSqlDatabase Db = QSqlDatabase::addDatabase(ADriver, FName);
        Db.setDatabaseName(ADatabaseName);
        if (!Db.open())
            Error = Db.lastError().text();
    }
    if (!Error.isEmpty()) {
        QSqlDatabase::removeDatabase(FName);
        throw EDatabaseError(QStringLiteral("The database %1 did not open: %2").arg(ADatabaseName, Error));
    }
}

TSqlConnection::~TSqlConnection() {
    {
        QSqlDatabase Db = QSqlDatabase::database(FName, false);
        Db.close();
    }
    QSqlDatabase::removeDatabase(FName);
}
