/*
 * Names the failed line for messages: a choosing port is followed to its current port, and a
 * network port with a known address is named by that address.
 */
#include "network/OpisLinii.h"

#include "network/PortSieciowy.h"
#include "network/PortWybierajacy.h"

QString OpisLinii(const PortSzeregowy& port) {
    const PortSzeregowy* p = &port;
    if (const auto* wybierajacy = qobject_cast<const PortWybierajacy*>(p))
        p = wybierajacy->biezacy();
    if (const auto* sieciowy = qobject_cast<const PortSieciowy*>(p);
        sieciowy && !sieciowy->adres().isEmpty())
        return QStringLiteral("połączenie z %1").arg(sieciowy->adres());
    return QStringLiteral("port szeregowy");
}
