#pragma once
// TSqlConnection: one named Qt SQL connection, opened on construction and
// removed on destruction. The default is a private SQLite database in
// memory, which lives exactly as long as this object.

#include <QString>

class TSqlConnection {
public:
    // Throws EDatabaseError when the driver is missing or the database
    // does not open.
    explicit TSqlConnection(const QString& ADatabaseName = QStringLiteral(":memory:"),
                            const QString& ADriver = QStringLiteral("QSQLITE"));
    ~TSqlConnection();
    TSqlConnection(const TSqlConnection&) = delete;
    TSqlConnection& operator=(const TSqlConnection&) = delete;

    // The connection name for QSqlDatabase::database and TSqlDataSet.
    const QString& Name() const { return FName; }

private:
    QString FName;
};
