/*
 * Keeps a role's right checkboxes coupled. Rights are grouped by the text up to the first colon.
 * Within a group, granting an edit right also grants the view rights, and taking away a view right
 * also takes away the edit rights. The other functions set, reset or list the checked flags
 * wholesale.
 */
#include "rights_coupling.h"

#include <algorithm>

namespace rightsedit {

namespace {

const QString kView = QStringLiteral("просмотр");
const QString kEdit = QStringLiteral("редактирование");
// Needed because this text contains kEdit; isEditRight excludes names that contain it.
const QString kEditOwn = QStringLiteral("редактирование собственной");

// Sets `checked` on every right named `name`.
void setNamed(std::vector<TRightRec>& rights, const QString& name, bool checked) {
    for (TRightRec& r : rights) {
        if (r.name == name) {
            r.checked = checked ? 1 : 0;
        }
    }
}

// Sets `checked` on every right of the group of `prefix` that `kind` picks.
// An empty prefix (a name without ":") matches nothing.
void setGroup(std::vector<TRightRec>& rights, const QString& prefix, bool (*kind)(const QString&),
              bool checked) {
    if (prefix.isEmpty()) {
        return;
    }
    for (TRightRec& r : rights) {
        // The prefix may occur anywhere in the name, not only at its start.
        if (r.name.contains(prefix) && kind(r.name)) {
            r.checked = checked ? 1 : 0;
        }
    }
}

}  // namespace

QString groupPrefix(const QString& name) {
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    // The result includes the colon: "A: просмотр" gives "A:", and a name without a colon gives an
    // empty string.
    return colon < 0 ? QString() : name.left(colon + 1);
}

bool isViewRight(const QString& name) {
    return name.contains(kView);
}

bool isEditRight(const QString& name) {
    return name.contains(kEdit) && !name.contains(kEditOwn);
}

void markGranted(std::vector<TRightRec>& rights, const std::vector<TRoleRightRec>& roleRights) {
    for (TRightRec& r : rights) {
        const bool granted =
            std::any_of(roleRights.begin(), roleRights.end(),
                        [&](const TRoleRightRec& g) { return g.rightName == r.name; });
        // Each right ends up checked exactly when some role right has the same name; earlier marks
        // are cleared.
        r.checked = granted ? 1 : 0;
    }
}

void add(std::vector<TRightRec>& rights, const QStringList& names) {
    for (const QString& name : names) {
        setNamed(rights, name, true);
        if (isEditRight(name)) {
            setGroup(rights, groupPrefix(name), isViewRight, true);
        }
    }
}

void remove(std::vector<TRightRec>& rights, const QStringList& names) {
    for (const QString& name : names) {
        setNamed(rights, name, false);
        if (isViewRight(name)) {
            // Taking away a view right also takes away the edit rights of its group.
            setGroup(rights, groupPrefix(name), isEditRight, false);
        }
    }
}

void setAll(std::vector<TRightRec>& rights, bool checked) {
    for (TRightRec& r : rights) {
        r.checked = checked ? 1 : 0;
    }
}

QStringList names(const std::vector<TRightRec>& rights, bool checked) {
    QStringList out;
    for (const TRightRec& r : rights) {
        if ((r.checked != 0) == checked) {
            out << r.name;
        }
    }
    return out;
}

void applySelection(std::vector<TRightRec>& rights, const QStringList& selected) {
    for (TRightRec& r : rights) {
        // Unlike add, selecting an edit right here does not pull in the view rights of its group.
        r.checked = selected.contains(r.name) ? 1 : 0;
    }
}

}  // namespace rightsedit
