#pragma once
// What the port window says of a network address: without connecting (when it is selected), and
// after connecting for a moment ("Sprawdź"). The connection blocks its caller for up to the
// open's limit: the window runs it on a thread of its own.

#include <QString>
#include <QStringList>

QStringList OpisAdresuBezLaczenia(const QString& adres);
QStringList SprawdzAdres(const QString& adres);
