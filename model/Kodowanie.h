#pragma once
// Text on the PC side is Windows-1250: every file the configurator writes or reads uses it, and
// the names carried to the central are first turned into Windows-1250 codes (then into the
// central's Mazovia codes by the link's character map).

#include <QByteArray>
#include <QString>

QByteArray DoCp1250(const QString& tekst);
QString ZCp1250(const QByteArray& bajty);
// True when every character of the text has a Windows-1250 code.
bool MoznaZapisacWCp1250(const QString& tekst);
