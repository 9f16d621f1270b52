// Dialog fields on the real widgets, offscreen, at the desktops' fonts: a field shows the
// longest value it takes whole, and a greyed one shows its value from the first character,
// and the whole value as its tool tip where the page is too narrow for it.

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

TEST_P(FieldWidth, AFieldThatCannotBeEditedShowsItsValueFromTheStartAndWholeAsItsToolTip) {
    // On a page narrower than the value: the field cannot be as wide as the value.
    const QString value = QString(100, QChar(u'Ж')).replace(0, 7, QStringLiteral("Начало "));
    QWidget page;
    page.setFixedWidth(400);
    auto* layout = new QVBoxLayout(&page);
    auto* greyed = new QLineEdit;
    auto* readOnly = new QLineEdit;
    readOnly->setReadOnly(true);
    for (QLineEdit* edit : {greyed, readOnly}) {
        edit->setMaxLength(value.size());
        widgets::growToLongestValue(*edit, 20, value.size());
        edit->setText(value);
        layout->addWidget(edit);
    }
    greyed->setEnabled(false);
    page.show();
    ASSERT_TRUE(settle(&page));
    const auto firstShown = [](QLineEdit* edit) {
        return edit->cursorPositionAt(QPoint(edit->contentsRect().left() + 4, edit->height() / 2));
    };
    for (QLineEdit* edit : {greyed, readOnly}) {
        ASSERT_TRUE(widgets::textCut(*edit));
        // The character at the field's left edge is the first.
        EXPECT_EQ(firstShown(edit), 0);
        // The rest is read in its tool tip, on more lines where the screen is too narrow.
        const auto tip = widgets::testing::detail::tipAt(edit, edit->rect().center());
        EXPECT_EQ(QString(tip.text).remove(QLatin1Char('\n')), value);
        EXPECT_TRUE(tip.whole);
    }
    // A value set after the field was greyed as well.
    greyed->setText(QStringLiteral("Другое начало ") + value);
    EXPECT_EQ(firstShown(greyed), 0);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FieldWidth,
                         ::testing::ValuesIn(widgets::testing::kDesktopFontSizes),
                         widgets::testing::fontName);

}  // namespace
