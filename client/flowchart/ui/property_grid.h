#pragma once
// The panel "Свойства команды": the current block in a two-column grid with one editor laid
// over the value cell of the selected parameter row (a line editor, the list of variables,
// labels, logins or event types, the list of end keys, the "..." button of a prompt), and
// the description of the selected row under it. Enter in the line editor stores the value
// through the parameter rules; leaving the editor for another control keeps the old value.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "flowchart/diagram.h"
#include "flowchart/param_editing.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace flowchart::ui {

class PropGridModel;
class TformDateFormat;

// What the grid needs from the console around it.
struct GridServices {
    // The logins of the active users in list order; nothing while another request is
    // outstanding, and the last list stays.
    std::function<std::optional<QStringList>()> activeLogins;
    // Chooses a prompt file, starting from `current`; empty when cancelled. Without it the
    // grid's own file dialog "Выбрать аудиофайл" asks.
    std::function<QString(const QString& current)> chooseAudioFile;
    // Starts the audio editor on a block's prompt; without it the item is not offered.
    std::function<void(int block, const QString& file)> openSoundEditor;
};

class PropertyGrid : public QWidget {
    Q_OBJECT
public:
    PropertyGrid(Diagram& d, ParamEditing& editing, GridServices services,
                 QWidget* parent = nullptr);
    ~PropertyGrid() override;

    // Shows block `index` (the controller's current block), -1 for none.
    void ShowCommandProps(int index);
    int currentBlock() const;
    // Selects a grid row; a parameter row shows its editor and gives it the focus.
    void selectRow(int row);
    int selectedRow() const;
    void FitPropGridColumns();

    QTableView* grid() const { return gridProp_; }
    QLineEdit* lineEditor() const { return edPar1_; }
    QComboBox* listEditor() const { return cbCommon_; }
    QComboBox* keyEditor() const { return cbDTFMChars_; }
    QToolButton* fileButton() const { return btnOpenFile_; }
    QLabel* description() const { return labDescrProp_; }
    TformDateFormat* dateFormatDialog() const { return dateFormat_; }
    // The editor shown over the selected row, or null.
    QWidget* activeEditor() const;
    // A prompt file the audio editor saved for `block`: judged and stored as a file chosen
    // with "..." is (the played file of a prompt, the greeting of a voice-mail recording).
    void promptFileSaved(int block, const QString& path);

signals:
    // A value of `block` was stored.
    void valueStored(int block);
    // The grid is done with a list choice; the canvas takes the focus.
    void canvasFocusWanted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rowChanged(int row);
    void placeEditor();
    void hideEditors();
    void setRowHeights();
    void closeEditor();
    void stored(int block);
    void FillLoginList();
    void edPar1Enter();
    // An item chosen from a list editor is stored and row 1 selected.
    void listChosen(QComboBox* list, int index);
    void cbCommonChange(int index);
    void cbDTFMCharsChange(int index);
    void btnOpenFileClick();
    void lineEditorMenu(const QPoint& pos);
    void mnuDateFormatClick();

    Diagram& d_;
    ParamEditing& editing_;
    GridServices services_;
    PropGridModel* model_;
    QTableView* gridProp_;
    QLabel* labDescrProp_;
    QLineEdit* edPar1_;
    QComboBox* cbCommon_;
    QComboBox* cbDTFMChars_;
    QToolButton* btnOpenFile_;
    TformDateFormat* dateFormat_;
    QStringList logins_;
    // While the editors are being moved or hidden, their focus changes are not the user's.
    bool placing_ = false;
};

}  // namespace flowchart::ui
