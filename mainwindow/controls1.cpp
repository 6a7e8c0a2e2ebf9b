// The controls of the design table's rows 31 to 37, in table order.
#include "mainwindow/DesignedLabels.h"
#include "mainwindow/Window1.h"
#include "platform/framework/controls/GroupBox.h"
#include "platform/framework/controls/PushButton.h"
#include "platform/framework/controls/SegmentedControl.h"

using namespace designed;

namespace
{

// Unlike the helper of the same name for the earlier rows, this one takes no parent and places the
// button directly in the window. Both are local to their own source file, so the names do not
// clash.
PushButton *pushButton(Window &window, const char *name, int left, int top, int width, int height,
                       const char *lockLetters, const char *caption)
{
    PushButton *button = add<PushButton>(window, name);
    place(button, nullptr, left, top, width, height, lockLetters);
    button->setFont(sfPro(true));
    button->setCaption(QString::fromUtf8(caption));
    return button;
}

} // namespace

// Needs _CreateControls0 to have run, because the first two labels go into GroupBox6, which is
// created there.
void Window1::_CreateControls1()
{
    label(*this, "Label2", GroupBox6(), 20, 589, 125, 20, "RB", {"Number of Photos", true});
    label(*this, "numberofphotos", GroupBox6(), 157, 589, 136, 20, "RB",
          {"0", true, false, false, Label::Alignment::Right});

    // The caption is empty here because BevelButton2_Open fills it in.
    PushButton *promotion = pushButton(*this, "BevelButton2", 10, 620, 790, 22, "LB", "");
    promotion->Action = [this, promotion] { BevelButton2_Action(promotion); };
    promotion->Open = [this, promotion] { BevelButton2_Open(promotion); };

    PushButton *speak = pushButton(*this, "btnSpeak", 810, 620, 129, 22, "LB", "Speak");
    speak->Action = [this, speak] { btnSpeak_Action(speak); };
    speak->Open = [this, speak] { btnSpeak_Open(speak); };

    // "Untitled" is only the designed text; Event_Open replaces it with an empty string.
    Label *fileName = label(*this, "thefilename", nullptr, 312, 281, 486, 36, "LTR",
                            {"Untitled", true, true, true, Label::Alignment::Center});
    fileName->setFont(sfPro(true, 12));

    PushButton *share = pushButton(*this, "btnshare", 1114, 620, 80, 22, "LB", "Share");
    // The button is passed along because btnshare_Action places the sharing picker relative to it.
    share->Action = [this, share] { btnshare_Action(share); };
    share->Open = [this, share] { btnshare_Open(share); };

    SegmentedControl *previousNext = add<SegmentedControl>(*this, "nactype");
    place(previousNext, nullptr, 955, 620, 112, 24, "LB");
    previousNext->setSelectionStyle(0);
    previousNext->setButtonStyle(0);
    // Neither segment starts selected, as these are commands and not a lasting choice. Index 0 is
    // "<" and 1 is ">", and two widths of 56 fill the 112 given to place.
    previousNext->AddSegment(QStringLiteral("<"), 56, false);
    previousNext->AddSegment(QStringLiteral(">"), 56, false);
    previousNext->SizeToFit();
    previousNext->Pressed = [this, previousNext](int segmentIndex) {
        nactype_Pressed(previousNext, segmentIndex);
    };
    previousNext->Open = [this, previousNext] { nactype_Open(previousNext); };
}
