#pragma once
// The sheet of the programs page that another part of the console fills: the catalogue of
// programs and subroutines ("Список"), made by its own function so that its part replaces
// one file.

class PageHost;
class QString;
class QWidget;

// The sheet "Список".
QWidget* makeListSheet(PageHost& host);

// A sheet that only says what it will hold.
QWidget* placeholderSheet(const QString& text);
