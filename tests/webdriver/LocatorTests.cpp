// The location strategies over the XML form, the CSS selectors clients make
// of id, name and class name, and the XML text of the page source.

#include "Errors.h"
#include "Locators.h"
#include "WebDriverTestTree.h"

#include <gtest/gtest.h>

using namespace WebDriver;
using namespace WebDriverTest;

namespace {

struct TLocateCase {
    const char* Strategy;
    const char* Value;
    std::vector<std::string> Expected;
};

TEST(Locators, FindWithEveryStrategy) {
    const auto Tree = SampleTree();
    const TLocateCase Cases[] = {
        {"id", "btnSave", {"e3"}},
        {"id", "MainForm.grpTop.btnSave", {"e3"}},
        {"id", "grpTop.btnSave", {"e3"}}, // the end of a path
        {"id", "Save", {}},               // a caption is no id
        {"id", "", {}},
        {"name", "Save", {"e3", "e9"}},
        {"class name", "QPushButton", {"e3", "e4", "e8", "e9"}},
        {"tag name", "textbox", {"e5"}},
        {"link text", "Alpha beta", {"e5"}},
        {"link text", "Alpha", {}},
        {"partial link text", "pha be", {"e5"}},
        {"xpath", "//button[@name='Cancel']", {"e4"}},
        {"css selector", "*[id=\"btnSave\"]", {"e3"}},
        {"css selector", "#btnCancel", {"e4"}},
        {"css selector", "*[name=\"Save\"]", {"e3", "e9"}},
        {"css selector", ".QLineEdit", {"e5"}},
        {"css selector", "button[name='Save']", {"e3", "e9"}},
        {"css selector", "group button", {"e3", "e4"}},
        {"css selector", "tabs > button", {}},
        {"css selector", "tab > button", {"e8"}},
        {"css selector", "*[id=\"MainForm\\.grpTop\\.edtName\"]", {"e5"}}, // escaped as clients escape
        {"css selector", "button[visible]", {"e3", "e4", "e8", "e9"}},
    };
    for (const TLocateCase& Case : Cases)
        EXPECT_EQ(Refs(Locate(Case.Strategy, Case.Value, *Tree)), Case.Expected)
            << Case.Strategy << " " << Case.Value;
}

TEST(Locators, SearchBelowAnElementOnly) {
    const auto Tree = SampleTree();
    const TXmlNode& Group = *Tree->Children[0]->Children[0];
    EXPECT_EQ(Refs(Locate("name", "Save", Group)), (std::vector<std::string>{"e3"}));
    EXPECT_EQ(Refs(Locate("xpath", "//button[@name='Save']", Group)), (std::vector<std::string>{"e3"}));
    EXPECT_EQ(Refs(Locate("tag name", "group", Group)), (std::vector<std::string>{})); // not itself
}

TEST(Locators, RefuseUnknownStrategiesAndBadSelectors) {
    const auto Tree = SampleTree();
    const std::pair<const char*, const char*> Cases[] = {{"shape", "x"},
                                                         {"css selector", "button["},
                                                         {"css selector", "button[name=\"x]"},
                                                         {"css selector", ":hover"},
                                                         {"css selector", ""}};
    for (const auto& [Strategy, Value] : Cases)
        EXPECT_THROW(Locate(Strategy, Value, *Tree), EWebDriverError) << Strategy << " " << Value;
    try {
        Locate("shape", "x", *Tree);
    } catch (const EWebDriverError& E) {
        EXPECT_EQ(E.Code(), "invalid argument");
    }
}

TEST(Locators, SingleIdOfALocator) {
    const std::tuple<const char*, const char*, std::optional<std::string>> Cases[] = {
        {"id", "btnNew", "btnNew"},
        {"css selector", "*[id=\"btnNew\"]", "btnNew"},
        {"css selector", "#btnNew", "btnNew"},
        {"css selector", "*[id=\"MainForm\\.btnNew\"]", "MainForm.btnNew"},
        {"css selector", "button#btnNew", std::nullopt},
        {"css selector", "#a #b", std::nullopt},
        {"css selector", "*[id]", std::nullopt},
        {"css selector", "*[name=\"x\"]", std::nullopt},
        {"name", "btnNew", std::nullopt},
        {"xpath", "//*[@objectName='btnNew']", std::nullopt},
    };
    for (const auto& [Strategy, Value, Expected] : Cases)
        EXPECT_EQ(SingleId(Strategy, Value), Expected) << Strategy << " " << Value;
}

TEST(XmlTree, NestsByLevelAndWritesEscapedXml) {
    const nlohmann::json Elements = nlohmann::json::array({
        Element(0, "window", "A <\"&'> B", "QWidget", "w", "w", "e1"),
        Element(1, "text", "line\nbreak", "QLabel", "l", "w.l", "e2"),
        Element(0, "dialog", "Second", "QDialog", "d", "d", "e3"),
        Element(3, "1st role", "", "QWidget", "", "d.x", "e4"), // a level too deep hangs below the last one
    });
    const auto Tree = BuildTree(Elements);
    ASSERT_EQ(Tree->Children.size(), 2u);
    EXPECT_EQ(Tree->Children[0]->Children[0]->Ref, "e2");
    EXPECT_EQ(Tree->Children[1]->Children[0]->Tag, "generic1st_role");
    EXPECT_EQ(Tree->Children[1]->Children[0]->Parent, Tree->Children[1].get());
    const std::string Xml = WriteXml(*Tree);
    EXPECT_NE(Xml.find("<window name=\"A &lt;&quot;&amp;'&gt; B\""), std::string::npos) << Xml;
    EXPECT_NE(Xml.find("name=\"line&#10;break\""), std::string::npos) << Xml;
    EXPECT_EQ(Xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document>\n", 0), 0u) << Xml;
    // Not an array: an empty document.
    EXPECT_TRUE(BuildTree(nlohmann::json::object())->Children.empty());
}

} // namespace
