/*
 * Hosts the menu tree editor on the programs page with a row of commands above it, and wires the
 * editor to the session: messages, status text, logins, subroutine names, wave checks and, when an
 * audio editor link exists, prompt editing. The check, save, load and compile commands read the
 * editor's tree and reach the service through the session; hooks_ lets the page choose the
 * program, open and check the compiled program, store it and undo a compile. Compiling runs in a
 * dialog as a list of steps, each wrapped so that a failure is undone before the held message
 * boxes appear. Editor changes update the tools and are passed on as commandsChanged.
 */
#include "menu_sheet.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QInputDialog>
#include <QToolButton>
#include <QVBoxLayout>

#include "audio_editor_link.h"
#include "compile_dialog.h"
#include "console_session.h"
#include "menu_check.h"
#include "menu_compiler.h"
#include "menu_tree_editor.h"
#include "menu_tree_storage.h"
#include "page_host.h"
#include "program_lists.h"
#include "user_logins.h"
#include "wave/check_wave_format.h"
#include "widgets/flow_layout.h"

namespace {

// Converts the UTF-8 literals of this file to QString.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// What the compile dialog says when a failed compile could not be undone.
QString incompleteProgramNote(const QString& program) {
    return u("Программа \"%1\" осталась незавершённой: её дерево меню не совпадает с "
             "алгоритмом. Скомпилируйте дерево меню в эту программу ещё раз.")
        .arg(program);
}

// The default prompts of new levels and the compiler's own prompts lie below the console's
// folder.
QString promptFolder() {
    // Ends with "/" so that file names can be appended directly.
    return QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
}

// Adapts CheckWaveFormat's reference flag to the pointer form the editor's file check takes;
// badFormat must not be null.
bool checkWave(const QString& file, bool* badFormat) {
    bool bad = false;
    const bool exists = wave::CheckWaveFormat(file, bad);
    *badFormat = bad;
    return exists;
}

}  // namespace

MenuSheet::MenuSheet(PageHost& host, undo::UndoStore& store, QWidget* parent)
    : QWidget(parent), host_(host), history_(store) {
    menu::ui::MenuServices services;
    // The service lambdas hold host by reference, so the host must outlive this sheet and its
    // editor.
    services.message = [&host](const QString& text, int type) {
        host.session().myMessageBox(text, type);
    };
    services.status = [&host](const QString& text) { host.setStatusText(text); };
    services.activeLogins = [&host] { return requestActiveLogins(host.session()); };
    services.subroutineNames = [&host]() -> std::optional<QStringList> {
        ConsoleSession& session = host.session();
        // nullopt, unlike an empty list, tells the editor the names could not be had: no session
        // ready or a failed request.
        if (!session.readyForRequest()) {
            return std::nullopt;
        }
        const auto list = RequestSubroutineList(session);
        if (!list) {
            return std::nullopt;
        }
        QStringList names;
        for (const TPrgRec& rec : *list) {
            names << rec.name;
        }
        return names;
    };
    services.fileCheck = checkWave;
    // Without an audio editor link prompts_ stays null and openSoundEditor is left unset.
    if (AudioEditorLink* link = host.audioEditorLink()) {
        // Levels are named by their node's identity, which stays while nodes come and go.
        prompts_ = std::make_unique<PromptClient>(
            *link, PromptOwnerKind::MenuLevel, [this](qint64 node, int slot, const QString& file) {
                promptFileSaved(node, slot, file);
            });
        services.openSoundEditor = [this](menu::TNodeId node, int slot, const QString& file) {
            prompts_->openEditor(node, slot, file);
        };
    }
    // Created only after services is complete, since the editor takes it by move.
    editor_ = new menu::ui::MenuTreeEditor(history_, std::move(services), promptFolder());

    // The commands in a row that goes on below when the page is narrow, so that
    // none hides behind an overflow button.
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("tbMenuTree"));
    auto* flow = new widgets::FlowLayout(bar);
    flow->setContentsMargins(2, 2, 2, 2);
    const auto tool = [&](const char* name, const char* text, const char* hint,
                          std::function<void()> run) {
        // Actions belong to the sheet; the buttons only show them, and tools_ lets action() find
        // them by name.
        auto* a = new QAction(u(text), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(u(hint));
        connect(a, &QAction::triggered, this, std::move(run));
        auto* button = new QToolButton;
        button->setDefaultAction(a);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        flow->addWidget(button);
        tools_ << a;
        return a;
    };
    tool("toolbutAddCommonMenu", "Общее меню", "Добавить \"Общее меню\"",
         [this] { editor_->AddCommonMenu(); });
    tool("toolbutAddRecordMenu", "Запись ГС", "Добавить меню \"Голосовая почта - Запись\"",
         [this] { editor_->AddRecordMenu(); });
    tool("toolbutAddHearMenu", "Прослушивание ГС", "Добавить меню \"Голосовая почта - Прослушать\"",
         [this] { editor_->AddHearMenu(); });
    tool("toolbutDeleteMenu", "Удалить меню", "Удалить меню", [this] { editor_->DeleteMenus(); });
    // A fixed 8-pixel gap sets "Скомпилировать" apart from the add and delete tools.
    auto* gap = new QWidget;
    gap->setFixedWidth(8);
    flow->addWidget(gap);
    tool("toolbutSaveTree", "Скомпилировать", "Скомпилировать и сохранить дерево меню",
         [this] { toolbutSaveTreeClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(editor_, 1);  // the command row only as high as its rows

    // The relay lets ProgramEditCommands refresh the Edit menu after the tools are updated.
    connect(editor_, &menu::ui::MenuTreeEditor::commandsChanged, this, [this] {
        updateTools();
        emit commandsChanged();
    });
    updateTools();
}

MenuSheet::~MenuSheet() = default;

QAction* MenuSheet::action(const QString& name) const {
    for (QAction* a : tools_) {
        if (a->objectName() == name) {
            return a;
        }
    }
    return nullptr;
}

void MenuSheet::updateTools() {
    // The hearing menu is the only tool whose enabled state follows the editor.
    if (QAction* hear = action(QStringLiteral("toolbutAddHearMenu"))) {
        hear->setEnabled(editor_->canAddHearMenu());
    }
}

void MenuSheet::promptFileSaved(qint64 node, int slot, const QString& file) {
    // Reports with a node outside 1..INT32_MAX or a slot outside 0..9 are dropped before the cast;
    // slot 10, for example, changes nothing.
    if (node > 0 && node <= INT32_MAX && slot >= 0 && slot <= 9) {
        editor_->editor().promptFileSaved(static_cast<menu::TNodeId>(node), slot, file);
    }
}

void MenuSheet::toolbutCheckPrgClick() {
    const menu::MenuCheckResult r = menu::CheckMenuTree(editor_->editor().tree(), checkWave);
    ConsoleSession& session = host_.session();
    if (!r.ok) {
        session.myMessageBox(r.message, 16);
        return;
    }
    session.myMessageBox(u("Ошибок не обнаружено"), 64);
}

int32_t MenuSheet::SaveMenuTree(int32_t programCode, const StoredTreeForms* previous) {
    const int32_t r =
        ::SaveMenuTree(host_.session(), programCode, editor_->editor().tree(), previous);
    // Only a result of 0 clears the undo history, so after a failed save the edits stay undoable.
    if (r == 0) {
        editor_->editor().clearHistory();
    }
    return r;
}

bool MenuSheet::LoadMenuTree(int32_t programCode) {
    std::optional<menu::MenuTree> tree = ::LoadMenuTree(host_.session(), programCode);
    // On failure the shown tree is left as it was.
    if (!tree) {
        return false;
    }
    editor_->replaceTree(std::move(*tree));
    return true;
}

bool MenuSheet::compile(int32_t programCode) {
    (void)programCode;
    ConsoleSession& session = host_.session();
    // The subroutine catalogue is requested for each compile; without it nothing is compiled.
    const auto catalogue = RequestSubroutineList(session);
    if (!catalogue) {
        return false;
    }
    ServiceSubroutines subroutines(session, *catalogue);
    menu::CompiledProgram program;
    const menu::CompileResult r =
        menu::CompileMenuTree(editor_->editor().tree(), subroutines, promptFolder(), program);
    if (!r.ok) {
        // A nonzero server error goes to the session's server error display; otherwise the
        // compiler's own message is shown.
        if (r.serverError != 0) {
            session.showServerError(r.serverError, true);
        } else {
            session.myMessageBox(r.message, 16);
        }
        return false;
    }
    // Without an openCompiled hook a successful compile counts as done.
    return !hooks_.openCompiled || hooks_.openCompiled(program);
}

int MenuSheet::toolbutSaveTreeClick() {
    ConsoleSession& session = host_.session();
    // Each early return gives crNoProgram, so the caller sees that no program was compiled.
    if (!session.readyForRequest()) {
        return menu::crNoProgram;
    }
    // Pending panel edits are committed first, so the check and the compile see them.
    editor_->panel()->commitEditing();
    const menu::MenuCheckResult check = menu::CheckMenuTree(editor_->editor().tree(), checkWave);
    if (!check.ok) {
        session.myMessageBox(check.message, 16);
        return menu::crNoProgram;
    }
    const auto programs = RequestProgramList(session);
    if (!programs) {
        return menu::crNoProgram;
    }
    std::optional<TPrgRec> chosen;
    if (hooks_.chooseProgram) {
        chosen = hooks_.chooseProgram(*programs);
    } else {
        QStringList names;
        for (const TPrgRec& p : *programs) {
            names << p.name;
        }
        bool ok = false;
        // getItem is not editable and starts on the first program; with an empty list no dialog
        // opens.
        const QString name =
            names.isEmpty() ? QString()
                            : QInputDialog::getItem(host_.MsgBoxOwner(),
                                                    u("Скомпилировать и сохранить дерево меню"),
                                                    u("Программа:"), names, 0, false, &ok);
        if (names.isEmpty()) {
            session.myMessageBox(u("Нет программы, под которой можно сохранить дерево меню."), 48);
        }
        // A cancelled dialog leaves ok false, so no program is chosen; among equal names the first
        // match wins.
        for (const TPrgRec& p : *programs) {
            if (ok && p.name == name) {
                chosen = p;
                break;
            }
        }
    }
    if (!chosen) {
        return menu::crNoProgram;
    }
    // A step that fails is undone before its boxes say why, so that the catalogue never
    // holds the failed compile while the user reads of it.
    menu::ui::TformCompile* shown = nullptr;
    // shown is captured by reference and set once the dialog exists, before Execute runs any step.
    const auto undoneOnFailure = [this, &session, &shown,
                                  name = chosen->name](std::function<bool()> step) {
        return [this, &session, &shown, name, step] {
            // Boxes raised by the step are held until the undo has run, then shown.
            session.holdBoxes();
            const bool ok = step();
            if (!ok && hooks_.undoCompile && !hooks_.undoCompile()) {
                shown->showNote(incompleteProgramNote(name));
            }
            session.showHeldBoxes();
            return ok;
        };
    };
    const auto steps = [this, &undoneOnFailure](int32_t code) {
        std::vector<menu::CompileStep> all = menu::compileSteps(
            undoneOnFailure([this, code] {
                // The free SaveMenuTree is used here, so the history is cleared only once the
                // whole compile is done.
                return ::SaveMenuTree(host_.session(), code, editor_->editor().tree()) == 0;
            }),
            undoneOnFailure([this, code] { return compile(code); }),
            undoneOnFailure([this] { return !hooks_.checkProgram || hooks_.checkProgram(); }),
            undoneOnFailure([this, code] { return hooks_.storeProgram(code); }));
        // Without a storeProgram hook the last step compileSteps returned is dropped, so the empty
        // hook is never called.
        if (!hooks_.storeProgram) {
            all.pop_back();
        }
        return all;
    };
    menu::ui::TformCompile dialog(steps, host_.MsgBoxOwner());
    shown = &dialog;
    QWidget* owner = host_.MsgBoxOwner();
    // While the dialog runs, message boxes are owned by it; the previous owner is put back
    // afterwards.
    host_.setMsgBoxOwner(&dialog);
    const int result = dialog.Execute(chosen->name, chosen->code);
    host_.setMsgBoxOwner(owner);
    if (result == menu::crDone) {
        editor_->editor().clearHistory();  // the tree is the program's now
    }
    // Sent whatever the result is.
    emit compiled(chosen->name, result);
    return result;
}
