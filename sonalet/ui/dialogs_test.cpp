/*
 * Drives the editor's dialogs as a user would. Each test queues handlers on a ModalUser; each
 * handler acts on its dialog once it is shown, clicking and typing into its widgets. Answers to
 * the expected message boxes are queued alongside them. After the dialog closes, the test checks
 * what Execute returned and which box texts appeared. Handlers and box answers are added in the
 * order the test expects the dialog rounds and their error boxes to come up.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

#include "about_form.h"
#include "bad_format_form.h"
#include "normalize_form.h"
#include "properties_form.h"
#include "select_chunk_form.h"
#include "testing/gui_testing.h"
#include "testing/sample_properties.h"
#include "vol_level_form.h"
#include "widgets/shown_text_test_util.h"

using namespace sonalet;
using namespace sonalet::ui;
using sonalet::uitest::later;

namespace {

class DialogsTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the application exists before ModalUser is
    // constructed.
    const bool app_ = (uitest::app(), true);  // before the user's timer
    uitest::ModalUser user;
};

// A handler for the dialog `T`: runs `act` on it once it is shown.
template <typename T>
uitest::ModalUser::Handler on(std::function<void(T*)> act) {
    // Returns false for any widget that is not a `T`, leaving it to other handlers. The action is
    // passed to `later` instead of running inside the handler.
    return [act](QWidget* w) {
        auto* d = qobject_cast<T*>(w);
        if (!d) {
            return false;
        }
        later([act, d] { act(d); });
        return true;
    };
}

}  // namespace

// Three rounds of one Execute. "abc" fails to read, -5 percent is rejected as below zero, and the
// third round is accepted. Each error box is answered with ОК and the dialog stays open for the
// next round.
TEST_F(DialogsTest, LevelDialogChecksItsNumberBeforeClosing) {
    TformVolLevel form;
    user.add(on<TformVolLevel>([](TformVolLevel* d) {
        EXPECT_EQ(d->labVal->text(), QStringLiteral("дБ"));
        d->edChange->setText(QStringLiteral("abc"));
        d->btnOK->click();  // the error box; the dialog stays
    }));
    user.answerBox(QStringLiteral("ОК"));
    user.add(on<TformVolLevel>([](TformVolLevel* d) {
        d->rbtnPercent->click();
        EXPECT_EQ(d->labVal->text(), QStringLiteral("%"));
        d->edChange->setText(QStringLiteral("-5"));
        d->btnOK->click();
    }));
    user.answerBox(QStringLiteral("ОК"));
    user.add(on<TformVolLevel>([](TformVolLevel* d) {
        d->rbtnDB->click();
        d->edChange->clear();
        // Typed key by key, the letter is refused while the digits and the comma are kept, which
        // gives "6,0".
        QTest::keyClicks(d->edChange, QStringLiteral("6x,0"));  // the letter is not taken
        d->cbOffsetDC->setChecked(true);
        uitest::saveScreen(d, QStringLiteral("sonalet_level_dialog"));
        d->btnOK->click();
    }));
    LevelChoice choice;
    ASSERT_TRUE(form.Execute(choice));
    EXPECT_EQ(form.edChange->text(), QStringLiteral("6,0"));
    // A 6 dB change as a gain factor is 10^(6 / 20) ≈ 1.99526.
    EXPECT_NEAR(static_cast<double>(choice.gain), 1.99526, 1e-4);
    EXPECT_TRUE(choice.removeDc);
    // The box texts appear in the order the rounds raised them.
    EXPECT_EQ(user.boxes(), (QStringList{QStringLiteral("Указано неверное число!"),
                                         QStringLiteral("Число не должно быть меньше ноля!")}));

    user.add(on<TformVolLevel>([](TformVolLevel* d) { d->btnCancel->click(); }));
    EXPECT_FALSE(form.Execute(choice));
    // After Cancel, the same choice reads a gain of 1, so a cancelled Execute does not keep the
    // earlier 6 dB.
    EXPECT_EQ(choice.gain, 1);
}

// The reference level and the maximum level are enabled only while RMS is chosen. The peak option
// is checked at first.
TEST_F(DialogsTest, NormalizeDialogEnablesTheLevelsForRmsOnly) {
    TformNormalize form;
    user.add(on<TformNormalize>([](TformNormalize* d) {
        EXPECT_TRUE(d->rbtnPick->isChecked());
        EXPECT_FALSE(d->edSampleLevel->isEnabled());
        EXPECT_FALSE(d->udMaxLevel->isEnabled());
        d->rbtnRMS->click();
        EXPECT_TRUE(d->edSampleLevel->isEnabled());
        d->edSampleLevel->setText(QStringLiteral("0,3"));
        d->udMaxLevel->setValue(20);
        uitest::saveScreen(d, QStringLiteral("sonalet_normalize_dialog"));
        // A lone comma is not a number. It raises "Неправильный формат числа!" and the second
        // round then enters 0,3.
        d->edSampleLevel->setText(QStringLiteral(","));
        d->btnOK->click();
    }));
    user.answerBox(QStringLiteral("ОК"));
    user.add(on<TformNormalize>([](TformNormalize* d) {
        d->edSampleLevel->setText(QStringLiteral("0,3"));
        d->btnOK->click();
    }));
    NormalizeChoice choice;
    ASSERT_TRUE(form.Execute(choice));
    EXPECT_TRUE(choice.rms);
    EXPECT_NEAR(static_cast<double>(choice.referenceLevel), 0.3, 1e-9);
    EXPECT_EQ(choice.maxGainDb, 20);
    EXPECT_EQ(user.boxes(), QStringList{QStringLiteral("Неправильный формат числа!")});
}

// With 11025 as the first argument, the bounds 11025 and 27563 show as 1 s and as 2 s 500 ms,
// since 27563 / 11025 ≈ 2.500. Switching to samples enables the sample fields and disables the
// time fields.
TEST_F(DialogsTest, SelectionDialogShowsTheBoundsInEitherUnit) {
    TformSelectChunk form;
    user.add(on<TformSelectChunk>([](TformSelectChunk* d) {
        EXPECT_TRUE(d->rbTime->isChecked());
        EXPECT_EQ(d->begin.seconds->value(), 1);
        EXPECT_EQ(d->end.seconds->value(), 2);
        EXPECT_EQ(d->end.ms->value(), 500);
        EXPECT_FALSE(d->begin.samples->isEnabled());
        uitest::saveScreen(d, QStringLiteral("sonalet_select_chunk_dialog"));
        d->rbSamples->click();
        EXPECT_TRUE(d->begin.samples->isEnabled());
        EXPECT_FALSE(d->begin.hours->isEnabled());
        d->begin.samples->clear();
        // The letter is refused, so the begin field reads 1234.
        QTest::keyClicks(d->begin.samples, QStringLiteral("12a34"));
        d->btnOK->click();
    }));
    const auto bounds = form.Execute(11025, 11025, 27563, false);
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->first, 1234);
    // Only the begin bound was edited, so the end keeps its 27563.
    EXPECT_EQ(bounds->second, 27563);

    user.add(on<TformSelectChunk>([](TformSelectChunk* d) { d->btnCancel->click(); }));
    // Cancel gives an empty result.
    EXPECT_FALSE(form.Execute(11025, 0, 0, true));
}

TEST_F(DialogsTest, PropertiesFormatWarningAndAbout) {
    TformProperties props;
    props.load(uitest::promptProperties(QStringLiteral("приветствие.wav")));
    props.show();
    uitest::saveScreen(&props, QStringLiteral("sonalet_properties_dialog"));
    // Duration is shown as hours:minutes:seconds.milliseconds.
    EXPECT_EQ(props.labDuration->text(), QStringLiteral("0:0:2.500"));
    // Equal minimum and maximum heights mean the properties form has a fixed height.
    EXPECT_EQ(props.minimumHeight(), props.maximumHeight());
    props.hide();

    TformBadFormat warning;
    user.add(on<TformBadFormat>([](TformBadFormat* d) {
        EXPECT_TRUE(d->btnNo->hasFocus());
        EXPECT_FALSE(d->cbDontShow->isChecked());
        uitest::saveScreen(d, QStringLiteral("sonalet_format_warning_dialog"));
        d->cbDontShow->setChecked(true);
        d->btnYes->click();
    }));
    bool dontShow = false;
    // Да returns true, and the ticked box comes back as dontShow = true.
    EXPECT_TRUE(warning.Execute(dontShow));
    EXPECT_TRUE(dontShow);
    // Closing the window without a button returns false.
    user.add(on<TformBadFormat>([](TformBadFormat* d) { d->close(); }));
    dontShow = false;
    EXPECT_FALSE(warning.Execute(dontShow));

    TformAbout about;
    user.add(on<TformAbout>([](TformAbout* d) {
        EXPECT_EQ(d->labVer->text(), QStringLiteral("Звуковой редактор, версия 1.0.0.0"));
        QTest::keyClick(d, Qt::Key_Escape);  // no Esc key here
        EXPECT_TRUE(d->isVisible());
        uitest::saveScreen(d, QStringLiteral("sonalet_about_dialog"));
        d->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    }));
    about.Execute();
    EXPECT_TRUE(user.idle());
}

// A file's name that looks like markup is shown as typed in "Свойства".
TEST_F(DialogsTest, PropertiesShowTheFileNameAsTyped) {
    TformProperties props;
    // Each name is compared through toPlainText, so any markup in it must appear as literal
    // characters rather than being rendered.
    for (const QString& name : widgets::testing::kMarkupNames) {
        SoundProperties p;
        p.fileName = name + QStringLiteral(".wav");
        props.load(p);
        EXPECT_EQ(props.labFileName->toPlainText(), p.fileName);
    }
}
