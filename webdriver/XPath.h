#pragma once
// A subset of XPath 1.0 over the XML form of the widget tree (XmlTree.h):
// absolute and relative location paths with the axes child, descendant(-or-
// self), self, parent, ancestor(-or-self), following-sibling,
// preceding-sibling and attribute (and their abbreviations / // . .. @),
// name tests, *, node() and text() (an element's text attribute, as the tree
// has no text nodes), predicates with positions, comparisons (= != < <= >
// >=), and, or, +, -, unions with |, string literals, numbers and the
// functions last, position, count, contains, starts-with, ends-with, not,
// true, false, string, concat, normalize-space, string-length, name and
// local-name.

#include "XmlTree.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace WebDriver {

// An expression the subset cannot read; its text says where.
class EXPathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The elements the expression selects from AContext (the document node for
// an absolute path), in document order. Throws EXPathError for an
// expression that is not understood or does not select elements.
std::vector<const TXmlNode*> SelectElements(const std::string& AExpression, const TXmlNode& AContext);

} // namespace WebDriver
