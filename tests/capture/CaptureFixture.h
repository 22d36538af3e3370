#pragma once
// A small application for the picture tests: a form with a framed panel
// holding a label and a button, a scroll area with one label in view and
// one scrolled far out of it, and tabs whose second page hides a label.

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

class CaptureTest : public ::testing::Test {
protected:
    std::unique_ptr<QWidget> Form;
    QFrame* Panel = nullptr;
    QLabel* Title = nullptr;
    QPushButton* Button = nullptr;
    QScrollArea* Scroll = nullptr;
    QLabel* Near = nullptr;
    QLabel* Far = nullptr;
    QTabWidget* Tabs = nullptr;
    QLabel* Behind = nullptr;

    void SetUp() override;
    void TearDown() override;

    // Shows a form and serves events until it is on the screen.
    static void ShowAndWait(QWidget* AForm);
};
