// The program chooser and the schedule dialog on their own: what they preselect,
// what they refuse, and which controls the kind of schedule enables.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>

#include "channel_pictures.h"
#include "console_fixture.h"
#include "set_prg_form.h"
#include "start_plan_form.h"
#include "time/clock.h"

namespace {

const bool appMade = guitest::ensureGuiApplication();

// Finds a child widget by object name. A missing one is recorded as a test failure naming it, but
// the test goes on and gets the null pointer back.
template <typename W>
W* child(QWidget& parent, const char* name) {
    auto* w = parent.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Four programs with codes 20 to 23 in list order. In the chooser, row 0 is the "[-- нет --]"
// entry, so row 1 has code 20 and row 2 has code 21.
std::vector<TPrgRec> programs() {
    std::vector<TPrgRec> out;
    int code = 20;
    for (const char* name : {"Приветствие", "Дневной режим", "Ночной режим", "Праздники"}) {
        TPrgRec p;
        p.code = code++;
        p.name = QString::fromUtf8(name);
        out.push_back(p);
    }
    return out;
}

TEST(SetPrgForm, PreselectsTheLinkedProgramOrNone) {
    TSetPrgForm form;
    // The four programs plus the "[-- нет --]" entry make a count of 5.
    form.load(programs(), QStringLiteral("Ночной режим"));
    EXPECT_EQ(form.lbPrgList()->count(), 5);
    EXPECT_EQ(form.lbPrgList()->currentItem()->text(), QStringLiteral("Ночной режим"));
    guitest::saveScreen(&form, QStringLiteral("set_prg_form"));
    // A name that matches no program preselects the "[-- нет --]" entry.
    form.load(programs(), QStringLiteral("Удалённая"));
    EXPECT_EQ(form.lbPrgList()->currentItem()->text(), QStringLiteral("[-- нет --]"));

    // OK with nothing selected says so and stays open; then the user picks one.
    guitest::ModalUser user;
    // First step: it acts only on the chooser itself. It clears the selection and clicks OK from a
    // zero-delay timer, so the click runs from the event loop after this step returns.
    user.add([&](QWidget* w) {
        if (w != &form) {
            return false;
        }
        form.lbPrgList()->clearSelection();
        QTimer::singleShot(0, form.findChild<QPushButton*>("btnOK"), &QPushButton::click);
        return true;
    });
    // Second step: it acts only once a message box has been recorded, that is, after the refusal.
    // Row 2 then gives code 21 as the chosen program's code.
    user.add([&](QWidget* w) {
        if (w != &form || user.boxes().isEmpty()) {
            return false;
        }
        form.lbPrgList()->setCurrentRow(2);
        form.findChild<QPushButton*>("btnOK")->click();
        return true;
    });
    int32_t code = 0;
    EXPECT_TRUE(form.Execute(programs(), QString(), code));
    EXPECT_EQ(code, 21);
    EXPECT_EQ(user.boxes(), QStringList(QStringLiteral("Не указана программа!")));
}

// A fresh record with only IsOn set shows the defaults. The kind is weekly, no program is chosen,
// no days are set, and the begin date is today by the application clock.
TEST(StartPlanForm, ANewScheduleAndTheControlsEachKindEnables) {
    TformStartPlan form;
    TPlanRec fresh;
    fresh.IsOn = true;
    form.load(fresh, programs());
    auto* week = child<QRadioButton>(form, "rbtnWeek");
    auto* period = child<QRadioButton>(form, "rbtnPeriod");
    auto* restart = child<QRadioButton>(form, "rbtnRestart");
    auto* timeStart = child<QTimeEdit>(form, "timeStart");
    auto* dateBegin = child<QDateEdit>(form, "dateBegin");
    auto* timeBegin = child<QTimeEdit>(form, "timeBegin");
    auto* timeBeginOn = child<QCheckBox>(form, "timeBeginChecked");
    auto* cb7 = child<QCheckBox>(form, "cb7");

    EXPECT_TRUE(child<QCheckBox>(form, "cbOnOff")->isChecked());
    EXPECT_TRUE(week->isChecked());
    EXPECT_EQ(form.cbPrg()->currentIndex(), -1);
    EXPECT_EQ(form.cbPrg()->count(), 4);
    EXPECT_EQ(form.values().days, 0);
    EXPECT_EQ(timeStart->time(), QTime(0, 0));
    EXPECT_EQ(dateBegin->date(), appClock().now().date());
    EXPECT_FALSE(timeBeginOn->isChecked());
    EXPECT_TRUE(timeStart->isEnabled());
    EXPECT_TRUE(cb7->isEnabled());
    EXPECT_FALSE(dateBegin->isEnabled());
    guitest::saveScreen(&form, QStringLiteral("start_plan_form_new"));

    // 0x7F has the seven low bits set, one for each day.
    form.findChild<QPushButton*>("btnAllDays")->click();
    EXPECT_EQ(form.values().days, 0x7F);

    // A period schedule trades the start time and day boxes for the begin date. Its begin time is
    // enabled only through its own checkbox.
    period->click();
    EXPECT_FALSE(timeStart->isEnabled());
    EXPECT_FALSE(cb7->isEnabled());
    EXPECT_TRUE(dateBegin->isEnabled());
    EXPECT_FALSE(timeBegin->isEnabled());  // its time is left out until checked
    timeBeginOn->click();
    EXPECT_TRUE(timeBegin->isEnabled());

    // After a restart, neither the time nor the date controls apply.
    restart->click();
    EXPECT_FALSE(dateBegin->isEnabled());
    EXPECT_FALSE(timeBegin->isEnabled());
    EXPECT_FALSE(timeStart->isEnabled());
    EXPECT_EQ(form.values().kind, ptAfterRestart);
}

// Line states 0 to 3 each have a square picture, and the values around that range have none. The
// sheet puts the state pictures at x 4, 44, 84 and 124 in the top row. The five 24-pixel icons
// follow at a 28-pixel stride from x 4 below them, and both active marks come after the icons.
TEST(ChannelPictures, EveryLineStateHasItsPictureAndNoOtherValueHasOne) {
    // A sheet of every picture, saved three times enlarged for review.
    QPixmap sheet(200, 72);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int state = 0; state < 4; ++state) {
        const QPixmap pm = pictures::lineState(state);
        ASSERT_FALSE(pm.isNull()) << state;
        EXPECT_EQ(pm.size(), QSize(pictures::kLineStateSize, pictures::kLineStateSize));
        p.drawPixmap(4 + state * 40, 4, pm);
    }
    for (int state : {-1, 4, 5}) {
        EXPECT_TRUE(pictures::lineState(state).isNull()) << state;
    }
    int x = 4;
    for (const QIcon& icon : {pictures::linkIcon(), pictures::showInactiveIcon(),
                              pictures::addIcon(), pictures::editIcon(), pictures::deleteIcon()}) {
        p.drawPixmap(x, 44, icon.pixmap(24, 24));
        x += 28;
    }
    p.drawPixmap(x, 48, pictures::activeMark(true));
    p.drawPixmap(x + 20, 48, pictures::activeMark(false));
    p.end();
    // Written only as an image to inspect; nothing here compares it.
    sheet.scaled(sheet.size() * 3).save(QStringLiteral(SCREENS_DIR "/channel_pictures.png"));
}

}  // namespace
