// The XPath subset over the XML form of a widget tree: paths, axes,
// predicates, functions, and the refusal of what it does not read.

#include "WebDriverTestTree.h"
#include "XPath.h"

#include <gtest/gtest.h>

using namespace WebDriver;
using namespace WebDriverTest;

namespace {

struct TSelectCase {
    const char* Expression;
    std::vector<std::string> Expected;
};

TEST(XPath, SelectsFromTheDocument) {
    const auto Tree = SampleTree();
    const TSelectCase Cases[] = {
        {"//button[@name='Save']", {"e3", "e9"}},
        {"//button[@name=\"Save\"][1]", {"e3", "e9"}}, // the position among each parent's matches
        {"//button[@name='Save'][2]", {}},
        {"(//button[@name='Save'])[2]", {"e9"}},
        {"//*[contains(@text,'beta')]", {"e5"}},
        {"//*[starts-with(@objectName,'btn')]", {"e3", "e4", "e8", "e9"}},
        {"//*[ends-with(@objectName,'Cancel')]", {"e4"}},
        {"/document/window/group/button", {"e3", "e4"}},
        {"/document/window/*[last()]", {"e9"}},
        {"//group/*[position() > 1]", {"e4", "e5"}},
        {"//group/*[last() - 1]", {"e4"}},
        {"//button[@enabled='false' or @visible='false']", {"e4", "e8"}},
        {"//button[@enabled='true' and @visible='true']", {"e3", "e9"}},
        {"//button[not(@enabled='true')]", {"e4"}},
        {"//tab[@name='One']//button", {"e8"}},
        {"//button[@objectName='btnApply']/ancestor::tabs", {"e6"}},
        {"//button[@objectName='btnApply']/..", {"e7"}},
        {"//button[@objectName='btnSave']/following-sibling::*", {"e4", "e5"}},
        {"//textbox/preceding-sibling::*[1]", {"e4"}},
        {"//group[count(button) = 2]", {"e2"}},
        {"//button[text()='Cancel']", {"e4"}},
        {"//*[normalize-space(@text)='Alpha beta']", {"e5"}},
        {"//*[string-length(@name) = 2]", {}},
        {"//*[name()='tabs']", {"e6"}},
        {"//textbox | //tabs", {"e5", "e6"}},
        {"//button[@ref=concat('e', '4')]", {"e4"}},
        {"//group/self::group/child::button[1]", {"e3"}},
        {"//window/descendant::tab", {"e7"}},
        {"//button[@missing]", {}},
        {"//*[@class='QPushButton'][@name='Apply']", {"e8"}},
        {"/", {}}, // the document itself is no element
    };
    for (const TSelectCase& Case : Cases)
        EXPECT_EQ(Refs(SelectElements(Case.Expression, *Tree)), Case.Expected) << Case.Expression;
}

TEST(XPath, RelativePathsStartAtTheContext) {
    const auto Tree = SampleTree();
    const TXmlNode& Group = *Tree->Children[0]->Children[0];
    EXPECT_EQ(Refs(SelectElements("./button", Group)), (std::vector<std::string>{"e3", "e4"}));
    EXPECT_EQ(Refs(SelectElements(".//textbox", Group)), (std::vector<std::string>{"e5"}));
    EXPECT_EQ(Refs(SelectElements("..", Group)), (std::vector<std::string>{"e1"}));
    // An absolute path still starts at the document.
    EXPECT_EQ(Refs(SelectElements("//tab", Group)), (std::vector<std::string>{"e7"}));
}

TEST(XPath, RefusesWhatItCannotRead) {
    const auto Tree = SampleTree();
    const char* const Cases[] = {
        "//button[",                 // unterminated predicate
        "//button[@name='Save'",     // unterminated predicate after a comparison
        "//button[@name='Save]",     // unterminated string
        "count(//button)",           // a number, not elements
        "//button/@name",            // attributes, not elements
        "//button[unknown()]",       // no such function
        "//button[contains(@name)]", // too few arguments
        "bogus::button",             // no such axis
        "//button[@name=$x]",        // variables are outside the subset
        "",                          // nothing
        "//",                        // a step missing
    };
    for (const char* Expression : Cases)
        EXPECT_THROW(SelectElements(Expression, *Tree), EXPathError) << Expression;
}

} // namespace
