/*
 * Builds the role-rights dialog: a read-only role field, the chosen rights on the left, the
 * available rights on the right, and the move buttons between them. Execute copies the caller's
 * rights into rights_. Each button edits only that copy through rightsedit and then calls rebuild,
 * which refills both lists from the checked flags, so the lists always follow rights_ and are
 * never edited directly. Only "OK" writes the left list's texts back into the caller's vector, by
 * name. List widths are set on each call from the longest right name and the width of the screen.
 */
#include "role_to_right_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "rights_coupling.h"
#include "widgets/field_width.h"

namespace {

// The object name is how the tests and Execute find a button with findChild; Execute looks up
// "btnAddAll" by it.
QPushButton* button(const QString& text, const char* name) {
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QListWidget* rightsList(const char* name) {
    auto* l = new QListWidget;
    l->setObjectName(QString::fromLatin1(name));
    // Extended selection lets one click of "Добавить" or "Убрать" move several rights.
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setMinimumHeight(300);
    // A name longer than the list is wide goes on to a second line.
    l->setWordWrap(true);
    // No eliding, word wrap, Adjust resizing and no horizontal scroll bar together make a long
    // name wrap at the list's width rather than being cut or scrolled.
    l->setTextElideMode(Qt::ElideNone);
    l->setResizeMode(QListView::Adjust);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return l;
}

// Walks the items in list order, so the names reach add and remove in the order shown.
QStringList selectedNames(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected()) {
            names << list->item(i)->text();
        }
    }
    return names;
}

}  // namespace

TformRoleToRight::TformRoleToRight(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Права роли"));
    setObjectName(QStringLiteral("formRoleToRight"));
    labeditRole = new QLineEdit;
    labeditRole->setObjectName(QStringLiteral("labeditRole"));
    labeditRole->setReadOnly(true);
    labeditRole->setMaxLength(rolerec::kNameChars);
    widgets::showLongestValue(*labeditRole);
    lbSelectedRights = rightsList("lbSelectedRights");
    lbAllRights = rightsList("lbAllRights");
    QPushButton* btnAdd = button(QStringLiteral("Добавить"), "btnAdd");
    QPushButton* btnRemove = button(QStringLiteral("Убрать"), "btnRemove");
    QPushButton* btnAddAll = button(QStringLiteral("Добавить все"), "btnAddAll");
    QPushButton* btnRemoveAll = button(QStringLiteral("Убрать все"), "btnRemoveAll");
    QPushButton* btnOK = button(QStringLiteral("OK"), "btnOK");
    btnOK->setDefault(true);
    QPushButton* btnCancel = button(QStringLiteral("Отмена"), "btnCancel");

    auto* roleRow = new QHBoxLayout;
    auto* roleLabel = new QLabel(QStringLiteral("Роль:"));
    roleLabel->setBuddy(labeditRole);
    roleRow->addWidget(roleLabel);
    roleRow->addWidget(labeditRole, 1);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton* b : {btnAdd, btnRemove, btnAddAll, btnRemoveAll}) {
        moves->addWidget(b);
    }
    moves->addStretch();

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Выбранные права:")), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Доступные права:")), 0, 2);
    lists->addWidget(lbSelectedRights, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(lbAllRights, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(roleRow);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, &TformRoleToRight::btnAddClick);
    connect(btnRemove, &QPushButton::clicked, this, &TformRoleToRight::btnRemoveClick);
    // setAll sets every right, so after rebuild one of the two lists is empty.
    connect(btnAddAll, &QPushButton::clicked, this, [this] {
        rightsedit::setAll(rights_, true);
        rebuild();
    });
    connect(btnRemoveAll, &QPushButton::clicked, this, [this] {
        rightsedit::setAll(rights_, false);
        rebuild();
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TformRoleToRight::Execute(const QString& roleName, std::vector<TRightRec>& rights) {
    labeditRole->setText(roleName);
    labeditRole->setToolTip(roleName);
    // Works on a copy, so "Отмена" needs no undo: the caller's vector is touched only after "OK".
    rights_ = rights;
    rebuild();
    // Both lists are wide enough for the longest name, wherever it goes, as far
    // as the screen holds them side by side; a longer name wraps.
    int widest = 0;
    // Every name is measured, checked or not, because any right can end up in either list.
    for (const TRightRec& r : rights_) {
        widest = std::max(widest, lbAllRights->fontMetrics().horizontalAdvance(r.name));
    }
    // Width of the widest name plus both frames, the scroll bar and 12 pixels; e.g. 400 px text, 1
    // px frame, 16 px scroll bar gives 400 + 2 + 16 + 12 = 430.
    const int width = widest + 2 * lbAllRights->frameWidth() +
                      lbAllRights->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12;
    // The parent's screen when the dialog has a parent, otherwise the dialog's own.
    const QScreen* s = parentWidget() ? parentWidget()->screen() : screen();
    const int buttons = findChild<QPushButton*>(QStringLiteral("btnAddAll"))->sizeHint().width();
    const QMargins margins = layout()->contentsMargins();
    // Half the screen width left after the button column, both side margins, four spacings and 40.
    // For example, a 1366 px screen, 100 px buttons, 9 px margins and 6 px spacing give (1366 −
    // 100 − 18 − 24 − 40) / 2 = 592. A 430 px list then keeps 430, while a 700 px one is held to
    // 592 and its long names wrap.
    const int room = (s->availableGeometry().width() - buttons - margins.left() - margins.right() -
                      4 * layout()->spacing() - 40) /
                     2;  // 40: the window's frame and the grid's spacing
    for (QListWidget* l : {lbSelectedRights, lbAllRights}) {
        l->setMinimumWidth(std::min(width, room));
    }
    // Run after the minimum widths are set, so the dialog grows to hold both lists before it is
    // shown.
    adjustSize();
    if (exec() != QDialog::Accepted) {
        return false;
    }
    QStringList chosen;
    // Reads the left list's texts, which rebuild took from the checked rights of rights_;
    // applySelection then matches them by name, so rights of one name are set together.
    for (int i = 0; i < lbSelectedRights->count(); ++i) {
        chosen << lbSelectedRights->item(i)->text();
    }
    rightsedit::applySelection(rights, chosen);
    return true;
}

void TformRoleToRight::rebuild() {
    // Clearing drops any selection, so after each move nothing is selected in either list.
    lbSelectedRights->clear();
    lbSelectedRights->addItems(rightsedit::names(rights_, true));
    lbAllRights->clear();
    lbAllRights->addItems(rightsedit::names(rights_, false));
}

void TformRoleToRight::btnAddClick() {
    rightsedit::add(rights_, selectedNames(lbAllRights));
    rebuild();
}

void TformRoleToRight::btnRemoveClick() {
    rightsedit::remove(rights_, selectedNames(lbSelectedRights));
    rebuild();
}
