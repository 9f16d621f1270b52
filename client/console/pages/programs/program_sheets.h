#pragma once
// The sheets of the programs page that other parts of the console fill: the catalogue of
// programs and subroutines ("Список") and the menu-tree editor ("Дерево меню"). Each is made
// by its own function, so that its part replaces one file.

class PageHost;
class QString;
class QWidget;

// The sheet "Список".
QWidget* makeListSheet(PageHost& host);
// The sheet "Дерево меню".
QWidget* makeMenuSheet(PageHost& host);

// A sheet that only says what it will hold.
QWidget* placeholderSheet(const QString& text);
