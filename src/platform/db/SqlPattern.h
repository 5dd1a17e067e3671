#pragma once

#include <QRegularExpression>
#include <QString>

// Pieces for telling the few statement forms that the book database reads in a way of its own.
namespace db::sqlpattern {

// A case-insensitive pattern over statement text, in which "%1" stands for one identifier:
// "double quoted", [bracketed], `backticked` or bare.
QRegularExpression pattern(const char* text);

// An identifier as SQLite names it: without its quotes.
QString unquoted(const QString& identifier);

}  // namespace db::sqlpattern
