#pragma once
// For tests of windows: does every text show whole, and does the window stay on
// the screen? `cutTexts` walks the visible widgets of a shown window and names
// each text drawn in less room than it needs; `offScreen` names a window that
// runs past a screen. `DesktopFont` runs a case with a desktop's font, and
// `useOffscreenScreen` gives the offscreen platform a screen of a real size.

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFontInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "widgets/column_fitter.h"
#include "widgets/field_width.h"
#include "widgets/shown_text_test_util.h"
#include "widgets/wrapping_header.h"

namespace widgets::testing {

namespace detail {

inline QString nameOf(const QWidget* w) {
    const QString name = w->objectName();
    QString s = QString::fromLatin1(w->metaObject()->className()) +
                (name.isEmpty() ? QString() : QStringLiteral(" ") + name);
    // A part without a name of its own (a grid's header, a view's viewport) is named
    // after the widget it belongs to.
    if (name.isEmpty() && w->parentWidget() && !w->isWindow()) {
        s += QStringLiteral(" of ") + nameOf(w->parentWidget());
    }
    return s;
}

inline QString cut(const QWidget* w, const QString& text, const QString& how) {
    return QStringLiteral("%1 \"%2\": %3").arg(nameOf(w), text, how);
}

// Width of a text as a button, tab or menu draws it ("&" marks a shortcut).
inline int textWidth(const QFontMetrics& fm, const QString& text) {
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        width = std::max(width, fm.size(Qt::TextShowMnemonic, line).width());
    }
    return width;
}

inline void checkLabel(const QLabel* label, std::vector<QString>& out) {
    if (label->text().isEmpty()) {
        return;
    }
    // For a text label the minimum width is its longest word (wrapped) or its line.
    const QSize least = label->minimumSizeHint();
    if (label->width() < least.width()) {
        out.push_back(
            cut(label, label->text(),
                QStringLiteral("%1 px wide of %2").arg(label->width()).arg(least.width())));
        return;
    }
    const int height = label->wordWrap() ? label->heightForWidth(label->width()) : least.height();
    if (label->height() < height) {
        out.push_back(cut(label, label->text(),
                          QStringLiteral("%1 px high of %2").arg(label->height()).arg(height)));
    }
}

inline void checkButton(const QAbstractButton* button, std::vector<QString>& out) {
    const QString text = button->text();
    if (text.isEmpty()) {
        return;
    }
    QStyle* style = button->style();
    int need = textWidth(button->fontMetrics(), text);
    if (!button->icon().isNull()) {
        need += button->iconSize().width() + 4;
    }
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = text;
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    QRect room;
    if (qobject_cast<const QCheckBox*>(button)) {
        room = style->subElementRect(QStyle::SE_CheckBoxContents, &opt, button);
    } else if (qobject_cast<const QRadioButton*>(button)) {
        room = style->subElementRect(QStyle::SE_RadioButtonContents, &opt, button);
    } else if (qobject_cast<const QPushButton*>(button)) {
        room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
    } else if (auto* tool = qobject_cast<const QToolButton*>(button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly ||
            (tool->toolButtonStyle() == Qt::ToolButtonFollowStyle && !tool->icon().isNull())) {
            return;  // the text is only its tool tip
        }
        const int hint = tool->sizeHint().width();
        if (tool->width() < hint) {
            out.push_back(
                cut(button, text, QStringLiteral("%1 px wide of %2").arg(tool->width()).arg(hint)));
        }
        return;
    } else {
        room = button->rect();
    }
    if (room.width() < need) {
        out.push_back(
            cut(button, text, QStringLiteral("%1 px of room for %2").arg(room.width()).arg(need)));
    }
}

inline void checkGroupBox(const QGroupBox* box, std::vector<QString>& out) {
    if (box->title().isEmpty()) {
        return;
    }
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.textAlignment = box->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable()) {
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    }
    opt.features = box->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
    if (!box->rect().contains(label)) {
        out.push_back(cut(box, box->title(),
                          QStringLiteral("title needs %1 px, box is %2")
                              .arg(label.right() + 1)
                              .arg(box->width())));
    }
}

inline void checkHeader(const QHeaderView* header, std::vector<QString>& out) {
    const QAbstractItemModel* model = header->model();
    if (!model) {
        return;
    }
    const Qt::Orientation o = header->orientation();
    const int count = o == Qt::Horizontal ? model->columnCount(header->rootIndex())
                                          : model->rowCount(header->rootIndex());
    for (int logical = 0; logical < count; ++logical) {
        if (header->isSectionHidden(logical) || header->sectionSize(logical) == 0) {
            continue;
        }
        QStyleOptionHeader opt;
        opt.initFrom(header);
        opt.section = logical;
        opt.orientation = o;
        opt.text = model->headerData(logical, o, Qt::DisplayRole).toString();
        if (opt.text.isEmpty()) {
            continue;
        }
        const QVariant font = model->headerData(logical, o, Qt::FontRole);
        QFont f = font.canConvert<QFont>() ? qvariant_cast<QFont>(font) : header->font();
        if (header->highlightSections()) {
            f.setBold(true);  // a highlighted section is drawn bold
        }
        opt.fontMetrics = QFontMetrics(f);
        opt.textAlignment = header->defaultAlignment();
        opt.icon = qvariant_cast<QIcon>(model->headerData(logical, o, Qt::DecorationRole));
        QSize need =
            header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header);
        if (header->isSortIndicatorShown()) {
            // room for the sort arrow, as the header itself reckons it
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, header);
            need.rwidth() += need.height() + margin;
        }
        const int size = header->sectionSize(logical);
        if (o == Qt::Horizontal && dynamic_cast<const WrappingHeader*>(header)) {
            // The title goes on to more lines at spaces: each line must fit, and
            // the header must be high enough for them all.
            const int beside = need.width() - widestLine(opt.text, opt.fontMetrics);
            const QString lines = wrappedTitle(opt.text, opt.fontMetrics, size - beside);
            const int widest = widestLine(lines, opt.fontMetrics) + beside;
            const int high = need.height() + static_cast<int>(lines.count(QLatin1Char('\n')) -
                                                              opt.text.count(QLatin1Char('\n'))) *
                                                 opt.fontMetrics.height();
            if (size < widest) {
                out.push_back(cut(header, opt.text,
                                  QStringLiteral("column %1 px of %2").arg(size).arg(widest)));
            } else if (header->height() < high) {
                out.push_back(
                    cut(header, opt.text,
                        QStringLiteral("header %1 px high of %2").arg(header->height()).arg(high)));
            }
        } else {
            const int needed = o == Qt::Horizontal ? need.width() : need.height();
            if (size < needed) {
                out.push_back(cut(header, opt.text,
                                  QStringLiteral("column %1 px of %2").arg(size).arg(needed)));
            }
        }
    }
}

inline void checkTabBar(const QTabBar* bar, std::vector<QString>& out) {
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i)) {
            continue;
        }
        const QString text = bar->tabText(i);
        const QRect r = bar->tabRect(i);
        const int need = textWidth(bar->fontMetrics(), text) + space;
        if (r.width() < need) {
            out.push_back(
                cut(bar, text, QStringLiteral("tab %1 px of %2").arg(r.width()).arg(need)));
        } else if (!bar->rect().contains(r)) {
            out.push_back(cut(bar, text, QStringLiteral("tab past the bar")));
        }
    }
}

inline void checkToolBar(const QToolBar* bar, std::vector<QString>& out) {
    for (QAction* a : bar->actions()) {
        if (!a->isVisible() || a->isSeparator()) {
            continue;
        }
        const QWidget* w = bar->widgetForAction(a);
        if (w && !w->isVisible()) {
            const QString text = a->text().isEmpty() ? a->toolTip() : a->text();
            out.push_back(cut(bar, text, QStringLiteral("in the tool bar's overflow")));
        }
    }
}

inline void checkMenuBar(const QMenuBar* bar, std::vector<QString>& out) {
    for (QAction* a : bar->actions()) {
        if (!a->isVisible() || a->isSeparator()) {
            continue;
        }
        const QRect r = bar->actionGeometry(a);
        if (r.isEmpty() || !bar->rect().contains(r)) {
            out.push_back(cut(bar, a->text(), QStringLiteral("past the menu bar")));
        } else if (r.width() < textWidth(bar->fontMetrics(), a->text())) {
            out.push_back(cut(bar, a->text(), QStringLiteral("menu item too narrow")));
        }
        if (QMenu* menu = a->menu()) {
            // A menu is as wide as its widest item; it must fit the screen.
            const QSize hint = menu->sizeHint();
            const QRect screen = bar->screen() ? bar->screen()->availableGeometry() : QRect();
            if (!screen.isEmpty() && hint.width() > screen.width()) {
                out.push_back(cut(menu, a->text(), QStringLiteral("menu wider than the screen")));
            }
        }
    }
}

// A combo box of fixed items drawn narrower than its current item, though its row has room
// for more. (A box typed in shows its text in a one-line field, which is looked at as such.)
inline void checkComboBox(const QComboBox* box, std::vector<QString>& out) {
    const QString text = box->currentText();
    if (text.isEmpty() || box->isEditable()) {
        return;
    }
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.currentText = text;
    opt.frame = box->hasFrame();
    opt.subControls = QStyle::SC_All;
    const QRect field =
        box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
    int need = box->fontMetrics().horizontalAdvance(text) + 2;
    if (!box->itemIcon(box->currentIndex()).isNull()) {
        need += box->iconSize().width() + 4;
    }
    // A box as wide as its row lets it be shows what fits there (its list opens whole).
    const QLayout* row = box->parentWidget() ? box->parentWidget()->layout() : nullptr;
    if (field.width() < need && !(row && box->geometry().right() >= row->contentsRect().right())) {
        out.push_back(
            cut(box, text, QStringLiteral("%1 px of room for %2").arg(field.width()).arg(need)));
    }
}

// A drawing's texts (a chart's titles and axis labels) shortened where they had no room:
// what is drawn ends in "..." or "…".
inline void checkScene(const QGraphicsView* view, std::vector<QString>& out) {
    if (!view->scene()) {
        return;
    }
    for (const QGraphicsItem* item : view->scene()->items()) {
        QString text;
        if (auto* rich = dynamic_cast<const QGraphicsTextItem*>(item)) {
            text = rich->toPlainText();
        } else if (auto* simple = dynamic_cast<const QGraphicsSimpleTextItem*>(item)) {
            text = simple->text();
        }
        if (item->isVisible() &&
            (text.endsWith(QStringLiteral("...")) || text.endsWith(QChar(0x2026)))) {
            out.push_back(cut(view, text, QStringLiteral("shortened in the drawing")));
        }
    }
}

// A view that cannot scroll (its scroll bar switched off) whose contents run past its
// bottom or right edge: what is past it is never seen.
inline void checkUnscrolled(const QAbstractScrollArea* area, std::vector<QString>& out) {
    const QScrollBar* down = area->verticalScrollBar();
    if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
        down->maximum() > down->minimum()) {
        out.push_back(QStringLiteral("%1: contents run past its bottom, which cannot scroll")
                          .arg(nameOf(area)));
    }
    const QScrollBar* across = area->horizontalScrollBar();
    if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
        across->maximum() > across->minimum()) {
        out.push_back(QStringLiteral("%1: contents run past its right edge, which cannot scroll")
                          .arg(nameOf(area)));
    }
}

}  // namespace detail

// Whether the one-line field `edit` has less room than its text needs: it shows a part.
inline bool textCut(const QLineEdit* edit) {
    return widgets::textCut(*edit);
}

namespace detail {

// A one-line field of a limited length whose value is wider than the room the field has
// for it: it shows a part and scrolls. A field of any length (a file's path) may scroll;
// but one that cannot be edited cannot be scrolled either, and must show its value from
// the first character.
inline void checkLineEdit(const QLineEdit* edit, std::vector<QString>& out) {
    const QString text = edit->displayText();
    if (text.isEmpty() || !textCut(edit)) {
        return;
    }
    const bool fixed = !edit->isEnabled() || edit->isReadOnly();
    // The character at its left edge (Qt's look-up only reads, though not marked so).
    const int first = const_cast<QLineEdit*>(edit)->cursorPositionAt(
        QPoint(edit->contentsRect().left() + 4, edit->height() / 2));
    if (fixed && first != 0) {
        out.push_back(cut(edit, text,
                          QStringLiteral("shows the end of its value, and cannot "
                                         "be scrolled to its start")));
    } else if (edit->maxLength() != QLineEdit().maxLength()) {
        out.push_back(cut(edit, text,
                          QStringLiteral("%1 px wide for a text of %2 px")
                              .arg(edit->width())
                              .arg(edit->fontMetrics().horizontalAdvance(text))));
    }
}

inline void checkWidget(const QWidget* w, std::vector<QString>& out) {
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        checkLabel(label, out);
    } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        checkButton(button, out);
    } else if (auto* box = qobject_cast<const QGroupBox*>(w)) {
        checkGroupBox(box, out);
    } else if (auto* header = qobject_cast<const QHeaderView*>(w)) {
        checkHeader(header, out);
    } else if (auto* tabs = qobject_cast<const QTabBar*>(w)) {
        checkTabBar(tabs, out);
    } else if (auto* bar = qobject_cast<const QToolBar*>(w)) {
        checkToolBar(bar, out);
    } else if (auto* menuBar = qobject_cast<const QMenuBar*>(w)) {
        checkMenuBar(menuBar, out);
    } else if (auto* combo = qobject_cast<const QComboBox*>(w)) {
        checkComboBox(combo, out);
    } else if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        checkLineEdit(edit, out);
    } else if (auto* view = qobject_cast<const QGraphicsView*>(w)) {
        checkScene(view, out);
    }
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(w);
        area && !qobject_cast<const QHeaderView*>(w)) {
        checkUnscrolled(area, out);
    }
}

}  // namespace detail

namespace detail {

// The rows of `grid` in view.
inline std::pair<int, int> rowsInView(const QTableView* grid) {
    const int top = std::max(0, grid->rowAt(0));
    const int bottom = grid->rowAt(grid->viewport()->height() - 1);
    return {top, bottom < 0 ? grid->model()->rowCount() - 1 : bottom};
}

// The width the delegate of the cell `index` asks for: its text and its margins (and its
// picture). A cell as wide as that shows its one line whole, to the pixel; narrower,
// shortened.
inline int cellNeed(const QAbstractItemView* view, const QModelIndex& index) {
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.widget = view;
    opt.font = view->font();
    opt.fontMetrics = view->fontMetrics();
    const int icon = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    opt.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(icon, icon);
    opt.rect = view->visualRect(index);
    return view->itemDelegateForIndex(index)->sizeHint(opt, index).width();
}

// Whether `view` draws the text of `index`, on one line, shortened.
inline bool drawnShortened(const QAbstractItemView* view, const QModelIndex& index) {
    return !index.data().toString().isEmpty() &&
           cellNeed(view, index) > view->visualRect(index).width();
}

// A tool tip as it was shown: its text as the user reads it, and whether it was shown whole,
// inside its screen's available geometry and as wide as its lines.
struct ShownTip {
    QString text;
    bool whole = true;
};

// The tool tip hovering `w` at `at` shows (no text for none).
inline ShownTip tipAt(QWidget* w, QPoint at) {
    QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &help);
    ShownTip tip;
    // A tool tip shown accepts the event; none leaves it ignored.
    if (help.isAccepted()) {
        tip.text = shownToolTip(QToolTip::text());
        for (const QWidget* label : QApplication::topLevelWidgets()) {
            // (A tip has no frame on a display; the offscreen platform gives it one.)
            if (label->inherits("QTipLabel") && label->isVisible()) {
                tip.whole = label->screen()->availableGeometry().contains(label->geometry()) &&
                            label->width() >= label->sizeHint().width();
            }
        }
    }
    QToolTip::hideText();
    return tip;
}

// The tool tip hovering `w` at `at` shows, or none.
inline QString toolTipAt(QWidget* w, QPoint at) {
    return tipAt(w, at).text;
}

// The tool tip hovering the cell `index` of `view` shows, or none.
inline QString toolTipOf(QAbstractItemView* view, const QModelIndex& index) {
    return toolTipAt(view->viewport(), view->visualRect(index).center());
}

}  // namespace detail

// The tool tip hovering the middle of `w` shows, or none.
inline QString toolTipOf(QWidget* w) {
    return detail::toolTipAt(w, w->rect().center());
}

// The cells of `grid`'s rows in view whose text the grid shortens: each as
// "row R, column "<title>" "<text>"". Columns in `longTexts` (a message of any
// length) are left out: their texts end in "…" by design.
inline std::vector<QString> cutCells(const QTableView* grid,
                                     const std::vector<int>& longTexts = {}) {
    std::vector<QString> out;
    const QAbstractItemModel* model = grid->model();
    const auto [top, bottom] = detail::rowsInView(grid);
    for (int row = top; row <= bottom; ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (grid->isColumnHidden(column) ||
                std::find(longTexts.begin(), longTexts.end(), column) != longTexts.end()) {
                continue;
            }
            const QModelIndex index = model->index(row, column);
            if (detail::drawnShortened(grid, index)) {
                out.push_back(QStringLiteral("row %1, column \"%2\" \"%3\"")
                                  .arg(row)
                                  .arg(model->headerData(column, Qt::Horizontal).toString(),
                                       index.data().toString()));
            }
        }
    }
    return out;
}

// The cells of `grid`'s rows in view whose whole text is not at hand: a shortened cell
// whose tool tip is not its whole text, or is cut at the screen's edge.
inline std::vector<QString> unreadableCells(QTableView* grid) {
    std::vector<QString> out;
    const QAbstractItemModel* model = grid->model();
    const auto [top, bottom] = detail::rowsInView(grid);
    for (int row = top; row <= bottom; ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (grid->isColumnHidden(column)) {
                continue;
            }
            const QModelIndex index = model->index(row, column);
            if (!detail::drawnShortened(grid, index)) {
                continue;
            }
            const QString text = index.data().toString();
            const QRect cell = grid->visualRect(index);
            const detail::ShownTip tip = detail::tipAt(grid->viewport(), cell.center());
            // A long text goes on to more lines in its tool tip.
            if (QString(tip.text).remove(QLatin1Char('\n')) !=
                QString(text).remove(QLatin1Char('\n'))) {
                out.push_back(detail::cut(
                    grid, text,
                    QStringLiteral("row %1, column \"%2\" shortened, tool tip \"%3\"")
                        .arg(row)
                        .arg(model->headerData(column, Qt::Horizontal).toString(), tip.text)));
            } else if (!tip.whole) {
                out.push_back(detail::cut(
                    grid, text,
                    QStringLiteral("row %1, column \"%2\" shortened, its tool tip cut at the "
                                   "screen's edge")
                        .arg(row)
                        .arg(model->headerData(column, Qt::Horizontal).toString())));
            }
        }
    }
    return out;
}

namespace detail {

// A free text is shortened only when no other column has room beyond its texts (its
// title's longest word, its rows' texts) to give it.
inline void checkRoomBeyondTexts(const QTableView* grid, const std::vector<int>& freeText,
                                 std::vector<QString>& out) {
    if (cutCells(grid).empty()) {
        return;
    }
    const auto* header = dynamic_cast<const WrappingHeader*>(grid->horizontalHeader());
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->isColumnHidden(c) ||
            std::find(freeText.begin(), freeText.end(), c) != freeText.end()) {
            continue;
        }
        const int title = header ? header->leastSectionWidth(c) : 0;
        int data = 0;  // the widest cell of every row, and the grid's line
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            data = std::max(data, cellNeed(grid, grid->model()->index(row, c)));
        }
        data += grid->showGrid() ? 1 : 0;
        const int texts = std::max({title, data, grid->horizontalHeader()->minimumSectionSize()});
        if (grid->columnWidth(c) > texts + 1) {
            out.push_back(cut(grid, grid->model()->headerData(c, Qt::Horizontal).toString(),
                              QStringLiteral("column %1 px where its texts take %2, while a "
                                             "free text is shortened")
                                  .arg(grid->columnWidth(c))
                                  .arg(texts)));
        }
    }
}

}  // namespace detail

// Says which parts of a window another check covers: `skip(w)` true leaves out `w`
// and everything inside it.
using SkipWidget = std::function<bool(const QWidget*)>;

namespace detail {

// The visible widgets of the shown window `top` that `skip` leaves in, `top` first.
inline std::vector<QWidget*> shownWidgets(QWidget* top, const SkipWidget& skip) {
    std::vector<QWidget*> out;
    if (!top || !top->isVisible()) {
        return out;
    }
    const auto skipped = [&](const QWidget* w) {
        for (; skip && w && w != top; w = w->parentWidget()) {
            if (skip(w)) {
                return true;
            }
        }
        return false;
    };
    out.push_back(top);
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (w->isVisibleTo(top) && !w->isWindow() && !skipped(w)) {
            out.push_back(w);
        }
    }
    return out;
}

}  // namespace detail

// Every text of the shown window `top` (and of its visible children) drawn in less
// room than it needs, each as "<class> <objectName> "<text>": <how>". The cells of a
// grid whose columns are fitted to its view count too, but for its free texts where
// the grid does not scroll sideways; and a shortened cell of any grid whose texts keep to
// one line must give its whole text as a tool tip.
inline std::vector<QString> cutTexts(QWidget* top, const SkipWidget& skip = {}) {
    std::vector<QString> out;
    for (QWidget* w : detail::shownWidgets(top, skip)) {
        detail::checkWidget(w, out);
        if (auto* grid = qobject_cast<QTableView*>(w); grid && grid->model()) {
            const std::vector<int> freeText = freeTextColumns(*grid);
            if (!freeText.empty()) {
                // A grid that scrolls sideways anyway shortens nothing.
                const QScrollBar* across = grid->horizontalScrollBar();
                const bool scrolls = across->maximum() > across->minimum();
                for (const QString& cell :
                     cutCells(grid, scrolls ? std::vector<int>{} : freeText)) {
                    out.push_back(detail::cut(grid, cell,
                                              scrolls ? QStringLiteral("cell shortened in a grid "
                                                                       "that scrolls sideways")
                                                      : QStringLiteral("cell shortened")));
                }
                detail::checkRoomBeyondTexts(grid, freeText, out);
            }
            // Where texts wrap, a cell is drawn as its delegate likes.
            if (!grid->wordWrap()) {
                const std::vector<QString> unreadable = unreadableCells(grid);
                out.insert(out.end(), unreadable.begin(), unreadable.end());
            }
        }
    }
    return out;
}

// Every scrolling view of the shown window `top` whose contents run past it sideways
// (a grid's last columns, a panel's right part): seen only by scrolling to them.
inline std::vector<QString> sidewaysScrolling(QWidget* top, const SkipWidget& skip = {}) {
    std::vector<QString> out;
    for (QWidget* w : detail::shownWidgets(top, skip)) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (!area || qobject_cast<QHeaderView*>(w)) {
            continue;
        }
        const QScrollBar* bar = area->horizontalScrollBar();
        if (bar->maximum() > bar->minimum()) {
            out.push_back(QStringLiteral("%1: %2 wide, runs past its %3 px view sideways")
                              .arg(detail::nameOf(area))
                              .arg(bar->maximum() - bar->minimum() + bar->pageStep())
                              .arg(area->viewport()->width()));
        }
    }
    return out;
}

// The window `top` when its frame runs past `screen`.
inline std::vector<QString> offScreen(QWidget* top, QRect screen = {0, 0, 1280, 800}) {
    std::vector<QString> out;
    if (top && !screen.contains(top->frameGeometry())) {
        const QRect f = top->frameGeometry();
        out.push_back(QStringLiteral("%1 \"%2\": %3x%4 at %5,%6 past the %7x%8 screen")
                          .arg(detail::nameOf(top), top->windowTitle())
                          .arg(f.width())
                          .arg(f.height())
                          .arg(f.x())
                          .arg(f.y())
                          .arg(screen.width())
                          .arg(screen.height()));
    }
    return out;
}

// The part of `w` its window shows, in the window's coordinates: what its parents (the view
// of a scroll area) leave of it.
inline QRect shownPart(const QWidget* w) {
    const QWidget* window = w->window();
    QRect r(w->mapTo(window, QPoint()), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        r &= QRect(p->mapTo(window, QPoint()), p->size());
    }
    return r;
}

// The buttons OK and Отмена of the shown window `top` that are not wholly in view: hidden,
// scrolled out of a view inside it, or past `screen`.
inline std::vector<QString> buttonsOutOfView(QWidget* top, QRect screen) {
    std::vector<QString> out;
    for (const QAbstractButton* b : top->findChildren<QAbstractButton*>()) {
        const QString text = QString(b->text()).remove(QLatin1Char('&'));
        if (text != QStringLiteral("OK") && text != QStringLiteral("ОК") &&
            text != QStringLiteral("Отмена")) {
            continue;
        }
        const QRect whole(b->mapTo(top, QPoint()), b->size());
        if (!b->isVisibleTo(top)) {
            out.push_back(detail::cut(b, text, QStringLiteral("hidden")));
        } else if (shownPart(b) != whole) {
            out.push_back(detail::cut(b, text, QStringLiteral("out of the window's view")));
        } else if (!screen.contains(QRect(b->mapToGlobal(QPoint()), b->size()))) {
            out.push_back(detail::cut(b, text, QStringLiteral("past the screen")));
        }
    }
    return out;
}

// The three checks at once: what a layout case expects to be empty at a window's
// default size or larger. (A smaller window may scroll, and is checked by `cutTexts`.)
inline std::vector<QString> layoutFaults(QWidget* top, QRect screen = {0, 0, 1280, 800},
                                         const SkipWidget& skip = {}) {
    std::vector<QString> out = cutTexts(top, skip);
    const std::vector<QString> scrolls = sidewaysScrolling(top, skip);
    const std::vector<QString> off = offScreen(top, screen);
    out.insert(out.end(), scrolls.begin(), scrolls.end());
    out.insert(out.end(), off.begin(), off.end());
    return out;
}

// Runs the events that lay `top` out until no widget in it moves or changes size over
// three passes in a row, however long a pass takes: a fixed wait can end between two
// passes of a layout that lays itself out again (titles that wrap, rows that continue on
// a second line, a panel that stacks its blocks) when the machine is slow. Timers run
// too, so a modal window's watcher does not call it from inside its own timer. False
// when the layouts still move after many passes: they undo each other's work, and what
// a case then sees is one moment of a window that never comes to rest.
[[nodiscard]] inline bool settle(QWidget* top) {
    const auto shape = [top] {
        std::vector<QRect> rects{top->frameGeometry()};
        for (const QWidget* w : top->findChildren<QWidget*>()) {
            if (w->isVisible()) {
                rects.emplace_back(w->mapTo(top, QPoint()), w->size());
            }
        }
        return rects;
    };
    auto last = shape();
    int same = 0;
    for (int pass = 0; pass < 500 && same < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        auto now = shape();
        same = now == last ? same + 1 : 0;
        last = std::move(now);
    }
    return same >= 3;
}

// The items of the list of `box` drawn shorter than their texts as the list opens (it is
// opened, looked at and closed again), each as ""<text>": <how>", and a list that opens past
// the screen. The list is opened with
// the box's style and with Qt's "Windows" style, which opens a list only as wide as its box
// (as some desktops' styles do); Fusion opens it as wide as the items by itself.
inline std::vector<QString> shortenedListItems(QComboBox* box) {
    std::vector<QString> out;
    const std::unique_ptr<QStyle> narrow(QStyleFactory::create(QStringLiteral("Windows")));
    QStyle* own = box->testAttribute(Qt::WA_SetStyle) ? box->style() : nullptr;
    for (QStyle* style : {own, narrow.get()}) {
        box->setStyle(style);
        if (!settle(box->window())) {
            out.push_back(QStringLiteral("%1 never came to rest").arg(detail::nameOf(box)));
        }
        box->showPopup();
        QAbstractItemView* list = box->view();
        if (!settle(list->window())) {
            out.push_back(
                QStringLiteral("the list of %1 never came to rest").arg(detail::nameOf(box)));
        }
        // (A list has no frame of the window system's on a display; offscreen it has one.)
        if (!box->screen()->availableGeometry().contains(list->window()->geometry())) {
            out.push_back(QStringLiteral("the list of %1 opens past the screen (%2)")
                              .arg(detail::nameOf(box), box->style()->name()));
        }
        for (int row = 0; row < box->count(); ++row) {
            if (box->itemText(row).isEmpty()) {
                continue;  // nothing to shorten
            }
            const QModelIndex index = box->model()->index(row, box->modelColumn());
            const int room = std::min(list->visualRect(index).width(), list->viewport()->width());
            // The list's own measure: a box's items are measured without a width to fill.
            const int need = list->sizeHintForIndex(index).width();
            if (room < need) {
                out.push_back(QStringLiteral("\"%1\": %2 px of room for %3 in the list of %4 (%5)")
                                  .arg(box->itemText(row))
                                  .arg(room)
                                  .arg(need)
                                  .arg(detail::nameOf(box), box->style()->name()));
            }
        }
        box->hidePopup();
    }
    box->setStyle(own);
    return out;
}

// The faults as lines, for a test's failure message.
inline std::string faultText(const std::vector<QString>& faults) {
    QString s;
    for (const QString& f : faults) {
        s += f + QLatin1Char('\n');
    }
    return s.toStdString();
}

// The fonts every layout case runs at: DejaVu Sans at the sizes desktops set by default
// (10 and 12 pt), and two points above the larger, as a user who wants larger letters has it.
inline const int kDesktopFontSizes[] = {10, 12, 14};

// The family of those fonts (Debian's fonts-dejavu-core).
inline const QString kDesktopFontFamily = QStringLiteral("DejaVu Sans");

// While it lives, the application's font is DejaVu Sans of `points` (every window
// without a font of its own follows).
class DesktopFont {
public:
    // `points` 0 leaves Qt's own font, as on a display without a desktop.
    explicit DesktopFont(int points) : saved_(QApplication::font()) {
        if (points > 0) {
            QFont f(kDesktopFontFamily);
            f.setPointSize(points);
            QApplication::setFont(f);
        }
    }
    ~DesktopFont() { QApplication::setFont(saved_); }
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;

    // Whether the font drawn is DejaVu Sans (and not a stand-in for a missing one).
    static bool installed() {
        return QFontInfo(QApplication::font()).family() == kDesktopFontFamily;
    }

    // A suffix for names of pictures: "_12pt" ("_qtfont" for Qt's own).
    static QString suffix(int points) {
        return points > 0 ? QStringLiteral("_%1pt").arg(points) : QStringLiteral("_qtfont");
    }

private:
    QFont saved_;
};

// Before the QApplication is made: the offscreen platform then has one screen of
// `width` x `height` (its own default is smaller than the screens windows are made for).
inline void useOffscreenScreen(int width = 1280, int height = 800) {
    const QString path =
        QDir::temp().filePath(QStringLiteral("offscreen-%1x%2.json").arg(width).arg(height));
    QSaveFile file(path);  // whole or not at all: tests run side by side
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QStringLiteral("{\"screens\":[{\"name\":\"screen\",\"x\":0,\"y\":0,"
                                  "\"width\":%1,\"height\":%2,\"logicalDpi\":96,"
                                  "\"logicalBaseDpi\":96,\"dpr\":1}]}")
                       .arg(width)
                       .arg(height)
                       .toUtf8());
        file.commit();
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toLocal8Bit());
}

// The application of a program of widget tests, made once on a 1280x800 screen by whichever
// of its files asks first.
inline bool ensureTestApplication() {
    if (!QCoreApplication::instance()) {
        useOffscreenScreen(1280, 800);
        static int argc = 1;
        static char name[] = "widgets_test";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    return true;
}

}  // namespace widgets::testing
