#pragma once
// What the users and roles page tests share: a second console on the wire that
// prepares roles and users as the superuser, a way to open a page from the
// tree, and a guarded dialog handler for the modal user.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <optional>

#include "console_fixture.h"
#include "harness/messages.h"
#include "harness/wire_client.h"
#include "wire/codes.h"

namespace userstest {

// The superuser on a console of his own.
class Admin {
public:
    explicit Admin(quint16 port) {
        EXPECT_TRUE(wire_.connectTo(port));
        EXPECT_TRUE(harness::reply::isSuccess(wire_.login("tulpo", "tulpo"), rqAuthorize));
    }

    // Adds a role with `rights` and returns its code.
    int32_t addRole(const QString& name, const std::vector<int>& rights) {
        EXPECT_TRUE(harness::reply::isSuccess(
            wire_.request(harness::msg::withText(rqAddRole, 51, 20, name)), rqAddRole));
        int32_t code = 0;
        for (const TRoleRec& r :
             harness::reply::roles(wire_.request(harness::msg::request(rqSendRoleList)))) {
            if (r.name == name) {
                code = r.code;
            }
        }
        setRights(code, rights);
        return code;
    }

    void setRights(int32_t roleCode, const std::vector<int>& rights) {
        EXPECT_TRUE(harness::reply::isSuccess(
            wire_.request(harness::msg::setRights(roleCode, rights)), rqSetRigths));
    }

    void addUser(TUserRec u) {
        u.active = true;
        if (u.maxLength == 0.0) {
            u.maxLength = 300.0 / 86400.0;
        }
        const QByteArray reply = wire_.request(harness::msg::user(rqAddUser, u));
        EXPECT_TRUE(harness::reply::isSuccess(reply, rqAddUser))
            << harness::reply::describe(reply).toStdString();
    }

    std::optional<TUserRec> user(const QString& login) {
        for (const TUserRec& u :
             harness::reply::users(wire_.request(harness::msg::request(rqSendUserList)))) {
            if (u.login == login) {
                return u;
            }
        }
        return std::nullopt;
    }

    std::vector<TRoleRightRec> rightsOf(int32_t roleCode) {
        return harness::reply::roleRights(
            wire_.request(harness::msg::withI32(rqSendRoleToRight, 26, roleCode)));
    }

    // Whether a login with these succeeds on a fresh connection.
    static bool canLogIn(quint16 port, const QString& login, const QString& password) {
        harness::WireClient c;
        return c.connectTo(port) &&
               harness::reply::isSuccess(c.login(login, password), rqAuthorize);
    }

private:
    harness::WireClient wire_;
};

inline TUserRec person(const QString& login, const QString& password, const TRoleRec& role,
                       const QString& surname, const QString& mailNo = QString()) {
    TUserRec u;
    u.login = login;
    u.password = password;
    u.roleName = role.name;
    u.roleCode = role.code;
    u.surname = surname;
    u.mailNo = mailNo;
    if (!mailNo.isEmpty()) {
        u.mailPassword = QStringLiteral("1234");
    }
    return u;
}

// Opens the page of the tree node `text` as a click on it does.
inline bool openPage(TMainForm& form, const QString& text) {
    for (int i = 0; i < form.taskTree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = form.taskTree()->topLevelItem(i);
        if (item->text(0) == text) {
            form.TaskTreeClick(item);
            return true;
        }
    }
    return false;
}

inline QStringList treeTexts(TMainForm& form) {
    QStringList out;
    for (int i = 0; i < form.taskTree()->topLevelItemCount(); ++i) {
        out << form.taskTree()->topLevelItem(i)->text(0);
    }
    return out;
}

// A handler that acts on a dialog of type D once. It acts from a timer of its
// own, so that the modal user goes on answering the message boxes the act
// raises (a timer does not fire again while its own handler runs).
template <typename D, typename Act>
guitest::ModalUser::Handler onDialog(Act act) {
    auto inside = std::make_shared<bool>(false);
    return [inside, act](QWidget* w) {
        auto* d = qobject_cast<D*>(w);
        if (!d || *inside) {
            return false;
        }
        *inside = true;
        QTimer::singleShot(0, d, [inside, act, d] {
            act(d);
            *inside = false;
        });
        return true;
    };
}

// Triggers the action called `text` of a view's main-menu group or tool bar.
inline bool trigger(const QList<QAction*>& actions, const QString& text) {
    for (QAction* a : actions) {
        if (a->text() == text) {
            a->trigger();
            return true;
        }
    }
    return false;
}

template <typename T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(c) << name;
    return c;
}

inline void click(QWidget* w, const char* name) {
    if (auto* b = child<QAbstractButton>(w, name)) {
        b->click();
    }
}

}  // namespace userstest
