/*
 * Builds labels and read-only text areas with a fixed look. Both helpers take the same path: add
 * creates the control under its name and returns it, place sets geometry, locks and parent, and
 * the styling setters follow. A label varies further by its LabelDesign, a text area only by name,
 * parent, geometry and locks.
 */
#pragma once

#include "mainwindow/DesignedControl.h"
#include "platform/framework/controls/Label.h"
#include "platform/framework/controls/TextArea.h"

namespace designed
{

// The last three members have defaults, so {"Name", true} gives a bold, single-line, left-aligned
// label whose text cannot be selected.
struct LabelDesign {
    const char *text;
    bool bold;
    bool selectable = false;
    bool multiline = false;
    Label::Alignment alignment = Label::Alignment::Left;
};

// A label of the design table: "SF Pro" at the system size, black text, no background.
inline Label *label(Window &window, const char *name, Control *parent, int left, int top, int width,
                    int height, const char *lockLetters, const LabelDesign &design)
{
    Label *label = add<Label>(window, name);
    place(label, parent, left, top, width, height, lockLetters);
    label->setFont(sfPro(design.bold));
    // The text is decoded as UTF-8, whereas add reads the control's name as Latin-1.
    label->setText(QString::fromUtf8(design.text));
    label->setTextColor(QColor(0, 0, 0));
    label->setMultiline(design.multiline);
    label->setSelectable(design.selectable);
    label->setAlignment(design.alignment);
    return label;
}

// The notes and keywords areas share one design.
inline TextArea *textArea(Window &window, const char *name, Control *parent, int left, int top, int width,
                          int height, const char *lockLetters)
{
    TextArea *area = add<TextArea>(window, name);
    place(area, parent, left, top, width, height, lockLetters);
    area->setFont(sfPro(false));
    area->setReadOnly(true);
    area->setHasBorder(true);
    area->setBackgroundColor(QColor(255, 255, 255));
    area->setTextColor(QColor(0, 0, 0));
    area->setStyledText(true);
    area->setSpellChecking(true);
    area->setAllowTabs(false);
    area->setHideSelection(true);
    area->setText(QString());
    return area;
}

} // namespace designed
