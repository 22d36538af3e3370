// The demo's main form through /components, with and without properties,
// and /objects: their text, written while the form is walked, is to the byte
// that of the trees of values built the plain way.

#include "DemoTestForm.h"
#include "TreeModel.h"

using namespace TreeModel;

namespace {

class DemoTreeText : public DemoFormTest {};

TEST_F(DemoTreeText, TreeAndCatalogueAreTheTreeOfValuesText) {
    Form->Agent->SetMaxItems(0);
    ShowActive();
    for (const bool WithProperties : {false, true}) {
        const TJson Forms = TTreeModel().Forms(WithProperties);
        const TAgentAnswer Answer =
            Get(WithProperties ? QStringLiteral("/components?props=1") : QStringLiteral("/components"));
        ASSERT_EQ(Answer.Status, 200);
        EXPECT_EQ(Utf8(Answer.Text), Envelope(Forms, Count(Forms), false)) << "properties " << WithProperties;
    }
    const TAgentAnswer Catalogue = Get(QStringLiteral("/objects"));
    ASSERT_EQ(Catalogue.Status, 200);
    EXPECT_EQ(Utf8(Catalogue.Text), CatalogueText(QString(), 0, QString()));
}

} // namespace
