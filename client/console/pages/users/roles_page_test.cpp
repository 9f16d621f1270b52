// The page "Роли" in the main window against the real service: adding and
// deleting roles, setting a role's rights through the rights dialog, and the
// protections of the role "Все права" and of roles in use.

#include <gtest/gtest.h>

#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <algorithm>

#include "role_to_right_form.h"
#include "roles_page.h"
#include "users_gui_test_util.h"
#include "widgets/shown_text_test_util.h"

namespace {

using namespace userstest;

// The texts in display order, so they can be compared with an expected list as a whole.
QStringList items(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        out << list->item(i)->text();
    }
    return out;
}

void selectItems(QListWidget* list, const QStringList& names) {
    // The selection is cleared first, so only the named items end up selected.
    list->clearSelection();
    for (const QString& n : names) {
        const auto found = list->findItems(n, Qt::MatchExactly);
        // This ASSERT returns from this helper alone; the calling test goes on to its own checks.
        ASSERT_FALSE(found.isEmpty()) << n.toStdString();
        found.first()->setSelected(true);
    }
}

// Sorted, so the comparison does not depend on the order in which the service returns a role's
// rights.
std::vector<int> codes(const std::vector<TRoleRightRec>& rights) {
    std::vector<int> out;
    for (const TRoleRightRec& r : rights) {
        out.push_back(r.rightCode);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct RolesConsole : ::testing::Test {
    guitest::ConsoleFixture console;
    std::unique_ptr<Admin> admin;
    RolesPage* page = nullptr;

    // Logs in and builds an Admin on the service's port to read and change data behind the page's
    // back. It then opens "Роли" and takes its RolesPage; any failure stops the test before it
    // runs.
    void SetUp() override {
        ASSERT_TRUE(console.logIn());
        admin = std::make_unique<Admin>(console.service().port());
        ASSERT_TRUE(openPage(console.form(), QStringLiteral("Роли")));
        page = dynamic_cast<RolesPage*>(console.form().page(TaskPage::Roles));
        ASSERT_TRUE(page);
    }

    QStringList roleNames() const {
        QStringList out;
        for (const TRoleRec& r : page->model().records()) {
            out << r.name;
        }
        return out;
    }

    bool selectRole(const QString& name) {
        // A missing name gives row −1 and an invalid model index; the returned flag tells the
        // caller that the role was not found.
        const int row = static_cast<int>(roleNames().indexOf(name));
        page->grid()->setCurrentIndex(page->grid()->model()->index(row, 0));
        return row >= 0;
    }

    // 0 when no listed role has that name.
    int32_t codeOf(const QString& name) const {
        for (const TRoleRec& r : page->model().records()) {
            if (r.name == name) {
                return r.code;
            }
        }
        return 0;
    }

    void typeRoleName(const QString& name, const QString& screen = QString()) {
        // The handler is queued before Insert is pressed, since the input dialog runs modally
        // inside that key press.
        console.user().add(onDialog<QInputDialog>([name, screen](QInputDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Добавить роль"));
            EXPECT_EQ(d->labelText(), QStringLiteral("Введите имя новой роли:"));
            d->setTextValue(name);
            if (!screen.isEmpty()) {
                guitest::saveScreen(d, screen);
            }
            d->accept();
        }));
        QTest::keyClick(page->grid(), Qt::Key_Insert);
    }

    QString lastBox() {
        // Empty when no message box has been shown.
        return console.user().boxes().isEmpty() ? QString() : console.user().boxes().last();
    }
};

TEST_F(RolesConsole, AddSetRightsAndDeleteARole) {
    EXPECT_EQ(roleNames(), QStringList({"Все права"}));

    // The spaces around the typed name are trimmed away, as the list of three names below shows.
    typeRoleName(QStringLiteral("  Диспетчеры  "), QStringLiteral("role_add_input"));
    typeRoleName(QStringLiteral("Операторы"));
    EXPECT_EQ(roleNames(), QStringList({"Все права", "Диспетчеры", "Операторы"}));

    // A name is typed up to the 20 characters a role's name takes.
    QString held;
    console.user().add(onDialog<QInputDialog>([&held](QInputDialog* d) {
        auto* field = d->findChild<QLineEdit*>();
        // Twenty-one characters are typed; the field keeps the first twenty.
        QTest::keyClicks(field, QStringLiteral("Night shift operators"));
        held = field->text();
        d->reject();
    }));
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    EXPECT_EQ(held, QStringLiteral("Night shift operator"));
    // The input dialog was rejected, so no role was added.
    EXPECT_EQ(roleNames().size(), 3);

    // Adding an edit right brings its group's view right.
    const int32_t code = codeOf(QStringLiteral("Диспетчеры"));
    ASSERT_TRUE(selectRole(QStringLiteral("Диспетчеры")));
    bool shown = false;
    console.user().add(onDialog<TformRoleToRight>([&](TformRoleToRight* f) {
        shown = true;
        EXPECT_EQ(child<QLineEdit>(f, "labeditRole")->text(), QStringLiteral("Диспетчеры"));
        auto* selected = child<QListWidget>(f, "lbSelectedRights");
        auto* all = child<QListWidget>(f, "lbAllRights");
        EXPECT_EQ(selected->count(), 0);
        // A new role has none of the service's 17 rights.
        EXPECT_EQ(all->count(), 17);
        // Two edit rights and one view right are chosen. Adding them also brings "Пользователи:
        // просмотр" and "Каналы: просмотр", which leaves 5 chosen and 12 available.
        selectItems(all, {QStringLiteral("Пользователи: редактирование"),
                          QStringLiteral("Журнал событий: просмотр"),
                          QStringLiteral("Каналы: редактирование - запуск и остановка программ")});
        click(f, "btnAdd");
        // The order follows the service's right list, codes 1, 3, 4, 12, 13, not the order of
        // selection.
        EXPECT_EQ(items(selected),
                  QStringList({"Каналы: просмотр", "Пользователи: просмотр",
                               "Пользователи: редактирование", "Журнал событий: просмотр",
                               "Каналы: редактирование - запуск и остановка программ"}));
        EXPECT_EQ(all->count(), 12);
        guitest::saveScreen(f, QStringLiteral("role_rights_form"));
        click(f, "btnOK");
    }));
    QTest::keyClick(page->grid(), Qt::Key_Return);
    ASSERT_TRUE(shown);
    EXPECT_EQ(codes(admin->rightsOf(code)), std::vector<int>({1, 3, 4, 12, 13}));

    // Removing a view right takes its group's edit rights; "Отмена" sends nothing.
    console.user().add(onDialog<TformRoleToRight>([&](TformRoleToRight* f) {
        auto* selected = child<QListWidget>(f, "lbSelectedRights");
        // Removing "Пользователи: просмотр" takes "Пользователи: редактирование" with it, while
        // the "Каналы:" rights stay.
        selectItems(selected, {QStringLiteral("Пользователи: просмотр")});
        click(f, "btnRemove");
        EXPECT_EQ(items(selected),
                  QStringList({"Каналы: просмотр", "Журнал событий: просмотр",
                               "Каналы: редактирование - запуск и остановка программ"}));
        click(f, "btnCancel");
    }));
    // This time the dialog is opened from the toolbar; after "Отмена" the service still holds the
    // same five rights.
    ASSERT_TRUE(trigger(console.form().viewToolBar(TViewKind::Roles)->actions(),
                        QStringLiteral("Назначить права на роль")));
    EXPECT_EQ(codes(admin->rightsOf(code)), std::vector<int>({1, 3, 4, 12, 13}));
    ASSERT_TRUE(selectRole(QStringLiteral("Диспетчеры")));
    guitest::saveScreen(&console.form(), QStringLiteral("roles_page"));

    // A role with rights is not deleted; without them it is.
    console.user().answerBox(QStringLiteral("Удалить роль \"Диспетчеры\"?"), QMessageBox::Yes);
    // A role that has rights is refused by the service even after "Yes".
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    EXPECT_EQ(lastBox(), QStringLiteral("На роль назначены права.\nУдаление невозможно."));
    console.user().add(onDialog<TformRoleToRight>([&](TformRoleToRight* f) {
        // "Убрать все" and "OK" send the list with nothing checked, which leaves the role with no
        // rights, so the next delete succeeds.
        click(f, "btnRemoveAll");
        EXPECT_EQ(child<QListWidget>(f, "lbSelectedRights")->count(), 0);
        click(f, "btnOK");
    }));
    QTest::keyClick(page->grid(), Qt::Key_Return);
    EXPECT_TRUE(admin->rightsOf(code).empty());
    console.user().answerBox(QStringLiteral("Удалить роль \"Диспетчеры\"?"), QMessageBox::Yes);
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    EXPECT_EQ(roleNames(), QStringList({"Все права", "Операторы"}));
}

// A role name that looks like markup is named as typed in the question before it is deleted.
TEST_F(RolesConsole, TheDeleteQuestionNamesTheRoleAsTyped) {
    // Each markup-like name is added behind the page's back, so the page is reopened to list it.
    for (const QString& name : widgets::testing::kMarkupNames) {
        SCOPED_TRACE(name.toStdString());
        admin->addRole(name, {});
        ASSERT_TRUE(openPage(console.form(), QStringLiteral("Роли")));
        ASSERT_TRUE(selectRole(name));
        console.user().clearBoxes();
        // Answering "No" keeps the role, so only the text of the question is checked.
        console.user().answerBox(QStringLiteral("Удалить роль"), QMessageBox::No);
        QTest::keyClick(page->grid(), Qt::Key_Delete);
        EXPECT_EQ(console.user().boxes(),
                  QStringList({QStringLiteral("Удалить роль \"%1\"?").arg(name)}));
    }
}

TEST_F(RolesConsole, TheAllRightsRoleAndRolesInUseAreProtected) {
    // "Все права" shows every right chosen and refuses a change.
    ASSERT_TRUE(selectRole(QStringLiteral("Все права")));
    console.user().add(onDialog<TformRoleToRight>([&](TformRoleToRight* f) {
        // "Все права" holds every right, so all 17 are shown as chosen and none as available.
        EXPECT_EQ(child<QListWidget>(f, "lbSelectedRights")->count(), 17);
        EXPECT_EQ(child<QListWidget>(f, "lbAllRights")->count(), 0);
        selectItems(child<QListWidget>(f, "lbSelectedRights"),
                    {QStringLiteral("Статистика: просмотр отчёта")});
        // The dialog lets the right be removed and sends the list; the service refuses the change,
        // and the role keeps 17 rights.
        click(f, "btnRemove");
        click(f, "btnOK");
    }));
    QTest::keyClick(page->grid(), Qt::Key_Return);
    EXPECT_EQ(lastBox(), QStringLiteral("Нельзя изменять роль \"Все права\"."));
    EXPECT_EQ(admin->rightsOf(codeOf(QStringLiteral("Все права"))).size(), 17u);

    console.user().answerBox(QStringLiteral("Удалить роль \"Все права\"?"), QMessageBox::Yes);
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    EXPECT_EQ(lastBox(), QStringLiteral("Нельзя удалить роль \"Все права\"."));

    // A role that a user holds stays.
    const int32_t code = admin->addRole(QStringLiteral("Операторы"), {});
    // The user holds "Операторы", so the service refuses to delete that role.
    admin->addUser(person("PETROV", "pw", {0, QStringLiteral("Операторы"), code}, "Петров"));
    // The role was added through Admin, so the page must be reloaded before it can be selected.
    page->showPage();
    ASSERT_TRUE(selectRole(QStringLiteral("Операторы")));
    console.user().answerBox(QStringLiteral("Удалить роль \"Операторы\"?"), QMessageBox::Yes);
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    EXPECT_EQ(lastBox(), QStringLiteral("Роль связана с пользователем. Удаление невозможно."));
    EXPECT_EQ(roleNames(), QStringList({"Все права", "Операторы"}));
}

}  // namespace
