#pragma once
// A database server that hangs: on 127.0.0.1, it takes every connection and never says a word.

#include "sites/Rejestr.h"

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <vector>

class SerwerMilczacy {
public:
    SerwerMilczacy() {
        if (!serwer_.listen(QHostAddress::LocalHost))
            return;
        // The connections are the server's children: they go with it.
        QObject::connect(&serwer_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = serwer_.nextPendingConnection())
                przyjete_.push_back(s);
        });
    }
    bool slucha() const { return serwer_.isListening(); }
    // Someone has connected.
    bool odwiedzony() const { return !przyjete_.empty(); }
    // A PostgreSQL register on it, without TLS (the server would never answer the offer).
    UstawieniaRejestru rejestr() const {
        UstawieniaRejestru u;
        u.rodzaj = RodzajBazy::PostgreSQL;
        u.host = QStringLiteral("127.0.0.1");
        u.port = serwer_.serverPort();
        u.baza = QStringLiteral("obiekty");
        u.trybSsl = QStringLiteral("disable");
        return u;
    }

private:
    QTcpServer serwer_;
    std::vector<QTcpSocket*> przyjete_;
};
