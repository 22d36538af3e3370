#pragma once
// A small widget tree in the agent's /snapshot?format=elements shape, and
// the XML tree built from it, for the XPath and locator tests.

#include "XmlTree.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace WebDriverTest {

inline nlohmann::json Element(int ALevel, const char* ARole, const char* AName, const char* AClass,
                              const char* AObjectName, const char* APath, const char* ARef,
                              bool AEnabled = true, bool AVisible = true, const char* AValue = nullptr) {
    nlohmann::json E = {{"level", ALevel},
                        {"role", ARole},
                        {"name", AName},
                        {"value", nullptr},
                        {"ref", ARef},
                        {"class", AClass},
                        {"objectName", AObjectName},
                        {"path", APath},
                        {"visible", AVisible},
                        {"enabled", AEnabled},
                        {"checked", false},
                        {"selected", false},
                        {"readonly", false},
                        {"focused", false},
                        {"modal", false},
                        {"bounds", {{"x", 10}, {"y", 20}, {"width", 30}, {"height", 40}}}};
    if (AValue)
        E["value"] = AValue;
    return E;
}

// window Main
//   group Top
//     button Save (btnSave), button Cancel (btnCancel, disabled), textbox Name value "Alpha beta"
//   tabs
//     tab One
//       button Apply (btnApply, hidden)
//   button Save (btnSave2)
inline std::unique_ptr<WebDriver::TXmlNode> SampleTree() {
    const nlohmann::json Elements = nlohmann::json::array({
        Element(0, "window", "Main", "TMainForm", "MainForm", "MainForm", "e1"),
        Element(1, "group", "Top", "QGroupBox", "grpTop", "MainForm.grpTop", "e2"),
        Element(2, "button", "Save", "QPushButton", "btnSave", "MainForm.grpTop.btnSave", "e3"),
        Element(2, "button", "Cancel", "QPushButton", "btnCancel", "MainForm.grpTop.btnCancel", "e4", false),
        Element(2, "textbox", "Name", "QLineEdit", "edtName", "MainForm.grpTop.edtName", "e5", true, true,
                "Alpha beta"),
        Element(1, "tabs", "pages", "QTabWidget", "pages", "MainForm.pages", "e6"),
        Element(2, "tab", "One", "QTabBar", "", "MainForm.pages.(QTabBar)[0]", "e7"),
        Element(3, "button", "Apply", "QPushButton", "btnApply", "MainForm.pages.tsOne.btnApply", "e8", true,
                false),
        Element(1, "button", "Save", "QPushButton", "btnSave2", "MainForm.btnSave2", "e9"),
    });
    return WebDriver::BuildTree(Elements);
}

inline std::vector<std::string> Refs(const std::vector<const WebDriver::TXmlNode*>& ANodes) {
    std::vector<std::string> Result;
    for (const WebDriver::TXmlNode* Node : ANodes)
        Result.push_back(Node->Ref);
    return Result;
}

} // namespace WebDriverTest
