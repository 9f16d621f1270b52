#pragma once
// Lets an edit take only the characters a predicate accepts; keys that type
// nothing (arrows, Delete, shortcuts) pass as usual.

#include <QChar>
#include <QObject>
#include <functional>

class QWidget;

namespace sonalet::ui {

class KeyFilter : public QObject {
public:
    KeyFilter(QWidget* edit, std::function<bool(QChar)> accepts);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QChar)> accepts_;
};

}  // namespace sonalet::ui
