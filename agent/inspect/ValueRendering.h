#pragma once
// How the state of objects becomes JSON: property values and their
// description, lists of lines, and where a control sits. Main thread only.

#include "Json.h"
#include "JsonWriter.h"
#include "PropertyAdaptors.h"

#include <QHash>
#include <QLocale>
#include <QWidget>

#include <string>
#include <vector>

namespace Dorvik {

// The process's locale for the texts of numbers and dates, without
// thousands separators.
QLocale DisplayLocale();

// The text of a value that is no list: scalars in the locale's forms,
// objects as ObjectText, "(record)" and "(variant)" for what has no text.
QString ValueText(const TDorvikProperty& AProperty, const QVariant& AValue);
// Empty for none; a component's owner path; "(" + class + ")" otherwise.
QString ObjectText(const QObject* AObject);
QString ObjectText(const TDorvikInstance& AInstance);

// Lines ASkip.. of a list property, at most ACap of them when ACap is above
// 0, collected no further than that. ACount receives all lines.
TJson LinesToJson(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty, int ACap, int ASkip,
                  bool& ATruncated, int* ACount = nullptr);

// Writes the properties to show of instances, each as one object of name to
// value: designable ones, the others too with AWithPublic, only those named
// in AFilter when there is one (not owned). Which of a class's properties
// show, and under which names, is worked out once per class: a tree writes
// thousands of instances of a few classes.
class TPropertiesWriter {
public:
    TPropertiesWriter(const QStringList* AFilter, bool AWithPublic, int ACap);
    // With AMeta the description of each property goes there.
    void Write(TJsonWriter& AWriter, const TDorvikInstance& AInstance, TJson* AMeta = nullptr,
               bool AMayWrite = false);

private:
    struct TMember {
        qsizetype Index; // in the property list
        std::string Name;
        std::string Key; // the name as the writer's key text
    };
    struct TShown {
        QList<TDorvikProperty> Properties; // what the members were chosen from
        std::vector<TMember> Members;
    };
    const std::vector<TMember>& MembersOf(const TDorvikInstance& AInstance,
                                          const QList<TDorvikProperty>& AProperties);

    const QStringList* FFilter;
    bool FWithPublic;
    int FCap;
    QHash<const QMetaObject*, TShown> FShown;
};
// The description of one property; null when there is nothing to say.
TJson PropertyMeta(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty, const QVariant& AValue,
                   bool AMayWrite, int ACap);
TJson ColorMeta(const TDorvikProperty& AProperty, const QVariant& AValue);
TJson EnumNames(const TDorvikProperty& AProperty);

// Where a control is: size, and position in its parent, its form and on
// the screen (null where it has none).
void WriteControlBounds(TJsonWriter& AWriter, const QWidget* AControl);
// The same members for a rectangle of AOwner (in its coordinates): a cell
// of a view, whose parent is the view.
void WriteAreaBounds(TJsonWriter& AWriter, const QWidget* AOwner, const QRect& AArea);
// The same as a tree, for answers that are built as one.
TJson ControlBoundsJson(const QWidget* AControl);
// A window as the answers that report windows opening and closing name it:
// name (its path), class, caption, modal.
TJson WindowNote(const QWidget* AWindow);
// False as soon as the control or a windowed control above it has no
// window yet.
bool HandlesAllocated(const QWidget* AControl);
// The control and everything above it are shown, on a form.
bool IsControlShowing(const QWidget* AControl);
// The first readable of text, title and windowTitle; empty for none.
QString CaptionOf(const QObject* AObject);

} // namespace Dorvik
