#pragma once

#include <QByteArray>
#include <QString>

// Writes the bytes to a temporary file beside the target and puts it in the target's place only
// when everything was written, so a failed save leaves the previous file as it was. Where the
// folder takes no new file but the file itself may be written, the file is written in place
// instead (a failure half-way then leaves it cut). False when the file could not be created,
// written or put in place.
bool ZapiszPlik(const QString& sciezka, const QByteArray& zawartosc);
