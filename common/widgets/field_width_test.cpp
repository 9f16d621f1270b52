// Dialog fields on the real widgets, offscreen, at the desktops' fonts: a field shows the
// longest value it takes whole, and a greyed one shows its value from the first character.

#include "widgets/field_width.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QVBoxLayout>

#include "widgets/layout_case_test_util.h"
#include "widgets/layout_check_test_util.h"

namespace {

using widgets::testing::cutTexts;
using widgets::testing::faultText;
using widgets::testing::settle;

class FieldWidth : public widgets::testing::FontFirst, public ::testing::TestWithParam<int> {
protected:
    FieldWidth() : FontFirst(GetParam()) {}
};

TEST_P(FieldWidth, TheLongestValueShowsWhole) {
    // A login of Latin capitals, a surname of Russian ones, a note of the widest letters.
    const struct {
        int length;
        QString value;
    } fields[] = {
        {20, QStringLiteral("IVANOVSKY_ALEXANDROV")},
        {30, QStringLiteral("КОНСТАНТИНОПОЛЬСКАЯ-ЩЕРБАКОВА")},
        {30, QString(30, QChar(u'Щ'))},
        {20, QString(20, QLatin1Char('W'))},
    };
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    for (const auto& f : fields) {
        auto* edit = new QLineEdit;
        edit->setMaxLength(f.length);
        widgets::showLongestValue(*edit);
        edit->setText(f.value);
        edit->setEnabled(f.length != 20);
        layout->addWidget(edit);
    }
    dialog.show();
    ASSERT_TRUE(settle(&dialog));
    const auto faults = cutTexts(&dialog);
    EXPECT_TRUE(faults.empty()) << faultText(faults);
}

TEST_P(FieldWidth, AFieldThatCannotBeEditedShowsItsValueFromTheStart) {
    // Longer than two thirds of the screen: the field cannot be as wide as the value.
    const QString value = QString(200, QChar(u'Ж')).replace(0, 7, QStringLiteral("Начало "));
    QLineEdit greyed;
    QLineEdit readOnly;
    readOnly.setReadOnly(true);
    for (QLineEdit* edit : {&greyed, &readOnly}) {
        edit->setMaxLength(value.size());
        widgets::showLongestValue(*edit);
        edit->setText(value);
        edit->show();
    }
    greyed.setEnabled(false);
    for (QLineEdit* edit : {&greyed, &readOnly}) {
        ASSERT_TRUE(settle(edit));
        ASSERT_LT(edit->width(), edit->fontMetrics().horizontalAdvance(value));
        // The character at the field's left edge is the first.
        EXPECT_EQ(
            edit->cursorPositionAt(QPoint(edit->contentsRect().left() + 4, edit->height() / 2)), 0);
    }
    // A value set after the field was greyed as well.
    greyed.setText(QStringLiteral("Другое начало ") + value);
    EXPECT_EQ(
        greyed.cursorPositionAt(QPoint(greyed.contentsRect().left() + 4, greyed.height() / 2)), 0);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FieldWidth,
                         ::testing::ValuesIn(widgets::testing::kDesktopFontSizes),
                         widgets::testing::fontName);

}  // namespace
