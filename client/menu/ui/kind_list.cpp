/*
 * Fills a combo box with one caption per action kind, so that an item's row is its kind, and greys
 * the rows a level type does not offer; markKinds relies on that order and does nothing unless the
 * box uses a standard item model.
 */
#include "kind_list.h"

#include <QComboBox>
#include <QPalette>
#include <QStandardItemModel>

#include "action_rules.h"
#include "menu_types.h"

namespace menu::ui {

void fillKinds(QComboBox* box) {
    box->clear();
    for (int kind = 0; kind < kActionKindCount; ++kind) {
        box->addItem(ActionName(kind));
    }
    box->setMaxVisibleItems(kActionKindCount);
}

void markKinds(QComboBox* box, int levelType) {
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    if (!model) {
        return;
    }
    const QColor grey = box->palette().color(QPalette::Disabled, QPalette::Text);
    for (int kind = 0; kind < model->rowCount(); ++kind) {
        const bool offered =
            levelType < 0 || levelType >= kLevelTypeCount || kindOffered(levelType, kind);
        // An empty variant drops the colour, so an offered kind goes back to the palette's normal
        // text after an earlier type greyed it.
        model->item(kind)->setData(offered ? QVariant() : QVariant(grey), Qt::ForegroundRole);
    }
}

}  // namespace menu::ui
