#pragma once

#include <QByteArray>
#include <QString>

// Writes the bytes to a temporary file beside the target and puts it in the target's place only
// when everything was written, so a failed save leaves the previous file as it was. False when
// the file could not be created, written or put in place.
bool ZapiszPlik(const QString& sciezka, const QByteArray& zawartosc);
