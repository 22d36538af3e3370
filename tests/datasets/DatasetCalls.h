#pragma once
// Calling /dataset in process through an agent, and reading the answers.

#include "DorvikAgent.h"

#include <gtest/gtest.h>

#include <string>

struct TDatasetAnswer {
    int Status = 0;
    QString Text;
    TJson Json;
    const TJson& Data() const { return Json["data"]; }
    const TJson& Record() const { return Json["data"]["record"]; }
    std::string Error() const { return Json.value("error", std::string()); }
};

inline TDatasetAnswer CallAgent(TDorvikAgent& AAgent, TDorvikMethod AMethod, const QString& AUrl,
                                const QString& ABody = QString()) {
    TDatasetAnswer A;
    EXPECT_TRUE(AAgent.Execute(AMethod, AUrl, ABody, A.Status, A.Text)) << qPrintable(AUrl);
    A.Json = TJson::parse(A.Text.toStdString(), nullptr, false);
    return A;
}

// The values of one field over a list of rows.
inline std::vector<TJson> Column(const TJson& ARows, const char* AField) {
    std::vector<TJson> Values;
    for (const TJson& Row : ARows)
        Values.push_back(Row[AField]);
    return Values;
}
