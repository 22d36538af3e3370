#pragma once
// Building the small forms the tests run on, and readable texts in failure
// messages.

#include <QString>
#include <QWidget>

#include <ostream>

inline void PrintTo(const QString& AText, std::ostream* AOut) {
    *AOut << '"' << AText.toStdString() << '"';
}

// A named widget of class T at a place on its parent.
template <class T>
T* MakeWidget(QWidget* AParent, const char* AName, int ALeft, int ATop, int AWidth, int AHeight) {
    auto* W = new T(AParent);
    W->setObjectName(QString::fromLatin1(AName));
    W->setGeometry(ALeft, ATop, AWidth, AHeight);
    return W;
}
