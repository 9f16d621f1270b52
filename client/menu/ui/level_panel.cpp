/*
 * Builds every group of the level settings once and later only moves them in and out of one layout
 * as the level type changes. ShowMenuLevel fills the controls from the current level with filling_
 * set, so the handlers, which write each change through the editor, ignore the changes it makes
 * itself. When the editor refuses a change, the handler puts the level's stored value back in the
 * control. The column's width is fixed at construction from the widest layout of all level types,
 * so the panel keeps its width from level to level.
 */
#include "level_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "flowchart/date_format.h"
#include "flowchart/ui/audio_file_dialog.h"
#include "flowchart/ui/date_format_dialog.h"
#include "prompt_field.h"
#include "stored_menu.h"
#include "widgets/field_width.h"

namespace menu::ui {

namespace {

// The captions are UTF-8 literals, many of them Cyrillic.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The groups' least width: the column is wider when a title or the contents need it.
constexpr int kGroupWidth = 560;
// The level types, each of which lays out groups of its own.
constexpr int kLevelTypes[] = {mlMainMenu,     mlCommonMenu,        mlVoiceMailRecord,
                               mlVoiceMailBox, mlVoiceMailPassword, mlVoiceMailListen};
// Passed with every message about a refused prompt file.
constexpr int kWarning = 48;

// Tags of the numeric edits (the editor's setNumber).
enum NumberTag { tagCharCount, tagTimeOut, tagRows, tagPswdCount, tagPswdTimeOut, tagRings };

// The handlers take only the first character of the chosen text, so each entry is one character.
// ShowMenuLevel finds the level's key by its text, and a key not in this list gives index -1,
// which leaves the box empty.
const char* const kEndKeys[] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                "8", "9", "A", "B", "D", "*", "#"};

QComboBox* endKeyBox(const char* name) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    for (const char* key : kEndKeys) {
        box->addItem(QString::fromLatin1(key));
    }
    return box;
}

// With keyboard tracking off, valueChanged fires once a typed number is committed (on Enter, on
// focus loss, or through interpretText in commitEditing), not on each digit. Each emission reaches
// the editor as its own change.
QSpinBox* numberBox(const char* name, int min, int max) {
    auto* box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(min, max);
    box->setKeyboardTracking(false);
    return box;
}

}  // namespace

// Parented to the panel, so a group outlives its place in layout_ when ShowMenuTypeGroups takes it
// out.
QGroupBox* LevelPanel::group(const char* name) {
    auto* box = new QGroupBox(this);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Creates and wires every control, then measures the widest level type and ends showing no groups.
LevelPanel::LevelPanel(MenuEditor& editor, const MenuServices& services, QWidget* parent)
    : QWidget(parent), editor_(editor), services_(services) {
    setObjectName(QStringLiteral("ScrollBoxMenuTune"));

    // The level's type and name.
    labTypeMenuName_ = new QLabel;
    labTypeMenuName_->setObjectName(QStringLiteral("labTypeMenuName"));
    QFont bold = labTypeMenuName_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    labTypeMenuName_->setFont(bold);
    nameLine_ = new QWidget;
    edMenuName_ = new QLineEdit;
    edMenuName_->setObjectName(QStringLiteral("edMenuName"));
    auto* ok = new QPushButton(u("ОК"));
    ok->setObjectName(QStringLiteral("btnMenuNameOK"));
    auto* nameLayout = new QHBoxLayout(nameLine_);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->addWidget(new QLabel(u("Название меню:")));
    nameLayout->addWidget(edMenuName_, 1);
    nameLayout->addWidget(ok);

    // The prompt files.
    const struct {
        const char* caption;
        const char* name;
    } fields[10] = {
        {"Аудиофайл:", "edCommonAudioFile"},
        {"Приветствие:", "edGreetingFile"},
        {"Введите номер ящика:", "edVoMailNo"},
        {"Неправильный номер ящика:", "edVoMailNotFound"},
        {"Введите пароль:", "edPassword"},
        {"Неправильный пароль:", "EdPswdWrong"},
        {"Действия при прослушивании:", "edHearActs"},
        {"Действия при перемещении:", "edHearNavigate"},
        {"Ящик пуст:", "edVoiceMailEmpty"},
        {"Конец списка:", "edEndListReach"},
    };
    // The slot index is each field's identity. promptField and setPromptFile use it to reach the
    // level's file for that field.
    for (int slot = 0; slot < 10; ++slot) {
        auto* field = new PromptField(slot, u(fields[slot].caption),
                                      QString::fromLatin1(fields[slot].name), slot <= 1);
        // The sound editor button shows only when the service is provided.
        field->soundEditorButton()->setVisible(static_cast<bool>(services_.openSoundEditor));
        prompts_[slot] = field;
        connect(field, &PromptField::committed, this,
                [this, field](bool enter) { promptCommitted(field, enter); });
        connect(field, &PromptField::chooseClicked, this, [this, field] { promptChosen(field); });
        connect(field, &PromptField::soundEditorClicked, this, [this, field] {
            // The level is looked up at click time, so the button acts on whichever level is shown
            // then.
            const TMenuLevel* l = editor_.currentLevel();
            if (l && services_.openSoundEditor) {
                services_.openSoundEditor(l->NodeId, field->slot(), field->edit()->text());
            }
        });
    }

    // tagRows gets no box here, so its entry in numbers_ stays null.
    numbers_[tagCharCount] = numberBox("edCommonCharCount", 1, 100);
    numbers_[tagTimeOut] = numberBox("edCommonTimeOut", 1, 3600);
    numbers_[tagPswdCount] = numberBox("edPswdCharCount", 1, 100);
    numbers_[tagPswdTimeOut] = numberBox("edPswdTimeOut", 1, 3600);
    numbers_[tagRings] = numberBox("edMainMenuRing", 0, 50);
    // Wrapping lets the ring count step from 50 to 0 and back.
    numbers_[tagRings]->setWrapping(true);

    // 1. Ring count (main menu).
    gbRingCount_ = group("gbRingCount");
    {
        auto* l = new QHBoxLayout(gbRingCount_);
        l->addWidget(new QLabel(u("Звонков до ответа:")));
        l->addWidget(numbers_[tagRings]);
        l->addStretch();
    }
    // The level's own prompt.
    gbAudioFile_ = group("gbAudioFile");
    (new QVBoxLayout(gbAudioFile_))->addWidget(prompts_[0]);
    // Record menu: the user and the greeting.
    gbGreeting_ = group("gbGreeting");
    cbLogin_ = new QComboBox;
    cbLogin_->setObjectName(QStringLiteral("cbLogin"));
    widgets::showLongestValue(*cbLogin_, storedlevel::kLoginChars);
    {
        auto* l = new QGridLayout(gbGreeting_);
        l->addWidget(new QLabel(u("Пользователь:")), 0, 0);
        l->addWidget(cbLogin_, 0, 1);
        l->setColumnStretch(2, 1);
        l->addWidget(prompts_[1], 1, 0, 1, 3);
    }
    // Mailbox number prompts.
    gbVoMailNo_ = group("gbVoMailNo");
    {
        auto* l = new QVBoxLayout(gbVoMailNo_);
        l->addWidget(prompts_[2]);
        l->addWidget(prompts_[3]);
    }
    // Password prompts and input.
    gbPassword_ = group("gbPassword");
    {
        auto* l = new QVBoxLayout(gbPassword_);
        l->addWidget(prompts_[4]);
        l->addWidget(prompts_[5]);
    }
    gbPasswordInput_ = group("gbPasswordInput");
    rbtnPswdCharCount_ = new QRadioButton(u("количество символов"));
    rbtnPswdCharCount_->setObjectName(QStringLiteral("rbtnPswdCharCount"));
    rbtnPswdEndedChar_ = new QRadioButton(u("до завершающего символа"));
    rbtnPswdEndedChar_->setObjectName(QStringLiteral("rbtnPswdEndedChar"));
    cbPswdEndedChar_ = endKeyBox("cbPswdEndedChar");
    {
        auto* l = new QGridLayout(gbPasswordInput_);
        l->addWidget(rbtnPswdCharCount_, 0, 0);
        l->addWidget(numbers_[tagPswdCount], 0, 1);
        l->addWidget(rbtnPswdEndedChar_, 1, 0);
        l->addWidget(cbPswdEndedChar_, 1, 1);
        l->addWidget(new QLabel(u("Тайм-аут, с:")), 0, 2, Qt::AlignRight);
        l->addWidget(numbers_[tagPswdTimeOut], 0, 3);
        l->setColumnStretch(2, 1);
    }
    // Messages one by one: the four prompts and the date format.
    gbHearVoiceMsg_ = group("gbHearVoiceMsg");
    labDateFormat_ = new QLabel;
    labDateFormat_->setObjectName(QStringLiteral("labDateFormat"));
    labDateFormat_->setWordWrap(true);
    btnSetDateFormat_ = new QPushButton(u("Установить"));
    btnSetDateFormat_->setObjectName(QStringLiteral("btnSetDateFormat"));
    {
        auto* l = new QGridLayout(gbHearVoiceMsg_);
        for (int slot = 6; slot <= 9; ++slot) {
            l->addWidget(prompts_[slot], slot - 6, 0, 1, 3);
        }
        l->addWidget(new QLabel(u("Дата сообщения:")), 4, 0);
        l->addWidget(btnSetDateFormat_, 4, 2);
        l->addWidget(labDateFormat_, 5, 0, 1, 3);
        l->setColumnStretch(1, 1);
    }
    // The caller's input.
    gbInput_ = group("gbInput");
    rbtnCommonCharCount_ = new QRadioButton(u("количество символов"));
    rbtnCommonCharCount_->setObjectName(QStringLiteral("rbtnCommonCharCount"));
    rbtnCommonEndedChar_ = new QRadioButton(u("до завершающего символа"));
    rbtnCommonEndedChar_->setObjectName(QStringLiteral("rbtnCommonEndedChar"));
    cbCommonEndedChar_ = endKeyBox("cbCommonEndedChar");
    labCommonVar_ = new QLabel(u("Переменная:"));
    labCommonVar_->setObjectName(QStringLiteral("labCommonVar"));
    edCommonVar_ = new QLineEdit;
    edCommonVar_->setObjectName(QStringLiteral("edCommonVar"));
    edCommonVar_->setMaxLength(100);
    // The filter sees each key press before the edit does, so eventFilter can refuse characters.
    edCommonVar_->installEventFilter(this);
    {
        auto* l = new QGridLayout(gbInput_);
        l->addWidget(rbtnCommonCharCount_, 0, 0);
        l->addWidget(numbers_[tagCharCount], 0, 1);
        l->addWidget(rbtnCommonEndedChar_, 1, 0);
        l->addWidget(cbCommonEndedChar_, 1, 1);
        l->addWidget(new QLabel(u("Тайм-аут, с:")), 0, 2, Qt::AlignRight);
        l->addWidget(numbers_[tagTimeOut], 0, 3);
        l->addWidget(labCommonVar_, 1, 2, Qt::AlignRight);
        l->addWidget(edCommonVar_, 1, 3);
        l->setColumnStretch(2, 1);
    }
    // The actions.
    gbActs_ = new ActionTable(editor_, this);

    // One column as wide as the widest group of any level type, the groups stretched
    // to it, so that the panel keeps its width from level to level; the room right of
    // it stays empty.
    column_ = new QVBoxLayout;
    column_->addWidget(labTypeMenuName_);
    column_->addWidget(nameLine_);
    layout_ = new QVBoxLayout;
    column_->addLayout(layout_);
    column_->addStretch();
    // This fixed spacer sets the column's least width. The constructor widens it later, once all
    // groups can be measured.
    columnWidth_ = new QSpacerItem(kGroupWidth, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    column_->addItem(columnWidth_);
    // The column sits left, and the stretch after it takes any extra room on the right.
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(8, 8, 8, 8);
    top->addLayout(column_);
    top->addStretch();

    // Changes.
    connect(edMenuName_, &QLineEdit::editingFinished, this, &LevelPanel::renameCommitted);
    connect(ok, &QPushButton::clicked, this, &LevelPanel::renameCommitted);
    // tagRows is left out because it has no box.
    for (int tag : {tagCharCount, tagTimeOut, tagPswdCount, tagPswdTimeOut, tagRings}) {
        connect(numbers_[tag], &QSpinBox::valueChanged, this,
                [this, tag](int value) { numberChanged(tag, value); });
    }
    connect(edCommonVar_, &QLineEdit::editingFinished, this, &LevelPanel::varCommitted);
    // activated fires only on a user's choice, not on setCurrentIndex, so ShowMenuLevel never
    // writes back through these and they need no filling_ check.
    connect(cbCommonEndedChar_, &QComboBox::activated, this,
            [this] { editor_.setInputEndChar(cbCommonEndedChar_->currentText().at(0)); });
    connect(cbPswdEndedChar_, &QComboBox::activated, this,
            [this] { editor_.setPswdEndChar(cbPswdEndedChar_->currentText().at(0)); });
    connect(cbLogin_, &QComboBox::activated, this,
            [this] { editor_.setLogin(cbLogin_->currentText()); });
    for (QRadioButton* radio :
         {rbtnCommonCharCount_, rbtnCommonEndedChar_, rbtnPswdCharCount_, rbtnPswdEndedChar_}) {
        // clicked comes only from the user, so setChecked in ShowMenuLevel does not start a write.
        connect(radio, &QRadioButton::clicked, this, &LevelPanel::countRadios);
        radio->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);  // captions whole
    }
    // toggled also fires on setChecked and on setCheckable, hence the filling_ check.
    connect(gbAudioFile_, &QGroupBox::toggled, this, [this](bool on) {
        if (!filling_) {
            editor_.setAudioEnabled(on);
        }
    });
    connect(gbInput_, &QGroupBox::toggled, this, [this](bool on) {
        if (!filling_) {
            editor_.setInputEnabled(on);
            // The action table is shown again after the input setting changes.
            gbActs_->showLevel();
        }
    });
    connect(btnSetDateFormat_, &QPushButton::clicked, this, &LevelPanel::dateFormatClicked);

    // For example, if the widest type needs 640 pixels, the spacer becomes 640; a type needing
    // less than 560 still gets 560.
    columnWidth_->changeSize(std::max(kGroupWidth, widestLevelWidth()), 0, QSizePolicy::Fixed,
                             QSizePolicy::Minimum);
    // -1 matches no type, so the panel starts with every group hidden.
    ShowMenuTypeGroups(-1);
}

// Lays out each type in turn, with filling_ held true so that check marks changed by
// ShowMenuTypeGroups reach no level. The type name is set too, since the bold header can be the
// widest item. invalidate makes minimumSize reflect the new contents. filling_ is then restored,
// but the last type's layout stays for the caller to replace.
int LevelPanel::widestLevelWidth() {
    // Each type's groups are placed in turn, as its levels show them, and measured.
    const bool filling = filling_;
    filling_ = true;  // the groups' check marks change, not the level's settings
    int widest = 0;
    for (int type : kLevelTypes) {
        labTypeMenuName_->setText(MenuTypeName(type));
        ShowMenuTypeGroups(type);
        // The table choice and the one-action line count only for common menus.
        gbActs_->tableChoice()->setVisible(type == mlCommonMenu);
        gbActs_->oneActionLine()->setVisible(type == mlCommonMenu);
        column_->invalidate();
        widest = std::max(widest, column_->minimumSize().width());
    }
    labTypeMenuName_->clear();
    filling_ = filling;
    return widest;
}

LevelPanelScroll::LevelPanelScroll(LevelPanel* panel, QWidget* parent) : QScrollArea(parent) {
    setWidget(panel);
    setWidgetResizable(true);
}

// Width is the panel's least width, plus the frame on both sides, plus the scroll bar's width, so
// the bar never covers the panel. For example, 600 + 2×1 + 17 = 619. The height comes from
// QScrollArea.
QSize LevelPanelScroll::sizeHint() const {
    const int width = widget()->minimumSizeHint().width() + 2 * frameWidth() +
                      verticalScrollBar()->sizeHint().width();
    return {width, QScrollArea::sizeHint().height()};
}

// Places the groups of one type in layout_ in order, titles them and shows them. Any other type,
// -1 included, leaves every group hidden.
void LevelPanel::ShowMenuTypeGroups(int type) {
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item;  // the groups stay; only their places go
    }
    for (QWidget* g : std::initializer_list<QWidget*>{
             gbRingCount_, gbAudioFile_, gbGreeting_, gbVoMailNo_, gbPassword_, gbPasswordInput_,
             gbHearVoiceMsg_, gbInput_, gbActs_, gbActs_->oneActionLine()}) {
        // Everything is hidden first, and add shows only the groups this type uses.
        g->hide();
    }
    // Only a common menu's audio and input groups carry check boxes.
    gbAudioFile_->setCheckable(type == mlCommonMenu);
    gbInput_->setCheckable(type == mlCommonMenu);
    auto add = [&](QWidget* g, const char* title) {
        layout_->addWidget(g);
        // The one-action line is not a group box and takes no title. The common menu's table gets
        // an empty title because tableChoice carries its caption.
        if (auto* box = qobject_cast<QGroupBox*>(g)) {
            box->setTitle(u(title));
        }
        g->show();
    };
    const char* acts = " 4. Выполнить действие в зависимости от введенного Абонентом значения ";
    switch (type) {
        case mlMainMenu: {
            // A fresh row each call, removed with the other items by the loop above on the next
            // call.
            auto* row = new QHBoxLayout;
            row->addWidget(gbRingCount_);
            row->addWidget(gbAudioFile_, 1);
            layout_->addLayout(row);
            gbRingCount_->setTitle(u(" 1. Запустить Автосекретарь "));
            gbAudioFile_->setTitle(u(" 2. Проиграть аудиофайл "));
            gbRingCount_->show();
            gbAudioFile_->show();
            add(gbInput_, " 3. Ожидать ввод Абонента ");
            add(gbActs_, acts);
            break;
        }
        case mlCommonMenu:
            add(gbAudioFile_, "     1. При входе в меню проиграть аудиофайл ");
            add(gbInput_, "     2. Ожидать ввод Абонента ");
            add(gbActs_->oneActionLine(), "");
            add(gbActs_, "");
            gbActs_->tableChoice()->setText(
                u("3. Выполнить действие в зависимости от введенного Абонентом значения"));
            break;
        case mlVoiceMailRecord:
            add(gbGreeting_,
                " 1 .При входе в меню проиграть аудиофайл (приветствие пользователя) ");
            add(gbAudioFile_,
                " 2. Произнести возможные действия после записи голосового сообщения ");
            add(gbInput_, " 3. Ожидать ввод Абонента ");
            add(gbActs_, acts);
            break;
        case mlVoiceMailBox:
            add(gbVoMailNo_, " 1. При входе в меню проиграть аудиофайл ");
            add(gbInput_, " 2. Ожидать ввод номера ящика ");
            add(gbActs_, " 3. Выполнить действие в зависимости от введенного Абонентом значения ");
            break;
        case mlVoiceMailPassword:
            add(gbPassword_, " 1. При входе в меню проиграть аудиофайл ");
            add(gbPasswordInput_, " 2. Ожидать ввод пароля ");
            add(gbAudioFile_, " 3. Произнести возможные действия с ящиком голосовой почты ");
            add(gbInput_, " 4. Ожидать ввод Абонента ");
            add(gbActs_, " 5. Выполнить действие в зависимости от введенного Абонентом значения ");
            break;
        case mlVoiceMailListen:
            add(gbHearVoiceMsg_, " 1. При входе в меню проиграть аудиофайл ");
            add(gbInput_, " 2. Ожидать ввод Абонента ");
            add(gbActs_, " 3. Выполнить действие в зависимости от введенного Абонентом значения ");
            break;
        default:
            break;
    }
    const bool ownVariable = type == mlMainMenu || type == mlCommonMenu;
    labCommonVar_->setVisible(ownVariable);
    edCommonVar_->setVisible(ownVariable);
    // A mailbox number and a password are read up to their end keys.
    rbtnCommonCharCount_->setEnabled(type != mlVoiceMailBox);
    rbtnPswdCharCount_->setEnabled(type != mlVoiceMailPassword);
}

void LevelPanel::ShowMenuLevel() {
    // filling_ stays true until the end, so the setters below write nothing back. Every path out
    // must clear it, as the early return does.
    filling_ = true;
    // A count still being typed belongs to the level shown before: hiding its group for
    // the new level takes it in, and it must not land on this one.
    const QSignalBlocker keepCount(gbActs_->countEdit());
    const TMenuLevel* l = editor_.currentLevel();
    if (!l) {
        labTypeMenuName_->clear();
        nameLine_->hide();
        ShowMenuTypeGroups(-1);
        gbActs_->showLevel();
        filling_ = false;
        return;
    }
    nameLine_->show();
    labTypeMenuName_->setText(MenuTypeName(l->LevelType));
    edMenuName_->setText(editor_.tree().text(l->NodeId));
    ShowMenuTypeGroups(l->LevelType);

    for (int slot = 0; slot < 10; ++slot) {
        // promptField gives a pointer to the level's member holding that slot's file, read through
        // l->*.
        prompts_[slot]->setFile(l->*promptField(slot));
    }
    rbtnCommonCharCount_->setChecked(l->InputByCount != 0);
    rbtnCommonEndedChar_->setChecked(l->InputByCount == 0);
    numbers_[tagCharCount]->setValue(l->InputCharCount);
    // A key not among kEndKeys gives index -1 and an empty box.
    cbCommonEndedChar_->setCurrentIndex(cbCommonEndedChar_->findText(QString(l->InputEndChar)));
    numbers_[tagTimeOut]->setValue(l->InputTimeOut);
    edCommonVar_->setText(l->InputVar);
    numbers_[tagRings]->setValue(l->RingCount);
    rbtnPswdCharCount_->setChecked(l->PswdByCount != 0);
    rbtnPswdEndedChar_->setChecked(l->PswdByCount == 0);
    numbers_[tagPswdCount]->setValue(l->PswdCharCount);
    cbPswdEndedChar_->setCurrentIndex(cbPswdEndedChar_->findText(QString(l->PswdEndChar)));
    numbers_[tagPswdTimeOut]->setValue(l->PswdTimeOut);
    labDateFormat_->setText(flowchart::DateFormatText(static_cast<uint8_t>(l->DateFlags)));
    // Only common menus have checkable groups, so other types leave the check states untouched.
    if (l->LevelType == mlCommonMenu) {
        gbAudioFile_->setChecked(l->AudioEnabled != 0);
        gbInput_->setChecked(l->InputEnabled != 0);
    }
    if (l->LevelType == mlVoiceMailRecord) {
        // Logins are fetched only for a record menu, so the service is not called for other types.
        fillLogins(*l);
    }
    // Run with filling_ set, it only enables and disables the count edits and key boxes.
    countRadios();
    gbActs_->showLevel();
    filling_ = false;
}

// If the service is missing or returns nothing, the last fetched list is kept. "%@VarLogin%" comes
// first, and only when some level anywhere in the tree has a dial action. The stored login is
// added when it is not in the list, so the final findText selects it. An empty login adds nothing.
void LevelPanel::fillLogins(const TMenuLevel& l) {
    if (services_.activeLogins) {
        if (std::optional<QStringList> fetched = services_.activeLogins()) {
            logins_ = *fetched;
        }
    }
    // "%@VarLogin%" names the user a dial action of the tree sets.
    const bool dials = std::any_of(
        editor_.tree().levels.begin(), editor_.tree().levels.end(), [](const TMenuLevel& level) {
            return std::any_of(level.Actions.begin(), level.Actions.end(),
                               [](const TCMD& a) { return a.Kind == akDial; });
        });
    cbLogin_->clear();
    if (dials) {
        cbLogin_->addItem(QStringLiteral("%@VarLogin%"));
    }
    cbLogin_->addItems(logins_);
    if (!l.Login.isEmpty() && cbLogin_->findText(l.Login) < 0) {
        cbLogin_->addItem(l.Login);  // a user no longer active still shows
    }
    cbLogin_->setCurrentIndex(cbLogin_->findText(l.Login));
}

// Both input modes are written each time, whichever radio was clicked, and the editor gets both
// flags.
void LevelPanel::countRadios() {
    numbers_[tagCharCount]->setEnabled(rbtnCommonCharCount_->isChecked());
    cbCommonEndedChar_->setEnabled(!rbtnCommonCharCount_->isChecked());
    numbers_[tagPswdCount]->setEnabled(rbtnPswdCharCount_->isChecked());
    cbPswdEndedChar_->setEnabled(!rbtnPswdCharCount_->isChecked());
    if (!filling_) {
        editor_.setInputByCount(rbtnCommonCharCount_->isChecked());
        editor_.setPswdByCount(rbtnPswdCharCount_->isChecked());
    }
}

void LevelPanel::numberChanged(int tag, int value) {
    if (!filling_) {
        editor_.setNumber(tag, value);
    }
}

// Runs on editingFinished and on the OK button, so it can run twice for one edit. The field then
// shows the name the tree holds, which replaces any text the editor did not take.
void LevelPanel::renameCommitted() {
    if (!filling_) {
        editor_.RenameLevel(edMenuName_->text());
        if (const TMenuLevel* l = editor_.currentLevel()) {
            edMenuName_->setText(editor_.tree().text(l->NodeId));
        }
    }
}

// Only a key that types one printable character is checked. Other keys pass through. A refused
// character beeps and is consumed, so the edit never sees it.
bool LevelPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edCommonVar_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool typed = text.size() == 1 && text.at(0).isPrint();
        if (typed && !inputVarKeyAccepted(edCommonVar_->text(), text.at(0))) {
            QApplication::beep();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LevelPanel::varCommitted() {
    const TMenuLevel* l = editor_.currentLevel();
    // Unchanged text returns early, so a repeated editingFinished records nothing.
    if (filling_ || !l || edCommonVar_->text() == l->InputVar) {
        return;
    }
    // On refusal, the field shows the level's variable again and keeps focus for another try.
    if (!editor_.setInputVar(edCommonVar_->text())) {
        edCommonVar_->setText(editor_.currentLevel()->InputVar);
        edCommonVar_->setFocus();
    }
}

// Unchanged text is skipped, like varCommitted. A refused file goes to the status line only when
// enter is false, the reason is the file-not-found text and a status service exists. Every other
// refusal goes to services_.message, if one is set.
void LevelPanel::promptCommitted(PromptField* field, bool enter) {
    const TMenuLevel* l = editor_.currentLevel();
    const QString text = field->edit()->text();
    if (filling_ || !l || text == l->*promptField(field->slot())) {
        return;
    }
    QString why;
    if (!editor_.setPromptFile(field->slot(), text, &why)) {
        // The level keeps its file, and the field shows it again.
        field->setFile(editor_.currentLevel()->*promptField(field->slot()));
        if (!enter && why == u("Указанный аудиофайл не найден.") && services_.status) {
            services_.status(why);
        } else if (services_.message) {
            services_.message(why, kWarning);
        }
    }
}

// Uses the chooser service when given, else the audio open dialog. An empty result means nothing
// was chosen and changes nothing.
void LevelPanel::promptChosen(PromptField* field) {
    if (!editor_.currentLevel()) {
        return;
    }
    const QString current = field->edit()->text();
    const QString file = services_.chooseAudioFile ? services_.chooseAudioFile(current)
                                                   : flowchart::ui::dlgOpenAudio(window(), current);
    if (file.isEmpty()) {
        return;
    }
    QString why;
    if (editor_.setPromptFile(field->slot(), file, &why)) {
        field->setFile(file);
    } else if (services_.message) {
        services_.message(why, kWarning);
    }
}

// The dialog edits a copy of the flags. Only on acceptance does the editor store them, and the
// whole panel is refilled so the date label shows the new format.
void LevelPanel::dateFormatClicked() {
    const TMenuLevel* l = editor_.currentLevel();
    if (!l) {
        return;
    }
    flowchart::ui::TformDateFormat dialog(window());
    uint32_t flags = static_cast<uint32_t>(l->DateFlags);
    if (dialog.Execute(flags)) {
        editor_.setDateFlags(static_cast<int32_t>(flags));
        ShowMenuLevel();
    }
}

// Acts only when the focus is inside the panel. A line edit gets editingFinished emitted directly,
// which runs the same handlers as leaving it.
void LevelPanel::commitEditing() {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused)) {
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(focused)) {
        emit edit->editingFinished();
    } else if (auto* number = qobject_cast<QAbstractSpinBox*>(focused)) {
        // interpretText commits the typed text, and with keyboard tracking off this is when
        // valueChanged fires.
        number->interpretText();  // a number takes effect as it is left
    }
}

}  // namespace menu::ui
