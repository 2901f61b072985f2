#include "model/Daty.h"

// Written out rather than taken from a locale: the machine's locale may be C or English, and the
// Polish one's short format has changed between releases.
QString DataPolska(const QDate& data) { return data.toString(QStringLiteral("dd.MM.yyyy")); }

QString CzasPolski(const QTime& czas) { return czas.toString(QStringLiteral("HH:mm:ss")); }
