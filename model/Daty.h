#pragma once
// Dates and times as the configurator writes them for people: in Polish whatever the system's
// locale, without a time-zone name ("13.12.2026", "09:01:14").

#include <QDate>
#include <QString>
#include <QTime>

QString DataPolska(const QDate& data);
QString CzasPolski(const QTime& czas);
