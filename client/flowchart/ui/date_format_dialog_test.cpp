// The date-format dialog: what it shows for a flag value and what "ОК", "Отмена" and Escape
// give back.

#include "flowchart/ui/date_format_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "console_fixture.h"

namespace flowchart::ui {
namespace {

// One scripted run of Execute: the flags it starts from, the controls clicked, the control that
// closes the dialog, and the expected return value and flags.
struct Step {
    const char* what;
    uint32_t flags;                   // given to Execute
    std::vector<const char*> clicks;  // controls the user clicks, in order
    const char* button;               // "btnOK", "btnCancel" or "Escape"
    bool result;
    uint32_t after;
};

// One dialog serves every step, so each step also checks that setChoice fully replaces what the
// previous step left in the controls.
TEST(DateFormatDialog, ShowsTheFlagsAndGivesBackTheChoice) {
    guitest::ensureGuiApplication();
    TformDateFormat dialog;
    const std::vector<Step> steps{
        {"unchanged", 95, {}, "btnOK", true, 95},
        {"year added, month dropped", 95, {"cbYear", "cbMonth"}, "btnOK", true, 123},
        {"said before the message", 95, {"rbBegin"}, "btnOK", true, 31},
        {"no date at all", 95, {"cbSayDate"}, "btnOK", true, 0},
        {"only the place chosen", 0, {"cbSayDate", "rbEnd"}, "btnOK", true, 0},
        {"a date from nothing", 0, {"cbSayDate", "cbDay", "cbHour"}, "btnOK", true, 10},
        {"cancelled", 95, {"cbYear"}, "btnCancel", false, 127},
        {"escaped", 2, {"cbDay"}, "Escape", false, 0},
    };
    for (const Step& s : steps) {
        bool seen = false;
        guitest::ModalUser user;
        // The handler returns false for any window other than this dialog and true once it has
        // driven the dialog.
        user.add([&](QWidget* w) {
            if (w != &dialog) {
                return false;
            }
            seen = true;
            // What the dialog shows for the flags given.
            const DateFormatChoice shown = dialog.choice();
            EXPECT_EQ(shown, dateFormatChoice(s.flags)) << s.what;
            // The test data expects the format group to be enabled exactly when the given flags
            // are nonzero, which exercises the say-date box gating the group.
            EXPECT_EQ(dialog.findChild<QGroupBox*>("gbFormat")->isEnabled(), s.flags != 0);
            for (const char* name : s.clicks) {
                auto* b = dialog.findChild<QAbstractButton*>(QString::fromLatin1(name));
                EXPECT_NE(b, nullptr) << name;
                // The click lands 5 pixels from the left at mid-height, where the indicator sits;
                // a wide cell could leave the widget's centre beyond the text.
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
            }
            if (QString::fromLatin1(s.button) == "Escape") {
                // Escape is sent to the dialog itself; QDialog turns it into reject.
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else {
                dialog.findChild<QPushButton*>(QString::fromLatin1(s.button))->click();
            }
            return true;
        });
        uint32_t flags = s.flags;
        // Execute blocks in exec until the handler closes the dialog, so the checks inside the
        // handler run while the dialog is modal.
        EXPECT_EQ(dialog.Execute(flags), s.result) << s.what;
        EXPECT_TRUE(seen) << s.what;
        // Flags are compared only after "ОК"; after a cancel the expected value is not checked.
        if (s.result) {
            EXPECT_EQ(flags, s.after) << s.what;
        }
    }
    EXPECT_EQ(dialog.windowTitle(), "Формат даты");

    // Shown non-modally with a fixed choice so the saved screenshot does not depend on the last
    // step.
    dialog.setChoice(dateFormatChoice(95));
    dialog.show();
    guitest::saveScreen(&dialog, QStringLiteral("flowchart_date_format_dialog"));
    dialog.hide();
}

}  // namespace
}  // namespace flowchart::ui
