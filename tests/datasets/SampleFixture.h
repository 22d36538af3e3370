#pragma once
// The table with every field type in its data module, and an agent on a
// form of its own to call /dataset with.

#include "AgentCalls.h"
#include "DataTestTable.h"

#include <QWidget>

#include <memory>

class SampleDataset : public ::testing::Test {
protected:
    std::unique_ptr<TSampleTable> Table;
    QWidget Form;
    TDorvikAgent* Agent = nullptr; // lives on Form

    void SetUp() override {
        Table = std::make_unique<TSampleTable>(RowCount());
        Form.setObjectName(QStringLiteral("frmProbe"));
        Agent = new TDorvikAgent(&Form);
    }
    virtual int RowCount() const { return 10; }

    TDataSet& Set() const { return *Table->Set; }
    TField* Field(const char* AName) const { return Set().FieldByName(QString::fromLatin1(AName)); }
    TAgentAnswer Get(const QString& AQuery) {
        return CallAgent(*Agent, rmGet, QStringLiteral("/dataset?name=cdsSample") + AQuery);
    }
    TAgentAnswer Op(const QString& AQuery, const QString& ABody = QString()) {
        return CallAgent(*Agent, rmPost, QStringLiteral("/dataset?name=cdsSample&op=") + AQuery, ABody);
    }
};

// The same table without rows.
class EmptySampleDataset : public SampleDataset {
protected:
    int RowCount() const override { return 0; }
};
